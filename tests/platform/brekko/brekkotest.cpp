#include "brekko/mailerlocations.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QFile>

class BrekkoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Everything below happens in the test's own home directory.
        QVERIFY(QDir::homePath().contains(QLatin1String("travik-test-home")) || qEnvironmentVariableIsSet("TRAVIK_TEST_HOME"));
        QDir(QDir::homePath()).removeRecursively();
        QVERIFY(QDir().mkpath(QDir::homePath()));
    }

    void settingsPathsLieBelowHome()
    {
        const QString home = QDir::homePath();
        QCOMPARE(Brekko::FilterThunderbird::defaultSettingsPath(), home + QLatin1String("/.thunderbird/"));
        QCOMPARE(Brekko::FilterIcedove::defaultSettingsPath(), home + QLatin1String("/.icedove/"));
        QCOMPARE(Brekko::FilterSeaMonkey::defaultSettingsPath(), home + QLatin1String("/.mozilla/seamonkey/"));
    }

    void programsAreFoundByTheirDirectory()
    {
        QVERIFY(Brekko::FilterThunderbird::isMailerFound().isEmpty());
        QVERIFY(Brekko::OtherMailerUtil::isMailerFound().isEmpty());

        QDir home(QDir::homePath());
        QVERIFY(home.mkpath(QStringLiteral(".thunderbird/abcd.default")));
        QVERIFY(home.mkpath(QStringLiteral(".claws-mail")));
        QVERIFY(home.mkpath(QStringLiteral(".config/flaska.net")));
        QFile trojita(home.filePath(QStringLiteral(".config/flaska.net/trojita.conf")));
        QVERIFY(trojita.open(QIODevice::WriteOnly));
        trojita.close();
        // A plain file where a directory is expected is no installation.
        QFile balsa(home.filePath(QStringLiteral(".balsa")));
        QVERIFY(balsa.open(QIODevice::WriteOnly));
        balsa.close();

        QCOMPARE(Brekko::FilterThunderbird::isMailerFound(), QStringLiteral("Thunderbird"));
        QCOMPARE(Brekko::FilterClawsMail::isMailerFound(), QStringLiteral("Claws Mail"));
        QVERIFY(Brekko::FilterBalsa::isMailerFound().isEmpty());
        QVERIFY(Brekko::FilterIcedove::isMailerFound().isEmpty());
        QCOMPARE(Brekko::OtherMailerUtil::isMailerFound(), QStringList{QStringLiteral("Trojita")});
    }
};

TRAVIK_TEST_GUILESS_MAIN(BrekkoTest)
#include "brekkotest.moc"
