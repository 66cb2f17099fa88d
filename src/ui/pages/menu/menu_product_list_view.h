#pragma once

#include "models/product_model.h"
#include "ui/pages/menu/product_tile_delegate.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPersistentModelIndex>
#include <QTimer>

#include <optional>
#include <utility>

class MenuSectionsModel;
class ScrollToId;

// The long column of menu sections (title and a two-column grid of tiles each, then the tail) painted from a
// MenuSectionsModel: only the visible part is drawn, tiles by the delegate. The sections are registered in
// the ScrollToId, measured by the model, so the section in view and a section's offset need no layout.
class MenuProductListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kTitleHeight = 40;
    static constexpr int kLongPressMs = 500;

    MenuProductListView(MenuSectionsModel* model, ProductTileDelegate* delegate, QWidget* parent = nullptr);

    // The ScrollToId that follows this list: its controller is bound to the scroll bar and its sections are
    // registered anew at every reset of the model. The owner keeps it.
    void setScrollToId(ScrollToId* scrollToId);
    // A cell's width to its height.
    void setCellRatio(double ratio);
    // The height of the tail, from the screen's height.
    void setTailHeight(double height);

    MenuSectionsModel* model() const { return m_model; }
    ProductTileDelegate* delegate() const { return m_delegate; }
    // The cell of a product row in the viewport's coordinates.
    QRectF cellRect(const QModelIndex& product) const;
    // The product row under a point of the viewport; invalid when none.
    QModelIndex productAt(QPointF point) const;

Q_SIGNALS:
    // A press let go on a tile, or held on it: what it reached.
    void tileTapped(const ProductModel& product, TileHit hit);
    void tileLongPressed(const ProductModel& product, TileHit hit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateGeometry();
    void updateScrollRange();
    void registerSections();
    // A section title as drawn: its pixel size, the text shown and its width.
    struct TitleFit {
        int pixelSize;
        QString shown;
        double width;
    };
    void paintTitle(QPainter& painter, const QRectF& rect, const QString& title) const;
    const TitleFit& fittedTitle(const QString& text, double room) const;
    void paintTail(QPainter& painter, const QRectF& rect) const;
    double cellWidth() const;
    double cellHeight() const;
    double gridTop(int section) const;

    MenuSectionsModel* m_model;
    ProductTileDelegate* m_delegate;
    ScrollToId* m_scrollToId = nullptr;
    double m_cellRatio = 2.2;
    double m_tailHeight = 0;
    QTimer m_longPress;
    QPersistentModelIndex m_pressed;
    QPointF m_pressPoint;
    bool m_pressConsumed = false;
    mutable quint64 m_titleGeneration = 0;
    mutable QHash<std::pair<QString, double>, TitleFit> m_titleFits;
};
