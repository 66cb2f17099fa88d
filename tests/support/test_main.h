/*
 * Gives a test source a main() of its own through one of two macros, which differ only in the
 * application object they build. Both prepare the process first, then create the application, then
 * the test object, and return the result of QTest::qExec() as the exit code, zero when nothing
 * failed.
 */
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QtTest>

namespace zanthor::test {

// Common process set-up of every test: offscreen windows, a private settings and data folder.
inline void prepareTestProcess() {
    // QApplication picks its platform plugin while it is constructed, so the variable must be set
    // before that. A value already in the environment wins, which lets a developer watch a test on
    // a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // This has to come before the first path is asked for; a path taken earlier would point into
    // the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace zanthor::test

// A test without widgets: runs on a QCoreApplication event loop.
#define ZANTHOR_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv) {                                                                                  \
        zanthor::test::prepareTestProcess();                                                                           \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// A test that opens real widgets offscreen.
#define ZANTHOR_GUI_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char** argv) {                                                                                  \
        zanthor::test::prepareTestProcess();                                                                           \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
