#pragma once

#include "features/widgets/app_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class QButtonGroup;

// Asks why the guests' dishes are cancelled: one of the app's fixed reasons, the first chosen at every
// opening. Only its buttons close it.
class RequestCancelReasonDialog : public AppDialog {
    Q_OBJECT
public:
    explicit RequestCancelReasonDialog(QWidget* parent = nullptr);

    QString chosenReason() const;

private:
    QButtonGroup* m_reasons;
};

// The reason after "Confirm"; none after cancel.
QCoro::Task<std::optional<QString>> showRequestCancelReasonDialog(QWidget* context);
