/*
 * Turns a press into a support ticket through one detached coroutine: take a screenshot, then open
 * the ticket form with it. m_filing spans the whole run, and scope guards undo each step however
 * the coroutine ends.
 */
#include "ui/shared/dialogs/error_dialog/error_ticket_button.h"

#include "base/async/clock_provider.h"
#include "base/async/start_detached.h"
#include "base/state/provider_container.h"
#include "ui/kit/navigator.h"
#include "ui/kit/take_screenshot.h"
#include "ui/shared/dialogs/create_ticket/show_create_ticket.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>

ErrorTicketButton::ErrorTicketButton(std::optional<QString> title, QString content, QWidget* parent)
    : ButtonWithIconWidget({.onTap = [this] { startDetached(fileTicket()); },
                            .text = QStringLiteral("Gửi ticket báo lỗi"),
                            .background = QColor::fromRgba(0xFF9E9E9E),
                            .minimumWidth = 250,
                            .icon = AppIcon::outgoingMail},
                           parent),
      m_title(std::move(title)), m_content(std::move(content)) {
    setObjectName(QStringLiteral("errorTicketButton"));
}

QCoro::Task<> ErrorTicketButton::fileTicket() {
    if (m_filing)
        co_return;
    m_filing = true;
    // The button can be destroyed while the coroutine is suspended. The guard therefore clears
    // m_filing through a QPointer, which turns null with the button, on an early return or an
    // exception too.
    const QPointer<ErrorTicketButton> self(this);
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_filing = false;
    });
    AppTakeScreenshot shooter(Navigator::of(this)->container().read(clockProvider));
    auto taking = shooter.takeFileScreenshotError();
    const std::optional<QString> screenshot = co_await std::move(taking);
    // The screenshot is the app's own temporary file: it goes once the ticket is sent or abandoned.
    const auto dropScreenshot = qScopeGuard([screenshot] {
        if (screenshot)
            QFile::remove(*screenshot);
    });
    // Members may be read only after this check. Leaving here still deletes the screenshot,
    // because its guard is already in place.
    if (!self)
        co_return;
    CreateTicketOptions options;
    options.title = m_title;
    options.content = m_content;
    // Without a screenshot the list stays empty and the form opens all the same.
    if (screenshot)
        options.attachFile << *screenshot;
    auto creating = showCreateTicket(self, options);
    co_await std::move(creating);
}
