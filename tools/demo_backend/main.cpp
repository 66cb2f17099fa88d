#include "demo_server.h"
#include "profile_seed.h"

#include "base/config/app_profile.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTcpServer>

#include <cstdio>
#include <exception>

namespace {

// A port that was free a moment ago, for the Redis server that scripts/run starts.
int printFreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::printf("%u\n", unsigned(probe.serverPort()));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Pictures of the dishes are drawn with QPainter, which wants a GUI application; none is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!AppProfile::apply()) {
        std::fprintf(stderr, "%s: letters, digits, '-' and '_' only, at most 32\n", AppProfile::kEnvironmentVariable);
        return 2;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo restaurant's back end on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("HTTP port (0: a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption redisPort(QStringLiteral("redis-port"), QStringLiteral("Port of the demo's Redis."),
                                       QStringLiteral("port"), QStringLiteral("6379"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder of the restaurant's data."),
                                  QStringLiteral("folder"), QStringLiteral(ZANTHOR_DEMO_DATA));
    const QCommandLineOption kitchenStep(QStringLiteral("kitchen-step"),
                                         QStringLiteral("Seconds between steps of the kitchen."),
                                         QStringLiteral("seconds"), QStringLiteral("20"));
    const QCommandLineOption guestInterval(QStringLiteral("guest-interval"),
                                           QStringLiteral("Seconds between guests' QR orders."),
                                           QStringLiteral("seconds"), QStringLiteral("90"));
    const QCommandLineOption seed(QStringLiteral("seed-profile"),
                                  QStringLiteral("Point the app's settings of the profile in ZANTHOR_PROFILE at "
                                                 "this server address, then end."),
                                  QStringLiteral("address"));
    const QCommandLineOption freePort(QStringLiteral("free-port"), QStringLiteral("Print a free port, then end."));
    parser.addOptions({port, redisPort, data, kitchenStep, guestInterval, seed, freePort});
    parser.process(app);

    if (parser.isSet(freePort))
        return printFreePort();
    if (parser.isSet(seed)) {
        if (qEnvironmentVariableIsEmpty(AppProfile::kEnvironmentVariable)) {
            std::fprintf(stderr, "--seed-profile needs %s: the default profile is left alone\n",
                         AppProfile::kEnvironmentVariable);
            return 2;
        }
        return demo::seedProfile(parser.value(seed));
    }

    try {
        demo::DemoServer server(parser.value(data), quint16(parser.value(redisPort).toUInt()),
                                quint16(parser.value(port).toUInt()));
        server.startActivity(std::chrono::seconds(qMax(1, parser.value(kitchenStep).toInt())),
                             std::chrono::seconds(qMax(5, parser.value(guestInterval).toInt())));
        std::printf("%s\n", qPrintable(server.baseUrl()));
        std::fflush(stdout);
        return QGuiApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "demo: %s\n", error.what());
        return 1;
    }
}
