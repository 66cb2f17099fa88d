/*
 * Keeps the state of the support-ticket form and sends the form through the ticket repository.
 * Edits are small changes to the current state. Sending works on a snapshot: it publishes
 * processing, waits for the repository and ends in success or error, unless the notifier was
 * disposed meanwhile.
 */
#include "ui/shared/dialogs/create_ticket/ticket_create_notifier.h"

#include "base/async/exception_text.h"

const Provider<std::shared_ptr<TicketCreatePageNotifier>> ticketCreatePageProvider{
    QStringLiteral("ticketCreatePageProvider"),
    [](Ref& ref) { return std::make_shared<TicketCreatePageNotifier>(ref.read(ticketRepositoryProvider)); },
    ProviderLifetime::autoDispose};

TicketCreatePageNotifier::TicketCreatePageNotifier(std::shared_ptr<TicketRepository> repository)
    : m_repository(std::move(repository)) {}

void TicketCreatePageNotifier::initialize(std::optional<QString> title, std::optional<QString> content,
                                          const QStringList& attachFile) {
    update([&](TicketCreateState& next) {
        next.title = title.value_or(QString());
        next.content = content.value_or(QString());
        next.attachFile.clear();
        for (const QString& path : attachFile)
            next.attachFile.append(newAttachment(path));
    });
}

// An empty optional leaves its field alone, so one field can change without the other; an empty
// string does overwrite.
void TicketCreatePageNotifier::changeForm(std::optional<QString> title, std::optional<QString> content) {
    update([&](TicketCreateState& next) {
        if (title)
            next.title = *title;
        if (content)
            next.content = *content;
    });
}

void TicketCreatePageNotifier::changeDateOfWish(std::optional<DateTime> date) {
    update([&](TicketCreateState& next) { next.dateOfWish = date; });
}

TicketAttachment TicketCreatePageNotifier::newAttachment(const QString& path) {
    return {m_nextAttachmentId++, path};
}

// Entries are equal only when id and path both match, so an entry fresh from newAttachment is
// appended even if its path is already listed.
void TicketCreatePageNotifier::updateAttachFile(const TicketAttachment& file) {
    auto next = state();
    if (!next.attachFile.removeOne(file))
        next.attachFile.append(file);
    setState(next);
}

void TicketCreatePageNotifier::clearAttachFile() {
    update([&](TicketCreateState& next) { next.attachFile.clear(); });
}

QCoro::Task<void> TicketCreatePageNotifier::onSummit() {
    // Taken before the first suspension: the notifier may be disposed while the request runs, and
    // this local can still be asked afterwards.
    const DisposalFlag flag = disposalFlag();
    auto sending = state();
    sending.events = TicketCreateEvent::processing;
    setState(sending);
    QStringList paths;
    for (const TicketAttachment& file : sending.attachFile)
        paths.append(file.path);
    std::optional<QString> failure;
    try {
        auto creating = m_repository->createTicket(sending.content, sending.dateOfWish, paths, sending.title);
        co_await std::move(creating);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    // Changes the state as it is now, not the snapshot, so edits made during the wait are kept.
    update([&](TicketCreateState& next) {
        next.events = failure ? TicketCreateEvent::error : TicketCreateEvent::success;
        if (failure)
            next.errorMessage = *failure;
    });
}
