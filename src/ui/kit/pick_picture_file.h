#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The open-file dialog for one picture of the device, under the given title, opened without a nested event
// loop; none when nothing was chosen.
QCoro::Task<std::optional<QString>> pickPictureFile(QWidget* context, QString title);
