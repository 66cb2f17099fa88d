/*
 * Takes items out of a layout or swaps one widget in it, leaving the deletion of the widgets to
 * the event loop.
 */
#include "ui/kit/clear_layout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* nested = item->layout()) {
            clearLayout(nested);
        }
        // takeAt gave up ownership of the item; a nested layout is its own item and goes here,
        // once emptied.
        delete item;
    }
}

void replaceContent(QWidget* owner, QWidget*& current, QWidget* next) {
    if (current) {
        delete owner->layout()->replaceWidget(current, next);
        current->deleteLater();
    } else {
        owner->layout()->addWidget(next);
    }
    current = next;
}
