/*
 * Collects a support ticket in a form and sends it through a notifier that holds the form's state.
 * Typing, the chosen date and the attachments all go to the notifier first; its listeners then
 * update the date and file widgets, so those two never set themselves. Sending is reported back as
 * events, which open and close the progress display and show the outcome. The date picker, the
 * image picker and the event handler are detached coroutines, so after each wait they check that
 * the dialog still exists before using it.
 */
#include "ui/shared/dialogs/create_ticket/show_create_ticket.h"

#include "base/async/clock_provider.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "base/text/field_validation.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/fitting_scroll_area.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/create_ticket/ticket_create_notifier.h"
#include "ui/shared/dialogs/create_ticket/ticket_form_parts.h"
#include "ui/shared/dialogs/create_ticket/ticket_image_picker.h"
#include "ui/shared/dialogs/image_dialogs/image_dialogs.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QCalendarWidget>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The card's share of the window width; a window 1000 wide gives 450 before the shadow margins are
// added.
constexpr double kWidthFactor = 0.45;
constexpr int kVerticalMargin = 36;
// The send button's row below the fields.
constexpr int kSendRoom = 64;

// Used by both text fields as their validator, so submit() gets its verdict from here through
// validate().
std::optional<QString> required(const QString& value) {
    return FieldValidationUtils::checkRequired(value);
}

} // namespace

CreateTicketDialog::CreateTicketDialog(ProviderContainer& container, const CreateTicketOptions& options,
                                       QSize windowSize, QWidget* parent)
    : AppDialog(parent), m_container(container) {
    setObjectName(QStringLiteral("createTicketDialog"));
    // The empty listener keeps the provider in use while the dialog lives; it is registered before
    // the read so that the notifier fetched next is the one being held.
    m_notifierHold = container.listen(ticketCreatePageProvider, [](const auto&) {});
    m_notifier = container.read(ticketCreatePageProvider);

    const QMargins shadow = dialogShadowMargins();
    auto* frame = addCard(int(windowSize.width() * kWidthFactor) + shadow.left() + shadow.right());
    // Leaves the margin free above and below: a window 800 high allows at most 800 - 72 = 728. The
    // size is the one passed in at opening and is not followed afterwards.
    setMaximumHeight(windowSize.height() - 2 * kVerticalMargin);
    QVBoxLayout* column = frame->column();
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconLabel(AppIcon::outgoingMail, Qt::black, 24, frame));
    auto* heading = new QLabel(QStringLiteral("Tạo ticket (Hệ thống ZPOS)"), frame);
    heading->setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(16)).font());
    header->addWidget(heading, 1);
    auto* close = new QToolButton(frame);
    close->setObjectName(QStringLiteral("createTicketClose"));
    close->setAutoRaise(true);
    close->setIcon(appIcon(AppIcon::close, Qt::black, 24));
    close->setIconSize(QSize(24, 24));
    close->setToolTip(S::current().close());
    // The close button is reachable with Tab, but a click on it does not take the focus from a
    // field.
    close->setFocusPolicy(Qt::TabFocus);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    auto* line = new QFrame(frame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    column->addWidget(line);

    // Gets its parent later, from the scroll area that wraps it.
    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 8, 8, 8);
    fields->setSpacing(0);
    // Each text field reports only its own value, trimmed, and passes nothing for the other one.
    // What the user sees keeps its spaces; only the value in the state is trimmed.
    m_title = new TextFieldSimpleWidget(
        {.label = QStringLiteral("Vấn đề"),
         .required = true,
         .onChanged = [this](const QString& text) { m_notifier->changeForm(text.trimmed(), std::nullopt); },
         .initialValue = options.title.value_or(QString()),
         .validator = required,
         .multiLine = true,
         .maxLength = 1000,
         .minLines = 1},
        form);
    m_title->setObjectName(QStringLiteral("createTicketTitle"));
    fields->addWidget(m_title);
    fields->addSpacing(26);
    m_content = new TextFieldSimpleWidget(
        {.label = QStringLiteral("Mô tả"),
         .required = true,
         .onChanged = [this](const QString& text) { m_notifier->changeForm(std::nullopt, text.trimmed()); },
         .initialValue = options.content.value_or(QString()),
         .validator = required,
         .multiLine = true,
         .maxLength = 3000,
         .minLines = 3},
        form);
    m_content->setObjectName(QStringLiteral("createTicketContent"));
    fields->addWidget(m_content);
    fields->addSpacing(16);
    // Neither callback touches the widget. The date shown changes only through the dateOfWish
    // listener below, also when it is cleared.
    m_dateOfWish = new DateOfWishWidget([this] { startDetached(pickDate()); },
                                        [this] { m_notifier->changeDateOfWish(std::nullopt); }, form);
    fields->addWidget(m_dateOfWish);
    fields->addSpacing(24);
    // Adding, changing and viewing files are three separate callbacks. The list shown is refreshed
    // by the attachFile listener below.
    m_attached =
        new AttachedFileWidget([this] { startDetached(takeImage()); },
                               [this](const TicketAttachment& file) { m_notifier->updateAttachFile(file); },
                               [this](const QImage& image) { showImageWidget(this, {.imageProvider = image}); }, form);
    fields->addWidget(m_attached);
    auto* send = new ButtonMainWidget({.widthFactor = 0.5,
                                       .text = QStringLiteral("Gửi ticket"),
                                       .onTap =
                                           [this] {
                                               submit();
                                           }},
                                      frame);
    send->setObjectName(QStringLiteral("createTicketSend"));
    send->button()->setObjectName(QStringLiteral("createTicketSendButton"));

    // The whole form when the window has room for it, measured with its styles applied, else as much as fits;
    // the rest scrolls.
    // The send button stays below the scrolled fields, whole at every window height.
    constexpr int kHeaderRoom = 120;
    auto* scroll = new FittingScrollArea(form, frame);
    form->ensurePolished();
    // With a window 800 high the limit is 800 - 72 - 120 - 64 = 544. A form that wants 400 gets a
    // minimum of 400 and shows whole; one that wants 700 gets 544 and scrolls.
    scroll->setMinimumHeight(
        std::min(scroll->sizeHint().height(), windowSize.height() - 2 * kVerticalMargin - kHeaderRoom - kSendRoom));
    column->addWidget(scroll, 1);
    column->addWidget(send);

    // The listeners are registered before initialize(), so files it puts into the state reach the
    // widget in the same way as later changes.
    m_subscriptions.push_back(m_notifier->listen(
        &TicketCreateState::attachFile, [this](const QList<TicketAttachment>& files) { m_attached->setFiles(files); }));
    m_subscriptions.push_back(m_notifier->listen(
        &TicketCreateState::dateOfWish, [this](const std::optional<DateTime>& date) { m_dateOfWish->setDate(date); }));
    // The handler is a coroutine and may wait on a dialog of its own; starting it detached lets
    // the notifier carry on meanwhile.
    m_subscriptions.push_back(m_notifier->listen(&TicketCreateState::events,
                                                 [this](TicketCreateEvent event) { startDetached(onEvent(event)); }));
    m_notifier->initialize(options.title, options.content, options.attachFile);
    // Comes after initialize() so that the state ends up with the trimmed texts the fields really
    // hold, even if the user sends without typing.
    m_notifier->changeForm(m_title->text().trimmed(), m_content->text().trimmed());
}

// Both fields are validated before the results are combined. Calling validate() inside the &&
// would skip the second field when the first fails, and its error would not show until the next
// attempt.
void CreateTicketDialog::submit() {
    const bool titleValid = m_title->validate();
    const bool contentValid = m_content->validate();
    // Does not wait for the sending; its progress and outcome arrive through onEvent().
    if (titleValid && contentValid)
        startDetached(m_notifier->onSummit());
}

// The picker starts from today according to the clock provider, which lets the date be replaced
// together with the clock.
QCoro::Task<> CreateTicketDialog::pickDate() {
    const QPointer<CreateTicketDialog> self(this);
    auto* picker = new DateOfWishPickerDialog(m_container.read(clockProvider)->now().toQDateTime().date());
    // Shared because the slot belongs to the picker while this coroutine reads the value after the
    // picker has closed.
    const auto chosen = std::make_shared<std::optional<QDate>>();
    // Remembers each clicked day, so the last click before closing counts. The preselected day is
    // not a choice until it is clicked.
    connect(picker->calendar(), &QCalendarWidget::clicked, picker, [chosen](QDate day) { *chosen = day; });
    auto opening = openAppDialog(Navigator::of(this), picker, true);
    const std::optional<QVariant> result = co_await std::move(opening);
    // The self check comes first because m_notifier belongs to the dialog. Closing without a
    // result or without a click leaves the earlier date unchanged.
    if (!self || !result || !*chosen)
        co_return;
    const QDate day = **chosen;
    m_notifier->changeDateOfWish(DateTime::local(day.year(), day.month(), day.day()));
}

QCoro::Task<> CreateTicketDialog::takeImage() {
    const QPointer<CreateTicketDialog> self(this);
    // Copied out of the container before the wait, so the callable stays valid in this coroutine
    // while it runs.
    const TicketImagePicker picker = m_container.read(ticketImagePickerProvider);
    std::optional<QString> path;
    try {
        auto picking = picker(this);
        path = co_await std::move(picking);
    } catch (...) {
        // Nothing is attached; the form stays as it was.
        logFailure(lcUi, QStringLiteral("The picture could not be picked"), std::current_exception());
        // A failed pick is logged and ends here without a message to the user.
        co_return;
    }
    // No path means the user picked nothing, which is not an error and stays silent.
    if (!self || !path)
        co_return;
    // QFileInfo reports 0 for a missing file as well as for an empty one, so both end in the
    // message below. The content is not decoded here: a file of 1 byte passes.
    if (QFileInfo(*path).size() > 0) {
        m_notifier->updateAttachFile(m_notifier->newAttachment(*path));
        co_return;
    }
    auto telling = showMessageDialog(this, QStringLiteral("Hình ảnh không hợp lệ, vui lòng chọn lại"));
    co_await std::move(telling);
}

// Each event starts its own run of this coroutine, so anything that must last from one event to
// the next, such as the progress handle, is kept in a member.
QCoro::Task<> CreateTicketDialog::onEvent(TicketCreateEvent event) {
    const QPointer<CreateTicketDialog> self(this);
    switch (event) {
    case TicketCreateEvent::normal:
        co_return;
    case TicketCreateEvent::processing:
        // Returns at once and leaves the progress display open; the error or success event that
        // follows closes it through m_progress.
        m_progress = showProcessingDialog(this, QStringLiteral("Đang gửi ticket"));
        co_return;
    case TicketCreateEvent::error: {
        // Closed before the message opens, so that the two are not on screen together. The form
        // stays open with its content, and the user can send again.
        m_progress.close();
        auto telling = showMessageDialog(this, m_notifier->state().errorMessage,
                                         {.titleMessage = QStringLiteral("Gửi ticket thất bại")});
        co_await std::move(telling);
        co_return;
    }
    case TicketCreateEvent::success: {
        m_progress.close();
        // A single close button makes this a notice; its answer is ignored, and the form closes
        // however the notice was left.
        auto confirming = showConfirmAction(
            this, QStringLiteral("Ticket của bạn đã được ghi nhận!\nXem và kiểm  tra trạng thái ở dưới Thu Ngân."),
            {.actionTitle = S::current().close(), .notCancel = true, .title = QStringLiteral("Thành công")});
        co_await std::move(confirming);
        // The form may have been destroyed while the notice was open, and reject() would then run
        // on a dead object.
        if (self)
            reject();
        co_return;
    }
    }
}

// Completes when the dialog has closed, with none in every case, so the result does not tell
// whether a ticket was sent.
QCoro::Task<std::optional<bool>> showCreateTicket(QWidget* context, CreateTicketOptions options) {
    Navigator* navigator = Navigator::of(context);
    // The window is measured once here; the card's width and its height limits all derive from
    // this size.
    auto* dialog = new CreateTicketDialog(navigator->container(), options, navigator->window()->size());
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
    co_return std::nullopt;
}
