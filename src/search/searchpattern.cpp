/*
 * Holds search rules joined by one operator, tests items against them and converts the whole
 * between its forms: configuration group, data stream, log text, search query and Sieve script.
 * The pattern is itself the list of rules; each conversion handles the operator here and leaves
 * the single rule to SearchRule. Configuration and stream share the same operator words. Copies
 * get rules of their own, so changing a rule in one pattern leaves the other alone.
 */
#include "search/searchpattern.h"

#include "kernel/filterlog.h"
#include "kernel/travik_debug.h"
#include "search/sievetext.h"

#include "ombrel/item.h"
#include "ombrel/itemfetchscope.h"
#include "ombrel/messageflags.h"
#include "ombrel/searchquery.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"

#include <QDataStream>
#include <QIODevice>

using namespace Travik;

namespace
{
// The most rule entries read from, and written to, one configuration group.
// Rule keys carry a letter of 8 bits, so a group cannot hold more distinct
// entries than this. Writing as many as reading accepts lets a pattern with
// more rules than the editor shows come back whole.
constexpr int kMaxRulesStored = 256;

// These words are what stored groups and streams contain; changing one would make existing data
// unreadable to operatorFromWord(). The last return serves only values outside the enumeration.
const char *operatorWord(SearchPattern::Operator op)
{
    switch (op) {
    case SearchPattern::MatchAllOf:
        return "and";
    case SearchPattern::MatchAnyOf:
        return "or";
    case SearchPattern::MatchAllMessages:
        return "all";
    }
    return "and";
}

// Compares with the words of operatorWord(), so writing and reading cannot drift apart. An unknown
// or empty word leaves op untouched, and callers rely on that to keep the operator they had.
bool operatorFromWord(const QString &word, SearchPattern::Operator &op)
{
    for (SearchPattern::Operator candidate : {SearchPattern::MatchAllOf, SearchPattern::MatchAnyOf, SearchPattern::MatchAllMessages}) {
        if (word == QLatin1String(operatorWord(candidate))) {
            op = candidate;
            return true;
        }
    }
    return false;
}
}

SearchPattern::SearchPattern()
{
    resetToDefaults();
}

// readConfig() starts from the defaults, so every member is set even when the group is empty.
SearchPattern::SearchPattern(const ZvConfigGroup &group)
{
    readConfig(group);
}

// The base list starts empty on purpose: copying it would copy the pointers and share the rules,
// while the assignment clones them.
SearchPattern::SearchPattern(const SearchPattern &other)
    : QList<SearchRule::Ptr>()
{
    *this = other;
}

SearchPattern::~SearchPattern() = default;

SearchPattern &SearchPattern::operator=(const SearchPattern &other)
{
    // Without this test, clear() would empty the source before its rules are copied.
    if (this == &other) {
        return *this;
    }
    mOperator = other.mOperator;
    mName = other.mName;
    clear();
    reserve(other.size());
    for (const SearchRule::Ptr &rule : other) {
        append(SearchRule::createInstance(*rule));
    }
    return *this;
}

void SearchPattern::resetToDefaults()
{
    clear();
    mOperator = MatchAllOf;
    // The angle brackets stay outside the translated text.
    mName = QLatin1Char('<') + zvTrc("name used for a virgin filter", "unknown") + QLatin1Char('>');
}

// Nothing in the storing or matching code applies this limit; storing is bound by kMaxRulesStored.
// A pattern of 20 rules is still tested and saved whole.
int SearchPattern::filterRulesMaximumSize()
{
    return 8;
}

QString SearchPattern::name() const
{
    return mName;
}

void SearchPattern::setName(const QString &name)
{
    mName = name;
}

SearchPattern::Operator SearchPattern::matchOperator() const
{
    return mOperator;
}

void SearchPattern::setMatchOperator(Operator op)
{
    mOperator = op;
}

// With ignoreBody, rules that need the complete message are passed over. Under "all of" they count
// as met, so a pattern of such rules alone matches; under "any of" they count as not met, so the
// same pattern does not.
bool SearchPattern::matches(const Ombrel::Item &item, bool ignoreBody) const
{
    if (isEmpty()) {
        // Comes before the payload test, so an empty pattern matches even an item without a
        // message.
        return true;
    }
    // Applies to every operator: once there are rules, even "all messages" refuses an item that
    // carries no message.
    if (!item.hasPayload<ZvMime::Message::Ptr>()) {
        return false;
    }
    switch (mOperator) {
    case MatchAllMessages:
        return true;
    case MatchAllOf:
        for (const SearchRule::Ptr &rule : *this) {
            if (ignoreBody && rule->requiredPart() == SearchRule::CompleteMessagePart) {
                continue;
            }
            if (!rule->matches(item)) {
                return false;
            }
        }
        return true;
    case MatchAnyOf:
        for (const SearchRule::Ptr &rule : *this) {
            if (ignoreBody && rule->requiredPart() == SearchRule::CompleteMessagePart) {
                continue;
            }
            if (rule->matches(item)) {
                return true;
            }
        }
        return false;
    }
    return false;
}

SearchRule::RequiredPart SearchPattern::requiredPart() const
{
    SearchRule::RequiredPart part = SearchRule::EnvelopePart;
    for (const SearchRule::Ptr &rule : *this) {
        // Relies on the enumeration running from the smallest part to the largest. One rule that
        // needs the complete message raises the result for the whole pattern; an empty pattern
        // stays at the envelope.
        part = qMax(part, rule->requiredPart());
    }
    return part;
}

Ombrel::ItemFetchScope SearchPattern::itemFetchScope(SearchRule::RequiredPart part)
{
    Ombrel::ItemFetchScope scope;
    // A part beyond the known ones (a newer peer's) gets the whole message:
    // fetching more never changes an answer, fetching less can.
    if (part == SearchRule::EnvelopePart) {
        scope.fetchPayloadPart(Ombrel::MessagePart::Envelope);
    } else if (part == SearchRule::HeaderPart) {
        scope.fetchPayloadPart(Ombrel::MessagePart::Header);
    } else {
        scope.fetchFullPayload();
    }
    // The required part says nothing about tags, so they are requested whichever branch was taken.
    scope.setFetchTags(true);
    return scope;
}

// Removes empty rules and returns what they report about themselves, one entry per line, the last
// rule first. An empty result does not prove that nothing was removed, since a rule may have
// nothing to report. Without removeAction the pattern stays as it is.
QString SearchPattern::purify(bool removeAction)
{
    QString result;
    if (!removeAction) {
        return result;
    }
    // Runs backwards because removeAt() shifts the later rules down: after removing index 2,
    // indexes 1 and 0 are still where they were.
    for (qsizetype i = size() - 1; i >= 0; --i) {
        const SearchRule::Ptr rule = at(i);
        if (!rule->isEmpty()) {
            continue;
        }
        qCDebug(TRAVIK_LOG) << "Removing" << rule->asString();
        const QString information = rule->informationAboutNotValidRules();
        if (!information.isEmpty()) {
            if (!result.isEmpty()) {
                result += QLatin1Char('\n');
            }
            result += information;
        }
        removeAt(i);
    }
    return result;
}

void SearchPattern::readConfig(const ZvConfigGroup &group)
{
    resetToDefaults();
    // Replaces the default name even when the key is missing; the name is then empty.
    mName = group.readEntry(QStringLiteral("name"), QString());
    // The "rules" key tells the two formats apart. writeConfig() writes it even for an empty
    // pattern, so only groups in the older form get here.
    if (!group.hasKey(QStringLiteral("rules"))) {
        qCDebug(TRAVIK_LOG) << "Found legacy config! Converting.";
        readLegacyRules(group);
        return;
    }
    // A missing or unknown word leaves the "all of" set by the reset.
    operatorFromWord(group.readEntry(QStringLiteral("operator"), QString()), mOperator);
    int count = group.readEntry(QStringLiteral("rules"), 0);
    if (count > kMaxRulesStored) {
        qCWarning(TRAVIK_LOG) << "Search pattern" << mName << "announces" << count << "rules; reading the first" << kMaxRulesStored;
        count = kMaxRulesStored;
    }
    for (int i = 0; i < count; ++i) {
        const SearchRule::Ptr rule = SearchRule::createInstanceFromConfig(group, i);
        // Empty entries are dropped and the rest move up: with entries 0, 1 and 2 of which 1 is
        // empty, the list holds two rules, and the next writeConfig() numbers them 0 and 1.
        if (!rule->isEmpty()) {
            append(rule);
        }
    }
}

// The older form has at most two rules, A and B, under fixed keys. B is looked at only when A is
// usable and the operator is not "ignore". Any word other than "or" keeps "all of".
void SearchPattern::readLegacyRules(const ZvConfigGroup &group)
{
    const auto legacyRule = [&group](QLatin1String fieldKey, QLatin1String functionKey, QLatin1String contentsKey) {
        // The temporary byte arrays live until createInstance() returns, so the pointer from
        // constData() is valid during the call.
        return SearchRule::createInstance(group.readEntry(fieldKey, QString()).toLatin1(),
                                          group.readEntry(functionKey, QString()).toLatin1().constData(),
                                          group.readEntry(contentsKey, QString()));
    };

    const SearchRule::Ptr ruleA = legacyRule(QLatin1String("fieldA"), QLatin1String("funcA"), QLatin1String("contentsA"));
    if (ruleA->isEmpty()) {
        return;
    }
    append(ruleA);

    const QString sOperator = group.readEntry(QStringLiteral("operator"), QString());
    if (sOperator == QLatin1String("ignore")) {
        return;
    }
    const SearchRule::Ptr ruleB = legacyRule(QLatin1String("fieldB"), QLatin1String("funcB"), QLatin1String("contentsB"));
    if (ruleB->isEmpty()) {
        return;
    }
    append(ruleB);

    if (sOperator == QLatin1String("unless")) {
        // Every positive function sits directly before its negation.
        if (ruleB->function() != SearchRule::FuncNone) {
            // "A unless B" means A and not B, so B is negated and the operator stays "all of".
            // Flipping the lowest bit swaps the two functions of a pair, 4 to 5 and 5 to 4, so the
            // enumeration must keep each positive function on an even value. The list already
            // holds this same rule object and sees the change.
            ruleB->setFunction(SearchRule::Function(int(ruleB->function()) ^ 1));
        }
    } else if (sOperator == QLatin1String("or")) {
        mOperator = MatchAnyOf;
    }
}

void SearchPattern::writeConfig(ZvConfigGroup &group) const
{
    group.writeEntry(QStringLiteral("name"), mName);
    group.writeEntry(QStringLiteral("operator"), QString::fromLatin1(operatorWord(mOperator)));
    // Every rule that reading would take back: dropping some would change
    // what an "all of" pattern matches.
    const int written = int(qMin<qsizetype>(size(), kMaxRulesStored));
    for (int i = 0; i < written; ++i) {
        at(i)->writeConfig(group, i);
    }
    if (size() > kMaxRulesStored) {
        qCWarning(TRAVIK_LOG) << "Search pattern" << mName << "has" << size() << "rules; writing the first" << kMaxRulesStored;
    }
    // Stores the number of entries written, not size(): a pattern of 300 rules announces 256, and
    // reading does not look for entries that do not exist. Entries left in the group by a longer
    // pattern are not removed here, but reading stops at this count.
    group.writeEntry(QStringLiteral("rules"), written);
}

// The name is not part of the text, and the rules are listed under every operator, even when
// matching does not consult them.
QString SearchPattern::asString() const
{
    QString result;
    switch (mOperator) {
    case MatchAllOf:
        result = zvTr("(match all of the following)");
        break;
    case MatchAnyOf:
        result = zvTr("(match any of the following)");
        break;
    case MatchAllMessages:
        result = zvTr("(match all messages)");
        break;
    }
    for (const SearchRule::Ptr &rule : *this) {
        result += QLatin1String("\n\t") + FilterLog::recode(rule->asString());
    }
    return result;
}

// Writes the operator word and then the rules without a count. The reader takes everything up to
// the end as rules, so nothing else may follow the pattern in the stream. The name is not written.
QDataStream &SearchPattern::operator>>(QDataStream &stream) const
{
    stream << QString::fromLatin1(operatorWord(mOperator));
    for (const SearchRule::Ptr &rule : *this) {
        *rule >> stream;
    }
    return stream;
}

// Rules are added behind those the pattern already holds, and an unknown operator word leaves the
// operator as it was.
QDataStream &SearchPattern::operator<<(QDataStream &stream)
{
    QString word;
    stream >> word;
    operatorFromWord(word, mOperator);
    // A damaged stream stops the reading instead of producing rules forever.
    while (!stream.atEnd() && stream.status() == QDataStream::Ok) {
        append(SearchRule::createInstance(stream));
    }
    return stream;
}

QByteArray SearchPattern::serialize() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    *this >> stream;
    return bytes;
}

// The bytes carry no name, so the pattern keeps the one it has.
void SearchPattern::deserialize(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    *this << stream;
}

int SearchPattern::asOmbrelQuery(Ombrel::SearchQuery &query) const
{
    // Cleared first, so that a caller who gets QueryEmpty is not left with terms of an earlier
    // search.
    query = Ombrel::SearchQuery();
    Ombrel::SearchTerm group(mOperator == MatchAnyOf ? Ombrel::SearchTerm::RelOr : Ombrel::SearchTerm::RelAnd);
    bool emptyQueryOk = false;
    for (const SearchRule::Ptr &rule : *this) {
        rule->addQueryTerms(group, emptyQueryOk);
    }
    // Having rules is not enough: when none of them adds a term, there is nothing to search for,
    // and callers have to check the returned code.
    if (group.subTerms().isEmpty()) {
        return QueryEmpty;
    }
    query.setTerm(group);
    return QueryOk;
}

// Appends the pattern's name as a comment and an "if" test whose bracket stays open. Three rules
// under "all of" give "if allof (" followed by the three tests, with a comma before the second and
// the third.
void SearchPattern::generateSieveScript(QStringList &requiredExtensions, QString &code) const
{
    // A Sieve comment that starts with "#" ends at the line break, so the name has to stay on one
    // line; it goes through commentText() for that place.
    code += QLatin1String("\n#") + SieveText::commentText(mName) + QLatin1Char('\n');
    // The caller closes the test list with ")"; "true" keeps the list valid
    // for the patterns that match every message.
    if (mOperator == MatchAllMessages) {
        code += QLatin1String("if allof (true");
        return;
    }
    code += mOperator == MatchAnyOf ? QLatin1String("if anyof (") : QLatin1String("if allof (");
    // Agrees with matches(), where an empty pattern matches under either operator; an empty test
    // list would not be valid Sieve.
    if (isEmpty()) {
        code += QLatin1String("true");
        return;
    }
    // Every rule is written, also beyond the stored form's limit: matching
    // tests them all, and under "all of" a left-out rule would select more
    // messages than the filter does.
    for (qsizetype i = 0; i < size(); ++i) {
        // The separator goes before each rule but the first, so no comma is left in front of the
        // caller's closing bracket.
        if (i > 0) {
            code += QLatin1String("\n, ");
        }
        at(i)->generateSieveScript(requiredExtensions, code);
    }
}
