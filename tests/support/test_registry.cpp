/*
 * Keeps a map from test names to factories, filled while static objects are initialised and read
 * once main() calls runRegisteredTest(). The run picks one entry by the first argument, prepares
 * the process, builds the kind of application the entry asks for, and only then creates the test
 * object. A missing or unknown name prints the usage and gives exit code 2.
 */
#include "support/test_registry.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <map>
#include <vector>

namespace zanthor::test {

namespace {

struct RegisteredTest {
    bool widgets = false;
    TestFactory make = nullptr;
};

// The map is built on the first call, so registrations work in whatever order the source files are
// initialised.
std::map<QString, RegisteredTest>& registry() {
    static std::map<QString, RegisteredTest> tests;
    return tests;
}

// "tests/tools/tst_demo_backend.cpp" becomes "demo_backend".
QString testName(const char* sourceFile) {
    QString name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName();
    if (name.startsWith(QLatin1String("tst_")))
        name.remove(0, 4);
    return name;
}

int printUsage(const char* program) {
    std::fprintf(stderr, "Usage: %s <test> [QtTest options]\nTests:", program);
    for (const auto& entry : registry())
        std::fprintf(stderr, " %s", qPrintable(entry.first));
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

// Sources with the same base name share a key, and the later registration replaces the earlier.
// The result only gives the macro's static variable an initialiser.
bool registerTest(const char* sourceFile, bool widgets, TestFactory make) {
    registry().insert_or_assign(testName(sourceFile), RegisteredTest{widgets, make});
    return true;
}

int runRegisteredTest(int argc, char** argv) {
    const auto found = argc > 1 ? registry().find(QString::fromLocal8Bit(argv[1])) : registry().end();
    if (found == registry().end())
        return printUsage(argv[0]);

    // QtTest sees the program name and the options after the test's name.
    std::vector<char*> arguments{argv[0]};
    // "prog name -silent" becomes "prog -silent", so the count drops from 3 to 2.
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    // The application keeps a reference to this count and may lower it when it takes out options
    // of its own, so it must outlive the application.
    int count = argc - 1;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    const std::unique_ptr<QCoreApplication> app = found->second.widgets
                                                      ? std::make_unique<QApplication>(count, arguments.data())
                                                      : std::make_unique<QCoreApplication>(count, arguments.data());
    // Settings and data folders stay the test's own, as when every test was a program of its own.
    app->setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() + QLatin1Char('_') + found->first);

    // Created after the application and so destroyed before it, which QObjects and widgets inside
    // the test need.
    const std::unique_ptr<QObject> test = found->second.make();
    return QTest::qExec(test.get(), count, arguments.data());
}

} // namespace zanthor::test
