#include "support/testenvironment.h"
#include "zvemailaddress/zvemailaddress.h"

#include <QObject>
#include <QTest>

class ZvEmailAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitAddressList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two plain") << QStringLiteral("a@example.com, b@example.com")
                                   << QStringList{QStringLiteral("a@example.com"), QStringLiteral("b@example.com")};
        QTest::newRow("quoted comma") << QStringLiteral("\"Doe, Jane\" <jane@example.com>, joe@example.com")
                                      << QStringList{QStringLiteral("\"Doe, Jane\" <jane@example.com>"), QStringLiteral("joe@example.com")};
        QTest::newRow("comment with comma") << QStringLiteral("joe@example.com (Joe, the boss), ann@example.com")
                                            << QStringList{QStringLiteral("\"Joe, the boss\" <joe@example.com>"), QStringLiteral("ann@example.com")};
        QTest::newRow("group") << QStringLiteral("team: a@example.org, \"B b\" <b@example.org>;, c@example.org")
                               << QStringList{QStringLiteral("a@example.org"), QStringLiteral("B b <b@example.org>"), QStringLiteral("c@example.org")};
        QTest::newRow("empty group") << QStringLiteral("undisclosed-recipients:;") << QStringList();
        QTest::newRow("encoded name") << QStringLiteral("=?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.de>")
                                      << QStringList{QStringLiteral("Jürgen Müller <jm@example.de>")};
        QTest::newRow("unicode name") << QStringLiteral("Jürgen <jm@example.de>, x@example.de")
                                      << QStringList{QStringLiteral("Jürgen <jm@example.de>"), QStringLiteral("x@example.de")};
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringList();
        QTest::newRow("garbage") << QStringLiteral("<<<>>>,,,@@") << QStringList();
    }

    void splitAddressList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(ZvEmailAddress::splitAddressList(text), expected);
    }

    void extractEmailAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("angle brackets") << QStringLiteral("Jane Doe <Jane.Doe@Example.com>") << QStringLiteral("Jane.Doe@Example.com")
                                        << QStringLiteral("Jane Doe");
        QTest::newRow("bare") << QStringLiteral("  joe@example.com ") << QStringLiteral("joe@example.com") << QString();
        QTest::newRow("comment") << QStringLiteral("joe@example.com (Joe)") << QStringLiteral("joe@example.com") << QStringLiteral("Joe");
        QTest::newRow("quoted comma") << QStringLiteral("\"Doe, Jane\" <jane@example.com>") << QStringLiteral("jane@example.com")
                                      << QStringLiteral("Doe, Jane");
        QTest::newRow("first of a list") << QStringLiteral("a@example.com, b@example.com") << QStringLiteral("a@example.com") << QString();
        QTest::newRow("encoded name") << QStringLiteral("=?ISO-8859-1?Q?J=F6rg?= <j@example.de>") << QStringLiteral("j@example.de")
                                      << QStringLiteral("Jörg");
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("garbage") << QStringLiteral("<<<>>>") << QString() << QString();
    }

    void extractEmailAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(ZvEmailAddress::extractEmailAddress(text), address);
        QCOMPARE(ZvEmailAddress::extractDisplayName(text), name);
        QString splitName;
        QString splitAddress;
        QCOMPARE(ZvEmailAddress::splitAddress(text, splitName, splitAddress), !address.isEmpty());
        QCOMPARE(splitAddress, address);
        QCOMPARE(splitName, name);
    }
};

TRAVIK_TEST_GUILESS_MAIN(ZvEmailAddressTest)

#include "zvemailaddresstest.moc"
