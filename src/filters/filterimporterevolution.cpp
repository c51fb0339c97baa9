/*
 * Turns each "rule" element of Evolution's XML filter file into one mail filter. The constructor
 * reads the whole document and passes the rules one by one to parseRule(), which sets the filter's
 * options, then has its conditions and its actions filled in, and hands it to the importer at the
 * end. Small lookup functions translate Evolution's words into field names, functions and status
 * codes, with an empty result for an unknown word. What cannot be translated is reported through
 * the importer along with the filter it belongs to, so that the user learns where the result
 * differs from Evolution's rule.
 */
#include "filters/filterimporterevolution.h"

#include "filters/importerrules_p.h"
#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"
#include "search/searchpattern.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QUrl>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The header or pseudo-field tested by a condition part of this name, empty for a name that is not
// listed. "to" and "header" are left out on purpose: the first covers two headers and the second
// names its header in a value, so parseCondition() treats both apart.
QByteArray ruleField(const QString &part)
{
    static const QHash<QString, QByteArray> fields{
        {QStringLiteral("cc"), QByteArrayLiteral("cc")},
        {QStringLiteral("bcc"), QByteArrayLiteral("bcc")},
        {QStringLiteral("sender"), QByteArrayLiteral("from")},
        {QStringLiteral("subject"), QByteArrayLiteral("subject")},
        {QStringLiteral("body"), QByteArrayLiteral("<body>")},
        {QStringLiteral("size"), QByteArrayLiteral("<size>")},
        {QStringLiteral("status"), QByteArrayLiteral("<status>")},
        {QStringLiteral("mlist"), QByteArrayLiteral("list-id")},
        {QStringLiteral("recv-date"), QByteArrayLiteral("<date>")},
    };
    return fields.value(part);
}

// Maps Evolution's comparison word to a rule function. An unlisted word gives back current, so
// parseCondition(), which starts from FuncNone, still sees FuncNone after a word it does not know
// and reports the condition instead of guessing a comparison.
SearchRule::Function ruleFunction(const QString &word, SearchRule::Function current)
{
    static const QHash<QString, SearchRule::Function> functions{
        {QStringLiteral("contains"), SearchRule::FuncContains},
        {QStringLiteral("not contains"), SearchRule::FuncContainsNot},
        {QStringLiteral("is"), SearchRule::FuncEquals},
        {QStringLiteral("is not"), SearchRule::FuncNotEqual},
        {QStringLiteral("starts with"), SearchRule::FuncStartWith},
        {QStringLiteral("not starts with"), SearchRule::FuncNotStartWith},
        {QStringLiteral("ends with"), SearchRule::FuncEndWith},
        {QStringLiteral("not ends with"), SearchRule::FuncNotEndWith},
        {QStringLiteral("greater-than"), SearchRule::FuncGreater},
        {QStringLiteral("less-than"), SearchRule::FuncLess},
    };
    return functions.value(word, current);
}

// A status flag as a status rule's name.
QString statusName(const QString &flag)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Seen"), QStringLiteral("Read")},
        {QStringLiteral("Junk"), QStringLiteral("Spam")},
        {QStringLiteral("Flagged"), QStringLiteral("Important")},
        {QStringLiteral("Answered"), QStringLiteral("Replied")},
        {QStringLiteral("Deleted"), QStringLiteral("Deleted")},
    };
    // An unlisted flag gives an empty string, which parseCondition() later takes as a condition
    // that could not be read.
    return names.value(flag);
}

// A status flag as the status actions' letter.
QString statusLetter(const QString &flag)
{
    static const QHash<QString, QString> letters{
        {QStringLiteral("Seen"), QStringLiteral("R")},
        {QStringLiteral("Answered"), QStringLiteral("A")},
        {QStringLiteral("Deleted"), QStringLiteral("D")},
        {QStringLiteral("Flagged"), QStringLiteral("G")},
        {QStringLiteral("Junk"), QStringLiteral("P")},
    };
    // Empty for an unlisted flag; parseActions() tests for that before it tries to create a status
    // action.
    return letters.value(flag);
}

// A folder URI ("folder://1234.5678%40host/Lists/Work") names an account
// this library cannot know, then the folder's path: the path, decoded.
QString folderPath(const QString &uri)
{
    const qsizetype schemeEnd = uri.indexOf(QLatin1String("://"));
    // Without a scheme there is no account part to cut off, so the text is taken as a path already
    // and is returned undecoded.
    if (schemeEnd <= 0) {
        return uri;
    }
    const QString rest = uri.mid(schemeEnd + 3);
    // The cut is made before decoding, so a percent-encoded slash in the account part is not
    // mistaken for the start of the path. In the example above, rest is
    // "1234.5678%40host/Lists/Work" and the result is "Lists/Work".
    const qsizetype slash = rest.indexOf(u'/');
    // A URI that names only an account has no slash left and gives an empty path.
    return slash < 0 ? QString() : QUrl::fromPercentEncoding(rest.mid(slash + 1).toUtf8());
}

// A text as a regular expression that both Qt's and a Sieve server's (POSIX
// extended) syntax read as that text: only their common special characters
// are escaped, as a backslash before any other character means different
// things in the two.
QString literalRegExp(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        // The closing "]" and "}" are not in the set: with their opening partners escaped they
        // stand for themselves. "a.b" becomes "a\.b", while "a-b" stays as it is.
        if (QStringView(u".[\\()*+?{|^$").contains(c)) {
            result += QLatin1Char('\\');
        }
        result += c;
    }
    return result;
}

// Evolution reads a mailing list from "List-Id: Name <name.domain>" as
// "name@domain": the text before the first dot, "@", the rest. A condition
// on that value becomes a regular expression on the List-Id header that
// holds only on a header whose reading is certain (one pair of angle
// brackets, at its end, around a name without a dot or "@", a dot and a
// domain) and only where that value passes the condition. The empty string
// when there is no such test: the negated functions (the header not being
// of that shape says nothing of the value Evolution reads elsewhere), and
// texts the value can never pass.
QString mailingListRegExp(SearchRule::Function function, const QString &text)
{
    // Head and tail pin the match to the whole header, with a single pair of angle brackets that
    // closes at the very end. The two character classes keep the name free of dots and "@", so the
    // first dot inside the brackets is always the one that Evolution turns into "@".
    static const QString head = QStringLiteral("^[^<>]*<");
    static const QString tail = QStringLiteral(">$");
    static const QString nameChars = QStringLiteral("[^.@<>]");
    static const QString domainChars = QStringLiteral("[^<>]");
    // An angle bracket can never occur between the outer pair, and an empty text gives nothing to
    // test for.
    if (text.isEmpty() || text.contains(u'<') || text.contains(u'>') || text.count(u'@') > 1) {
        return {};
    }
    // The text is split at its "@" as the value is: local is matched before the first dot of the
    // bracketed part, domain after it. Without an "@", local is the whole text and the cases below
    // work on text itself.
    const qsizetype at = text.indexOf(u'@');
    const QString local = at < 0 ? text : text.left(at);
    const QString domain = at < 0 ? QString() : text.mid(at + 1);
    if (at >= 0 && local.contains(u'.')) {
        return {}; // the name ends at the first dot
    }
    // A name ending in local, a domain starting with domain; neither empty.
    const QString nameEndingInLocal = local.isEmpty() ? QString(nameChars + u'+') : QString(nameChars + u'*' + literalRegExp(local));
    // An empty side becomes "one or more characters" rather than "any number", since the value has
    // a name and a domain that are not empty. So "dev@" still requires a domain after the dot.
    const QString domainStartingWithDomain = domain.isEmpty() ? QString(domainChars + u'+') : QString(literalRegExp(domain) + domainChars + u'*');
    switch (function) {
    case SearchRule::FuncContains:
        if (at >= 0) {
            return head + nameEndingInLocal + QLatin1String("\\.") + domainStartingWithDomain + tail;
        }
        // The name holds no dot, so a text with one can only lie within the domain.
        if (text.contains(u'.')) {
            return head + nameChars + QLatin1String("+\\.") + domainChars + u'*' + literalRegExp(text) + domainChars + u'*' + tail;
        }
        // Without dot or "@" the text may lie in the name or in the domain, hence two
        // alternatives: "dev" is found in dev.lists.org by the first and in team.dev.org by the
        // second. Searching across the separating dot is not needed, as the value has an "@"
        // there.
        return head + u'(' + nameChars + u'*' + literalRegExp(text) + nameChars + QLatin1String("*\\.") + domainChars + QLatin1String("+|")
            + nameChars + QLatin1String("+\\.") + domainChars + u'*' + literalRegExp(text) + domainChars + QLatin1String("*)") + tail;
    case SearchRule::FuncEquals:
        // The value has an "@" with text on both sides, so a text lacking any of these can never
        // equal it.
        if (at < 0 || local.isEmpty() || domain.isEmpty()) {
            return {};
        }
        return head + literalRegExp(local) + QLatin1String("\\.") + literalRegExp(domain) + tail;
    // Without an "@" the text must be the beginning of the name. With one, the name must be
    // exactly local, as the value's start and the "@" enclose it, and only the domain may go on.
    case SearchRule::FuncStartWith:
        if (at < 0) {
            if (text.contains(u'.')) {
                return {}; // the name holds no dot
            }
            return head + literalRegExp(text) + nameChars + QLatin1String("*\\.") + domainChars + u'+' + tail;
        }
        if (local.isEmpty()) {
            return {};
        }
        return head + literalRegExp(local) + QLatin1String("\\.") + domainStartingWithDomain + tail;
    // The mirror image of the case above: without an "@" the text ends the domain, with one the
    // domain must be exactly the text's and only the name may have more in front. A text ending in
    // "@" is turned down, since a domain always follows.
    case SearchRule::FuncEndWith:
        if (at < 0) {
            return head + nameChars + QLatin1String("+\\.") + domainChars + u'*' + literalRegExp(text) + tail;
        }
        if (domain.isEmpty()) {
            return {};
        }
        return head + nameEndingInLocal + QLatin1String("\\.") + literalRegExp(domain) + tail;
    default:
        return {};
    }
}

// The text a value element carries: its first child element's text.
QString valueText(const QDomElement &value)
{
    // The text sits one level down, in an element such as "string" inside "value". Without a child
    // element this is a null element, whose text is empty.
    return value.firstChildElement().text();
}
}

// The parser behind the importer. It keeps no state between rules apart from the pointer back; the
// filter under construction is passed along as an argument, and reports and finished rules go
// through q.
class TRAVIK_NO_EXPORT FilterImporterEvolution::Private
{
public:
    explicit Private(FilterImporterEvolution *importer)
        : q(importer)
    {
    }

    void parseRule(const QDomElement &rule);
    void parseConditions(MailFilter *filter, const QDomElement &partset);
    void parseCondition(MailFilter *filter, const QDomElement &part, bool onlyPart);
    void parseActions(MailFilter *filter, const QDomElement &actionset);

    FilterImporterEvolution *const q;
};

// Builds one filter from a rule element. There is no early return: a rejected or disabled filter
// is still read to its end and reaches appendFilter(), so that call is the one place where the
// filter is handed over. An exit added before it would leak the filter.
void FilterImporterEvolution::Private::parseRule(const QDomElement &rule)
{
    auto *filter = new MailFilter;
    // Evolution goes on with the next rule unless one says "stop".
    filter->setStopProcessingHere(false);
    // Only the exact word "false" switches the filter off; a missing attribute leaves it as
    // constructed.
    if (rule.attribute(QStringLiteral("enabled")) == u"false"_s) {
        filter->setEnabled(false);
    }
    // This has to be settled before the child elements are read, because parseConditions() looks
    // at the match operator to decide what a "match all" part means.
    if (rule.hasAttribute(QStringLiteral("grouping"))) {
        const QString grouping = rule.attribute(QStringLiteral("grouping"));
        if (grouping == u"all"_s) {
            filter->pattern()->setMatchOperator(SearchPattern::MatchAllOf);
        } else if (grouping == u"any"_s) {
            filter->pattern()->setMatchOperator(SearchPattern::MatchAnyOf);
        } else {
            qCDebug(TRAVIK_LOG) << " grouping not implemented: " << grouping;
            q->rejectFilter(filter, zvTr("its conditions are joined as \"%1\", which is not understood", grouping));
        }
    }
    if (rule.hasAttribute(QStringLiteral("source"))) {
        const QString source = rule.attribute(QStringLiteral("source"));
        if (source == u"incoming"_s) {
            filter->setApplyOnInbound(true);
        } else if (source == u"outgoing"_s) {
            // A new filter may be set to act on incoming mail, so that is switched off explicitly
            // for a rule meant for outgoing mail.
            filter->setApplyOnInbound(false);
            filter->setApplyOnOutbound(true);
        } else {
            qCDebug(TRAVIK_LOG) << " source not implemented :" << source;
        }
    }
    if (!rule.attribute(QStringLiteral("account-uid")).isEmpty()) {
        // It applies to one account of the other program, which cannot be
        // told apart here: on every account it would act on more mail.
        q->disableFilter(filter, zvTr("it applies to one account only, which could not be carried over"));
    }

    // Counts the action parts found in the file, not the actions created from them. A rule whose
    // actions all lack a counterpart is thus reported for those actions and not as having none.
    int actionParts = 0;
    for (const QDomElement &child : childElements(rule)) {
        const QString tag = child.tagName();
        if (tag == u"title"_s) {
            filter->pattern()->setName(child.text());
            filter->setToolbarName(child.text());
        } else if (tag == u"partset"_s) {
            parseConditions(filter, child);
        } else if (tag == u"actionset"_s) {
            actionParts += int(childElements(child, QStringLiteral("part")).size());
            parseActions(filter, child);
        } else {
            qCDebug(TRAVIK_LOG) << " tag not implemented : " << tag;
        }
    }
    if (actionParts == 0 && !filter->pattern()->isEmpty()) {
        // A rule that does nothing is a rule left unfinished.
        q->rejectFilter(filter, zvTr("it has no action"));
    }
    q->appendFilter(filter);
}

// Adds the conditions of one partset to the filter's pattern. The named parts are collected first,
// as both the "match all" decision and parseCondition() need to know whether a part stands alone.
void FilterImporterEvolution::Private::parseConditions(MailFilter *filter, const QDomElement &partset)
{
    QList<QDomElement> parts;
    for (const QDomElement &part : childElements(partset, QStringLiteral("part"))) {
        if (part.hasAttribute(QStringLiteral("name"))) {
            parts.append(part);
        }
    }
    SearchPattern *pattern = filter->pattern();
    for (const QDomElement &part : std::as_const(parts)) {
        const QString name = part.attribute(QStringLiteral("name"));
        qCDebug(TRAVIK_LOG) << " parsePartAction name attribute :" << name;
        if (name == u"all"_s) {
            // "Match all" holds for every message: it decides an "any of"
            // alone and changes nothing in an "all of".
            if (parts.size() == 1 || pattern->matchOperator() == SearchPattern::MatchAnyOf) {
                // Conditions already added from earlier parts are dropped and later ones are not
                // read: in an "any of", one part that always holds makes the others irrelevant.
                pattern->clear();
                pattern->setMatchOperator(SearchPattern::MatchAllMessages);
                return;
            }
            continue;
        }
        parseCondition(filter, part, parts.size() == 1);
    }
}

// Translates one condition part in two steps: the loop gathers function, contents and, for a
// header condition, the field from the value elements, in whatever order they come; only then is a
// rule appended. Each way out that appends no rule reports the condition, because a condition lost
// silently would change which mail the filter selects.
void FilterImporterEvolution::Private::parseCondition(MailFilter *filter, const QDomElement &part, bool onlyPart)
{
    const QString name = part.attribute(QStringLiteral("name"));
    QByteArray field = ruleField(name);
    const bool toOrCc = name == u"to"_s;
    const bool header = name == u"header"_s;
    if (field.isEmpty() && !toOrCc && !header) {
        qCDebug(TRAVIK_LOG) << " parttype part : name : not implemented :" << name;
        q->conditionNotConverted(filter, zvTr("the condition \"%1\" has no counterpart", name));
        return;
    }

    SearchRule::Function function = SearchRule::FuncNone;
    QString contents;
    for (const QDomElement &value : childElements(part, QStringLiteral("value"))) {
        const QString valueName = value.attribute(QStringLiteral("name"));
        // A status condition carries its flag as an attribute, not as child text. The comparison
        // comes from a separate option value, so the loop goes on.
        if (valueName == u"flag"_s) {
            const QString flag = value.attribute(QStringLiteral("value"));
            qCDebug(TRAVIK_LOG) << " flag :" << flag;
            contents = statusName(flag);
            if (contents.isEmpty()) {
                qCDebug(TRAVIK_LOG) << " unknown status flags " << flag;
            }
            continue;
        }
        if (header && valueName == u"header-field"_s) {
            // The header's name, not a text to look for; a name like
            // "<body>" would test the body or the status instead.
            const QString headerName = valueText(value).trimmed();
            field = ImporterRules::headerField(headerName);
            // An empty name is let through here and caught after the loop, where it gets a reason
            // of its own.
            if (field.isEmpty() && !headerName.isEmpty()) {
                qCDebug(TRAVIK_LOG) << " header-field not implemented " << headerName.left(200);
                q->conditionNotConverted(filter, ImporterRules::untestableHeaderReason(headerName));
                return;
            }
            continue;
        }
        const QString type = value.attribute(QStringLiteral("type"));
        if (type == u"string"_s || type == u"address"_s) {
            contents = valueText(value);
        } else if (type == u"integer"_s) {
            if (value.hasAttribute(QStringLiteral("integer"))) {
                bool ok = false;
                // The number in the file is multiplied by 1024 for the rule: "100" becomes
                // "102400". The bound is checked before multiplying, so the product cannot
                // overflow. Negative, unreadable or too large numbers leave contents empty, and
                // the condition is then reported as unreadable.
                const qint64 kilobytes = value.attribute(QStringLiteral("integer")).trimmed().toLongLong(&ok);
                contents = ok && kilobytes >= 0 && kilobytes <= std::numeric_limits<qint64>::max() / 1024 ? QString::number(kilobytes * 1024)
                                                                                                        : QString();
            }
        } else if (type == u"option"_s) {
            if (value.hasAttribute(QStringLiteral("value"))) {
                function = ruleFunction(value.attribute(QStringLiteral("value")), function);
            }
        } else if (!type.isEmpty()) {
            qCDebug(TRAVIK_LOG) << " type not implemented " << type;
        }
    }
    // Only a header condition can get here without a field; other unknown names were turned away
    // at the top.
    if (field.isEmpty() && !toOrCc) {
        q->conditionNotConverted(filter, zvTr("the header condition names no header"));
        return;
    }
    // Covers an unknown comparison word, an unknown flag, a bad number and value types that are
    // not read. An empty text must not pass either, as it gives the rule nothing to compare with.
    if (function == SearchRule::FuncNone || contents.isEmpty()) {
        q->conditionNotConverted(filter, zvTr("the condition \"%1\" could not be read", name));
        return;
    }
    // The comparison the user chose is worked into the expression, so the rule itself is always a
    // regular expression match, even for "is" or "starts with".
    if (name == u"mlist"_s) {
        const QString expression = mailingListRegExp(function, contents);
        if (expression.isEmpty()) {
            q->conditionNotConverted(filter,
                                     zvTr("the mailing-list condition on \"%1\" has no test of the List-Id header that selects the same mail", contents));
        } else {
            q->appendRule(filter, field, SearchRule::FuncRegExp, expression);
        }
        return;
    }
    static const QStringList wholeHeaderParts{QStringLiteral("sender"), QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc")};
    // The address conditions have their function adapted for a test against the whole header. This
    // comes before the To-or-Cc branch, so that both ways of appending a rule below use the
    // adapted function.
    if (wholeHeaderParts.contains(name)) {
        function = ImporterRules::narrowedForWholeHeader(function);
    }
    if (toOrCc) {
        // Evolution's "To" is the To and the Cc header.
        if (!q->appendHeadersRule(filter, {QByteArrayLiteral("to"), QByteArrayLiteral("cc")}, function, contents, onlyPart)) {
            q->conditionNotConverted(filter, zvTr("the condition on To or Cc cannot be carried over with these other conditions"));
        }
        return;
    }
    q->appendRule(filter, field, function, contents);
}

// Adds the actions of one actionset in file order. An action that cannot be created is reported
// and the remaining ones are still read.
void FilterImporterEvolution::Private::parseActions(MailFilter *filter, const QDomElement &actionset)
{
    for (const QDomElement &part : childElements(actionset, QStringLiteral("part"))) {
        if (!part.hasAttribute(QStringLiteral("name"))) {
            continue;
        }
        const QString name = part.attribute(QStringLiteral("name"));
        qCDebug(TRAVIK_LOG) << " parsePartAction name attribute :" << name;
        // Parts after "stop" are not read. This overrides the "go on" that parseRule() set at the
        // start.
        if (name == u"stop"_s) {
            filter->setStopProcessingHere(true);
            return;
        }
        QString folder;
        QString flag;
        // The arguments are gathered before the action's name is looked at; a part uses the one it
        // needs, and the other stays empty.
        for (const QDomElement &value : childElements(part, QStringLiteral("value"))) {
            const QString type = value.attribute(QStringLiteral("type"));
            if (type == u"folder"_s && value.firstChildElement().hasAttribute(QStringLiteral("uri"))) {
                folder = folderPath(value.firstChildElement().attribute(QStringLiteral("uri")));
            } else if (value.attribute(QStringLiteral("name")) == u"flag"_s) {
                flag = value.attribute(QStringLiteral("value"));
            }
        }

        // A move is called "transfer" among the filter actions here, a copy "copy".
        if (name == u"move-to-folder"_s || name == u"copy-to-folder"_s) {
            const QString action = name.startsWith(u"move"_s) ? QStringLiteral("transfer") : QStringLiteral("copy");
            if (!q->createFilterAction(filter, action, folder)) {
                q->actionNotConverted(filter, zvTr("the folder \"%1\" could not be found", folder));
            }
        } else if (name == u"delete"_s) {
            q->createFilterAction(filter, QStringLiteral("delete"), QString());
        } else if (name == u"set-status"_s || name == u"unset-status"_s) {
            const QString letter = statusLetter(flag);
            const QString action = name == u"set-status"_s ? QStringLiteral("set status") : QStringLiteral("unset status");
            // The letter is tested first, so an unknown or missing flag is reported without an
            // attempt to create the action.
            if (letter.isEmpty() || !q->createFilterAction(filter, action, letter)) {
                q->actionNotConverted(filter, zvTr("the status \"%1\" has no counterpart", flag));
            }
        } else {
            // Forwarding, commands, sounds, labels, scores: not carried over.
            qCDebug(TRAVIK_LOG) << " actiontype part : name : not implemented :" << name;
            q->actionNotConverted(filter, zvTr("the action \"%1\" has no counterpart", name));
        }
    }
}

// Does the whole import, so the filters and the report are complete once the object exists. The
// parser is created before the body runs and may be given this there, as it only stores the
// pointer.
FilterImporterEvolution::FilterImporterEvolution(QFile *file, bool interactive)
    : FilterImporterAbstract(interactive)
    , d(std::make_unique<Private>(this))
{
    // Declared outside the call that fills it, so the document stays alive while its elements are
    // walked below.
    QDomDocument doc;
    const QDomElement ruleset = loadRootElement(doc, file).firstChildElement(QStringLiteral("ruleset"));
    for (const QDomElement &child : childElements(ruleset)) {
        if (child.tagName() == u"rule"_s) {
            d->parseRule(child);
        } else {
            qCDebug(TRAVIK_LOG) << " unknown tag " << child.tagName();
        }
    }
}

// Defined here, where Private is a complete type; the unique_ptr to it could not be destroyed from
// the header alone.
FilterImporterEvolution::~FilterImporterEvolution() = default;

QString FilterImporterEvolution::defaultFiltersSettingsPath()
{
    // Only builds the path below the home directory; whether the file exists is not checked.
    return QStringLiteral("%1/.config/evolution/mail/filters.xml").arg(QDir::homePath());
}
