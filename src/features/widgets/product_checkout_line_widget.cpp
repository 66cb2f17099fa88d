/*
 * Builds a single row in which the name takes the spare width and the quantity follows without its
 * promotion part: 5 with 2 in promotion shows x3.
 */
#include "features/widgets/product_checkout_line_widget.h"

#include <QHBoxLayout>
#include <QLabel>

ProductCheckoutLineWidget::ProductCheckoutLineWidget(ProviderContainer&, ProductCheckoutModel line, bool,
                                                     QuantityChange, bool, bool, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel(line.getNameView()), 1);
    row->addWidget(new QLabel(QStringLiteral("x") + QString::number(line.quantity - line.quantityPromotion)));
}
