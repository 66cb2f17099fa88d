#pragma once

#include "ui/kit/scroll_to_id.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QTimer>

// The scrolling column of sections that a ScrollToId drives. It registers the sections with the ScrollToId
// (each with a new key) and lays them out from their extents, so positions are known without building every
// section's view: a section is built when it comes near the visible part and released when it is far away.
// Sections without an extent are built at once and measured.
class InteractiveScrollViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Throws std::invalid_argument "Do not use the same id" when two sections share an id.
    // The owner keeps the ScrollToId and its controller at least as long as it calls setContents(); the viewer
    // touches neither when it is destroyed, so they may go first (members of the page that holds the viewer).
    InteractiveScrollViewer(ScrollToId* scrollToId, QList<ScrollContent> contents, QWidget* parent = nullptr);

    // Registers a new list of sections (new keys, new views). Throws as the constructor does, changing nothing.
    void setContents(QList<ScrollContent> contents);

    // The laid-out extent of the section with the key; none for a key the viewer does not show.
    std::optional<double> extentOf(quint64 key) const;
    // The built view of the section with the id, or none when it is not built.
    QWidget* sectionWidget(const QString& id) const;
    int builtSectionCount() const;
    double contentExtent() const { return m_total; }

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section {
        quint64 key = 0;
        QWidget* widget = nullptr;
        double extent = 0;
        double offset = 0;
    };

    void rebuildScrollContents(const QList<ScrollContent>& contents);
    QWidget* build(int index);
    void measure();
    void layoutSections();

    ScrollToId* m_scrollToId;
    QList<ScrollContentWithKey> m_contents;
    QList<Section> m_sections;
    QHash<quint64, int> m_indexOfKey;
    QStringList m_ids;
    double m_total = 0;
    QTimer m_remeasure;
};
