/*
 * Takes items from the front until none is left, going into nested layouts on the way.
 */
#include "features/widgets/clear_layout.h"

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
        // A nested layout is its own item, so this deletes it; deleting a widget's item leaves the
        // widget alone.
        delete item;
    }
}
