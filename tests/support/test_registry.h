#pragma once

#include <QObject>
#include <QtTest>

#include <memory>
#include <optional>

namespace zanthor::test {

using TestFactory = std::unique_ptr<QObject> (*)();

// Adds the test class of one source file to its folder's test program; the program runs one of them per
// process, named after the source file without "tst_" (`tst_core_state provider_container`).
bool registerTest(const char* sourceFile, bool widgets, TestFactory make);

// The test program's main: runs the test named by the first argument with the QtTest options that follow.
int runRegisteredTest(int argc, char** argv);

} // namespace zanthor::test

// Registers TestClass under a name of its own, so that the tests of a folder can compile as one unit.
#define ZANTHOR_TEST_REGISTRATION(TestClass, widgets, id) ZANTHOR_TEST_REGISTRATION_NAMED(TestClass, widgets, id)
#define ZANTHOR_TEST_REGISTRATION_NAMED(TestClass, widgets, id)                                                        \
    static const bool zanthorTestRegistered##id = zanthor::test::registerTest(                                         \
        __FILE__, widgets, []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); });

// A test without widgets: runs on a QCoreApplication event loop.
#define ZANTHOR_TEST(TestClass) ZANTHOR_TEST_REGISTRATION(TestClass, false, __COUNTER__)

// A test that opens real widgets offscreen.
#define ZANTHOR_GUI_TEST(TestClass) ZANTHOR_TEST_REGISTRATION(TestClass, true, __COUNTER__)

// A value that may be missing, as test tables of several folders carry it.
Q_DECLARE_METATYPE(std::optional<QString>)
