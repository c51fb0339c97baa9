// The Sieve test of a rule. The test must compile and must never select a
// message that the rule's own matching rejects: what Sieve cannot say the same
// way stands as "false" behind a comment that tells why.

#include "search/searchrule.h"
#include "search/sievetext.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QRegularExpression>

#include <limits>

using namespace Travik;

namespace
{
class SieveRuleWriter
{
public:
    SieveRuleWriter(const SearchRule &rule, QStringList &requiredExtensions, QString &code)
        : mRule(rule)
        , mRequired(requiredExtensions)
        , mCode(code)
    {
    }

    void write();

private:
    void writeSizeTest();
    void writeTextTest(bool body);
    void unsupported(const QString &remark);
    void unsupportedFunction();
    void require(const QString &extension);

    // The test of the text itself, without negation.
    QString textTest(bool body, const QString &matchArguments, const QString &keys) const;

    const SearchRule &mRule;
    QStringList &mRequired;
    QString &mCode;
};

void SieveRuleWriter::require(const QString &extension)
{
    if (!mRequired.contains(extension)) {
        mRequired.append(extension);
    }
}

void SieveRuleWriter::unsupported(const QString &remark)
{
    mCode += SieveText::bracketComment(remark) + QLatin1String(" false");
}

void SieveRuleWriter::unsupportedFunction()
{
    unsupported(zvTr("\"%1\" is not supported with condition \"%2\"",
                     QString::fromLatin1(mRule.field()),
                     SearchRule::localizedFunctionName(mRule.function())));
}

// Fields whose rules Sieve cannot test, with the remark that stands for them.
struct Remark {
    const char *field;
    bool withCase; // the field is compared with case (it selects a rule kind)
    const char *text;
    bool quoted;
};

constexpr Remark kRemarks[] = {
    {"<date>", true, zvTrNoop("<date> not implemented/supported"), true},
    {"<status>", true, zvTrNoop("<status> not implemented/supported"), true},
    {"<age in days>", true, zvTrNoop("<age in days> not implemented/supported"), true},
    {"<encryption>", true, zvTrNoop("<encryption> not implemented/supported"), true},
    {"<attachment>", true, zvTrNoop("<attachment> not implemented/supported"), true},
    {"<invitation>", true, zvTrNoop("<invitation> not implemented/supported"), true},
    {"contents", true, zvTrNoop("<contents> not implemented/supported"), true},
    // Pseudo-fields of the string rule, which compares them without case.
    {"<any header>", false, zvTrNoop("<any header> not implemented/supported"), true},
    {"<recipients>", false, zvTrNoop("<recipients> not implemented/supported"), true},
    {"<tag>", false, zvTrNoop("<Tag> is not supported"), true},
    {"<message>", false, zvTrNoop("<message> not implemented/supported"), false},
};

// Headers whose value the message layer reads as structured data and shows
// rebuilt (addresses with quoted names and angle brackets, dates, message
// identifiers, MIME parameters), not as the text written in the message.
bool isStructuredHeader(const QByteArray &field)
{
    static const char *const names[] = {
        "from",
        "sender",
        "to",
        "cc",
        "bcc",
        "reply-to",
        "disposition-notification-to",
        "date",
        "message-id",
        "content-id",
        "content-type",
        "content-disposition",
        "content-transfer-encoding",
    };
    for (const char *name : names) {
        if (qstricmp(field.constData(), name) == 0) {
            return true;
        }
    }
    return false;
}

// The functions that have a Sieve test of a text.
bool hasSieveTest(SearchRule::Function function)
{
    switch (function) {
    case SearchRule::FuncContains:
    case SearchRule::FuncContainsNot:
    case SearchRule::FuncEquals:
    case SearchRule::FuncNotEqual:
    case SearchRule::FuncRegExp:
    case SearchRule::FuncNotRegExp:
    case SearchRule::FuncStartWith:
    case SearchRule::FuncNotStartWith:
    case SearchRule::FuncEndWith:
    case SearchRule::FuncNotEndWith:
        return true;
    default:
        return false;
    }
}

// On a structured header the shown value and the written text share their
// words but not their punctuation, quoting, comments or runs of blanks: a
// "contains" or "equals" test of contents without any of these gives the
// same answer on both, a negated one only without blanks at all (the shown
// value joins blanks that the text may keep apart).
bool fitsStructuredHeaderTest(SearchRule::Function function, const QString &contents)
{
    switch (function) {
    case SearchRule::FuncContains:
    case SearchRule::FuncEquals:
    case SearchRule::FuncContainsNot:
    case SearchRule::FuncNotEqual:
        break;
    default:
        return false;
    }
    const bool negated = function == SearchRule::FuncContainsNot || function == SearchRule::FuncNotEqual;
    static const QString punctuation = QStringLiteral("()\"<>,;:\\[]");
    QChar previous;
    for (QChar c : contents) {
        if (punctuation.contains(c)) {
            return false;
        }
        if (c.isSpace()) {
            if (negated || c != QLatin1Char(' ') || previous == QLatin1Char(' ')) {
                return false;
            }
        }
        previous = c;
    }
    return !contents.startsWith(QLatin1Char(' ')) && !contents.endsWith(QLatin1Char(' '));
}

void SieveRuleWriter::write()
{
    const QByteArray field = mRule.field();
    if (field == "<size>") {
        writeSizeTest();
        return;
    }
    for (const Remark &remark : kRemarks) {
        if (remark.withCase ? field == remark.field : qstricmp(field.constData(), remark.field) == 0) {
            const QString text = ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, nullptr, remark.text, nullptr, -1);
            unsupported(remark.quoted ? SieveText::quoted(text) : text);
            return;
        }
    }
    writeTextTest(qstricmp(field.constData(), "<body>") == 0);
}

void SieveRuleWriter::writeSizeTest()
{
    // The bound is read as the rule's matching reads it: 64 bits, 0 when
    // unreadable. No bound is moved past the ends of the range, and the
    // bounds that every or no size passes become plain "true" or "false".
    bool ok = false;
    qint64 n = mRule.contents().toLongLong(&ok, 10);
    if (!ok) {
        n = 0;
    }
    const auto over = [](qint64 value) -> QString {
        return QLatin1String("size :over ") + QString::number(value);
    };
    const auto under = [](qint64 value) -> QString {
        return QLatin1String("size :under ") + QString::number(value);
    };
    switch (mRule.function()) {
    case SearchRule::FuncGreater:
        mCode += n < 0 ? QStringLiteral("true") : over(n);
        break;
    case SearchRule::FuncGreaterOrEqual:
        mCode += n <= 0 ? QStringLiteral("true") : over(n - 1);
        break;
    case SearchRule::FuncLess:
        mCode += n <= 0 ? QStringLiteral("false") : under(n);
        break;
    case SearchRule::FuncLessOrEqual:
        if (n < 0) {
            mCode += QStringLiteral("false");
        } else if (n == std::numeric_limits<qint64>::max()) {
            mCode += QStringLiteral("true");
        } else {
            mCode += under(n + 1);
        }
        break;
    case SearchRule::FuncEquals:
        mCode += n < 0 ? QStringLiteral("false") : QLatin1String("allof (not ") + under(n) + QLatin1String(", not ") + over(n) + QLatin1Char(')');
        break;
    case SearchRule::FuncNotEqual:
        mCode += n < 0 ? QStringLiteral("true") : QLatin1String("anyof (") + under(n) + QLatin1String(", ") + over(n) + QLatin1Char(')');
        break;
    default:
        unsupportedFunction();
        break;
    }
}

QString SieveRuleWriter::textTest(bool body, const QString &matchArguments, const QString &keys) const
{
    if (body) {
        return QLatin1String("body :raw ") + matchArguments + QLatin1Char(' ') + keys;
    }
    return QLatin1String("header ") + matchArguments + QLatin1Char(' ') + SieveText::quoted(QString::fromLatin1(mRule.field()))
        + QLatin1Char(' ') + keys;
}

void SieveRuleWriter::writeTextTest(bool body)
{
    if (body) {
        require(QStringLiteral("body"));
    }
    if (mRule.isEmpty()) {
        unsupported(mRule.informationAboutNotValidRules());
        return;
    }
    if (!body && !SieveText::isValidHeaderName(mRule.field())) {
        unsupported(zvTr("\"%1\" is not a valid header name", QString::fromLatin1(mRule.field())));
        return;
    }
    const QString contents = mRule.contents();
    if (!SieveText::fitsQuotedString(contents)) {
        unsupported(zvTr("Contents with line breaks are not supported"));
        return;
    }

    const SearchRule::Function function = mRule.function();
    const bool structured = !body && isStructuredHeader(mRule.field());
    if (structured && hasSieveTest(function) && !fitsStructuredHeaderTest(function, contents)) {
        // The rule tests the header's value as the message layer shows it
        // ("Name" <address>), Sieve tests the text as written; only tests
        // whose answer cannot differ between the two are written.
        unsupported(zvTr("\"%1\" with condition \"%2\" cannot be tested the same way on the header's text",
                         QString::fromLatin1(mRule.field()),
                         SearchRule::localizedFunctionName(function)));
        return;
    }
    QString arguments;
    QStringList keys;
    // True when the test of the text as written could accept an empty text,
    // which the rule never accepts.
    bool acceptsEmpty = false;
    bool caseInsensitive = true;
    switch (function) {
    case SearchRule::FuncContains:
    case SearchRule::FuncContainsNot:
        arguments = QStringLiteral(":contains");
        keys = {contents};
        break;
    case SearchRule::FuncEquals:
    case SearchRule::FuncNotEqual:
        arguments = QStringLiteral(":is");
        keys = {contents};
        break;
    case SearchRule::FuncRegExp:
    case SearchRule::FuncNotRegExp:
        if (!SieveText::isPortableRegExp(contents, body)) {
            unsupported(zvTr("The regular expression \"%1\" cannot be expressed in Sieve", contents));
            return;
        }
        require(QStringLiteral("regex"));
        arguments = QStringLiteral(":regex");
        keys = {contents};
        acceptsEmpty = QRegularExpression(contents).match(QString()).hasMatch();
        break;
    case SearchRule::FuncStartWith:
    case SearchRule::FuncNotStartWith:
        // Literal and with case, like the rule's own test.
        arguments = QStringLiteral(":comparator \"i;octet\" :matches");
        keys = {SieveText::literalWildcardKey(contents) + QLatin1Char('*')};
        caseInsensitive = false;
        break;
    case SearchRule::FuncEndWith:
    case SearchRule::FuncNotEndWith:
        arguments = QStringLiteral(":comparator \"i;octet\" :matches");
        keys = {QLatin1Char('*') + SieveText::literalWildcardKey(contents)};
        caseInsensitive = false;
        break;
    default:
        unsupportedFunction();
        return;
    }

    const bool negated = mRule.isNegated();
    if (negated && caseInsensitive && SieveText::hasNonAsciiCasedLetter(contents)) {
        // Sieve folds the case of ASCII letters only: the negation would
        // accept texts that the rule's test folds to the contents.
        unsupported(zvTr("\"%1\" with condition \"%2\" cannot be tested with the same case rule",
                         QString::fromLatin1(mRule.field()),
                         SearchRule::localizedFunctionName(function)));
        return;
    }

    const QString keyText = keys.size() == 1 ? SieveText::quoted(keys.first()) : SieveText::quotedList(keys);
    const QString test = textTest(body, arguments, keyText);
    if (structured && !negated) {
        // A comment in the header text, "(...)", is not part of the value
        // the rule tests, so a header that holds one is left alone.
        const QString noComment = textTest(false, QStringLiteral(":contains"), SieveText::quoted(QStringLiteral("(")));
        mCode += QLatin1String("allof (not ") + noComment + QLatin1String(", ") + test + QLatin1Char(')');
        return;
    }
    if (!negated && !acceptsEmpty) {
        mCode += test;
        return;
    }
    // The rule never accepts an empty or missing text, so a negated test (and
    // one that would accept an empty text) also asks for a text to be there.
    const QString present = textTest(body, QStringLiteral(":matches"), SieveText::quoted(QStringLiteral("?*")));
    mCode += QLatin1String("allof (") + present + QLatin1String(", ") + (negated ? QLatin1String("not ") : QLatin1String()) + test + QLatin1Char(')');
}
}

void SearchRule::generateSieveScript(QStringList &requiredExtensions, QString &code) const
{
    SieveRuleWriter(*this, requiredExtensions, code).write();
}
