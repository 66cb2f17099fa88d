/*
 * Paints the menu as one long scrolling column from the model's offsets and turns presses into tap
 * and long-press signals. The list hands its width, cell ratio, title height and tail height to
 * the model, then derives the scroll range, the painted cells and the hit test from the section
 * offsets it gets back, so painting and tapping share one geometry. A model reset renews the range
 * and the registered sections, while a change of a single dish repaints one tile. A press is held
 * as a persistent index until a move, the release or a model reset ends it.
 */
#include "ui/pages/menu/menu_product_list_view.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/paint_text_cache.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/scroll_to_id.h"
#include "ui/kit/style.h"
#include "ui/kit/thin_scroll_bar.h"
#include "ui/pages/menu/menu_sections_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTitleMinWidth = 220;
constexpr double kTitleMargin = 12;
// How far a press may travel and still be a tap.
constexpr double kTapSlop = 12;

} // namespace

MenuProductListView::MenuProductListView(MenuSectionsModel* model, ProductTileDelegate* delegate, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_delegate(delegate) {
    setObjectName(QStringLiteral("menuProductList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThinScrollBar(this));
    viewport()->setAutoFillBackground(false);
    // The list paints every pixel of itself when its colour hides what lies below: that is then not painted first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, CustomStyle::bgListProduct.alpha() == 255);
    verticalScrollBar()->setSingleStep(40);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    // A model reset during the hold makes the persistent index invalid; product() then gives null
    // and no signal goes out.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        const auto* product = m_model->product(m_pressed);
        if (!product)
            return;
        // Set before the signal, so the release that ends this hold is not taken as a tap as well.
        m_pressConsumed = true;
        const QRectF cell = cellRect(m_pressed);
        Q_EMIT tileLongPressed(*product, ProductTileDelegate::hitTest(cell, m_pressed, m_pressPoint));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateScrollRange();
        registerSections();
        viewport()->update();
    });
    // Other dishes shown by a search or a filter start at the top of the list.
    connect(m_model, &MenuSectionsModel::filterChanged, this, [this] { verticalScrollBar()->setValue(0); });
    // A changed dish repaints its own tile, and only when it is in view; a change of the sections, the list.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        // A dish change comes as one index with a section as its parent. A range, or an index
        // without a parent, may stand for moved sections and redraws the whole viewport.
        if (first != last || !first.parent().isValid()) {
            viewport()->update();
            return;
        }
        // The fractional cell is rounded outwards so its edges are repainted too; the cut with the
        // viewport is empty for a tile out of view.
        const QRect tile = cellRect(first).toAlignedRect() & viewport()->rect();
        if (!tile.isEmpty())
            viewport()->update(tile);
    });
    registerSections();
}

void MenuProductListView::setScrollToId(ScrollToId* scrollToId) {
    m_scrollToId = scrollToId;
    if (!m_scrollToId)
        return;
    if (m_scrollToId->scrollController())
        m_scrollToId->scrollController()->attach(verticalScrollBar());
    m_scrollToId->setScrollDirection(Qt::Vertical);
    // A section stays the one in view while more of it shows than a header takes.
    m_scrollToId->setMarkDepth(MenuSectionsModel::kSectionGap + kTitleHeight);
    // The measure may be called after the model is gone, so it holds a guarded pointer and then
    // gives no length.
    const QPointer<MenuSectionsModel> model(m_model);
    m_scrollToId->setMeasure([model](const ScrollContentWithKey& section) -> std::optional<double> {
        if (!model)
            return std::nullopt;
        // Whole pixels, as the scroll bar moves: the start of a section scrolled to is never a fraction
        // below its offset, which would leave the section before it in view.
        const int row = int(section.key);
        // Rounding both edges rather than the height makes the lengths add up to the rounded
        // offsets: a start of 100.4 and a height of 50.3 give 151 - 100 = 51, while the height
        // alone would round to 50 and such errors would add up down the list.
        const double start = model->sectionOffset(row);
        return std::round(start + model->sectionHeight(row)) - std::round(start);
    });
    registerSections();
}

void MenuProductListView::setCellRatio(double ratio) {
    m_cellRatio = ratio;
    updateGeometry();
}

void MenuProductListView::setTailHeight(double height) {
    m_tailHeight = height;
    updateGeometry();
}

// The key is the row number, which the measure in setScrollToId() turns back into a row of the
// model. The tail is registered too, as the model's last row, and an empty section keeps its place
// with a length of 0.
void MenuProductListView::registerSections() {
    if (!m_scrollToId)
        return;
    auto& sections = m_scrollToId->scrollContentsList();
    sections.clear();
    for (int row = 0; row < m_model->rowCount(); ++row)
        sections.append(
            {m_model->index(row, 0).data(MenuSectionsModel::SectionIdRole).toString(), {}, {}, quint64(row)});
}

void MenuProductListView::updateGeometry() {
    // The model must get the geometry first: totalHeight(), read for the scroll range, comes from
    // the extents computed here.
    m_model->setGeometry({double(viewport()->width()), m_cellRatio, kTitleHeight, m_tailHeight});
    updateScrollRange();
    viewport()->update();
}

void MenuProductListView::updateScrollRange() {
    // Rounded up so the last fraction of a pixel can be reached: a height of 1000.2 in a viewport
    // of 600 gives 1001 - 600 = 401. A menu shorter than the viewport gives 0.
    const int range = std::max(0, int(std::ceil(m_model->totalHeight())) - viewport()->height());
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(viewport()->height());
}

void MenuProductListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateGeometry();
}

void MenuProductListView::scrollContentsBy(int dx, int dy) {
    // A press under which the list moves must not become a long press.
    m_longPress.stop();
    // What stays in view moves with the list; only the strip that comes into view is painted.
    viewport()->scroll(dx, dy);
}

// The model's computeExtents() uses the same formula on the width it was given; the two must stay
// equal, or the cells no longer fit the section heights. A viewport narrower than its side padding
// gives 0, not a negative width.
double MenuProductListView::cellWidth() const {
    return std::max(0.0, (viewport()->width() - 2 * MenuSectionsModel::kGridSidePadding) / 2);
}

// At the default ratio of 2.2 a cell 220 wide is 100 high. A ratio that is not positive gives 0,
// which painting and hit testing take as no grid.
double MenuProductListView::cellHeight() const {
    return m_cellRatio > 0 ? cellWidth() / m_cellRatio : 0;
}

// Adds the same gap, title and padding that computeExtents() counts into a section's height, so a
// change to one needs the other.
double MenuProductListView::gridTop(int section) const {
    return m_model->sectionOffset(section) + MenuSectionsModel::kSectionGap + kTitleHeight +
           MenuSectionsModel::kGridTopPadding;
}

QRectF MenuProductListView::cellRect(const QModelIndex& product) const {
    if (!product.isValid() || !product.parent().isValid())
        return {};
    const double width = cellWidth();
    const double height = cellHeight();
    // Dishes fill the grid from left to right, two to a row: dish 5 lands in grid row 2, right
    // column.
    const int row = product.row() / 2;
    const int column = product.row() % 2;
    const double top = gridTop(product.parent().row()) + row * height - verticalScrollBar()->value();
    return {MenuSectionsModel::kGridSidePadding + column * width, top, width, height};
}

QModelIndex MenuProductListView::productAt(QPointF point) const {
    const double y = point.y() + verticalScrollBar()->value();
    // The last row of the model is the tail, which holds no dishes.
    const int sections = m_model->rowCount() - 1;
    for (int section = 0; section < sections; ++section) {
        const double end = m_model->sectionOffset(section) + m_model->sectionHeight(section);
        if (y >= end)
            continue;
        const double top = gridTop(section);
        // The gap and the title above the grid belong to no dish. The height check also keeps the
        // division below from dividing by zero.
        if (y < top || cellHeight() <= 0)
            return {};
        const double width = cellWidth();
        const double x = point.x() - MenuSectionsModel::kGridSidePadding;
        if (x < 0 || x >= 2 * width)
            return {};
        // A point 250 below the grid's top, with cells 100 high, is in grid row 2; in the right
        // column that gives dish 2 * 2 + 1 = 5. In a section of five dishes that cell is empty,
        // and index() returns an invalid index for it.
        const int row = int((y - top) / cellHeight()) * 2 + (x >= width ? 1 : 0);
        return m_model->index(row, 0, m_model->index(section, 0));
    }
    return {};
}

void MenuProductListView::paintEvent(QPaintEvent* event) {
    PaintTextCache::shared().revalidate();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), CustomStyle::bgListProduct);
    const double offset = verticalScrollBar()->value();
    const double visibleTop = offset + event->rect().top();
    // QRect::bottom() is the last pixel row inside the rectangle, so 1 is added to get the edge
    // below it.
    const double visibleBottom = offset + event->rect().bottom() + 1;
    const double height = cellHeight();
    const double width = cellWidth();
    const int sections = m_model->rowCount();
    // The titles are painted as they come, the tiles once all those in view are known: their pictures are drawn
    // together.
    QList<std::pair<QModelIndex, QRect>> tiles;
    for (int section = 0; section < sections; ++section) {
        const double start = m_model->sectionOffset(section);
        const double end = start + m_model->sectionHeight(section);
        // A section emptied by the filters has no height, so it gets no title either.
        if (end <= visibleTop || end == start)
            continue;
        if (start >= visibleBottom)
            break;
        const QModelIndex sectionIndex = m_model->index(section, 0);
        if (section == sections - 1) {
            paintTail(painter, QRectF(0, start - offset, viewport()->width(), end - start));
            continue;
        }
        const double titleTop = start + MenuSectionsModel::kSectionGap - offset;
        paintTitle(painter, QRectF(0, titleTop, viewport()->width(), kTitleHeight),
                   sectionIndex.data(Qt::DisplayRole).toString());
        // A list too narrow for a cell has no grid to draw.
        if (height <= 0)
            continue;
        const double top = gridTop(section);
        const int count = m_model->rowCount(sectionIndex);
        // Picks the grid rows that meet the strip to paint: with cells 100 high, a strip from 250
        // to 480 below the grid's top needs rows 2 to 4. A strip that starts above the grid is
        // brought back to row 0, and five dishes make (5 + 1) / 2 = 3 rows, so row 2 is then the
        // last.
        const int firstRow = std::max(0, int((visibleTop - top) / height));
        const int lastRow = std::min((count + 1) / 2 - 1, int((visibleBottom - top) / height));
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < 2; ++column) {
                const int item = row * 2 + column;
                if (item >= count)
                    break;
                tiles.append(
                    {m_model->index(item, 0, sectionIndex), QRectF(MenuSectionsModel::kGridSidePadding + column * width,
                                                                   top + row * height - offset, width, height)
                                                                .toRect()});
            }
        }
    }
    m_delegate->paintTiles(painter, tiles);
}

void MenuProductListView::paintTitle(QPainter& painter, const QRectF& rect, const QString& title) const {
    const bool full = m_delegate->variant() == TileVariant::fullScreen;
    const QString text = title.trimmed().isEmpty() ? QStringLiteral("Menu") : title.trimmed();
    const double arrow = full ? 0 : 22;
    PaintTextCache& texts = PaintTextCache::shared();
    // The text gets what both margins, the padding and the arrow leave: 800 - 24 - 12 - 22 = 742
    // in a list 800 wide with the arrow.
    const double room = rect.width() - 2 * kTitleMargin - 12 - arrow;
    const TitleFit& fit = fittedTitle(text, room);
    const PaintTextCache::Font& font = texts.font(styleConfig().textSemiBold, fit.pixelSize);
    // With the arrow, the text rectangle below loses 28 on the left and 12 on the right, so a box
    // of the text's width plus 42 leaves it 2 px to spare. Short titles still get a box of 220.
    const double boxWidth = std::max(kTitleMinWidth, fit.width + 12 + arrow + 8);
    const QRectF box(rect.left() + kTitleMargin, rect.top() + 2, boxWidth, rect.height() - 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (full) {
        painter.setPen(QPen(CustomStyle::bgSubTitleList, 2));
        painter.drawLine(box.bottomLeft(), box.bottomRight());
    } else {
        painter.fillPath(RoundedRectangleBorder{{0, 24, 0, 24}}.path(box), CustomStyle::bgSubTitleList);
        painter.drawPixmap(QRectF(box.left() + 4, box.center().y() - 11, 22, 22).toRect(),
                           appIconPixmap(AppIcon::arrowRight, CustomStyle::tcSubTitleList, 22));
    }
    painter.setPen(CustomStyle::tcSubTitleList);
    painter.setFont(font.font);
    painter.drawText(box.adjusted(arrow + (full ? 0 : 6), 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, fit.shown);
    painter.restore();
}

// The reference points into m_titleFits and holds until the next call, which may clear the map or
// insert into it. The room is part of the key, so a resized list fits its titles again.
const MenuProductListView::TitleFit& MenuProductListView::fittedTitle(const QString& text, double room) const {
    // The largest size from the design's down to 10 at which the title fits, cut with an ellipsis at 10.
    PaintTextCache& texts = PaintTextCache::shared();
    if (m_titleGeneration != texts.generation()) {
        m_titleFits.clear();
        m_titleGeneration = texts.generation();
    }
    const auto key = std::make_pair(text, room);
    auto found = m_titleFits.constFind(key);
    if (found != m_titleFits.constEnd())
        return *found;
    const bool full = m_delegate->variant() == TileVariant::fullScreen;
    int size = int(std::floor(ScreenUtil::sp(full ? 14 : 13)));
    // Starting at 13, the sizes 13, 12 and 11 are measured; 10 ends the loop unmeasured and leaves
    // the cutting to elided().
    for (; size > 10; --size) {
        if (texts.advance(texts.font(styleConfig().textSemiBold, size), text) <= room)
            break;
    }
    const PaintTextCache::Font& font = texts.font(styleConfig().textSemiBold, size);
    const QString shown = texts.elided(font, text, room);
    return *m_titleFits.insert(key, TitleFit{size, shown, texts.advance(font, shown)});
}

void MenuProductListView::paintTail(QPainter& painter, const QRectF& rect) const {
    PaintTextCache& texts = PaintTextCache::shared();
    const PaintTextCache::Font& font = texts.font(styleConfig().textMedium, ScreenUtil::sp(15));
    const QString text = S::current().scrollToEnd();
    const double textWidth = texts.advance(font, text) + 16;
    const double icon = 22;
    // Arrow, text and arrow are centred as one group: a text width of 116 makes it 160 wide, so in
    // a list 800 wide it starts at 320.
    const double left = rect.center().x() - (textWidth + 2 * icon) / 2;
    const double y = rect.center().y();
    const QPixmap arrow = appIconPixmap(AppIcon::arrowUpward, CustomStyle::secondColor, int(icon));
    painter.drawPixmap(QPointF(left, y - icon / 2), arrow);
    painter.setPen(CustomStyle::secondColor);
    painter.setFont(font.font);
    painter.drawText(QRectF(left + icon, y - icon, textWidth, 2 * icon), Qt::AlignCenter, text);
    painter.drawPixmap(QPointF(left + icon + textWidth, y - icon / 2), arrow);
}

void MenuProductListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_pressPoint = event->position();
    m_pressed = productAt(m_pressPoint);
    m_pressConsumed = false;
    if (m_pressed.isValid())
        m_longPress.start();
}

void MenuProductListView::mouseMoveEvent(QMouseEvent* event) {
    // The distance is a straight line from the press: 9 px right and 9 px down make about 12.7,
    // which drops the press, so neither a long press nor a tap follows.
    if (m_pressed.isValid() && QLineF(event->position(), m_pressPoint).length() > kTapSlop) {
        m_longPress.stop();
        m_pressed = QPersistentModelIndex();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MenuProductListView::mouseReleaseEvent(QMouseEvent* event) {
    m_longPress.stop();
    // Copied and cleared first, so the press is over whichever way this method returns.
    const QPersistentModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton || !pressed.isValid() || m_pressConsumed)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const auto* product = m_model->product(pressed);
    // The part hit is judged where the press began, not where it ended, so a slip within the tap
    // distance does not pick a neighbouring part.
    const TileHit hit = ProductTileDelegate::hitTest(cellRect(pressed), pressed, m_pressPoint);
    if (product && hit != TileHit::none)
        Q_EMIT tileTapped(*product, hit);
}
