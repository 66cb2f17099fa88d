#pragma once

#include "ui/kit/app_buttons.h"

class DialogFrame;
class QLabel;
class QVBoxLayout;

// The parts of a table choice card: its title, the area the choice is drawn in and the button row.
struct OrderTablesCard {
    QLabel* title;
    QVBoxLayout* content;
    ButtonCancelWidget* cancel;
    ButtonSimpleWidget* confirm;
};

// Fills a dialog's card with a title, a stretching content area and the cancel and confirm buttons.
OrderTablesCard fillOrderTablesCard(DialogFrame* frame, const QString& title, ButtonCancelWidget::Params cancel,
                                    ButtonSimpleWidget::Params confirm);
