/*
 * Feeds address header text to ZvEmailAddress and compares the parts it returns. One pair of
 * functions checks how a list is split into normalized entries, a second passes those entries back
 * to the extract functions, and a third checks that the extract functions and splitAddress() agree
 * on the same input. Qt Test runs each _data function before its namesake, so column names and
 * types must match the QFETCH lines there.
 */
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
        // The trailing comment becomes the display name. It holds a comma, so the entry has to
        // quote it, or splitting the result again would cut it in two.
        QTest::newRow("comment with comma") << QStringLiteral("joe@example.com (Joe, the boss), ann@example.com")
                                            << QStringList{QStringLiteral("\"Joe, the boss\" <joe@example.com>"), QStringLiteral("ann@example.com")};
        // The group's name and its closing semicolon vanish and its members join the flat list.
        // The name B b loses its quotes because it has no character that needs them.
        QTest::newRow("group") << QStringLiteral("team: a@example.org, \"B b\" <b@example.org>;, c@example.org")
                               << QStringList{QStringLiteral("a@example.org"), QStringLiteral("B b <b@example.org>"), QStringLiteral("c@example.org")};
        // A group without members adds no entry, not even its name.
        QTest::newRow("empty group") << QStringLiteral("undisclosed-recipients:;") << QStringList();
        // Encoded words are decoded, so entries carry readable Unicode names rather than the
        // header's transfer form.
        QTest::newRow("encoded name") << QStringLiteral("=?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.de>")
                                      << QStringList{QStringLiteral("Jürgen Müller <jm@example.de>")};
        QTest::newRow("unicode name") << QStringLiteral("Jürgen <jm@example.de>, x@example.de")
                                      << QStringList{QStringLiteral("Jürgen <jm@example.de>"), QStringLiteral("x@example.de")};
        // After C++ escaping the text holds two backslashes, which is one escaped backslash inside
        // a quoted name. The entry keeps both, since it must stay valid address text.
        QTest::newRow("backslash in a name") << QStringLiteral("\"a\\\\b\" <ab@x.org>, c@x.org")
                                             << QStringList{QStringLiteral("\"a\\\\b\" <ab@x.org>"), QStringLiteral("c@x.org")};
        QTest::newRow("quotes in a name") << QStringLiteral("\"Jo \\\"JJ\\\" Smith\" <jo@x.org>")
                                          << QStringList{QStringLiteral("\"Jo \\\"JJ\\\" Smith\" <jo@x.org>")};
        // A folded header line, here a line break and a tab, collapses to a single space within
        // the name.
        QTest::newRow("folded name") << QStringLiteral("Hans\r\n\tMaier <m@x.org>") << QStringList{QStringLiteral("Hans Maier <m@x.org>")};
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringList();
        // Text without a usable address gives an empty list, not empty entries.
        QTest::newRow("garbage") << QStringLiteral("<<<>>>,,,@@") << QStringList();
    }

    void splitAddressList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(ZvEmailAddress::splitAddressList(text), expected);
    }

    // Each entry of a split list reads back as the address and name it came
    // from (rules take the address of a sender from these entries).
    void splitEntriesReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("addresses");
        // Here the expected name is the unescaped form: the input has two backslashes between a
        // and b, the name only one.
        QTest::newRow("backslash") << QStringLiteral("\"a\\\\b\" <ab@x.org>") << QStringList{QStringLiteral("a\\b")}
                                   << QStringList{QStringLiteral("ab@x.org")};
        QTest::newRow("quotes") << QStringLiteral("\"Jo \\\"JJ\\\" Smith\" <jo@x.org>") << QStringList{QStringLiteral("Jo \"JJ\" Smith")}
                                << QStringList{QStringLiteral("jo@x.org")};
        // The comma inside the first quoted name must not split it, and the escaped quote in the
        // second must not end its name early. Two entries result, named x\, y and q" once
        // unescaped.
        QTest::newRow("backslash and comma") << QStringLiteral("\"x\\\\, y\" <xy@x.org>, \"q\\\"\" <q@x.org>")
                                             << QStringList{QStringLiteral("x\\, y"), QStringLiteral("q\"")}
                                             << QStringList{QStringLiteral("xy@x.org"), QStringLiteral("q@x.org")};
        // Inside quotes the parentheses belong to the name. If the split entry lost its quotes,
        // (Jo) could be read back as a comment.
        QTest::newRow("dots and parentheses") << QStringLiteral("\"J. (Jo) Smith\" <jo@x.org>") << QStringList{QStringLiteral("J. (Jo) Smith")}
                                              << QStringList{QStringLiteral("jo@x.org")};
    }

    void splitEntriesReadBack()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QStringList, addresses);
        const QStringList entries = ZvEmailAddress::splitAddressList(text);
        // Comparing the sizes first ends the test on a mismatch, so at(i) below stays within both
        // lists.
        QCOMPARE(entries.size(), addresses.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(ZvEmailAddress::extractEmailAddress(entries.at(i)), addresses.at(i));
            QCOMPARE(ZvEmailAddress::extractDisplayName(entries.at(i)), names.at(i));
        }
    }

    void extractEmailAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        // The address keeps its upper and lower case as written.
        QTest::newRow("angle brackets") << QStringLiteral("Jane Doe <Jane.Doe@Example.com>") << QStringLiteral("Jane.Doe@Example.com")
                                        << QStringLiteral("Jane Doe");
        // Surrounding blanks are dropped, and a bare address has no name.
        QTest::newRow("bare") << QStringLiteral("  joe@example.com ") << QStringLiteral("joe@example.com") << QString();
        QTest::newRow("comment") << QStringLiteral("joe@example.com (Joe)") << QStringLiteral("joe@example.com") << QStringLiteral("Joe");
        // The extracted name comes without its quotes, unlike the entries of splitAddressList(),
        // which keep them.
        QTest::newRow("quoted comma") << QStringLiteral("\"Doe, Jane\" <jane@example.com>") << QStringLiteral("jane@example.com")
                                      << QStringLiteral("Doe, Jane");
        // With several addresses in the text, the first one is taken and the rest are ignored.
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
        // splitAddress() must return true exactly when the row expects an address, so the "empty"
        // and "garbage" rows expect false.
        QCOMPARE(ZvEmailAddress::splitAddress(text, splitName, splitAddress), !address.isEmpty());
        // Both outputs are compared even when the call returned false; in those rows they must be
        // empty.
        QCOMPARE(splitAddress, address);
        QCOMPARE(splitName, name);
    }
};

TRAVIK_TEST_GUILESS_MAIN(ZvEmailAddressTest)

#include "zvemailaddresstest.moc"
