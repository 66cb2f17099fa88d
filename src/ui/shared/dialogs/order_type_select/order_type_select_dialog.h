#pragma once

#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

class ProviderContainer;

// The sell-mode choice: "At restaurant" or "Sell Online", with the note that the mode can be changed later when
// showMessage is set. Only its two buttons close it; it finishes with the chosen SellMode's value.
class OrderTypeSelectDialog : public AppDialog {
    Q_OBJECT
public:
    explicit OrderTypeSelectDialog(bool showMessage, QWidget* parent = nullptr);
};

// Asks for the sell mode, then stores it, refreshes its label, puts aside the selected order and reloads
// the menu ("At restaurant" also reloads the online orders in the background). Yields whether a mode was
// chosen: false only when the dialog closed with its window.
QCoro::Task<bool> showOrderTypeSelectDialog(QWidget* context, ProviderContainer& container, bool showMessage = true);
