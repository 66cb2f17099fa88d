#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QWidget;

// A typed quantity as the control takes it: a whole number of at least 0; none for anything else.
std::optional<qint64> parseTypedQuantity(const QString& text);

// Whether a typed quantity is taken: one that no line holds is refused with a message, an unusually large one
// is taken once the waiter confirms it.
QCoro::Task<bool> acceptTypedQuantity(QWidget* context, qint64 quantity);
