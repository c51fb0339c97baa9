// The Sieve form of a negated rule on an address header ("From does not
// contain @corp.example", "From is not boss@example.com") proves from the
// header's text alone that the shown value does not hold the contents. The
// contents hold no blank and none of the structure punctuation, so they lie
// within one run of the shown value, the text between blanks and that
// punctuation. The proof rests on the message layer taking every such run
// from a run of the text as the Sieve server reads it, whenever the text
// holds none of the keys the proof rules out. This holds generated texts of
// the characters that matter to the address parser against that, for every
// way the Sieve form has: the usual header, a quoted name before the address,
// a comment after it, and a shown value that is a plain address alone.

#include "zvmime/headers.h"
#include "zvmime/message.h"

#include <QObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace ZvMime;

namespace
{
enum class Shape {
    Usual,
    QuotedName, // "..." <...> with no other quote
    Comment, // ... (...) with no other parenthesis
    WholeAddress, // only shown values that are one run of ASCII
};

// Pieces of header text: words, the characters of the address syntax,
// blanks, control characters, folds and a few finished entries.
const QByteArrayList &pieces(Shape shape)
{
    static const QByteArrayList common = {
        // words and the characters of the syntax, blanks more often
        "a", "bc", "x1", "J", "9", "boss", "@", "@", ".", ".", "<", ">", ",", ";", ":", " ", " ", " ", "\"", "(", ")", "[", "]", "\\", "\t", "=",
        "?", "-", "_", "+", "!", "#", "'", "/", "{", "}",
        // letters and spaces outside ASCII, control characters, folds
        "\xc3\xa9", "\xc2\xa0", "\r", QByteArray(1, '\0'), "\x01", "\x0b", "\x1b", "\x7f", "\r\n ", "\r\n\t",
        // whole entries and parts of them
        "a@b.c", "Name <d@e.f>", ", ", "<a b@c>", "@[1 2]", "x:", "\"b\"", "@corp", ".example",
    };
    // Labels in ASCII form and encoded words: the address test of the
    // proof finds them in an address, the text test alone only where the
    // shown value is a plain address.
    static const QByteArrayList whole = common + QByteArrayList{"xn--bcher-kva", "xn--abc-", "=?utf-8?q?x?="};
    return shape == Shape::WholeAddress ? whole : common;
}

// The header's text as the server reads it: unfolded, the blanks between
// two encoded words dropped and those words decoded, a NUL read as U+FFFD.
QString serverText(QByteArray raw)
{
    raw.replace("\r\n", "");
    QString text = QString::fromUtf8(raw);
    text.replace(QChar(0), QChar(0xfffd));
    static const QRegularExpression betweenWords(QStringLiteral("(?<=\\?=)[ \\t]+(?==\\?)"));
    text.replace(betweenWords, QString());
    text.replace(QLatin1String("=?utf-8?q?x?="), QLatin1String("x"));
    return text;
}

QStringList runsOf(const QString &shown, QStringView separators)
{
    QStringList runs;
    QString run;
    for (const QChar c : shown) {
        if (c == u' ' || c == u'\t' || separators.contains(c)) {
            if (!run.isEmpty()) {
                runs.append(run);
            }
            run.clear();
        } else {
            run += c;
        }
    }
    if (!run.isEmpty()) {
        runs.append(run);
    }
    return runs;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x80;
    });
}
}

class ShownAddressRunsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsComeFromTheText_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("alsoSeparators");

        const QStringList joins = {QStringLiteral(" @"), QStringLiteral("@ "), QStringLiteral(" ."), QStringLiteral(". ")};
        const QStringList always = QStringList{QStringLiteral("\t"), QStringLiteral("\r"), QString(QChar(0xfffd))};
        const QStringList written = {QStringLiteral("=?"), QStringLiteral("?="), QStringLiteral("[")};
        const QString quote = QStringLiteral("\"");
        const QString parenthesis = QStringLiteral("(");
        const QString backslash = QStringLiteral("\\");
        const QString structure = QStringLiteral("()\"<>,;:\\[]");

        QTest::newRow("usual header") << int(Shape::Usual) << QStringList{quote, parenthesis} + written + joins + always << structure;
        QTest::newRow("usual header, contents without an at sign")
            << int(Shape::Usual) << QStringList{quote, parenthesis} + written + joins.mid(2) + always << structure + u'@';
        QTest::newRow("usual header, contents without a dot")
            << int(Shape::Usual) << QStringList{quote, parenthesis} + written + joins.mid(0, 2) + always << structure + u'.';
        QTest::newRow("quoted name") << int(Shape::QuotedName) << QStringList{parenthesis, backslash} + written + joins + always << structure;
        QTest::newRow("comment") << int(Shape::Comment) << QStringList{quote, backslash} + written + joins + always << structure;
        QTest::newRow("plain address alone") << int(Shape::WholeAddress) << QStringList{quote, parenthesis} + joins + always << structure;
    }

    void runsComeFromTheText()
    {
        QFETCH(int, shape);
        QFETCH(QStringList, keys);
        QFETCH(QString, alsoSeparators);

        const QByteArrayList &from = pieces(Shape(shape));
        QRandomGenerator random(20261218);
        const auto somePieces = [&](int most) {
            QByteArray text;
            const int count = 1 + random.bounded(most);
            for (int i = 0; i < count; ++i) {
                text += from.at(random.bounded(from.size()));
            }
            return text;
        };
        int judged = 0;
        for (int i = 0; i < 200000; ++i) {
            QByteArray raw;
            switch (Shape(shape)) {
            case Shape::QuotedName:
                raw = '"' + somePieces(5) + "\" <" + somePieces(5) + '>';
                if (raw.count('"') != 2) {
                    continue;
                }
                break;
            case Shape::Comment:
                raw = somePieces(5) + " (" + somePieces(5) + ')';
                if (raw.count('(') != 1 || raw.count(')') != 1) {
                    continue;
                }
                break;
            default:
                raw = somePieces(12);
            }
            const QString text = serverText(raw);
            if (text.trimmed().isEmpty() || std::any_of(keys.cbegin(), keys.cend(), [&](const QString &key) {
                    return text.contains(key, Qt::CaseInsensitive);
                })) {
                continue;
            }
            Message message;
            message.setContent("From: " + raw + "\n\nBody.\n");
            message.parse();
            const Headers::Base *header = message.headerByType("From");
            QVERIFY(header);
            const QString shown = header->asUnicodeString();
            QStringList runs = runsOf(shown, alsoSeparators);
            if (Shape(shape) == Shape::WholeAddress && (runs != QStringList{shown} || !isAscii(shown) || shown.contains(QLatin1String("=?")))) {
                continue;
            }
            ++judged;
            for (const QString &run : std::as_const(runs)) {
                QVERIFY2(text.contains(run, Qt::CaseInsensitive),
                         qPrintable(QStringLiteral("text \"%1\" is shown as \"%2\"").arg(QString::fromLatin1(raw.toPercentEncoding(" <>@.,;:\"()[]")), shown)));
            }
        }
        // The generator reaches the texts it is meant for.
        QVERIFY2(judged > 2000, qPrintable(QString::number(judged)));
    }
};

QTEST_GUILESS_MAIN(ShownAddressRunsTest)
#include "shownaddressrunstest.moc"
