#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "ui/session/home_event.h"
#include "ui/session/progress_covers.h"

#include <QString>

#include <memory>
#include <optional>

// The last event of the waiter's operations and the text its error shows.
struct SessionEventState {
    HomeEvent event = HomeEvent::normal;
    // Shown for the event errorInfo.
    QString messageError;

    bool operator==(const SessionEventState&) const = default;
};

// What the home page shows of the operations under way: the last event, the error text and the progress
// covers. Every store of the session reports through it.
class SessionEvents : public Notifier<SessionEventState> {
public:
    // Sets the event; none sets normal.
    void updateEvent(std::optional<HomeEvent> event = std::nullopt);
    // Sets the event errorInfo with its text.
    void showError(QString text);
    QString getMessageError() const { return state().messageError; }
    // The covers of the operations under way; the home page stays covered while any is held.
    const std::shared_ptr<ProgressCovers>& progressCovers() const { return m_covers; }
    // Sets the event and holds a cover with its progress text until the returned hold ends.
    ProgressCovers::Hold coverWith(HomeEvent event);

private:
    std::shared_ptr<ProgressCovers> m_covers = std::make_shared<ProgressCovers>();
};

extern const Provider<std::shared_ptr<SessionEvents>> sessionEventsProvider;
