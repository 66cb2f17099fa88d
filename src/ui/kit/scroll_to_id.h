#pragma once

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QScrollBar;
class QVariantAnimation;
class QWidget;

// The scroll position of one list, shared by the list's owner (who listens to offsetChanged) and the list view
// that attaches to it.
class ScrollController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a list view is attached.
    bool hasClients() const { return !m_bar.isNull(); }
    // Only while a list view is attached.
    double offset() const;
    double maxScrollExtent() const;
    // Moves the list, within its extent.
    void jumpTo(double offset);
    // Moves the list over `durationMs`; returns at once.
    void animateTo(double offset, int durationMs, const QEasingCurve& curve);

    // Follows the list's scroll bar; the list counts as detached once that bar is destroyed.
    void attach(QScrollBar* bar);

Q_SIGNALS:
    void offsetChanged(double offset);

private:
    QPointer<QScrollBar> m_bar;
    QPointer<QVariantAnimation> m_animation;
};

// One section of the list as its owner gives it: a unique id, a builder of its view, and, for sections
// that hold many items, its height at a given width worked out from its layout (so that the view is only
// built when it comes near the visible part of the list). Without `extent` the built view's own height counts.
struct ScrollContent {
    QString id;
    std::function<QWidget*()> child;
    std::function<int(int width)> extent;
};

// A section as the library keeps it: the section and a key that names its laid-out box.
struct ScrollContentWithKey {
    QString id;
    std::function<QWidget*()> child;
    std::function<int(int width)> extent;
    quint64 key = 0;

    // The section with a new key.
    static ScrollContentWithKey fromWithout(const ScrollContent& content);
};

// Drives a long column of sections by their ids: which section is at the top of the view, and scrolling to
// a section. The owner creates it with the list's scroll controller; the viewer fills its sections.
class ScrollToId {
public:
    explicit ScrollToId(ScrollController* scrollController);

    ScrollController* scrollController() const { return m_scrollController; }
    QList<ScrollContentWithKey>& scrollContentsList() { return m_scrollContentsList; }
    const QList<ScrollContentWithKey>& scrollContentsList() const { return m_scrollContentsList; }
    Qt::Orientation scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(Qt::Orientation direction) { m_scrollDirection = direction; }

    // How the laid-out extent of a section is read; none when the section is not laid out. Set by the viewer.
    using Measure = std::function<std::optional<double>(const ScrollContentWithKey& section)>;
    void setMeasure(Measure measure) { m_measure = std::move(measure); }

    // The id of the section at the top of the view: the first whose end lies beyond the offset by more than the
    // mark depth. None when no section does or no list is attached.
    std::optional<QString> idPosition() const;
    // How much of a section must still show at the top for it to stay the one in view (0 by default): a section
    // of which less shows gives way to the next one, whose header fills the top.
    void setMarkDepth(double depth) { m_markDepth = depth; }
    // Puts the start of the section at the top, as far as the list can scroll; an unknown id moves nothing.
    void jumpTo(const QString& id);
    // The same move as a 10 ms animation on the ease curve; returns at once.
    void animateTo(const QString& id);

    static QEasingCurve easeCurve();

private:
    double extentOf(const ScrollContentWithKey& section) const;
    // Where the section starts, clamped to the list's extent; none for an unknown id or a list not attached.
    std::optional<double> targetOf(const QString& id) const;

    QPointer<ScrollController> m_scrollController;
    QList<ScrollContentWithKey> m_scrollContentsList;
    Qt::Orientation m_scrollDirection = Qt::Vertical;
    double m_markDepth = 0;
    Measure m_measure;
};
