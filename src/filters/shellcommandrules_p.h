#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// What the placeholder scan (shellplaceholders.cpp) and the judges of commands
// (shellcommandrules.cpp) share: how a word is kept once its quotes are
// removed, and the judges the scan asks once a command or a [[ ... ]] is read.
namespace Travik::ShellRules
{
// In the text kept of a word (its quotes removed), what an expansion stands
// for: its value is not known when the command is read, so no name compares
// equal to it, and a placeholder stays visible wherever it ends up.
constexpr QChar kExpansion(0xE000);
constexpr QChar kPlaceholder(0xE001);
// An expansion that may give several words, as "$@" or an unquoted variable
// whose value holds blanks: the words after it may be its options.
constexpr QChar kSplitting(0xE002);

inline bool holdsPlaceholder(QStringView word)
{
    return word.contains(kPlaceholder);
}

inline bool isLiteral(QStringView word)
{
    return !word.contains(kExpansion) && !word.contains(kSplitting) && !holdsPlaceholder(word);
}

inline bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Characters that end an unquoted word.
inline bool isDelimiter(QChar c)
{
    return isBlank(c) || c == QLatin1Char('\n') || QStringView(u";&|()<>").contains(c);
}

inline bool isNameChar(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
}

inline bool isNameStart(QChar c)
{
    return isNameChar(c) && !c.isDigit();
}

// Everything a finished command asks of the scan.
struct Verdict {
    QString refusal; // why none of its placeholders may run; empty when they may
    // Set when the program the command runs may come from what flows into it
    // (standard input, or the words xargs and find put into it): the reason
    // to give when a placeholder can get there.
    QString fedRefusal;
    bool fed = false; // xargs or find may put what they read or find into its program
    bool integer = false; // gives a variable the integer attribute
    bool lost = false; // later lines may not read as they are written (aliases)
    // The program is named by an expansion: what it does with standard
    // input is not known, and the message there is what every command gets.
    bool unknown = false;
    // For a shell or interpreter: the word naming its script, or holding its
    // program, when no option gave one; -1 otherwise.
    qsizetype operand = -1;
};

// For NAME=value, NAME+=value and NAME[subscript]=value: the index of the
// operator ('=' or "+="), or -1 when word is no assignment.
qsizetype assignmentOperator(QStringView word);

// Whether words[from] to words[to - 1] (to the end when to is -1) hold one.
bool anyHoldsPlaceholder(const QStringList &words, qsizetype from, qsizetype to = -1);

// Why a placeholder may not flow into a program that runs what it reads.
QString shellReadingInput();

// Whether the simple command surely leaves its standard input unread.
bool readsNoInput(const QStringList &words);

// A simple command as read (its words with quotes removed): assignments
// first, then the command word.
Verdict judgeCommand(const QStringList &words);

// The words of a [[ ... ]]: the reason a placeholder among them is refused,
// or an empty string.
QString judgeConditional(const QStringList &words);
}
