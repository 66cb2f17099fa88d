#pragma once

#include "models/product_model.h"
#include "ui/kit/app_dialog.h"

class ProviderContainer;

// One menu dish: its picture, name, price and unit, its combo components or its description, and the history
// of its requests in the selected order. It only shows; a tap outside or the close button closes it.
class DetailProductDialog : public AppDialog {
    Q_OBJECT
public:
    DetailProductDialog(const ProductModel& product, ProviderContainer& container, QSize windowSize,
                        QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_card;
    QWidget* m_close;
};

// Opens the dialog on the nearest navigator and returns at once.
void showDetailProductWidget(QWidget* context, ProviderContainer& container, const ProductModel& product);
