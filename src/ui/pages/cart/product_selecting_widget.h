#pragma once

#include "base/state/subscription.h"
#include "models/product_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class ProviderContainer;
class ProductSelectingLineWidget;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The cart's first tab: the dishes being selected for the selected order, one line each, in the order they
// were first added; "No products" when there are none. Every change goes through the cart selection, shows the
// answered text if any, and has the selection read again.
class ProductSelectingWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProductSelectingWidget(ProviderContainer& container, QWidget* parent = nullptr);

    QList<ProductSelectingLineWidget*> lines() const { return m_lines; }
    bool isEmptyShown() const;
    // Locks the notes of the dishes that wait for a kitchen send, and frees the others.
    void refreshNoteLocks();

private:
    enum class Change { add, remove, deleteLine, quantity, note };

    void refresh();
    // Keeps the lines of dishes still selected (and the note being typed in them), adds and removes the others.
    void showLines(const QList<ProductModel>& products);
    ProductSelectingLineWidget* createLine(const ProductModel& product);
    QCoro::Task<> apply(Change change, ProductModel product, qint64 quantity, QString note);
    QCoro::Task<> askQuantity(ProductModel product);

    ProviderContainer& m_container;
    QStackedWidget* m_pages;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<ProductSelectingLineWidget*> m_lines;
    Subscription m_selection;
};
