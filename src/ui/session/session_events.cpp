/*
 * Publishes the last event with its error text, and opens covers for running operations. The event
 * and the cover from coverWith end separately: dropping the Hold leaves the event as it is, so the
 * operation must still set its closing event.
 */
#include "ui/session/session_events.h"

void SessionEvents::updateEvent(std::optional<HomeEvent> event) {
    update([&](SessionEventState& next) { next.event = event.value_or(HomeEvent::normal); });
}

void SessionEvents::showError(QString text) {
    // Event and text change in one update, so no listener sees errorInfo with the text of an
    // earlier error.
    update([&](SessionEventState& next) {
        next.event = HomeEvent::errorInfo;
        next.messageError = std::move(text);
    });
}

ProgressCovers::Hold SessionEvents::coverWith(HomeEvent event) {
    updateEvent(event);
    return m_covers->hold(event);
}

const Provider<std::shared_ptr<SessionEvents>> sessionEventsProvider{QStringLiteral("sessionEventsProvider"), [](Ref&) {
                                                                         return std::make_shared<SessionEvents>();
                                                                     }};
