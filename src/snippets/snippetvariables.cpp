/*
 * Builds the result by copying the text between tokens and putting each token's value in its
 * place.
 */
#include "snippets/snippetvariables_p.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace Travik::SnippetVariables
{
std::optional<QString> replace(const QString &text, const QMap<QString, QString> &known, const Ask &ask)
{
    static const QRegularExpression tokenPattern(u"\\$[A-Za-z\\-_0-9\\s]*\\$"_s);
    // A working copy: answers are remembered for this call only, and the caller's map stays
    // unchanged.
    QMap<QString, QString> values = known;
    QString result;
    result.reserve(text.size());
    // End of the last token handled. With "$a$" known as "Bob", "Hi $a$, $$5" has tokens at 3 to 6
    // and 8 to 10 and becomes "Hi Bob, $5".
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = tokenPattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString token = match.captured();
        QString value;
        // Tested before the map and the question, so "$$" can never be given another value.
        if (token == u"$$"_s) {
            value = u"$"_s;
        } else if (auto it = values.constFind(token); it != values.constEnd()) {
            value = it.value();
        } else {
            const std::optional<QString> answer = ask(token);
            if (!answer) {
                return std::nullopt;
            }
            value = *answer;
            values.insert(token, value);
        }
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += value;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}
}
