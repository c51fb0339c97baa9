// The Sieve highlighting: which style each piece of a script gets, across
// lines too.
#include "zvsyntaxhighlighting/repository.h"
#include "zvsyntaxhighlighting/syntaxhighlighter.h"

#include "support/testenvironment.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;
using ZvSyntaxHighlighting::Repository;
using ZvSyntaxHighlighting::SyntaxHighlighter;
using ZvSyntaxHighlighting::Theme;

namespace
{
// The colour the highlighter gave the character at column of line, invalid
// for text left plain.
QColor colourAt(const QTextDocument &document, int line, int column)
{
    // The line must exist in the document, as an invalid block has no layout to ask.
    const QTextBlock block = document.findBlockByNumber(line);
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // A range covers its start but not the position after its end: start 4 with length 3 takes
        // columns 4 to 6.
        if (column >= range.start && column < range.start + range.length) {
            return range.format.foreground().color();
        }
    }
    return {};
}
}

class SyntaxHighlighterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void repository()
    {
        Repository repository;
        QVERIFY(repository.definitionForName(u"Sieve"_s).isValid());
        // A name the repository does not know gives an invalid definition, and further down
        // likewise an invalid theme.
        QVERIFY(!repository.definitionForName(u"C++"_s).isValid());
        QVERIFY(repository.defaultTheme(Repository::DarkTheme).isDark());
        QVERIFY(!repository.defaultTheme(Repository::LightTheme).isDark());
        QCOMPARE(repository.theme(u"Breeze Dark"_s).name(), u"Breeze Dark"_s);
        QVERIFY(!repository.theme(u"nope"_s).isValid());
    }

    void styles_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("style"); // -1: plain

        // 0: require ["fileinto", "imap4flags"]; # extensions
        // 1: if allof (header :contains "Subject" "a \" b",
        // 2:           size :over 100K) {
        // 3:     fileinto "x
        // 4: y"; /* a comment
        // 5:    going on */ stop;
        // 6:     vacation text:
        // 7: if this is text
        // 8: .
        // 9: }
        QTest::newRow("command") << 0 << 0 << int(Theme::Keyword);
        QTest::newRow("string in a list") << 0 << 10 << int(Theme::String);
        // Column 36 holds the hash and 37 the space behind it, so blanks in a comment are coloured
        // too.
        QTest::newRow("hash comment") << 0 << 37 << int(Theme::Comment);
        QTest::newRow("control word") << 1 << 0 << int(Theme::Keyword);
        QTest::newRow("tag") << 1 << 17 << int(Theme::Attribute);
        // Columns 40 and 41 hold the backslash and the quote; the space at 42 is still in the
        // string only if that quote did not end it.
        QTest::newRow("escaped quote stays in the string") << 1 << 42 << int(Theme::String);
        // Column 24 is the K of 100K, not a digit.
        QTest::newRow("number with its size suffix") << 2 << 24 << int(Theme::DecVal);
        QTest::newRow("string going on to the next line") << 4 << 0 << int(Theme::String);
        QTest::newRow("bracket comment") << 4 << 5 << int(Theme::Comment);
        QTest::newRow("bracket comment going on") << 5 << 3 << int(Theme::Comment);
        QTest::newRow("command after the comment") << 5 << 15 << int(Theme::Keyword);
        QTest::newRow("multi-line text") << 7 << 0 << int(Theme::String);
        QTest::newRow("punctuation is plain") << 9 << 0 << -1;
    }

    void styles()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, style);
        QTextDocument document;
        // The line and column numbers of the data rows point into this text, so an edit here has
        // to be carried over to them and to the numbered copy beside them.
        document.setPlainText(
            u"require [\"fileinto\", \"imap4flags\"]; # extensions\n"
            "if allof (header :contains \"Subject\" \"a \\\" b\",\n"
            "          size :over 100K) {\n"
            "    fileinto \"x\n"
            "y\"; /* a comment\n"
            "   going on */ stop;\n"
            "    vacation text:\n"
            "if this is text\n"
            ".\n"
            "}\n"_s);
        Repository repository;
        const Theme theme = repository.defaultTheme(Repository::LightTheme);
        SyntaxHighlighter highlighter(&document);
        highlighter.setTheme(theme);
        // A theme without a definition colours nothing, so the colours found later come from the
        // definition's rules.
        QVERIFY(!colourAt(document, 0, 0).isValid());
        highlighter.setDefinition(repository.definitionForName(u"Sieve"_s));
        // Style -1 expects an invalid colour, the same value colourAt gives for a character that
        // no range covers.
        const QColor expected = style < 0 ? QColor() : theme.textColor(Theme::TextStyle(style));
        QCOMPARE(colourAt(document, line, column), expected);
    }
};

TRAVIK_TEST_MAIN(SyntaxHighlighterTest)

#include "syntaxhighlightertest.moc"
