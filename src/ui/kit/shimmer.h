#pragma once

#include "ui/kit/style.h"

#include <QList>
#include <QPainterPath>
#include <QWidget>

#include <optional>

class QPainter;
class QVariantAnimation;

// A loading shimmer: the placeholder blocks inside it take its base colour, with a band of its highlight
// colour sweeping from left to right once per period, without end.
class Shimmer : public QWidget {
    Q_OBJECT
public:
    Shimmer(QColor base, QColor highlight, QWidget* parent = nullptr);

    static constexpr int kPeriodMs = 1500;

    // Where the band is, from 0 (just left of the area) to 1 (just right of it).
    double phase() const;
    void setPhase(double phase);
    // The nearest shimmer around the widget, or none.
    static Shimmer* of(const QWidget* widget);
    // Paints the blocks of `widget` that meet `exposed` in this shimmer's colours laid over white: the base
    // colour everywhere, then the band's colours only in the band's strip.
    void paintBlocks(QPainter& painter, const QWidget* widget, const QList<QPainterPath>& blocks,
                     const QRect& exposed) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double span() const;
    // Where the sweep starts, in `widget`'s coordinates.
    double sweepStart(const QWidget* widget) const;

    QColor m_base;
    QColor m_highlight;
    QVariantAnimation* m_animation;
    double m_phase = 0;
};

// Paints the blocks in the colours of the shimmer around `widget`, in white when there is none.
void paintPlaceholderBlocks(QPainter& painter, const QWidget* widget, const QList<QPainterPath>& blocks,
                            const QRect& exposed);

// A white box of the given size and corners, coloured by the shimmer it is drawn in.
class ContainerBoxWidget : public QWidget {
    Q_OBJECT
public:
    ContainerBoxWidget(std::optional<int> width, std::optional<int> height, BorderRadius radius = {},
                       QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BorderRadius m_radius;
};

// A white bar under its own grey shimmer: the loading stand-in of a picture or a line. A side left unset
// fills the space given.
class ShimmerBoxWidget : public Shimmer {
    Q_OBJECT
public:
    ShimmerBoxWidget(std::optional<int> width, std::optional<int> height, QWidget* parent = nullptr);
};

// A placeholder drawn as blocks in the colours of the shimmer around it; the blocks are laid out again only when
// its width changes.
class PlaceholderBlocksWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual QList<QPainterPath> layoutBlocks(int width) const = 0;

private:
    QList<QPainterPath> m_blocks;
    int m_blocksWidth = -1;
};

// The placeholder of the menu's category column: the logo and a title block, four short lines, another title
// and eight shorter lines, from the top left.
class CategoryMenuLoadingWidget : public PlaceholderBlocksWidget {
    Q_OBJECT
public:
    explicit CategoryMenuLoadingWidget(QWidget* parent = nullptr);

protected:
    QList<QPainterPath> layoutBlocks(int width) const override;
};

// The placeholder of the menu's product list: a title block over twelve cards in two columns.
class ListProductMenuLoadingWidget : public PlaceholderBlocksWidget {
    Q_OBJECT
public:
    explicit ListProductMenuLoadingWidget(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    QList<QPainterPath> layoutBlocks(int width) const override;
};
