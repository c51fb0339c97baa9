/*
 * Reads a line-based text of key="value" pairs and builds one MailFilter for each "name" line.
 * Both constructors end in readLines, which hands every kind of line to its own method;
 * beginFilter, applyAction, applyCondition and applyType all work on the shared pointer current. A
 * condition line is first cut into Term objects by splitTerms, then checked as a whole by
 * applyCondition, and only then turned into search rules by convertTerm and convertStatus. The
 * member conditionJoiner carries the way of joining from one condition line of a filter to the
 * next. A filter is handed to appendFilter when the next name line or the end of the text is
 * reached, so the lines of a filter have to follow its name.
 */
#include "filters/filterimporterthunderbird.h"

#include "filters/importerrules_p.h"
#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"
#include "search/searchpattern.h"

#include "brekko/mailerlocations.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QUrl>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The "type" value is a set of bits: when the program runs the filter.
enum TypeBit : qint64 {
    InboxRule = 0x01,
    NewsRule = 0x04,
    Manual = 0x10,
    PostPlugin = 0x20, // incoming, after junk classification
    PostOutgoing = 0x40, // after sending
};

// The address-book rules of this library compare against these texts.
const QString kInAddressBook = QStringLiteral("is in address book");
const QString kNotInAddressBook = QStringLiteral("is not in address book");

// Far more than a filter can hold; the rest of a longer line is not read.
constexpr qsizetype kMaximumTerms = 1000;

// One "(field,function,value)" term of a condition line.
struct Term {
    QString joiner; // "AND" or "OR"
    QString field;
    bool quotedField = false; // a header the user named
    QString function;
    QString value;
};

// Reads a double-quoted text starting at pos (on the opening quote), in which
// a backslash makes the next character literal; pos ends after the closing
// quote. False when the text ends before it.
bool readQuoted(const QString &text, qsizetype &pos, QString &out)
{
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (c == u'\\' && pos + 1 < text.size()) {
            out += text.at(++pos);
        } else if (c == u'"') {
            ++pos;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// The value of a key="value" line, its escapes undone.
QString lineValue(const QString &line, qsizetype keyLength)
{
    // A value without quotes is taken as written, backslashes included. For a quoted value,
    // whatever follows the closing quote is dropped. A condition is unescaped here once as a line,
    // and quoted parts within it are unescaped a second time by splitTerms.
    const QString rest = line.mid(keyLength);
    if (!rest.startsWith(u'"')) {
        return rest;
    }
    qsizetype pos = 0;
    QString value;
    // An unterminated value (a cut file) gives what is there.
    readQuoted(rest, pos, value);
    return value;
}

void skipBlanks(const QString &text, qsizetype &pos)
{
    // Skips the space character only; a tab stops it and makes splitTerms refuse the condition.
    while (pos < text.size() && text.at(pos) == u' ') {
        ++pos;
    }
}

// Splits a condition value into its terms. A value is quoted only when it
// holds ")" or starts with a blank or a quote; otherwise it runs to the
// first ")", so it may hold commas and "(" and end in blanks. Returns an
// empty text or why the condition cannot be read.
QString splitTerms(const QString &condition, QList<Term> &terms)
{
    // Each round of the loop reads one term, from its joiner to its closing parenthesis. For "AND
    // (subject,contains,a, b) OR (from,is,c)" the first round gives the field "subject", the
    // function "contains" and the value "a, b", the second the joiner "OR". Differing joiners are
    // accepted here and judged by applyCondition.
    qsizetype pos = 0;
    while (true) {
        skipBlanks(condition, pos);
        if (pos >= condition.size()) {
            // The only successful way out. Since an empty list counts as a problem, a caller that
            // gets an empty text back has at least one term.
            return terms.isEmpty() ? zvTr("the condition is empty") : QString();
        }
        Term term;
        while (pos < condition.size() && condition.at(pos).isLetter()) {
            term.joiner += condition.at(pos++);
        }
        // The comparison is exact, so "and" in small letters is refused. The word is read up to
        // the first character that is no letter, which makes the blank before the parenthesis
        // optional.
        if (term.joiner != u"AND"_s && term.joiner != u"OR"_s) {
            return zvTr("the condition \"%1\" is not understood", condition);
        }
        skipBlanks(condition, pos);
        if (pos >= condition.size() || condition.at(pos) != u'(') {
            return zvTr("the condition \"%1\" is not understood", condition);
        }
        ++pos;
        // A second parenthesis right after the first opens a group. The search pattern has one
        // operator for all its rules and cannot express nesting. A header name that starts with a
        // parenthesis would have to be quoted to get past this.
        if (pos < condition.size() && condition.at(pos) == u'(') {
            return zvTr("grouped conditions cannot be carried over");
        }
        if (pos < condition.size() && condition.at(pos) == u'"') {
            if (!readQuoted(condition, pos, term.field)) {
                return zvTr("the condition \"%1\" is cut short", condition);
            }
            term.quotedField = true;
        } else {
            // An unquoted field ends at the first comma, so "to or cc" keeps its blanks. A field
            // that itself contains a comma can only be read in quotes.
            const qsizetype comma = condition.indexOf(u',', pos);
            if (comma < 0) {
                return zvTr("the condition \"%1\" is cut short", condition);
            }
            term.field = condition.mid(pos, comma - pos);
            pos = comma;
        }
        if (pos >= condition.size() || condition.at(pos) != u',') {
            return zvTr("the condition \"%1\" is not understood", condition);
        }
        // The function lies between two commas and is never quoted; blanks and the apostrophe in
        // "doesn't contain" are part of it.
        const qsizetype comma = condition.indexOf(u',', pos + 1);
        if (comma < 0) {
            return zvTr("the condition \"%1\" is cut short", condition);
        }
        term.function = condition.mid(pos + 1, comma - pos - 1);
        pos = comma + 1;
        if (pos < condition.size() && condition.at(pos) == u'"') {
            if (!readQuoted(condition, pos, term.value)) {
                return zvTr("the condition \"%1\" is cut short", condition);
            }
            // A quoted value has to be followed directly by the closing parenthesis; anything
            // between them means the text was not read as it was meant.
            if (pos >= condition.size() || condition.at(pos) != u')') {
                return zvTr("the condition \"%1\" is not understood", condition);
            }
        } else {
            const qsizetype close = condition.indexOf(u')', pos);
            if (close < 0) {
                return zvTr("the condition \"%1\" is cut short", condition);
            }
            term.value = condition.mid(pos, close - pos);
            pos = close;
        }
        ++pos; // the closing parenthesis
        // A parenthesis directly after the one that closed the term ends a group, so it is refused
        // like the opening of one.
        if (pos < condition.size() && condition.at(pos) == u')') {
            return zvTr("grouped conditions cannot be carried over");
        }
        terms.append(term);
        // Checked after adding, so 1000 terms pass and the next one ends the reading. The caller
        // then rejects the filter as a whole instead of using the terms read so far, which could
        // match other messages.
        if (terms.size() > kMaximumTerms) {
            return zvTr("the condition has more than %1 parts", kMaximumTerms);
        }
    }
}

// Several wordings share a function, because the wording follows the kind of field: "is greater
// than", "is after" and "is higher than" are the same comparison. The match is exact, and an
// unknown wording gives FuncNone, which convertTerm reports.
SearchRule::Function ruleFunction(const QString &function)
{
    static const QHash<QString, SearchRule::Function> functions{
        {QStringLiteral("contains"), SearchRule::FuncContains},
        {QStringLiteral("doesn't contain"), SearchRule::FuncContainsNot},
        {QStringLiteral("is"), SearchRule::FuncEquals},
        {QStringLiteral("matches"), SearchRule::FuncEquals},
        {QStringLiteral("isn't"), SearchRule::FuncNotEqual},
        {QStringLiteral("doesn't match"), SearchRule::FuncNotEqual},
        {QStringLiteral("is greater than"), SearchRule::FuncGreater},
        {QStringLiteral("is after"), SearchRule::FuncGreater},
        {QStringLiteral("is higher than"), SearchRule::FuncGreater},
        {QStringLiteral("is less than"), SearchRule::FuncLess},
        {QStringLiteral("is before"), SearchRule::FuncLess},
        {QStringLiteral("is lower than"), SearchRule::FuncLess},
        {QStringLiteral("is in ab"), SearchRule::FuncIsInAddressbook},
        {QStringLiteral("isn't in ab"), SearchRule::FuncIsNotInAddressbook},
        {QStringLiteral("begins with"), SearchRule::FuncStartWith},
        {QStringLiteral("ends with"), SearchRule::FuncEndWith},
    };
    return functions.value(function, SearchRule::FuncNone);
}

// Serves the built-in fields written without quotes. Names the user gave are quoted and handled
// before this, so a header called "body" is not mistaken for the message body. "to or cc" and "all
// addresses" are missing from the table because convertTerm deals with them itself. An unknown
// field gives an empty result.
QByteArray searchField(const QString &field)
{
    static const QHash<QString, QByteArray> fields{
        {QStringLiteral("subject"), QByteArrayLiteral("subject")},
        {QStringLiteral("from"), QByteArrayLiteral("from")},
        {QStringLiteral("to"), QByteArrayLiteral("to")},
        {QStringLiteral("cc"), QByteArrayLiteral("cc")},
        {QStringLiteral("body"), QByteArrayLiteral("<body>")},
        {QStringLiteral("date"), QByteArrayLiteral("<date>")},
        {QStringLiteral("size"), QByteArrayLiteral("<size>")},
        {QStringLiteral("status"), QByteArrayLiteral("<status>")},
        {QStringLiteral("age in days"), QByteArrayLiteral("<age in days>")},
        {QStringLiteral("tag"), QByteArrayLiteral("<tag>")},
    };
    return fields.value(field);
}

// The status names the program writes, as this library's status names.
QString statusNameOfValue(const QString &value)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("read"), QStringLiteral("Read")},
        {QStringLiteral("unread"), QStringLiteral("Unread")},
        {QStringLiteral("replied"), QStringLiteral("Replied")},
        {QStringLiteral("forwarded"), QStringLiteral("Forwarded")},
        {QStringLiteral("flagged"), QStringLiteral("Important")},
    };
    // An empty result is not yet a failure: convertStatus then tries the values that need more
    // than a plain rename.
    return names.value(value);
}

// "High" becomes "2 (High)"; a word that is not in the table is passed on unchanged.
QString priorityWord(const QString &word)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("Highest"), QStringLiteral("1 (Highest)")},
        {QStringLiteral("High"), QStringLiteral("2 (High)")},
        {QStringLiteral("Normal"), QStringLiteral("3 (Normal)")},
        {QStringLiteral("Low"), QStringLiteral("4 (Low)")},
        {QStringLiteral("Lowest"), QStringLiteral("5 (Lowest)")},
    };
    return words.value(word, word);
}

// A folder value is a URL ("mailbox://nobody@Local%20Folders/Inbox"): the
// account (the URL's host, as written: it is a name, not a host to look up)
// and the folder path, decoded.
QString folderPathOfUrl(const QString &value)
{
    // The example gives "Local Folders/Inbox". A value without a scheme is taken to be a plain
    // path and returned as it stands, without decoding.
    const qsizetype schemeEnd = value.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0) {
        return value;
    }
    const QString rest = value.mid(schemeEnd + 3);
    const qsizetype slash = rest.indexOf(u'/');
    const QString authority = slash < 0 ? rest : rest.left(slash);
    // The user part goes up to the last "@"; without one, lastIndexOf gives -1 and the whole
    // authority is taken. Splitting comes before decoding, so that an encoded "/" or "@" inside a
    // name is not mistaken for a separator.
    const QString host = QUrl::fromPercentEncoding(authority.mid(authority.lastIndexOf(u'@') + 1).toUtf8());
    const QString path = slash < 0 ? QString() : QUrl::fromPercentEncoding(rest.mid(slash + 1).toUtf8());
    // With one of the two parts missing, the other is returned alone, without a slash at its edge.
    if (host.isEmpty() || path.isEmpty()) {
        return host + path;
    }
    return host + u'/' + path;
}
}

class TRAVIK_NO_EXPORT FilterImporterThunderbird::Private
{
public:
    explicit Private(FilterImporterThunderbird *importer)
        : q(importer)
    {
    }

    void readLines(const QString &text);
    void beginFilter(const QString &name);
    void applyAction(const QString &action, const QString &value, bool hasValue);
    void applyCondition(const QString &condition);
    // This method and convertStatus return false with reason filled in when the term is not
    // carried over; they leave the reporting to applyCondition. The flag onlyTerm allows a term to
    // choose the operator of the whole pattern.
    bool convertTerm(const Term &term, bool allOf, bool onlyTerm, QString &reason);
    bool convertStatus(const Term &term, SearchRule::Function function, bool allOf, bool onlyTerm, QString &reason);
    void applyType(const QString &value);

    // Not owned; the importer owns this object and outlives it.
    FilterImporterThunderbird *const q;
    // The filter whose lines are being read. Null until the first name line and again after the
    // last filter was handed over, so readLines checks it before it calls a method that uses it.
    MailFilter *current = nullptr;
    // How the current filter's first condition line joined its terms ("AND",
    // "OR" or "ALL"); empty before that line.
    QString conditionJoiner;
};

void FilterImporterThunderbird::Private::readLines(const QString &text)
{
    static const QString nameKey = QStringLiteral("name=");
    static const QString actionKey = QStringLiteral("action=");
    static const QString actionValueKey = QStringLiteral("actionValue=");
    static const QString enabledKey = QStringLiteral("enabled=");
    static const QString conditionKey = QStringLiteral("condition=");
    static const QString typeKey = QStringLiteral("type=");
    static const QString versionKey = QStringLiteral("version=");
    static const QString loggingKey = QStringLiteral("logging=");

    // Works line by line with no look back. The key "action=" is no prefix of "actionValue=", so
    // the order of the tests below does not matter for these two.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (line.startsWith(nameKey)) {
            beginFilter(lineValue(line, nameKey.size()));
        } else if (line.startsWith(actionKey)) {
            const QString action = lineValue(line, actionKey.size());
            QString value;
            // The value belongs to an action only if it is on the very next line; even a blank
            // line between them separates the two. Found there, it is consumed by moving i on, and
            // an "actionValue" line met on its own ends up among the unknown ones.
            const bool hasValue = i + 1 < lines.size() && lines.at(i + 1).trimmed().startsWith(actionValueKey);
            if (hasValue) {
                value = lineValue(lines.at(++i).trimmed(), actionValueKey.size());
            }
            // Lines before the first name have no filter to go to and are dropped.
            if (current) {
                applyAction(action, value, hasValue);
            }
        } else if (line.startsWith(enabledKey)) {
            // Only "no" has an effect; another value leaves the filter's state alone.
            if (current && lineValue(line, enabledKey.size()) == u"no"_s) {
                current->setEnabled(false);
            }
        } else if (line.startsWith(conditionKey)) {
            if (current) {
                applyCondition(lineValue(line, conditionKey.size()));
            }
        } else if (line.startsWith(typeKey)) {
            if (current) {
                applyType(lineValue(line, typeKey.size()));
            }
        } else if (line.startsWith(versionKey)) {
            // A different version is logged and the import goes on, since lines that are not
            // understood are dealt with one by one.
            if (lineValue(line, versionKey.size()).toInt() != 9) {
                qCDebug(TRAVIK_LOG) << " thunderbird filter version different of 9 need to look at if it changed";
            }
        } else if (line.startsWith(loggingKey)) {
            const QString value = lineValue(line, loggingKey.size());
            if (value != u"yes"_s && value != u"no"_s) {
                qCDebug(TRAVIK_LOG) << " Logging option not implemented " << value;
            }
        } else {
            qCDebug(TRAVIK_LOG) << "unknown tag : " << line.left(200);
        }
    }
    // The last filter has no following name line to close it. In a text without any name line,
    // current is still null here, just as it is when beginFilter runs for the first time.
    q->appendFilter(current);
    current = nullptr;
}

void FilterImporterThunderbird::Private::beginFilter(const QString &name)
{
    // The finished filter has to be handed over before the pointer is replaced. By now its lines
    // have all been read, so its reports are complete.
    q->appendFilter(current);
    current = new MailFilter;
    current->pattern()->setName(name);
    current->setToolbarName(name);
    // A joiner left from the filter before would make the first condition line of this one look
    // like a later line, and have it refused if the two differ.
    conditionJoiner.clear();
    // The program goes on with the next filter unless told to stop.
    current->setStopProcessingHere(false);
}

// Needs a current filter. An action that is not carried over is reported with its name, and the
// filter's other actions are kept.
void FilterImporterThunderbird::Private::applyAction(const QString &action, const QString &value, bool hasValue)
{
    if (action == u"Move to folder"_s || action == u"Copy to folder"_s) {
        // Both actions take a folder and differ only in the name of the action created for them,
        // so they share the conversion of the URL and the report.
        const QString name = action.startsWith(u"Move"_s) ? QStringLiteral("transfer") : QStringLiteral("copy");
        if (!q->createFilterAction(current, name, folderPathOfUrl(value))) {
            q->actionNotConverted(current, zvTr("\"%1\" names no folder that could be found (%2)", action, value));
        }
    } else if (action == u"Mark read"_s) {
        q->createFilterAction(current, QStringLiteral("set status"), QStringLiteral("R"));
    } else if (action == u"Mark unread"_s) {
        q->createFilterAction(current, QStringLiteral("set status"), QStringLiteral("U"));
    } else if (action == u"Mark flagged"_s) {
        q->createFilterAction(current, QStringLiteral("set status"), QStringLiteral("G"));
    } else if (action == u"AddTag"_s) {
        if (!q->createFilterAction(current, QStringLiteral("add tag"), value)) {
            q->actionNotConverted(current, zvTr("the tag \"%1\" could not be carried over", value));
        }
    } else if (action == u"Delete"_s) {
        q->createFilterAction(current, QStringLiteral("delete"), QString());
    } else if (action == u"Change priority"_s && hasValue) {
        // The header name and its value travel in one argument, parted by a tab: "X-Priority", the
        // tab, "2 (High)". Without a value line the action falls through to the last branch and is
        // reported.
        q->createFilterAction(current, QStringLiteral("add header"), QStringLiteral("X-Priority\t") + priorityWord(value));
    } else if (action == u"Stop execution"_s) {
        current->setStopProcessingHere(true);
    } else {
        // Among them "Reply" (with a template) and "Forward": sending mail
        // is not something to start on a guess.
        qCDebug(TRAVIK_LOG) << " missing convert method: " << action;
        q->actionNotConverted(current, zvTr("the action \"%1\" has no counterpart", action));
    }
}

// Takes over one condition line. The filter may have several, and their rules all land in one
// pattern with one operator, so a line is first checked against itself, then against the lines
// before it, and adds rules only when both agree. A line that fails a check rejects the whole
// filter: leaving out its terms could widen what the filter matches.
void FilterImporterThunderbird::Private::applyCondition(const QString &condition)
{
    SearchPattern *pattern = current->pattern();
    const bool firstLine = conditionJoiner.isEmpty();
    QList<Term> terms;
    QString joiner = QStringLiteral("ALL");
    // "ALL" stands for every message and has no terms, so the list stays empty and the checks on
    // terms pass trivially. Since "ALL" is kept as a joiner of its own, combining such a line with
    // an AND or OR line is refused further down.
    if (condition.trimmed() != joiner) {
        const QString problem = splitTerms(condition, terms);
        if (!problem.isEmpty()) {
            qCDebug(TRAVIK_LOG) << " missing extract condition" << condition.left(200);
            q->rejectFilter(current, problem);
            return;
        }
        joiner = terms.constFirst().joiner;
    }
    // The joiner of the first term is compared too; it says how the whole line is meant. "AND (a)
    // OR (b)" stops here, because one operator cannot hold both.
    for (const Term &term : std::as_const(terms)) {
        if (term.joiner != joiner) {
            q->rejectFilter(current, zvTr("conditions joined by both AND and OR cannot be carried over"));
            return;
        }
    }
    if (!firstLine && joiner != conditionJoiner) {
        // A later line would switch the operator of the terms read before:
        // (a AND b) OR c is not a OR b OR c.
        q->rejectFilter(current, zvTr("its condition lines are joined by both %1 and %2, which cannot be carried over", conditionJoiner, joiner));
        return;
    }
    // Set only after the line has passed the checks above, and read again for the filter's next
    // condition line.
    conditionJoiner = joiner;
    const bool allOf = joiner == u"AND"_s;
    const SearchPattern::Operator joined = terms.isEmpty() ? SearchPattern::MatchAllMessages
        : allOf                                            ? SearchPattern::MatchAllOf
                                                           : SearchPattern::MatchAnyOf;
    // Take a first line "OR (status,is,replied and forwarded)". Its only term sets the operator to
    // MatchAllOf, so a second line "OR (subject,contains,x)", which asks for MatchAnyOf, is
    // refused. Had both lines said AND, the operators would agree and the second line would be
    // added.
    if (!firstLine && pattern->matchOperator() != joined) {
        // The first line's only term chose the operator itself ("to or cc
        // isn't" is an all-of of two rules, "replied and forwarded" too):
        // setting the joiner's operator now would join those rules by it as
        // well, (a AND b) OR c read as a OR b OR c.
        q->rejectFilter(current, zvTr("the conditions of its first condition line cannot be joined by %1 with those of its later lines", joiner));
        return;
    }
    // Has to come before the terms are converted: a sole term may replace the operator, and
    // setting it afterwards would undo that choice.
    pattern->setMatchOperator(joined);
    if (terms.isEmpty()) {
        return;
    }
    for (const Term &term : std::as_const(terms)) {
        QString reason;
        // A term of a later line may not choose the operator of the terms
        // read before it.
        if (!convertTerm(term, allOf, firstLine && terms.size() == 1, reason)) {
            q->conditionNotConverted(current, reason);
        }
    }
}

// Tries the special cases first and the plain field table last: a quoted header, then "to or cc",
// then "all addresses". Rules are appended directly to the current filter; where contents need
// another unit or format they are converted before that.
bool FilterImporterThunderbird::Private::convertTerm(const Term &term, bool allOf, bool onlyTerm, QString &reason)
{
    const SearchRule::Function function = ruleFunction(term.function);
    const QString shown = term.field + u',' + term.function + u',' + term.value;
    if (function == SearchRule::FuncNone) {
        qCDebug(TRAVIK_LOG) << " functionName not implemented: " << term.function;
        reason = zvTr("the comparison in \"%1\" has no counterpart", shown);
        return false;
    }
    // Each negation sits directly after its positive function, at an odd value.
    const bool negated = function % 2 == 1;
    if (function == SearchRule::FuncIsInAddressbook) {
        // The program names one address book; the rule here looks in all of
        // them and would match more.
        reason = zvTr("\"%1\" names one address book, which cannot be carried over", shown);
        return false;
    }
    QString contents = term.value;
    // The term's own value names an address book; the rule needs the fixed text instead. Looking
    // in all books instead of one can only make "not in" hold for fewer messages, which is why
    // this direction is kept.
    if (function == SearchRule::FuncIsNotInAddressbook) {
        contents = kNotInAddressBook;
    }

    // Tested before any built-in name, so that a quoted "date" or "size" is a header and not the
    // date or size of the message.
    if (term.quotedField) {
        const QString field = term.field.trimmed();
        if (field.isEmpty()) {
            reason = zvTr("the condition \"%1\" names no header", shown);
            return false;
        }
        // A name like "<body>" would test the body or the status instead.
        const QByteArray header = ImporterRules::headerField(field);
        if (header.isEmpty()) {
            reason = ImporterRules::untestableHeaderReason(term.field);
            return false;
        }
        q->appendRule(current, header, function, contents);
        return true;
    }
    if (term.field == u"to or cc"_s) {
        // Narrowed in the same way as a single "from", "to" or "cc" at the end of this method, so
        // that address headers are treated alike. Only a term that stands alone may choose how the
        // two rules are joined.
        const SearchRule::Function narrowed = ImporterRules::narrowedForWholeHeader(function);
        if (q->appendHeadersRule(current, {QByteArrayLiteral("to"), QByteArrayLiteral("cc")}, narrowed, contents, onlyTerm)) {
            return true;
        }
        reason = zvTr("\"%1\" cannot be carried over with these other conditions", shown);
        return false;
    }
    if (term.field == u"all addresses"_s) {
        // Tested on the recipients: narrower than "any of From, To, Cc, Bcc",
        // but wider once negated.
        if (negated) {
            reason = zvTr("\"%1\" would test fewer addresses and match more messages", shown);
            return false;
        }
        q->appendRule(current, "<recipients>", function, contents);
        return true;
    }

    const QByteArray field = searchField(term.field);
    if (field.isEmpty()) {
        qCDebug(TRAVIK_LOG) << " Field not implemented: " << term.field;
        reason = zvTr("the field of \"%1\" has no counterpart", shown);
        return false;
    }
    // The value is in kilobytes and the rule in bytes: "50" becomes 51200. The bound on the value
    // keeps the multiplication within 64 bits.
    if (field == "<size>") {
        bool ok = false;
        const qint64 kilobytes = term.value.trimmed().toLongLong(&ok);
        if (!ok || kilobytes < 0 || kilobytes > std::numeric_limits<qint64>::max() / 1024) {
            reason = zvTr("the size in \"%1\" is not a number", shown);
            return false;
        }
        contents = QString::number(kilobytes * 1024);
    } else if (field == "<date>") {
        // The C locale reads the English month abbreviations whatever language the user works in.
        // The rule gets the date in ISO form, year first.
        const QDate date = QLocale::c().toDate(term.value.trimmed(), QStringLiteral("dd-MMM-yyyy"));
        if (!date.isValid()) {
            reason = zvTr("the date in \"%1\" is not understood", shown);
            return false;
        }
        contents = date.toString(Qt::ISODate);
    } else if (field == "<status>") {
        // Status goes its own way because one value may need two rules or a change of operator;
        // the contents prepared above are not used for it.
        return convertStatus(term, function, allOf, onlyTerm, reason);
    }
    // Only the address headers have their comparison narrowed; subject, body, tag and the numeric
    // fields keep the function they came with.
    const bool addresses = field == "from" || field == "to" || field == "cc";
    q->appendRule(current, field, addresses ? ImporterRules::narrowedForWholeHeader(function) : function, contents);
    return true;
}

bool FilterImporterThunderbird::Private::convertStatus(const Term &term, SearchRule::Function function, bool allOf, bool onlyTerm, QString &reason)
{
    const QString shown = term.field + u',' + term.function + u',' + term.value;
    // A status is either set or not, so only "is" and "isn't" and their synonyms make sense;
    // "contains" is reported.
    if (function != SearchRule::FuncEquals && function != SearchRule::FuncNotEqual) {
        reason = zvTr("the comparison in \"%1\" has no counterpart", shown);
        return false;
    }
    const bool negated = function == SearchRule::FuncNotEqual;
    const QString name = statusNameOfValue(term.value);
    if (!name.isEmpty()) {
        q->appendRule(current, "<status>", function, name);
        return true;
    }
    if (term.value == u"replied and forwarded"_s) {
        // Both states: an "all of" of the two; negated, an "any of".
        if (onlyTerm) {
            current->pattern()->setMatchOperator(negated ? SearchPattern::MatchAnyOf : SearchPattern::MatchAllOf);
            allOf = !negated;
        }
        // "is" needs both rules to hold and so an all-of pattern; "isn't" means not replied or not
        // forwarded and so an any-of pattern. The inequality is true in exactly these two cases.
        // With "OR" and other terms, a positive one is refused: "x or (replied and forwarded)"
        // does not fit into one flat list.
        if (allOf != negated) {
            q->appendRule(current, "<status>", function, QStringLiteral("Replied"));
            q->appendRule(current, "<status>", function, QStringLiteral("Forwarded"));
            return true;
        }
        reason = zvTr("\"%1\" cannot be carried over with these other conditions", shown);
        return false;
    }
    if (term.value == u"new"_s && negated) {
        // A read message is never new: narrower than "not new".
        q->appendRule(current, "<status>", SearchRule::FuncNotEqual, QStringLiteral("Unread"));
        return true;
    }
    // "new" itself has no counterpart: unread would match more.
    qCDebug(TRAVIK_LOG) << " contents for status not implemented " << term.value;
    reason = zvTr("the status in \"%1\" has no counterpart", shown);
    return false;
}

// A type of "17" is 0x11, the bits InboxRule and Manual: the filter runs on incoming mail and on
// request, but not after sending. All three settings are written, so a type line replaces the
// defaults of a new MailFilter, while a filter without such a line keeps them.
void FilterImporterThunderbird::Private::applyType(const QString &value)
{
    bool ok = false;
    const qint64 type = value.trimmed().toLongLong(&ok);
    // A failed conversion leaves type at 0. No bit is set then, and the filter ends up disabled by
    // the last check of this method.
    if (!ok) {
        qCDebug(TRAVIK_LOG) << " type value is not valid :" << value;
    }
    const bool inbound = type & (InboxRule | NewsRule | PostPlugin);
    const bool manual = type & Manual;
    const bool outbound = type & PostOutgoing;
    const qint64 known = InboxRule | NewsRule | Manual | PostPlugin | PostOutgoing;
    // Unknown bits are only logged. Next to a known bit they change nothing; on their own, as with
    // "128", they leave no time to run at.
    if (type & ~known) {
        qCDebug(TRAVIK_LOG) << " type bits not carried over :" << (type & ~known);
    }
    current->setApplyOnInbound(inbound);
    current->setApplyOnExplicit(manual);
    current->setApplyOnOutbound(outbound);
    // The filter is kept but turned off, with the reason in the report, so that the user can still
    // find it and choose a time for it.
    if (!inbound && !manual && !outbound) {
        q->disableFilter(current, zvTr("it runs at a time this library does not offer (type %1)", value));
    }
}

// With interactive false, the base class is set up not to ask the user. If the file cannot be
// read, readLines is not called and no filter is built.
FilterImporterThunderbird::FilterImporterThunderbird(QFile *file, bool interactive)
    : FilterImporterAbstract(interactive)
    , d(std::make_unique<Private>(this))
{
    QString text;
    if (readText(file, text)) {
        d->readLines(text);
    }
}

FilterImporterThunderbird::FilterImporterThunderbird(const QString &text, bool interactive)
    : FilterImporterAbstract(interactive)
    , d(std::make_unique<Private>(this))
{
    QString normalized = text;
    // A byte order mark at the start would stick to the first key, and that line would be logged
    // as an unknown tag. The parser splits at "\n" alone, so the line ends are brought to that
    // form as well.
    if (normalized.startsWith(QChar(0xFEFF))) {
        normalized.remove(0, 1);
    }
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    d->readLines(normalized);
}

// Defaulted where Private is complete, as the unique_ptr needs for deleting it.
FilterImporterThunderbird::~FilterImporterThunderbird() = default;

QString FilterImporterThunderbird::defaultThunderbirdFiltersSettingsPath()
{
    // This path and the two below come from the Brekko library, so the places where the programs
    // keep their filters are not repeated here.
    return Brekko::FilterThunderbird::defaultSettingsPath();
}

QString FilterImporterThunderbird::defaultIcedoveFiltersSettingsPath()
{
    return Brekko::FilterIcedove::defaultSettingsPath();
}

QString FilterImporterThunderbird::defaultSeaMonkeyFiltersSettingsPath()
{
    return Brekko::FilterSeaMonkey::defaultSettingsPath();
}
