/*
 * Holds what the rule kinds have in common: the field, function and contents, their stored forms,
 * and helpers for queries and logging. Functions are saved by name, so both readers pass the name
 * through functionFromConfigName() and then let createInstance() pick the kind from the field.
 * Writing takes the opposite way through functionConfigName(). Derived rules combine
 * ombrelComparator() with isNegated() to build search terms, and report their result through
 * maybeLogMatchResult().
 */
#include "search/searchrule.h"

#include "kernel/filterlog.h"
#include "kernel/numberedkeys_p.h"
#include "kernel/travik_debug.h"

#include "zvconfig/zvconfiggroup.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QDataStream>

#include <array>
#include <cstring>

using namespace Travik;

namespace
{
// The config name is what saved filters and streams contain, so changing one makes existing data
// read back as FuncNone. The display text is only marked for translation here and translated in
// localizedFunctionName().
struct FunctionInfo {
    const char *configName;
    const char *displayText;
};

// Indexed by Function value; FuncNone is handled apart.
constexpr std::array<FunctionInfo, 22> kFunctions = {{
    {"contains", zvTrNoop("contains")},
    {"contains-not", zvTrNoop("not contains")},
    {"equals", zvTrNoop("equal")},
    {"not-equal", zvTrNoop("not equal")},
    {"regexp", zvTrNoop("has regexp")},
    {"not-regexp", zvTrNoop("not regexp")},
    {"greater", zvTrNoop("is greater")},
    {"less-or-equal", zvTrNoop("is less or equal")},
    {"less", zvTrNoop("is less")},
    {"greater-or-equal", zvTrNoop("is greater or equal")},
    {"is-in-addressbook", zvTrNoop("is in addressbook")},
    {"is-not-in-addressbook", zvTrNoop("is not in addressbook")},
    {"is-in-category", zvTrNoop("is in category")},
    {"is-not-in-category", zvTrNoop("is not in category")},
    {"has-attachment", zvTrNoop("has an attachment")},
    {"has-no-attachment", zvTrNoop("has not an attachment")},
    {"start-with", zvTrNoop("start with")},
    {"not-start-with", zvTrNoop("not start with")},
    {"end-with", zvTrNoop("end with")},
    {"not-end-with", zvTrNoop("not end with")},
    {"has-invitation", zvTrNoop("has an invitation")},
    {"has-no-invitation", zvTrNoop("has not an invitation")},
}};

// Guards each index into kFunctions: accepts 0 to 21 and rejects FuncNone, which is -1.
bool isKnownFunction(SearchRule::Function function)
{
    return function >= 0 && function < int(kFunctions.size());
}

// The values index the keys array in configKey(), so both must keep the same order.
enum class RuleKey { Field, Function, Contents };

// The keys of a rule in a configuration group: the letter "A" numbers index
// 0, continuing past "Z" and kept to 8 bits. Made once for the rules a
// pattern can store: every filter read or written asks for three per rule.
QString configKey(RuleKey which, int index)
{
    constexpr int Stored = 256;
    const NumberedKeys::Make lettered = [](QLatin1String name, int position) {
        // Position 0 gives 65, "A", so the first field key is "fieldA". Position 26 gives 91, "[",
        // and position 191 wraps to 0. The 256 positions give 256 different characters, so stored
        // rules do not share keys; position 256 would be "A" again.
        return QString(name + QChar(ushort(uchar(65 + position))));
    };
    static const NumberedKeys keys[] = {
        {QLatin1String("field"), Stored, lettered},
        {QLatin1String("func"), Stored, lettered},
        {QLatin1String("contents"), Stored, lettered},
    };
    return keys[int(which)].at(index);
}

// functionConfigName() as text, made once per function.
QString functionConfigText(SearchRule::Function function)
{
    // Filled on the first call and only read afterwards, in the same order as kFunctions, so a
    // Function value indexes it directly.
    static const std::array<QString, kFunctions.size()> texts = [] {
        std::array<QString, kFunctions.size()> made;
        for (std::size_t i = 0; i < kFunctions.size(); ++i) {
            made[i] = QString::fromLatin1(kFunctions[i].configName);
        }
        return made;
    }();
    return isKnownFunction(function) ? texts[function] : QString::fromLatin1(SearchRule::functionConfigName(function));
}
}

SearchRule::SearchRule(const QByteArray &field, Function function, const QString &contents)
    : mField(field)
    , mFunction(function)
    , mContents(contents)
{
}

SearchRule::SearchRule(const SearchRule &other) = default;

// Copies the three values but cannot change the object's class. To get the kind that suits the
// other rule's field, clone it with createInstance().
SearchRule &SearchRule::operator=(const SearchRule &other)
{
    if (this != &other) {
        mField = other.mField;
        mFunction = other.mFunction;
        mContents = other.mContents;
    }
    return *this;
}

SearchRule::~SearchRule() = default;

// A kind that does not override this adds no term and leaves both arguments untouched.
void SearchRule::addQueryTerms(Ombrel::SearchTerm &, bool &) const
{
}

QString SearchRule::informationAboutNotValidRules() const
{
    return QString();
}

SearchRule::Function SearchRule::functionFromConfigName(const char *name)
{
    if (!name) {
        return FuncNone;
    }
    for (size_t i = 0; i < kFunctions.size(); ++i) {
        // The comparison ignores case, so "Contains" is read as FuncContains. A name that is not
        // in the table ends as FuncNone, not as the constructor's default FuncContains.
        if (qstricmp(name, kFunctions[i].configName) == 0) {
            return Function(i);
        }
    }
    return FuncNone;
}

const char *SearchRule::functionConfigName(Function function)
{
    // "invalid" is deliberately no name in the table: a rule saved with FuncNone writes it and
    // gets FuncNone back when read.
    return isKnownFunction(function) ? kFunctions[function].configName : "invalid";
}

QString SearchRule::localizedFunctionName(Function function)
{
    if (function == FuncNone) {
        return zvTr("none");
    }
    if (!isKnownFunction(function)) {
        return QString();
    }
    return ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, nullptr, kFunctions[function].displayText, nullptr, -1);
}

SearchRule::Ptr SearchRule::createInstance(const QByteArray &field, const char *function, const QString &contents)
{
    return createInstance(field, functionFromConfigName(function), contents);
}

SearchRule::Ptr SearchRule::createInstance(const SearchRule &other)
{
    return createInstance(QByteArray(other.field()), other.function(), QString(other.contents()));
}

SearchRule::Ptr SearchRule::createInstance(QDataStream &stream)
{
    QByteArray field;
    QString function;
    QString contents;
    // The order and types must mirror operator>>, which writes the function as a QString and not
    // as a number.
    stream >> field >> function >> contents;
    return createInstance(field, functionFromConfigName(function.toUtf8().constData()), contents);
}

SearchRule::Ptr SearchRule::createInstanceFromConfig(const ZvConfigGroup &group, int index)
{
    QByteArray field = group.readEntry(configKey(RuleKey::Field, index), QString()).toLatin1();
    // A missing entry reads as an empty string, which matches no function name and so gives
    // FuncNone.
    const QByteArray function = group.readEntry(configKey(RuleKey::Function, index), QString()).toLatin1();
    const QString contents = group.readEntry(configKey(RuleKey::Contents, index), QString());
    if (field == "<To or Cc>") {
        // Older configurations named the recipients this way.
        field = QByteArrayLiteral("<recipients>");
    }
    // The field must have its final spelling by now, since the rule kind is chosen from its exact
    // bytes.
    return createInstance(field, functionFromConfigName(function.constData()), contents);
}

void SearchRule::writeConfig(ZvConfigGroup &group, int index) const
{
    // With index 2 the letter is "C", so a contains rule goes into fieldC, funcC and contentsC.
    group.writeEntry(configKey(RuleKey::Field, index), QString::fromLatin1(mField));
    group.writeEntry(configKey(RuleKey::Function, index), functionConfigText(mFunction));
    group.writeEntry(configKey(RuleKey::Contents, index), mContents);
}

QDataStream &SearchRule::operator>>(QDataStream &stream) const
{
    stream << mField << QString::fromLatin1(functionConfigName(mFunction)) << mContents;
    return stream;
}

QByteArray SearchRule::field() const
{
    return mField;
}

// Replaces the bytes only; the object keeps the kind it was created with until it is cloned.
void SearchRule::setField(const QByteArray &field)
{
    mField = field;
}

SearchRule::Function SearchRule::function() const
{
    return mFunction;
}

void SearchRule::setFunction(Function function)
{
    mFunction = function;
}

QString SearchRule::contents() const
{
    return mContents;
}

void SearchRule::setContents(const QString &contents)
{
    mContents = contents;
}

QString SearchRule::asString() const
{
    return QLatin1Char('"') + QString::fromLatin1(mField) + QLatin1String("\" <") + QLatin1String(functionConfigName(mFunction))
        + QLatin1String("> \"") + mContents + QLatin1Char('"');
}

bool SearchRule::isNegated() const
{
    // Oddness of the value cannot replace this list: FuncLessOrEqual (7) and FuncGreaterOrEqual
    // (9) are odd but have comparators of their own, so negating them as well would reverse the
    // search.
    switch (mFunction) {
    case FuncContainsNot:
    case FuncNotEqual:
    case FuncNotRegExp:
    case FuncIsNotInAddressbook:
    case FuncIsNotInCategory:
    case FuncHasNoAttachment:
    case FuncNotStartWith:
    case FuncNotEndWith:
    case FuncHasNoInvitation:
        return true;
    default:
        return false;
    }
}

int SearchRule::ombrelComparator() const
{
    // Both halves of a negated pair give the same code, and the caller adds the negation from
    // isNegated(). FuncNotEqual thus becomes code 0 plus negation.
    switch (mFunction) {
    case FuncEquals:
    case FuncNotEqual:
        return 0;
    case FuncContains:
    case FuncContainsNot:
    case FuncRegExp:
    case FuncNotRegExp:
    case FuncStartWith:
    case FuncNotStartWith:
    case FuncEndWith:
    case FuncNotEndWith:
        // Regexp, start and end functions share this code with contains, so the code alone does
        // not tell them apart.
        return 5;
    case FuncGreater:
        return 1;
    case FuncGreaterOrEqual:
        return 2;
    case FuncLess:
        return 3;
    case FuncLessOrEqual:
        return 4;
    default:
        // FuncNone and the addressbook, category, attachment and invitation functions end here and
        // get the same code as FuncEquals.
        qCDebug(TRAVIK_LOG) << "Unhandled function type: " << int(mFunction);
        return 0;
    }
}

QString SearchRule::matchResultPrefix(bool matched)
{
    return matched ? QStringLiteral("<font color=#00FF00>1 = </font>") : QStringLiteral("<font color=#FF0000>0 = </font>");
}

void SearchRule::maybeLogMatchResult(bool matched) const
{
    // Leaves before any text is built, as derived rules call this for each match they evaluate.
    if (!FilterLog::instance()->isLogging()) {
        return;
    }
    // The contents come from configuration files that may be foreign, so they
    // are escaped like the rest of the line before they reach the HTML log.
    const QString line = matchResultPrefix(matched) + FilterLog::recode(asString()) + QLatin1String(" ( <i>") + FilterLog::recode(mContents)
        + QLatin1String("</i> )");
    FilterLog::instance()->add(line, FilterLog::RuleMatches);
}
