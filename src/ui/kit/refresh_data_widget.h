#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QScroller;

// Which ends of the content a pull may start a refresh from.
enum class RefreshEdge { leading, trailing, both };

// Pull-to-refresh around a scrolling view. Dragging the content past the chosen edge (touch, pen or mouse),
// or turning the mouse wheel on at that edge, pulls a round badge in; once the pull reaches one sixth of the
// visible height it is armed, and letting go (or the wheel coming to rest) starts the refresh action without
// waiting for it. The badge leaves at once: the screen shows its own loading state.
class RefreshDataWidget : public QWidget {
    Q_OBJECT
public:
    RefreshDataWidget(QAbstractScrollArea* content, std::function<void()> onRefresh,
                      RefreshEdge edge = RefreshEdge::leading, QWidget* parent = nullptr);

    QAbstractScrollArea* content() const { return m_content; }
    // How far the content is pulled past an edge, in pixels; 0 when it is not.
    double pullDistance() const { return m_pull; }
    bool isArmed() const;
    // The pull that arms the refresh: one sixth of the visible height.
    double threshold() const;

    // How long the wheel must rest before a wheel pull counts as let go.
    static constexpr int kWheelRestMs = 250;

Q_SIGNALS:
    void refreshStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void prepareScroller();
    bool atEdge(bool leading) const;
    bool edgeAllowed(bool leading) const;
    void setPull(double pull, bool leading);
    void release();
    void placeBadge();

    QAbstractScrollArea* m_content;
    std::function<void()> m_onRefresh;
    RefreshEdge m_edge;
    QWidget* m_badge;
    QPointer<QScroller> m_scroller;
    QTimer m_wheelRest;
    double m_pull = 0;
    bool m_pullAtLeading = true;
};
