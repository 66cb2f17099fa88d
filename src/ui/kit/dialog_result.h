#pragma once

#include <QCoro/QCoroTask>

class QDialog;

// Opens `dialog` window-modally with open() (never exec()) and waits for its finished(int) result.
// A dialog destroyed before it finishes gives QDialog::Rejected. The caller keeps ownership.
QCoro::Task<int> awaitDialogResult(QDialog* dialog);
