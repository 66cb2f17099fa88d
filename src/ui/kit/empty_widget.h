#pragma once

#include "base/l10n/local_text.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class RefreshDataWidget;

// The empty state of a list: a picture over a text ("No products" by default), in a view that can be pulled
// at either end to run the refresh action, even where there is no content.
class EmptyWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<LocalText> text;
        std::function<void()> onRefresh;
        // The picture; the empty-list illustration, 220 pixels wide, when absent.
        QWidget* picture = nullptr;
    };
    explicit EmptyWidget(Params params, QWidget* parent = nullptr);

    QString text() const;
    RefreshDataWidget* refresh() const { return m_refresh; }

private:
    QLabel* m_text;
    RefreshDataWidget* m_refresh;
};

// The sold-out badge over a dish's picture: "Hết món" on a translucent black disc in a translucent white ring.
class ProductOutOfStockCircleWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProductOutOfStockCircleWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {84, 84}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
