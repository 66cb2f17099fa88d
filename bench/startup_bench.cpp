// Time from process start to the first frame of the root view, offscreen, with the real start-up
// sequence, and the peak memory of that process; beside it, the same for a bare QApplication showing one
// QWidget, and the time until the root view shows the start page. Each iteration starts this program again in
// a child mode, which prints its peak memory at the frame it waits for and ends. Each start finds the stored
// profile a normal exit of an earlier start left, in a home folder of its own. The starts of the figures are
// taken in turns.
#include "in_turns.h"

#include "app/app_launcher.h"
#include "app/my_app.h"
#include "app/start_routes.h"
#include "base/config/deployment_settings_provider.h"
#include "base/state/provider_container.h"

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kChildFlag = "--startup-child";
const char* const kStartPageChildFlag = "--start-page-child";
const char* const kBareChildFlag = "--bare-window-child";
// Starts as the child does, but ends normally once the start page is built: the profile it leaves is each
// start's.
const char* const kPrepareFlag = "--startup-prepare";

// The child's end: the first frame of the root view, the first frame that shows its start page, or, when
// preparing, the start page built.
enum class ChildEnd { firstFrame, startPage, prepared };

// Peak resident memory of this process in kB.
long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// At the frame waited for: prints the peak memory and ends the process at once.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(const QWidget* root = nullptr, bool startPage = false) : m_root(root), m_startPage(startPage) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        const auto* app = widget ? qobject_cast<const MyApp*>(widget->window()) : nullptr;
        // The root view itself, or once started, any widget of it.
        const bool shown =
            m_root ? watched == m_root : app && (m_startPage ? app->navigator() != nullptr : watched == app);
        if (shown) {
            std::printf("%ld\n", peakResidentKb());
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    const QWidget* m_root;
    bool m_startPage;
};

QCoro::Task<void> quitOnceLaunched(QCoro::Task<MyApp*> launch) {
    co_await std::move(launch);
    QCoreApplication::quit();
}

int runChild(int argc, char** argv, ChildEnd end) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanthor Pos"));
    FirstFrame firstFrame(nullptr, end == ChildEnd::startPage);
    if (end != ChildEnd::prepared)
        app.installEventFilter(&firstFrame);
    ProviderContainer container(startRouteOverrides());
    auto launch = launchApp(container, StartupServices::platform(container.read(deploymentSettingsProvider)));
    if (end == ChildEnd::prepared) {
        auto quitting = quitOnceLaunched(std::move(launch));
        return QApplication::exec();
    }
    return QApplication::exec();
}

// The baseline: a bare application showing one window.
int runBareChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    FirstFrame firstFrame(&window);
    app.installEventFilter(&firstFrame);
    window.show();
    return QApplication::exec();
}

struct ChildRun {
    double seconds = 0;
    long peakKb = -1;
};

ChildRun runOnce(const char* self, const char* childFlag, const std::string& home) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    char* args[] = {const_cast<char*>(self), const_cast<char*>(childFlag), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[64];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    const auto end = std::chrono::steady_clock::now();
    close(pipeEnds[0]);
    if (spawned != 0)
        return {};
    waitpid(child, nullptr, 0);
    return {std::chrono::duration<double>(end - start).count(), output.empty() ? -1 : std::stol(output)};
}

std::string selfPath;
std::filesystem::path benchFolder;

// The home folder of one start: a copy of the profile the prepared start left.
std::string freshHome() {
    static int runs = 0;
    static const std::filesystem::path prepared = [] {
        const std::filesystem::path home = benchFolder / "prepared";
        std::filesystem::create_directories(home);
        runOnce(selfPath.c_str(), kPrepareFlag, home.string());
        return home;
    }();
    const std::filesystem::path home = benchFolder / ("run-" + std::to_string(runs++));
    std::filesystem::copy(prepared, home, std::filesystem::copy_options::recursive);
    return home.string();
}

void measureFirstFrame(benchmark::State& state, const char* childFlag) {
    long peakKb = -1;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string home = freshHome();
        state.ResumeTiming();
        const ChildRun run = runOnce(selfPath.c_str(), childFlag, home);
        if (run.peakKb < 0) {
            state.SkipWithError("the child did not reach its first frame");
            break;
        }
        state.SetIterationTime(run.seconds);
        peakKb = run.peakKb;
    }
    state.counters["peak_rss_kB"] = double(peakKb);
}

void BM_BareWindowFirstFrame(benchmark::State& state) {
    measureFirstFrame(state, kBareChildFlag);
}
BENCHMARK(BM_BareWindowFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(61)
    ->DisplayAggregatesOnly(true);

void BM_StartupToFirstFrame(benchmark::State& state) {
    measureFirstFrame(state, kChildFlag);
}
BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(61)
    ->DisplayAggregatesOnly(true);

void BM_StartupToStartPage(benchmark::State& state) {
    measureFirstFrame(state, kStartPageChildFlag);
}
BENCHMARK(BM_StartupToStartPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(61)
    ->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == kChildFlag)
        return runChild(argc, argv, ChildEnd::firstFrame);
    if (argc > 1 && std::string(argv[1]) == kStartPageChildFlag)
        return runChild(argc, argv, ChildEnd::startPage);
    if (argc > 1 && std::string(argv[1]) == kPrepareFlag)
        return runChild(argc, argv, ChildEnd::prepared);
    if (argc > 1 && std::string(argv[1]) == kBareChildFlag)
        return runBareChild(argc, argv);
    selfPath = QFile::decodeName(argv[0]).toStdString();
    char resolved[4096];
    if (const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1); n > 0)
        selfPath.assign(resolved, std::size_t(n));
    QTemporaryDir folder;
    benchFolder = QFile::encodeName(folder.path()).toStdString();
    runBenchmarksInTurns(argc, argv);
    return 0;
}
