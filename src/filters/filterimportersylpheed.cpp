/*
 * Turns the "rule" elements of an XML filter document into MailFilter objects, all within the
 * constructor. readDocument walks the children of the root; parseRule builds one filter for a
 * rule, setting its name, state and timing, and lets parseConditions and parseActions fill it in
 * document order. The private class keeps no state between rules: the filter under construction is
 * passed along as an argument, and q leads to the shared helpers of the base class. A condition or
 * action that cannot be carried over is reported against its filter, so these reports have to come
 * before appendFilter, the last step for a rule.
 */
#include "filters/filterimportersylpheed.h"

#include "filters/mailfilter.h"
#include "filters/importerrules_p.h"
#include "kernel/travik_debug.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

using namespace Travik;

namespace
{
// The comparisons of Sylpheed's "type" attribute.
SearchRule::Function functionOfType(const QString &type)
{
    // An unknown word, and an absent attribute read as an empty text, gives FuncNone, which
    // parseConditions takes as a reason to report the condition instead of guessing a comparison.
    static const QHash<QString, SearchRule::Function> functions = {
        {QStringLiteral("contains"), SearchRule::FuncContains},
        {QStringLiteral("not-contain"), SearchRule::FuncContainsNot},
        {QStringLiteral("is"), SearchRule::FuncEquals},
        {QStringLiteral("is-not"), SearchRule::FuncNotEqual},
        {QStringLiteral("regex"), SearchRule::FuncRegExp},
        {QStringLiteral("not-regex"), SearchRule::FuncNotRegExp},
        {QStringLiteral("gt"), SearchRule::FuncGreater},
        {QStringLiteral("lt"), SearchRule::FuncLess},
        {QStringLiteral("in-addressbook"), SearchRule::FuncIsInAddressbook},
        {QStringLiteral("not-in-addressbook"), SearchRule::FuncIsNotInAddressbook},
    };
    return functions.value(type, SearchRule::FuncNone);
}

// Tests a range of enum values, so it depends on the order in which SearchRule::Function declares
// them: a value inserted between FuncContains and FuncNotRegExp would count as a text comparison
// here.
bool isTextFunction(SearchRule::Function function)
{
    return function >= SearchRule::FuncContains && function <= SearchRule::FuncNotRegExp;
}
}

class TRAVIK_NO_EXPORT FilterImporterSylpheed::Private
{
public:
    explicit Private(FilterImporterSylpheed *qq)
        : q(qq)
    {
    }

    void readDocument(QFile *file);
    void parseRule(const QDomElement &rule);
    void parseConditions(MailFilter *filter, const QDomElement &list);
    void parseActions(MailFilter *filter, const QDomElement &list);

    // Not owned. The importer owns this object through d, so q stays valid for as long as the
    // object lives.
    FilterImporterSylpheed *const q;
};

// The base class is told to be interactive, so unresolved folders are put to the user. The whole
// import runs before the constructor returns; d has to exist first because the parsing methods
// live in it.
FilterImporterSylpheed::FilterImporterSylpheed(QFile *file)
    : FilterImporterAbstract(true)
    , d(std::make_unique<Private>(this))
{
    d->readDocument(file);
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Private class.
FilterImporterSylpheed::~FilterImporterSylpheed() = default;

QString FilterImporterSylpheed::defaultFiltersSettingsPath()
{
    return QStringLiteral("%1/.sylpheed-2.0/filter.xml").arg(QDir::homePath());
}

void FilterImporterSylpheed::Private::readDocument(QFile *file)
{
    QDomDocument doc;
    // Looks at direct children of the root only; a "rule" nested deeper is not found. Other
    // elements are logged and passed over without affecting the rules around them.
    for (const QDomElement &e : FilterImporterAbstract::childElements(q->loadRootElement(doc, file))) {
        if (e.tagName() == QLatin1String("rule")) {
            parseRule(e);
        } else {
            qCDebug(TRAVIK_LOG) << " unknown tag " << e.tagName();
        }
    }
}

void FilterImporterSylpheed::Private::parseRule(const QDomElement &rule)
{
    auto *filter = new MailFilter();
    // Only the exact text "false" turns the filter off; a missing or different value leaves the
    // state a new MailFilter has.
    if (rule.attribute(QStringLiteral("enabled")) == QLatin1String("false")) {
        filter->setEnabled(false);
    }
    if (rule.hasAttribute(QStringLiteral("name"))) {
        const QString name = rule.attribute(QStringLiteral("name"));
        filter->pattern()->setName(name);
        filter->setToolbarName(name);
    }
    // Sylpheed goes on with its later rules unless a rule stops it
    // ("stop-eval") or takes the message away (move, delete).
    filter->setStopProcessingHere(false);

    const QString timing = rule.attribute(QStringLiteral("timing"));
    // Both spellings are accepted and mean the same.
    if (timing == QLatin1String("receive") || timing == QLatin1String("receiver")) {
        // Only on arrival: Sylpheed's own "filter messages" command skips it.
        filter->setApplyOnInbound(true);
        filter->setApplyOnExplicit(false);
    } else if (timing == QLatin1String("manual")) {
        filter->setApplyOnInbound(false);
        filter->setApplyOnExplicit(true);
    } else if (timing == QLatin1String("any")) {
        filter->setApplyOnInbound(true);
        filter->setApplyOnExplicit(true);
    } else {
        // An unknown or absent timing changes nothing, so the filter keeps the times a new
        // MailFilter applies at.
        qCDebug(TRAVIK_LOG) << " timing not defined: " << timing;
    }

    bool hasConditions = false;
    for (QDomElement e = rule.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("condition-list")) {
            // Records that the rule holds a condition at all, whether or not it can be converted.
            // A rule whose conditions all fail is therefore reported condition by condition and
            // does not get the "no condition" reason below. The flag is kept across several lists
            // by the "or".
            hasConditions = hasConditions || !e.firstChildElement().isNull();
            parseConditions(filter, e);
        } else if (tag == QLatin1String("action-list")) {
            parseActions(filter, e);
        } else {
            qCDebug(TRAVIK_LOG) << " next tag not implemented " << tag;
        }
    }
    // Without this check the filter would go on with an empty pattern, although the source program
    // never applies such a rule.
    if (!hasConditions) {
        q->rejectFilter(filter, zvTr("the rule has no condition; Sylpheed never applies such a rule"));
    }
    // Called for rejected filters too, and last: the decision whether to keep the filter needs the
    // complete set of reports on its conditions and actions. The filter is not touched after this
    // call.
    q->appendFilter(filter);
}

// Adds the conditions of one list to the filter's pattern. Each condition passes the general
// checks on its comparison first and then the branch for its tag; a failure reports that condition
// and goes on with the next, so one bad condition does not hide problems in the others.
void FilterImporterSylpheed::Private::parseConditions(MailFilter *filter, const QDomElement &list)
{
    SearchPattern *pattern = filter->pattern();
    const QString op = list.attribute(QStringLiteral("bool"));
    if (op == QLatin1String("or")) {
        pattern->setMatchOperator(SearchPattern::MatchAnyOf);
    } else if (op == QLatin1String("and")) {
        pattern->setMatchOperator(SearchPattern::MatchAllOf);
    } else if (list.hasAttribute(QStringLiteral("bool"))) {
        // Logs only a value that is present but unknown. With no "bool" attribute, or with an
        // unknown one, the pattern's operator stays as it was.
        qCDebug(TRAVIK_LOG) << " bool not defined: " << op;
    }
    // Counted ahead of the main loop because "match-to-or-cc" has to know whether it stands alone.
    // Conditions that later turn out not to be convertible count as well.
    int conditionCount = 0;
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        ++conditionCount;
    }

    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        const QString text = e.text();
        const QString type = e.attribute(QStringLiteral("type"));
        SearchRule::Function function = functionOfType(type);
        if (function == SearchRule::FuncNone) {
            qCDebug(TRAVIK_LOG) << " Attr type not implemented :" << type;
            q->conditionNotConverted(filter, zvTr("the condition \"%1\" compares with \"%2\", which is not supported", tag, type));
            continue;
        }
        // The text conditions compare text, or (on headers) look addresses
        // up in the address book; an address-book test of the body or of the
        // whole header finds no address, so its negation would hold for
        // every message.
        const bool textTag = tag.startsWith(QLatin1String("match-"));
        const bool addressBook = function == SearchRule::FuncIsInAddressbook || function == SearchRule::FuncIsNotInAddressbook;
        // For example, "match-body-text" with "gt" is refused, and so is "match-any-header" with
        // "in-addressbook", while "match-header" with "in-addressbook" goes on.
        if (textTag && !isTextFunction(function)
            && (!addressBook || (tag != QLatin1String("match-header") && tag != QLatin1String("match-to-or-cc")))) {
            q->conditionNotConverted(filter, zvTr("the condition \"%1\" compares with \"%2\", which is not supported", tag, type));
            continue;
        }
        // Sylpheed may compare with case; this library always ignores it, so
        // only a negated comparison keeps (or narrows) its meaning.
        const bool caseSensitive = e.attribute(QStringLiteral("case")) == QLatin1String("true");
        // Take the text "Foo" with case="true". As "contains" it would here also match a message
        // with "foo", which Sylpheed passed over, so it is refused. As "not-contain" it here
        // passes over the message with "foo" as well, which can only match fewer messages, so it
        // is kept.
        if (caseSensitive && isTextFunction(function) && !ImporterRules::isNegated(function)) {
            q->conditionNotConverted(filter, zvTr("the condition \"%1\" tells upper from lower case, which is not supported", tag));
            continue;
        }

        // Compiled without regard to case, in line with how the rules compare. A positive
        // expression that does not compile is reported as well.
        if ((function == SearchRule::FuncRegExp || function == SearchRule::FuncNotRegExp)
            && !QRegularExpression(text, QRegularExpression::CaseInsensitiveOption).isValid()) {
            // A negated rule on an expression that does not compile would
            // hold for every message.
            q->conditionNotConverted(filter, zvTr("the regular expression \"%1\" of the condition \"%2\" is not supported", text, tag));
            continue;
        }

        // The branches below put their rule here, and the loop at the end adds it to the filter. A
        // branch that fails leaves with "continue" before that loop, so nothing of a refused
        // condition reaches the pattern.
        ImporterRules::RuleList rules;
        QString contents = text;
        if (function == SearchRule::FuncIsInAddressbook || function == SearchRule::FuncIsNotInAddressbook) {
            // Sylpheed writes no text for these; the address-book rules of
            // this library carry a fixed one.
            contents = ImporterRules::addressBookContents(function);
        }
        if (tag == QLatin1String("match-header")) {
            const QString name = e.attribute(QStringLiteral("name"));
            // An empty field means the name cannot be tested as a header; the reason shown to the
            // user comes from the same helper set, so both judge the name alike.
            const QByteArray field = ImporterRules::headerField(name);
            if (field.isEmpty()) {
                qCDebug(TRAVIK_LOG) << " match-header not implemented " << name;
                q->conditionNotConverted(filter, ImporterRules::untestableHeaderReason(name));
                continue;
            }
            rules.append({field, function, contents});
        } else if (tag == QLatin1String("match-any-header")) {
            rules.append({"<any header>", function, contents});
        } else if (tag == QLatin1String("match-to-or-cc")) {
            // To or Cc, but not Bcc as "<recipients>" would: one rule per header.
            if (!q->appendHeadersRule(filter, {QByteArrayLiteral("to"), QByteArrayLiteral("cc")}, function, contents, conditionCount == 1)) {
                q->conditionNotConverted(filter, zvTr("the condition on To or Cc cannot be combined with the other conditions of the rule"));
            }
            continue;
        } else if (tag == QLatin1String("match-body-text")) {
            rules.append({"<body>", function, contents});
        } else if (tag == QLatin1String("age")) {
            // The text has to be a whole number, blanks around it aside. "gt" with "7" becomes
            // "<age in days>" greater than 7; "is" has no place here and is reported.
            bool ok = false;
            const qint64 days = text.trimmed().toLongLong(&ok);
            if (!ok || days < 0 || (function != SearchRule::FuncGreater && function != SearchRule::FuncLess)) {
                q->conditionNotConverted(filter, zvTr("the age condition \"%1\" is not understood", text));
                continue;
            }
            rules.append({"<age in days>", function, QString::number(days)});
        } else if (tag == QLatin1String("size")) {
            // Sylpheed counts kilobytes.
            bool ok = false;
            const qint64 kilobytes = text.trimmed().toLongLong(&ok);
            // The upper bound keeps the multiplication below from overflowing: the largest
            // accepted value is 9007199254740991. A size of "20" becomes 20480 bytes.
            if (!ok || kilobytes < 0 || kilobytes > (std::numeric_limits<qint64>::max() / 1024)
                || (function != SearchRule::FuncGreater && function != SearchRule::FuncLess)) {
                q->conditionNotConverted(filter, zvTr("the size condition \"%1\" is not understood", text));
                continue;
            }
            rules.append({"<size>", function, QString::number(kilobytes * 1024)});
        } else if (tag == QLatin1String("unread")) {
            // The element's text plays no part; the comparison alone tells the meaning. "is" gives
            // status equals Unread, "is-not" gives status not equal Unread.
            if (function != SearchRule::FuncEquals && function != SearchRule::FuncNotEqual) {
                q->conditionNotConverted(filter, zvTr("the condition \"%1\" compares with \"%2\", which is not supported", tag, type));
                continue;
            }
            rules.append({"<status>", function, QStringLiteral("Unread")});
        } else {
            qCDebug(TRAVIK_LOG) << " field not implemented " << tag;
            q->conditionNotConverted(filter, zvTr("the condition \"%1\" has no counterpart", tag));
            continue;
        }
        for (const ImporterRules::Rule &rule : std::as_const(rules)) {
            q->appendRule(filter, rule.field, rule.function, rule.contents);
        }
    }
}

// Adds the actions in the order of the list, which is also the order they are created in. An
// action that fails is reported and the following ones are still converted.
void FilterImporterSylpheed::Private::parseActions(MailFilter *filter, const QDomElement &list)
{
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        const QString text = e.text();
        // Starts out true so that "stop-eval", which creates no action and only sets a flag, is
        // not reported as lost.
        bool converted = true;
        if (tag == QLatin1String("move")) {
            converted = q->createFilterAction(filter, QStringLiteral("transfer"), text);
            // Set even when the folder was not found, because in the source program the later
            // rules would not have seen the message either way.
            filter->setStopProcessingHere(true);
        } else if (tag == QLatin1String("copy")) {
            converted = q->createFilterAction(filter, QStringLiteral("copy"), text);
        } else if (tag == QLatin1String("delete")) {
            converted = q->createFilterAction(filter, QStringLiteral("delete"), QString());
            filter->setStopProcessingHere(true);
        } else if (tag == QLatin1String("exec") || tag == QLatin1String("exec-async")) {
            // Sylpheed runs the command with the message's file as its last
            // argument; "%-1" stands for that file here.
            converted = !text.trimmed().isEmpty() && q->createFilterAction(filter, QStringLiteral("execute"), text + QLatin1String(" %-1"));
        } else if (tag == QLatin1String("redirect")) {
            converted = q->createFilterAction(filter, QStringLiteral("redirect"), text);
        } else if (tag == QLatin1String("mark-as-read")) {
            converted = q->createFilterAction(filter, QStringLiteral("set status"), QStringLiteral("R"));
        } else if (tag == QLatin1String("stop-eval")) {
            // Ends the evaluation of later rules, not this rule's actions.
            filter->setStopProcessingHere(true);
        } else {
            qCDebug(TRAVIK_LOG) << " tag not recognize " << tag;
            converted = false;
        }
        if (!converted) {
            q->actionNotConverted(filter, zvTr("the action \"%1\" could not be carried over", tag));
        }
    }
}
