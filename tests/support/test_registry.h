#pragma once

#include <QObject>
#include <QtTest>

#include <memory>

namespace zanthor::test {

using TestFactory = std::unique_ptr<QObject> (*)();

// Adds the test class of one source file to its folder's test program; the program runs one of them per
// process, named after the source file without "tst_" (`tst_core_state provider_container`).
bool registerTest(const char* sourceFile, bool widgets, TestFactory make);

// The test program's main: runs the test named by the first argument with the QtTest options that follow.
int runRegisteredTest(int argc, char** argv);

} // namespace zanthor::test

// A test without widgets: runs on a QCoreApplication event loop.
#define ZANTHOR_TEST(TestClass)                                                                                        \
    static const bool zanthorTestRegistered = zanthor::test::registerTest(                                             \
        __FILE__, false, []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); });

// A test that opens real widgets offscreen.
#define ZANTHOR_GUI_TEST(TestClass)                                                                                    \
    static const bool zanthorTestRegistered = zanthor::test::registerTest(                                             \
        __FILE__, true, []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); });
