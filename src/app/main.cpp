#include "app/app_launcher.h"
#include "core/state/provider_container.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanthor Pos"));
    ProviderContainer container;
    ProviderContainer::setApp(&container);
    // The task runs on the event loop; a failed start-up ends it through its error window.
    auto launch = launchApp(container);
    return QApplication::exec();
}
