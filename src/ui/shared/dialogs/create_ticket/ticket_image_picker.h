#pragma once

#include "base/state/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// Asks the user for one picture file; none when nothing was chosen. Tests replace it.
using TicketImagePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;
extern const Provider<TicketImagePicker> ticketImagePickerProvider;
