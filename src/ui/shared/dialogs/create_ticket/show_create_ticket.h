#pragma once

#include "base/state/subscription.h"
#include "ui/kit/app_dialog.h"
#include "ui/shared/dialogs/create_ticket/ticket_create_state.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AttachedFileWidget;
class DateOfWishWidget;
class ProviderContainer;
class TextFieldSimpleWidget;
class TicketCreatePageNotifier;

struct CreateTicketOptions {
    std::optional<QString> title;
    std::optional<QString> content;
    QStringList attachFile;
};

// The support-ticket form: "Vấn đề", "Mô tả", the wished date and up to three pictures, sent to the
// back end with "Gửi ticket". Only its close button or a successful sending closes it.
class CreateTicketDialog : public AppDialog {
    Q_OBJECT
public:
    CreateTicketDialog(ProviderContainer& container, const CreateTicketOptions& options, QSize windowSize,
                       QWidget* parent = nullptr);

private:
    void submit();
    QCoro::Task<> pickDate();
    QCoro::Task<> takeImage();
    QCoro::Task<> onEvent(TicketCreateEvent event);

    ProviderContainer& m_container;
    Subscription m_notifierHold;
    std::shared_ptr<TicketCreatePageNotifier> m_notifier;
    std::vector<Subscription> m_subscriptions;
    TextFieldSimpleWidget* m_title = nullptr;
    TextFieldSimpleWidget* m_content = nullptr;
    DateOfWishWidget* m_dateOfWish = nullptr;
    AttachedFileWidget* m_attached = nullptr;
    ProcessingDialogHandle m_progress;
};

// Opens the support-ticket form filled with the title, the description and the attachments; completes when
// the form closes, always with none.
QCoro::Task<std::optional<bool>> showCreateTicket(QWidget* context, CreateTicketOptions options = {});
