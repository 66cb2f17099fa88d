/*
 * Keeps a column of sections as extents and offsets and makes widgets mainly around the visible
 * part. measure() turns the extents into offsets and the scroll range, and layoutSections() then
 * places the widgets from these and the scroll value, so it has to come second. A resize, new
 * contents and the remeasure timer run both, while scrolling runs only the second. m_sections,
 * m_contents and m_ids share one index, and m_indexOfKey leads from a key to it.
 */
#include "ui/kit/interactive_scroll_viewer.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <stdexcept>

namespace {

// Sections are built within this many visible heights around the view, released beyond twice as many.
constexpr double kBuildMargin = 1.0;
constexpr double kReleaseMargin = 2.0;

} // namespace

InteractiveScrollViewer::InteractiveScrollViewer(ScrollToId* scrollToId, QList<ScrollContent> contents, QWidget* parent)
    : QAbstractScrollArea(parent), m_scrollToId(scrollToId) {
    setObjectName(QStringLiteral("interactiveScrollViewer"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    // With interval 0 a burst of layout requests ends in a single pass once control returns to the
    // event loop.
    m_remeasure.setSingleShot(true);
    m_remeasure.setInterval(0);
    connect(&m_remeasure, &QTimer::timeout, this, [this] {
        measure();
        layoutSections();
    });
    m_scrollToId->setScrollDirection(Qt::Vertical);
    // A measured section whose size changes asks its parent, the viewport, to lay out again.
    viewport()->installEventFilter(this);
    rebuildScrollContents(contents);
    // The ScrollToId may outlive the viewer, so the callback holds a QPointer and then answers
    // with no extent.
    m_scrollToId->setMeasure([viewer = QPointer<InteractiveScrollViewer>(this)](const ScrollContentWithKey& section) {
        return viewer ? viewer->extentOf(section.key) : std::nullopt;
    });
    if (ScrollController* controller = m_scrollToId->scrollController())
        controller->attach(verticalScrollBar());
}

void InteractiveScrollViewer::setContents(QList<ScrollContent> contents) {
    rebuildScrollContents(contents);
}

void InteractiveScrollViewer::rebuildScrollContents(const QList<ScrollContent>& contents) {
    // This check has to stay ahead of the deletions below, or a throw would leave the viewer half
    // cleared.
    QStringList ids;
    for (const ScrollContent& content : contents) {
        if (ids.contains(content.id))
            throw std::invalid_argument("Do not use the same id");
        ids << content.id;
    }
    for (const Section& section : std::as_const(m_sections))
        delete section.widget;
    m_sections.clear();
    m_indexOfKey.clear();
    m_contents.clear();
    m_ids = ids;
    m_scrollToId->scrollContentsList().clear();
    for (const ScrollContent& content : contents) {
        // The key is made once and stored on both sides; extentOf() finds a section only by that
        // same key.
        const ScrollContentWithKey withKey = ScrollContentWithKey::fromWithout(content);
        m_indexOfKey.insert(withKey.key, int(m_sections.size()));
        m_sections.append(Section{withKey.key});
        m_contents.append(withKey);
        m_scrollToId->scrollContentsList().append(withKey);
    }
    measure();
    layoutSections();
}

QWidget* InteractiveScrollViewer::build(int index) {
    Section& section = m_sections[index];
    if (section.widget)
        return section.widget;
    const ScrollContentWithKey& content = m_contents[index];
    section.widget = content.child ? content.child() : new QWidget;
    // setParent() hides the widget; layoutSections() shows it once it has a geometry.
    section.widget->setParent(viewport());
    section.widget->setProperty("scrollSectionId", content.id);
    return section.widget;
}

void InteractiveScrollViewer::measure() {
    const int width = viewport()->width();
    double offset = 0;
    for (int index = 0; index < m_sections.size(); ++index) {
        Section& section = m_sections[index];
        const ScrollContentWithKey& content = m_contents[index];
        if (content.extent) {
            section.extent = std::max(0, content.extent(width));
        } else {
            // Without an extent function the widget itself has to be measured, so it is built
            // however far away it is.
            const QWidget* widget = build(index);
            const int wanted =
                widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
            // std::clamp needs its upper bound to be no less than the lower one, hence the inner
            // max.
            section.extent =
                std::clamp(wanted, widget->minimumHeight(), std::max(widget->minimumHeight(), widget->maximumHeight()));
        }
        section.offset = offset;
        offset += section.extent;
    }
    m_total = offset;
    const int visible = viewport()->height();
    verticalScrollBar()->setPageStep(std::max(1, visible));
    // Extents of 300, 500 and 400 give offsets 0, 300 and 800 and a total of 1200; with 500
    // visible the range is 0 to 700. A smaller range can pull the value in and so run
    // layoutSections() from here, which is why the offsets are finished first.
    verticalScrollBar()->setRange(0, std::max(0, qRound(m_total) - visible));
}

void InteractiveScrollViewer::layoutSections() {
    const double top = verticalScrollBar()->value();
    const double visible = std::max(1, viewport()->height());
    const int width = viewport()->width();
    for (int index = 0; index < m_sections.size(); ++index) {
        Section& section = m_sections[index];
        const double start = section.offset;
        const double end = start + section.extent;
        // With 500 visible and top at 1000, sections touching 500 to 2000 are built, and those
        // ending before 0 or starting after 2500 are far. Between the two a section stays as it
        // is, so scrolling to and fro does not keep building and deleting it.
        const bool near = end >= top - kBuildMargin * visible && start <= top + (1 + kBuildMargin) * visible;
        const bool far = end < top - kReleaseMargin * visible || start > top + (1 + kReleaseMargin) * visible;
        if (near)
            build(index);
        else if (far && section.widget && m_contents[index].extent) {
            // Only sections with an extent function are released, since measure() would build the
            // others again at once. State kept in the deleted widget is lost.
            delete section.widget;
            section.widget = nullptr;
        }
        if (section.widget) {
            // Offsets count from the top of the content; taking off the scroll value gives
            // viewport coordinates.
            section.widget->setGeometry(0, qRound(start - top), width, qRound(section.extent));
            section.widget->show();
        }
    }
}

std::optional<double> InteractiveScrollViewer::extentOf(quint64 key) const {
    const auto found = m_indexOfKey.constFind(key);
    if (found == m_indexOfKey.constEnd())
        return std::nullopt;
    return m_sections[*found].extent;
}

QWidget* InteractiveScrollViewer::sectionWidget(const QString& id) const {
    const int index = int(m_ids.indexOf(id));
    return index < 0 ? nullptr : m_sections[index].widget;
}

int InteractiveScrollViewer::builtSectionCount() const {
    return int(std::count_if(m_sections.begin(), m_sections.end(), [](const Section& s) { return s.widget; }));
}

void InteractiveScrollViewer::scrollContentsBy(int, int) {
    // The widgets are placed anew from the scroll value, so the deltas are not needed.
    layoutSections();
}

void InteractiveScrollViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    measure();
    layoutSections();
}

bool InteractiveScrollViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && event->type() == QEvent::LayoutRequest)
        m_remeasure.start();
    return QAbstractScrollArea::eventFilter(watched, event);
}
