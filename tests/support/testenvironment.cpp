/*
 * Prepares the process before a test starts: Qt's standard paths go into test mode, and
 * environment variables choose the platform and the home directories, which must happen before an
 * application object reads them.
 */
#include "support/testenvironment.h"

#include <QApplication>
#include <QStandardPaths>

#include <unistd.h>

void TravikTest::initTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    // A platform already set in the environment is kept; offscreen is the default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("TRAVIK_TEST_HOME")) {
        // Run outside CTest: keep the real home out of reach anyway.
        static QByteArray home = QByteArray("/tmp/travik-test-home-") + QByteArray::number(qint64(getpid()));
        // With process id 4242, HOME becomes /tmp/travik-test-home-4242 and the configuration
        // directory its config subdirectory.
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("XDG_CACHE_HOME", home + "/cache");
        qputenv("XDG_STATE_HOME", home + "/state");
    }
}
