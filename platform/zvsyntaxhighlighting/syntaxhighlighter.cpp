/*
 * Colours Sieve scripts in a text document, one line per call of highlightBlock(). Whatever must
 * outlive a line, such as an open comment or string, is carried in the block state; when that
 * state changes, Qt goes on to highlight the following line too. Each call first finishes what the
 * line above left open, then scans the rest from left to right, token by token. Without both a
 * valid definition and a valid theme, no formats are set.
 */
#include "zvsyntaxhighlighting/syntaxhighlighter.h"

#include <QSet>
#include <QTextCharFormat>

using namespace ZvSyntaxHighlighting;

namespace
{
// What an unfinished construct of the previous line leaves open.
enum BlockState {
    // The first line of a document sees a previous state of -1, which highlightBlock() handles
    // like Plain.
    Plain = 0,
    InBracketComment = 1,
    InString = 2,
    InMultiLineText = 3, // "text:" up to a line holding only "."
};

// Commands, control words and tests of the base language and of the common
// extensions (RFC 5228, 5229, 5232, 5293, 5173, 3894, 5230).
const QSet<QString> &keywords()
{
    // Entries must be lower case, because highlightBlock() lowers each word before it looks it up.
    static const QSet<QString> words{
        QStringLiteral("require"),    QStringLiteral("if"),           QStringLiteral("elsif"),      QStringLiteral("else"),
        QStringLiteral("stop"),       QStringLiteral("keep"),         QStringLiteral("discard"),    QStringLiteral("redirect"),
        QStringLiteral("fileinto"),   QStringLiteral("reject"),       QStringLiteral("ereject"),    QStringLiteral("vacation"),
        QStringLiteral("setflag"),    QStringLiteral("addflag"),      QStringLiteral("removeflag"), QStringLiteral("hasflag"),
        QStringLiteral("addheader"),  QStringLiteral("deleteheader"), QStringLiteral("set"),        QStringLiteral("allof"),
        QStringLiteral("anyof"),      QStringLiteral("not"),          QStringLiteral("true"),       QStringLiteral("false"),
        QStringLiteral("header"),     QStringLiteral("address"),      QStringLiteral("envelope"),   QStringLiteral("exists"),
        QStringLiteral("size"),       QStringLiteral("body"),         QStringLiteral("date"),       QStringLiteral("currentdate"),
        QStringLiteral("string"),
    };
    return words;
}

// ASCII letters only, unlike QChar::isLetter(): an accented letter ends a word.
bool isIdentifierStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}

bool isIdentifierChar(QChar c)
{
    return isIdentifierStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The end of a quoted string that starts at from (just after the opening
// quote, or at the line start when the string began on an earlier line):
// the index after the closing quote, or -1 when the line ends inside it.
qsizetype stringEnd(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        // A backslash hides the next character from the quote test. In a\"b" read from 0, the
        // quote at 2 is skipped and the one at 4 closes the string, so the result is 5. A
        // backslash at the end of a line has no effect on the next line.
        if (text.at(i) == QLatin1Char('\\')) {
            ++i;
        } else if (text.at(i) == QLatin1Char('"')) {
            return i + 1;
        }
    }
    return -1;
}
}

SyntaxHighlighter::SyntaxHighlighter(QObject *parent)
    : QSyntaxHighlighter(parent)
{
}

SyntaxHighlighter::SyntaxHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

SyntaxHighlighter::~SyntaxHighlighter() = default;

void SyntaxHighlighter::setDefinition(const Definition &definition)
{
    m_definition = definition;
    // Qt highlights by itself only when the text changes, so a new definition or theme needs a
    // full pass.
    rehighlight();
}

Definition SyntaxHighlighter::definition() const
{
    return m_definition;
}

void SyntaxHighlighter::setTheme(const Theme &theme)
{
    m_theme = theme;
    rehighlight();
}

Theme SyntaxHighlighter::theme() const
{
    return m_theme;
}

void SyntaxHighlighter::highlightBlock(const QString &text)
{
    // Set first, so that each return below leaves the line closed unless it has stored another
    // state. Otherwise an old state could linger after a comment or string was closed.
    setCurrentBlockState(Plain);
    if (!m_definition.isValid() || !m_theme.isValid()) {
        return;
    }
    const auto paint = [this](qsizetype start, qsizetype length, Theme::TextStyle style) {
        QTextCharFormat format;
        format.setForeground(m_theme.textColor(style));
        if (style == Theme::Keyword) {
            format.setFontWeight(QFont::Bold);
        } else if (style == Theme::Comment) {
            format.setFontItalic(true);
        }
        setFormat(int(start), int(length), format);
    };
    const qsizetype size = text.size();
    qsizetype i = 0;

    switch (previousBlockState()) {
    case InBracketComment: {
        const qsizetype end = text.indexOf(QLatin1String("*/"));
        if (end < 0) {
            paint(0, size, Theme::Comment);
            setCurrentBlockState(InBracketComment);
            return;
        }
        paint(0, end + 2, Theme::Comment);
        i = end + 2;
        break;
    }
    case InString: {
        const qsizetype end = stringEnd(text, 0);
        if (end < 0) {
            paint(0, size, Theme::String);
            setCurrentBlockState(InString);
            return;
        }
        paint(0, end, Theme::String);
        i = end;
        break;
    }
    case InMultiLineText:
        paint(0, size, Theme::String);
        // Only a line that is exactly "." ends the text; ".." or a dot followed by a space
        // continues it. The dot line is painted as string too, and its state stays Plain.
        if (text != QLatin1String(".")) {
            setCurrentBlockState(InMultiLineText);
        }
        return;
    default:
        break;
    }

    while (i < size) {
        const QChar c = text.at(i);
        // A # inside a string or bracket comment does not get here, since those are consumed
        // whole. This comment ends with its line, so no state is stored.
        if (c == QLatin1Char('#')) {
            paint(i, size - i, Theme::Comment);
            return;
        }
        if (c == QLatin1Char('/') && i + 1 < size && text.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                paint(i, size - i, Theme::Comment);
                setCurrentBlockState(InBracketComment);
                return;
            }
            paint(i, end + 2 - i, Theme::Comment);
            i = end + 2;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const qsizetype end = stringEnd(text, i + 1);
            if (end < 0) {
                // The paint starts at i to include the opening quote, while the search for the end
                // had to start behind it.
                paint(i, size - i, Theme::String);
                setCurrentBlockState(InString);
                return;
            }
            paint(i, end - i, Theme::String);
            i = end;
            continue;
        }
        // A colon without a letter or underscore after it is no tag and is stepped over at the end
        // of the loop.
        if (c == QLatin1Char(':') && i + 1 < size && isIdentifierStart(text.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < size && isIdentifierChar(text.at(end))) {
                ++end;
            }
            paint(i, end - i, Theme::Attribute);
            i = end;
            continue;
        }
        if (c.isDigit()) {
            qsizetype end = i;
            while (end < size && text.at(end).isDigit()) {
                ++end;
            }
            // One size suffix belongs to the number: "100K" is painted as four characters. In
            // "100KB" the B is left over and read as a word of its own.
            if (end < size && QStringLiteral("KMGkmg").contains(text.at(end))) {
                ++end;
            }
            paint(i, end - i, Theme::DecVal);
            i = end;
            continue;
        }
        // Taking the whole word first keeps keywords from matching inside longer names: "keeper"
        // is not painted as "keep".
        if (isIdentifierStart(c)) {
            qsizetype end = i;
            while (end < size && isIdentifierChar(text.at(end))) {
                ++end;
            }
            // Lowered because Sieve ignores case in commands, so "FileInto" is recognised as well.
            const QString word = text.mid(i, end - i).toLower();
            // Has to be tested while the word is at hand, as the colon would otherwise be scanned
            // on its own and the block state not set. In "text: # note" the first five characters
            // are painted as string and the comment from 6 on.
            if (word == QLatin1String("text") && end < size && text.at(end) == QLatin1Char(':')) {
                // A multi-line string: the rest of this line is blank or a
                // comment, the text follows on the next lines.
                paint(i, end + 1 - i, Theme::String);
                const qsizetype hash = text.indexOf(QLatin1Char('#'), end + 1);
                if (hash >= 0) {
                    paint(hash, size - hash, Theme::Comment);
                }
                setCurrentBlockState(InMultiLineText);
                return;
            }
            if (keywords().contains(word)) {
                paint(i, end - i, Theme::Keyword);
            }
            // A word that is no keyword is passed over and keeps the default format of the
            // document.
            i = end;
            continue;
        }
        // Spaces, brackets and other punctuation move on by one character. Every path through the
        // loop either advances i or returns, which guarantees that the scan ends.
        ++i;
    }
}
