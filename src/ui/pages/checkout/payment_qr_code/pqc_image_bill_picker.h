#pragma once

#include "base/state/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// Asks the user for one picture from the device; none when nothing was chosen. Tests replace it.
using BillPhotoPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;
extern const Provider<BillPhotoPicker> billPhotoPickerProvider;
