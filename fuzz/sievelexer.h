#pragma once

// A small check of generated Sieve text for the harnesses, where running the
// Sieve compiler on every input would be far too slow: the text must split
// into Sieve tokens (strings and comments closed, no stray characters), its
// brackets must pair up, and at the outer level it may hold only "require"
// commands and the one "if" command whose block closes the script. Outside
// input that breaks out of a string or a comment shows up here.

#include <QList>
#include <QString>
#include <QStringList>

namespace SieveLexer
{
// Empty when the script passes, else what is wrong and where. With
// outerCommands false the words at the outer level are not checked (a filter
// without a condition writes its actions there).
inline QString problems(const QString &script, bool outerCommands = true)
{
    const qsizetype n = script.size();
    QList<QChar> open;
    int outerBlocks = 0;
    bool afterOuterBlock = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = script.at(i);
        const auto at = [&](const char *what) {
            return QString::fromLatin1(what) + QStringLiteral(" at ") + QString::number(i);
        };
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
        } else if (c == u'#') {
            while (i < n && script.at(i) != u'\n') {
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                return at("unclosed comment");
            }
            i = end + 2;
        } else if (c == u'"') {
            ++i;
            while (i < n && script.at(i) != u'"') {
                i += script.at(i) == u'\\' ? 2 : 1;
            }
            if (i >= n) {
                return at("unclosed string");
            }
            ++i;
        } else if (script.mid(i, 5) == QLatin1String("text:")) {
            const qsizetype end = script.indexOf(QLatin1String("\n.\r\n"), i) >= 0 ? script.indexOf(QLatin1String("\n.\r\n"), i)
                                                                                   : script.indexOf(QLatin1String("\n.\n"), i);
            if (end < 0) {
                return at("unclosed multi-line string");
            }
            i = end + 3;
        } else if (c.isLetter() && c.unicode() < 128) {
            const qsizetype start = i;
            while (i < n && script.at(i).unicode() < 128 && (script.at(i).isLetterOrNumber() || script.at(i) == u'_')) {
                ++i;
            }
            const QString word = script.mid(start, i - start);
            // At the outer level only the require command and the head of the
            // one if command stand.
            static const QStringList outerWords{QStringLiteral("require"), QStringLiteral("if"), QStringLiteral("allof"), QStringLiteral("anyof")};
            if (outerCommands && open.isEmpty() && !outerWords.contains(word)) {
                return at("unexpected command");
            }
            if (outerCommands && afterOuterBlock) {
                return at("text after the closing block");
            }
        } else if (c == u':' && i + 1 < n && script.at(i + 1).isLetter()) {
            i += 2;
            while (i < n && script.at(i).unicode() < 128 && (script.at(i).isLetterOrNumber() || script.at(i) == u'_' || script.at(i) == u'-')) {
                ++i;
            }
        } else if (c.isDigit() && c.unicode() < 128) {
            while (i < n && script.at(i).isDigit() && script.at(i).unicode() < 128) {
                ++i;
            }
            if (i < n && (script.at(i) == u'K' || script.at(i) == u'M' || script.at(i) == u'G')) {
                ++i;
            }
        } else if (c == u'(' || c == u'[' || c == u'{') {
            if (outerCommands && afterOuterBlock) {
                return at("text after the closing block");
            }
            open.append(c);
            ++i;
        } else if (c == u')' || c == u']' || c == u'}') {
            const QChar expected = c == u')' ? u'(' : c == u']' ? u'[' : u'{';
            if (open.isEmpty() || open.last() != expected) {
                return at("unpaired bracket");
            }
            open.removeLast();
            if (open.isEmpty() && c == u'}') {
                ++outerBlocks;
                afterOuterBlock = true;
            }
            ++i;
        } else if (c == u',' || c == u';') {
            ++i;
        } else {
            return at("stray character");
        }
    }
    if (!open.isEmpty()) {
        return QStringLiteral("unclosed bracket");
    }
    if (outerCommands && outerBlocks != 1) {
        return QStringLiteral("not exactly one outer block");
    }
    return QString();
}
}
