#pragma once

#include "base/async/generation.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "ui/pages/bootstrap/bootstrap_page_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class TelegramNotiService;
class ZanthorWebService;

// The outside work of the start-up checks, replaceable in tests.
struct BootstrapServices {
    // Fetches the error-report topic, then prepares the report service.
    std::function<QCoro::Task<void>()> prepareReports;

    static BootstrapServices standard(std::shared_ptr<ZanthorWebService> web,
                                      std::shared_ptr<TelegramNotiService> reports);
};

// Runs the start-up checks and holds where they stand.
class BootstrapPageNotifier : public Notifier<BootstrapPageState> {
public:
    explicit BootstrapPageNotifier(BootstrapServices services);

    // Never fails: a failure becomes the error status. When runs overlap, only the newest one moves the
    // state once an older one has been overtaken.
    QCoro::Task<void> initialize();
    // Drops the result of a run still under way: it ends without moving the state.
    void dropRunningCheck() { m_runs.next(); }

private:
    BootstrapServices m_services;
    Generation m_runs;
};

// Kept for the whole run, so a later visit of the page starts from the last state.
extern const Provider<std::shared_ptr<BootstrapPageNotifier>> bootstrapPageProvider;
