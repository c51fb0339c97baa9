/*
 * Checks where the settings of other mail programs are looked for, how an installed program is
 * recognised, and how a profiles.ini becomes a map of profiles plus a current one. The tests work
 * on real files below the home directory, which initTestCase() empties first. Qt Test runs the
 * slots in declared order, and programsAreFoundByTheirDirectory() relies on that, as it needs a
 * home without mailer directories. listProfile() instead clears the directories it uses before
 * each row, then puts the same row to three filters that have to agree.
 */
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
        // Has to stay below the check: a failing QVERIFY returns from the function, so a home that
        // is not recognised as the test's own is not deleted.
        QDir(QDir::homePath()).removeRecursively();
        // removeRecursively() takes the directory itself away too, so it is made again for the
        // tests that create files in it.
        QVERIFY(QDir().mkpath(QDir::homePath()));
    }

    void settingsPathsLieBelowHome()
    {
        const QString home = QDir::homePath();
        // Compared as strings, so the closing slash is part of the expected result.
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
        // Opening for writing creates the file, and it stays empty. Trojita is therefore found
        // without any settings in it.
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
        // The whole list is compared, so Thunderbird and Claws Mail, which have filters of their
        // own, must not turn up here.
        QCOMPARE(Brekko::OtherMailerUtil::isMailerFound(), QStringList{QStringLiteral("Trojita")});
    }

    // profiles.ini as the three programs write it, in a settings directory
    // below the test's home. Profiles are given as "name=path" lines.
    void listProfile_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QString>("current");

        // The null QString means that no profiles.ini is written, which listProfile() tells apart
        // with isNull().
        QTest::newRow("no file") << QString() << QStringList() << QString();
        // Profile1 stands first in the text, yet "default" is expected before "work", because the
        // QMap is walked in key order.
        QTest::newRow("older file with Default=1")
            << QStringLiteral("[General]\nStartWithLastProfile=1\n\n[Profile1]\nName=work\nIsRelative=1\nPath=w0rk.work\n\n"
                              "[Profile0]\nName=default\nIsRelative=1\nPath=abcd.default\nDefault=1\n")
            << QStringList{QStringLiteral("default=abcd.default"), QStringLiteral("work=w0rk.work")} << QStringLiteral("abcd.default");
        QTest::newRow("installation default wins over Default=1")
            << QStringLiteral("[Install4F96D1932A9F858E]\nDefault=Profiles/efgh.default-release\nLocked=1\n\n"
                              "[Profile1]\nName=default-release\nIsRelative=1\nPath=Profiles/efgh.default-release\n\n"
                              "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/abcd.default\nDefault=1\n")
            << QStringList{QStringLiteral("default=Profiles/abcd.default"), QStringLiteral("default-release=Profiles/efgh.default-release")}
            << QStringLiteral("Profiles/efgh.default-release");
        QTest::newRow("absolute path, crlf")
            << QStringLiteral("[Profile0]\r\nName=elsewhere\r\nIsRelative=0\r\nPath=/srv/mail/profile\r\nDefault=1\r\n")
            << QStringList{QStringLiteral("elsewhere=/srv/mail/profile")} << QStringLiteral("/srv/mail/profile");
        QTest::newRow("no default marked")
            << QStringLiteral("[Profile0]\nName=only\nIsRelative=1\nPath=x.only\n") << QStringList{QStringLiteral("only=x.only")} << QString();
        // The first section lacks a path and the second a name. The third has both, but its
        // section is not called Profile.
        QTest::newRow("sections without name or path are no profiles")
            << QStringLiteral("[Profile0]\nName=nameless-path\n[Profile1]\nPath=pathless\n[Other]\nName=n\nPath=p\n") << QStringList()
            << QString();
        QTest::newRow("garbage") << QStringLiteral("\x01\x02=[[\n=\n[\nName=x\n") << QStringList() << QString();
    }

    void listProfile()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, profiles);
        QFETCH(QString, current);

        // Each program is read from the settings path it is given.
        for (const QString &relative : {QStringLiteral(".thunderbird"), QStringLiteral(".icedove"), QStringLiteral(".mozilla/seamonkey")}) {
            const QString settings = QDir::homePath() + QLatin1Char('/') + relative + QLatin1Char('/');
            QDir(settings).removeRecursively();
            QVERIFY(QDir().mkpath(settings));
            if (!ini.isNull()) {
                // The file object ends with this block, which closes it and flushes the bytes
                // before a filter reads them.
                QFile file(settings + QStringLiteral("profiles.ini"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(ini.toUtf8());
            }
        }
        // A failed QCOMPARE returns from the lambda alone, so the remaining filters are still
        // checked.
        const auto check = [&](const QMap<QString, QString> &found, const QString &foundCurrent) {
            QStringList lines;
            for (auto it = found.cbegin(); it != found.cend(); ++it) {
                lines.append(it.key() + QLatin1Char('=') + it.value());
            }
            QCOMPARE(lines, profiles);
            QCOMPARE(foundCurrent, current);
        };
        // Rows without a current profile expect an empty string, so listProfile() has to overwrite
        // the old value even when it finds nothing. check() takes the string by reference and
        // reads it after that call, whatever the order in which the arguments are evaluated.
        QString foundCurrent = QStringLiteral("stale");
        check(Brekko::FilterThunderbird::listProfile(foundCurrent, Brekko::FilterThunderbird::defaultSettingsPath()), foundCurrent);
        foundCurrent = QStringLiteral("stale");
        check(Brekko::FilterIcedove::listProfile(foundCurrent, Brekko::FilterIcedove::defaultSettingsPath()), foundCurrent);
        foundCurrent = QStringLiteral("stale");
        check(Brekko::FilterSeaMonkey::listProfile(foundCurrent, Brekko::FilterSeaMonkey::defaultSettingsPath()), foundCurrent);
    }
};

TRAVIK_TEST_GUILESS_MAIN(BrekkoTest)
#include "brekkotest.moc"
