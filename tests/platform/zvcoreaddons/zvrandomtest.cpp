/*
 * Checks the length, alphabet and uniqueness of the strings from ZvRandom::randomString(). A
 * negative length counts as zero and gives an empty string.
 */
#include "zvcoreaddons/zvrandom.h"
#include "support/testenvironment.h"

#include <QRegularExpression>
#include <QSet>

class ZvRandomTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomString_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expectedLength");
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("sixteen") << 16 << 16;
    }
    void randomString()
    {
        QFETCH(int, length);
        QFETCH(int, expectedLength);
        const QString text = ZvRandom::randomString(length);
        QCOMPARE(text.size(), expectedLength);
        // The star also accepts the empty string, which the "negative" and "zero" rows produce.
        static const QRegularExpression alphanumeric(QStringLiteral("^[A-Za-z0-9]*$"));
        QVERIFY2(alphanumeric.match(text).hasMatch(), qPrintable(text));
    }

    // Identifiers made from these strings must not repeat.
    void stringsDiffer()
    {
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            seen.insert(ZvRandom::randomString(16));
        }
        // A set drops duplicates, so a single repeat among the 1000 strings would leave 999
        // entries and fail.
        QCOMPARE(seen.size(), 1000);
    }
};

TRAVIK_TEST_GUILESS_MAIN(ZvRandomTest)
#include "zvrandomtest.moc"
