/*
 * Shows a two-level category list as rows of equal height in a single painted widget.
 * setCategories flattens the categories into m_lines, and layOut picks the visible ones into
 * m_shown; painting, hit testing and lineRect all derive their geometry from a row's place in
 * m_shown. Selection, taps and new lists change m_expanded, and layOut has to follow each such
 * change or the rows and the height go stale. Taps leave through the jump callback and do not set
 * the selection themselves.
 */
#include "ui/pages/menu/category_tree_view.h"

#include "ui/kit/app_icons.h"
#include "ui/kit/paint_text_cache.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <utility>

CategoryTreeView::CategoryTreeView(std::function<void(QString)> jump, QWidget* parent)
    : QWidget(parent), m_jump(std::move(jump)) {
    setObjectName(QStringLiteral("categoryLines"));
    setCursor(Qt::PointingHandCursor);
    // With no lines yet, this fixes the height at the two margins, 12 pixels.
    layOut();
}

void CategoryTreeView::setCategories(const QList<CategoryModel>& categories, std::optional<qint64> selected) {
    m_lines.clear();
    // A press is remembered as an index into m_lines, which would point at another line or past
    // the end once the list is rebuilt.
    m_pressed.reset();
    for (const CategoryModel& category : categories) {
        if (category.children.isEmpty()) {
            m_lines.append(Line{Kind::plain, category.id, category.getNameView()});
            continue;
        }
        // The childless case has already continued, so first() has an element to return. Its id is
        // what an opening tap jumps to.
        m_lines.append(Line{Kind::parent, category.id, category.getNameView(), category.children.first().id});
        for (const SubCategoryModel& child : category.children)
            m_lines.append(Line{Kind::child, child.id, child.getNameView(), category.id});
    }
    m_selected = selected;
    // Searches m_lines for the selected child, so it can only run after the loop has filled them.
    m_expanded = expandedFor(selected);
    layOut();
}

void CategoryTreeView::setSelected(std::optional<qint64> id) {
    QSet<qint64> expanded = expandedFor(id);
    // The open set is compared as well as the id: selecting the same line again still closes a
    // category that was opened by a tap and does not hold the selection.
    if (expanded == m_expanded && id == m_selected)
        return;
    const std::optional<qint64> former = std::exchange(m_selected, id);
    if (expanded != m_expanded) {
        m_expanded = std::move(expanded);
        layOut();
        return;
    }
    // The rows have not moved, so repainting the line that lost the selection and the one that
    // gained it is enough.
    if (former)
        updateLine(*former);
    if (id)
        updateLine(*id);
}

// Only children are matched, so selecting a plain or parent category yields an empty set and
// closes whatever is open. An empty `selected` equals no id and does the same.
QSet<qint64> CategoryTreeView::expandedFor(std::optional<qint64> selected) const {
    QSet<qint64> expanded;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::child && line.id == selected)
            expanded.insert(line.related);
    }
    return expanded;
}

// Searches the visible rows from the top and returns the first match. The third row, row 2, starts
// at 6 + 2 * 48 = 102.
std::optional<QRect> CategoryTreeView::lineRect(qint64 id) const {
    for (int row = 0; row < m_shown.size(); ++row) {
        if (m_lines[m_shown[row]].id == id)
            return QRect(0, kMargin + row * kLineHeight, width(), kLineHeight);
    }
    return std::nullopt;
}

QSize CategoryTreeView::sizeHint() const {
    // Three visible lines give 12 + 3 * 48 = 156.
    return {120, int(kMargin * 2 + m_shown.size() * kLineHeight)};
}

void CategoryTreeView::layOut() {
    m_shown.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        // Plain and parent lines are always visible; a child is visible only while its category,
        // held in `related`, is open.
        if (m_lines[i].kind != Kind::child || m_expanded.contains(m_lines[i].related))
            m_shown.append(i);
    }
    setFixedHeight(sizeHint().height());
    update();
}

void CategoryTreeView::updateLine(qint64 id) {
    if (const auto rect = lineRect(id))
        update(*rect);
}

void CategoryTreeView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    // Only rows touching the dirty area are painted. For a dirty area from y = 100 to 150, rows 94
    // / 48 = 1 to 144 / 48 = 3 are drawn. With no lines, `last` is -1 and the loop does not run.
    const int first = std::max(0, (dirty.top() - kMargin) / kLineHeight);
    const int last = std::min(int(m_shown.size()) - 1, (dirty.bottom() - kMargin) / kLineHeight);
    for (int row = first; row <= last; ++row) {
        const QRectF line(0, kMargin + row * kLineHeight, width(), kLineHeight);
        // paintLine moves and rotates the painter for the arrow, so each row needs the state put
        // back before the next is placed.
        painter.save();
        paintLine(painter, m_lines[m_shown[row]], line.adjusted(6, 3, -6, -3));
        painter.restore();
    }
}

void CategoryTreeView::paintLine(QPainter& painter, const Line& line, const QRectF& box) const {
    const bool selected = m_selected == line.id;
    if (selected && line.kind != Kind::parent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CustomStyle::bgLineMenu);
        painter.drawRoundedRect(box, 10, 10);
    }
    const double indent = line.kind == Kind::child ? 22 : 10;
    const double arrow = line.kind == Kind::parent ? 28 : 0;
    // In a widget 120 wide the box is 108, which leaves a child 108 - 22 - 6 = 80 for its title
    // and a parent 108 - 10 - 34 = 64, as the arrow takes 28 more.
    const QRectF textBox = box.adjusted(indent, 0, -6 - arrow, 0);
    const int weight = line.kind == Kind::child ? (selected ? 700 : 500) : 600;
    const FittedText& fitted = fittedTitle(line, textBox.size(), weight);
    const QColor color = line.kind == Kind::parent ? CustomStyle::tcMenuParent
                         : selected                ? CustomStyle::tcMenuSelect
                                                   : CustomStyle::tcMenuUnSelect;
    painter.setPen(color);
    painter.setFont(fitted.font);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, fitted.lines.value(0));
    if (line.kind == Kind::parent) {
        const bool open = m_expanded.contains(line.id);
        const QColor arrowColor = open ? QColor(CustomStyle::bgIconMenu) : QColor(CustomStyle::bgIconMenuCollapsed);
        // The origin moves to the arrow's centre so that the half turn keeps it in place. The 24
        // pixel icon reaches 12 to each side, which leaves 4 pixels to the box's right edge.
        painter.translate(box.right() - 16, box.center().y());
        painter.rotate(open ? 180 : 0);
        painter.drawPixmap(QPointF(-12, -12), appIconPixmap(AppIcon::expandMore, arrowColor, 24));
    }
}

// The result is kept in the line's mutable fields, so the returned reference lasts only as long as
// the line stays in m_lines. A child that gains or loses the selection changes weight and is
// fitted again.
const FittedText& CategoryTreeView::fittedTitle(const Line& line, const QSizeF& box, int weight) const {
    // Fitting tries size after size: once per box, weight and text scale rather than on every paint.
    PaintTextCache& texts = PaintTextCache::shared();
    texts.revalidate();
    if (!line.fitted || box != line.fittedBox || weight != line.fittedWeight ||
        texts.generation() != line.fittedGeneration) {
        line.fitted = fitText(line.title.trimmed(), styleConfig().textRegular.withWeight(weight).font(), box, 1,
                              ScreenUtil::sp(10), ScreenUtil::sp(14));
        line.fittedBox = box;
        line.fittedWeight = weight;
        line.fittedGeneration = texts.generation();
    }
    return *line.fitted;
}

std::optional<int> CategoryTreeView::shownAt(const QPoint& point) const {
    // The top margin is refused before the division: y = 3 would give -3 / 48, which rounds to 0
    // and would hit the first row.
    if (!rect().contains(point) || point.y() < kMargin)
        return std::nullopt;
    const int row = (point.y() - kMargin) / kLineHeight;
    if (row >= m_shown.size())
        return std::nullopt;
    // The result is an index into m_lines, not a row, so it can be compared between press and
    // release and used to fetch the line.
    return m_shown[row];
}

void CategoryTreeView::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton ? shownAt(event->position().toPoint()) : std::nullopt;
}

void CategoryTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // The press is cleared whatever the release turns out to be, so it cannot pair with a later
    // one.
    const std::optional<int> pressed = std::exchange(m_pressed, std::nullopt);
    // A tap is a press and a release on one line.
    if (event->button() != Qt::LeftButton || !pressed || shownAt(event->position().toPoint()) != pressed)
        return;
    tap(m_lines[*pressed]);
}

// Opening by tap adds to m_expanded and leaves other open categories alone, so several can stand
// open until the selection next changes. The layout is updated before the jump, so code reached by
// the callback finds the new rows.
void CategoryTreeView::tap(const Line& line) {
    if (line.kind != Kind::parent) {
        m_jump(QString::number(line.id));
        return;
    }
    // Opening scrolls to the first sub-category; closing only closes.
    const bool open = !m_expanded.contains(line.id);
    if (open)
        m_expanded.insert(line.id);
    else
        m_expanded.remove(line.id);
    const QString first = QString::number(line.related);
    layOut();
    if (open)
        m_jump(first);
}
