#pragma once

#include "models/product_model.h"

#include <QFrame>

#include <functional>

class ProviderContainer;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One dish of the selection being made: its picture, name, unit price and note for the kitchen, and the
// plus, quantity and minus (or delete, at one unit) buttons. A tap elsewhere on the card opens the dish.
class ProductSelectingLineWidget : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> add;
        std::function<void()> remove;
        std::function<void()> deleteLine;
        std::function<void()> typedQuantity;
        // Called at every edit of the note with the trimmed text.
        std::function<void(const QString& note)> noteChanged;
    };
    static constexpr int kHeight = 180;

    ProductSelectingLineWidget(ProviderContainer& container, ProductModel product, Actions actions,
                               QWidget* parent = nullptr);

    const ProductModel& product() const { return m_product; }
    // Shows the stored copy of the same dish. The note field keeps what the waiter is typing: it takes the
    // stored note only while it does not hold the focus.
    void setProduct(const ProductModel& product);
    QLineEdit* noteField() const { return m_note; }
    // A locked note cannot be edited and says why: the dish waits for a kitchen send that carries its note.
    void setNoteLocked(bool locked);
    bool isNoteLocked() const;
    QString quantityText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showButtons();

    ProviderContainer& m_container;
    ProductModel m_product;
    Actions m_actions;
    QLabel* m_price;
    QLineEdit* m_note;
    QLabel* m_noteLocked;
    QLabel* m_quantity;
    QWidget* m_lower = nullptr;
    QVBoxLayout* m_buttons;
};
