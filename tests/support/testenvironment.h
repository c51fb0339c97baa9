/*
 * Supplies the main function of a Qt test program. Each macro expands to a whole main: it prepares
 * the environment, builds the application object, then creates the test object and returns what
 * QTest::qExec() reports as the exit code. The order matters, since Qt reads QT_QPA_PLATFORM while
 * the QApplication is being constructed. The variant with screens sets that variable after the
 * common setup, so its configuration file wins over a platform chosen in the environment. Both
 * widget variants also assume 96 dpi, which keeps text sizes independent of the screen's reported
 * resolution.
 */
#pragma once

#include <QApplication>
#include <QTest>

namespace TravikTest
{
// Puts QStandardPaths into test mode and checks that HOME points below the
// build tree, so that no test touches the real user's files. Called by
// TRAVIK_TEST_MAIN before the application object exists.
void initTestEnvironment();
}

// QTEST_MAIN with the test environment set up first. Use TRAVIK_TEST_GUILESS_MAIN
// for tests that need no widgets.
#define TRAVIK_TEST_MAIN(TestObject)                                                                                   \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TravikTest::initTestEnvironment();                                                                             \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// TRAVIK_TEST_MAIN on the offscreen platform with the screens that the
// given configuration file describes (the platform's "configfile" option).
#define TRAVIK_TEST_MAIN_WITH_SCREENS(TestObject, configFile)                                                          \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TravikTest::initTestEnvironment();                                                                             \
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray(configFile));                      \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// QCoreApplication loads no platform plugin, so the QT_QPA_PLATFORM value set during the setup has
// no effect here, and the 96 dpi attribute is left out. A test that creates a QWidget cannot use
// this main, because widgets require a QApplication. The setup still runs first, since code
// without a user interface also reads and writes files below the home and XDG directories. The
// test object is declared after the application and is therefore destroyed before it.
#define TRAVIK_TEST_GUILESS_MAIN(TestObject)                                                                           \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TravikTest::initTestEnvironment();                                                                             \
        QCoreApplication app(argc, argv);                                                                              \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
