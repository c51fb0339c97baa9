#include "search/searchrulestring.h"
#include "search/textsearch_p.h"

#include "kernel/filterlog.h"

#include "ombrel/contactsearchjob.h"
#include "ombrel/item.h"
#include "ombrel/searchquery.h"
#include "ombrel/tag.h"
#include "zvcontacts/addressee.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvemailaddress/zvemailaddress.h"
#include "zvmime/message.h"
#include "zvmime/util.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Travik;

namespace
{
bool fieldIs(const QByteArray &field, const char *name)
{
    return qstricmp(field.constData(), name) == 0;
}

enum class Source {
    Header,
    Message,
    Body,
    AnyHeader,
    Recipients,
    Tag,
};

Source sourceOf(const QByteArray &field)
{
    if (!field.startsWith('<')) {
        return Source::Header;
    }
    if (fieldIs(field, "<body>")) {
        return Source::Body;
    }
    if (fieldIs(field, "<message>")) {
        return Source::Message;
    }
    if (fieldIs(field, "<any header>")) {
        return Source::AnyHeader;
    }
    if (fieldIs(field, "<recipients>")) {
        return Source::Recipients;
    }
    if (fieldIs(field, "<tag>")) {
        return Source::Tag;
    }
    return Source::Header;
}

// The functions that compare a text: on "<tag>" they test the item's tags.
bool comparesText(SearchRule::Function function)
{
    return (function >= SearchRule::FuncContains && function <= SearchRule::FuncGreaterOrEqual)
        || (function >= SearchRule::FuncStartWith && function <= SearchRule::FuncNotEndWith);
}

QString headerText(const ZvMime::Message &message, const QByteArray &name)
{
    const ZvMime::Headers::Base *header = message.headerByType(name.constData());
    return header ? header->asUnicodeString() : QString();
}
}

class TRAVIK_NO_EXPORT SearchRuleString::Private
{
public:
    // What matching needs of the contents, prepared once for the contents it
    // was built from, so that a pattern run over many messages folds, scans
    // and compiles the contents once and not once per message.
    struct Prepared {
        QString contents;
        QString lowered;
        // The byte search for the contents, or null when searching the UTF-8
        // bytes could give another answer than searching the text.
        std::unique_ptr<AsciiCaseInsensitiveSearch> byteSearch;
        QRegularExpression regExp;
        bool regExpBuilt = false;
    };

    const Prepared &prepared(const QString &contents)
    {
        if (!mValid || mPrepared.contents != contents) {
            mPrepared.contents = contents;
            mPrepared.lowered = contents.toLower();
            mPrepared.byteSearch.reset(AsciiCaseInsensitiveSearch::canStandInFor(contents) ? new AsciiCaseInsensitiveSearch(contents.toLatin1())
                                                                                           : nullptr);
            mPrepared.regExp = QRegularExpression();
            mPrepared.regExpBuilt = false;
            mValid = true;
        }
        return mPrepared;
    }

    const QRegularExpression &regExp(const QString &contents)
    {
        prepared(contents);
        if (!mPrepared.regExpBuilt) {
            mPrepared.regExp = QRegularExpression(contents, QRegularExpression::CaseInsensitiveOption);
            mPrepared.regExp.optimize();
            mPrepared.regExpBuilt = true;
        }
        return mPrepared.regExp;
    }

private:
    Prepared mPrepared;
    bool mValid = false;
};

SearchRuleString::SearchRuleString(const QByteArray &field, Function function, const QString &contents)
    : SearchRule(field, function, contents)
{
}

SearchRuleString::SearchRuleString(const SearchRuleString &other)
    : SearchRule(other)
{
}

SearchRuleString &SearchRuleString::operator=(const SearchRuleString &other)
{
    SearchRule::operator=(other);
    return *this;
}

SearchRuleString::~SearchRuleString() = default;

SearchRuleString::Private &SearchRuleString::matchCache() const
{
    if (!d) {
        d = std::make_unique<Private>();
    }
    return *d;
}

bool SearchRuleString::isEmpty() const
{
    // Asked once per message and rule: no trimmed copy of the field.
    const QByteArray f = field();
    const bool blankField = std::all_of(f.cbegin(), f.cend(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
    return blankField || contents().isEmpty();
}

QString SearchRuleString::informationAboutNotValidRules() const
{
    return zvTr("String is empty.");
}

SearchRule::RequiredPart SearchRuleString::requiredPart() const
{
    const QByteArray f = field();
    if (fieldIsOneOf(f,
                     {"<recipients>",
                      "<status>",
                      "<tag>",
                      "subject",
                      "from",
                      "sender",
                      "reply-to",
                      "to",
                      "cc",
                      "bcc",
                      "in-reply-to",
                      "message-id",
                      "references"})) {
        return EnvelopePart;
    }
    if (fieldIsOneOf(f, {"<message>", "<body>"})) {
        return CompleteMessagePart;
    }
    return HeaderPart;
}

bool SearchRuleString::matches(const Ombrel::Item &item) const
{
    if (isEmpty() || !item.hasPayload<ZvMime::Message::Ptr>()) {
        return false;
    }
    const ZvMime::Message::Ptr message = item.payload<ZvMime::Message::Ptr>();
    if (!message->from(false) && !message->isModified()) {
        // A message read from storage in raw form is parsed before any header
        // is read; a changed message keeps its changes.
        message->parse();
    }

    const QByteArray f = field();
    const Function func = function();
    const Source source = sourceOf(f);
    QString text;
    bool logText = false;
    switch (source) {
    case Source::Message:
    case Source::Body:
    case Source::AnyHeader: {
        // The body is searched where it lies in the message, without a copy.
        QByteArray bytes;
        QByteArrayView view;
        if (source == Source::Body) {
            view = message->bodyView();
        } else {
            bytes = source == Source::Message ? message->encodedContent(false) : message->head();
            view = bytes;
        }
        const AsciiCaseInsensitiveSearch *search = func == FuncContains || func == FuncContainsNot ? matchCache().prepared(contents()).byteSearch.get() : nullptr;
        if (search) {
            // The same answer as the text search below, without turning a
            // whole body into text first.
            const bool result = !view.isEmpty() && search->contains(view) == (func == FuncContains);
            logResult(result, QString(), false);
            return result;
        }
        text = QString::fromUtf8(view);
        break;
    }
    case Source::Recipients: {
        const QString to = headerText(*message, "To");
        const QString cc = headerText(*message, "Cc");
        const QString bcc = headerText(*message, "Bcc");
        if (func == FuncEquals || func == FuncNotEqual) {
            return matchesText(to) || matchesText(cc) || matchesText(bcc);
        }
        // Only the values that are there are joined, so that a start or end
        // test sees the recipients and not an empty value's separator.
        QStringList present;
        for (const QString &value : {to, cc, bcc}) {
            if (!value.isEmpty()) {
                present.append(value);
            }
        }
        text = present.join(QLatin1String(", "));
        logText = true;
        break;
    }
    case Source::Tag:
        if (comparesText(func)) {
            const bool result = matchesTags(item);
            logResult(result, QString(), false);
            return result;
        }
        // The other functions have no tag to look at; they see an empty text.
        break;
    case Source::Header:
        text = headerText(*message, f);
        logText = true;
        break;
    }

    if (func == FuncIsInAddressbook || func == FuncIsNotInAddressbook) {
        // The recipients keep their joined addresses; the other pseudo-fields
        // name no header and so have no addresses.
        if (source != Source::Header && source != Source::Recipients) {
            text.clear();
        }
        if (text.isEmpty()) {
            return func == FuncIsNotInAddressbook;
        }
    }

    if (func == FuncHasAttachment || func == FuncHasNoAttachment) {
        const bool has = ZvMime::hasAttachment(message);
        return func == FuncHasAttachment ? has : !has;
    }

    bool result = matchesText(text);
    if (!result && (func == FuncEndWith || func == FuncNotEndWith) && endTestAlsoBeforeBracket(f)) {
        // An end test against the end of an address also matches a value that
        // holds a name and the address in angle brackets.
        result = text.endsWith(QLatin1Char('>')) && matchesText(text.chopped(1));
    }
    logResult(result, text, logText);
    return result;
}

void SearchRuleString::logResult(bool matched, const QString &text, bool withText) const
{
    if (!FilterLog::instance()->isLogging()) {
        return;
    }
    QString line = matchResultPrefix(matched) + FilterLog::recode(asString());
    if (withText) {
        line += QLatin1String(" (<i>") + FilterLog::recode(text) + QLatin1String("</i>)");
    }
    FilterLog::instance()->add(line, FilterLog::RuleMatches);
}

bool SearchRuleString::matchesTags(const Ombrel::Item &item) const
{
    if (!item.tagsKnown()) {
        // Without the tag list even a negated test has nothing to go by: it
        // must not take a message for untagged.
        return false;
    }
    // A negated function holds when its positive twin holds for no tag.
    const bool negated = isNegated();
    const Function positive = negated ? Function(function() - 1) : function();
    // A tag picked in the editor is stored as its URL. "contains" and
    // "equals" then ask whether the item carries that tag: a text search
    // would take tag 17 for tag 1, and a URL written another way for
    // another tag.
    const Ombrel::Tag wanted = Ombrel::Tag::fromUrl(QUrl(contents()));
    const bool byIdentity = wanted.isValid() && (positive == FuncContains || positive == FuncEquals);
    const Ombrel::Tag::List tags = item.tags();
    const bool any = std::any_of(tags.cbegin(), tags.cend(), [&](const Ombrel::Tag &tag) {
        return byIdentity ? tag.id() == wanted.id() : matchesText(tag.url().toString(), positive);
    });
    return any != negated;
}

bool SearchRuleString::matchesText(const QString &text) const
{
    return matchesText(text, function());
}

bool SearchRuleString::matchesText(const QString &text, Function func) const
{
    if (text.isEmpty()) {
        return false;
    }
    const Private::Prepared &p = matchCache().prepared(contents());
    const QString &c = p.contents;
    switch (func) {
    case FuncContains:
        return text.contains(c, Qt::CaseInsensitive);
    case FuncContainsNot:
        return !text.contains(c, Qt::CaseInsensitive);
    case FuncEquals:
        return text.toLower() == p.lowered;
    case FuncNotEqual:
        return text.toLower() != p.lowered;
    case FuncRegExp: {
        const QRegularExpression &expression = matchCache().regExp(c);
        return expression.isValid() && expression.match(text).hasMatch();
    }
    case FuncNotRegExp: {
        const QRegularExpression &expression = matchCache().regExp(c);
        return !expression.isValid() || !expression.match(text).hasMatch();
    }
    case FuncGreater:
        return QString::compare(text.toLower(), p.lowered, Qt::CaseSensitive) > 0;
    case FuncLessOrEqual:
        return QString::compare(text.toLower(), p.lowered, Qt::CaseSensitive) <= 0;
    case FuncLess:
        return QString::compare(text.toLower(), p.lowered, Qt::CaseSensitive) < 0;
    case FuncGreaterOrEqual:
        return QString::compare(text.toLower(), p.lowered, Qt::CaseSensitive) >= 0;
    case FuncIsInAddressbook:
    case FuncIsNotInAddressbook:
    case FuncIsInCategory:
    case FuncIsNotInCategory:
        return matchesAddresses(text);
    case FuncStartWith:
        return text.startsWith(c, Qt::CaseSensitive);
    case FuncNotStartWith:
        return !text.startsWith(c, Qt::CaseSensitive);
    case FuncEndWith:
        return text.endsWith(c, Qt::CaseSensitive);
    case FuncNotEndWith:
        return !text.endsWith(c, Qt::CaseSensitive);
    default:
        return false;
    }
}

bool SearchRuleString::matchesAddresses(const QString &text) const
{
    const Function func = function();
    const bool byCategory = func == FuncIsInCategory || func == FuncIsNotInCategory;
    const QStringList addresses = ZvEmailAddress::splitAddressList(text.toLower());
    for (const QString &address : addresses) {
        const QString email = ZvEmailAddress::extractEmailAddress(address).toLower();
        if (email.isEmpty()) {
            continue;
        }
        // The search runs its own event loop and blocks this call until it ends.
        QPointer<Ombrel::ContactSearchJob> job = new Ombrel::ContactSearchJob();
        job->setQuery(Ombrel::ContactSearchJob::Email, email, Ombrel::ContactSearchJob::ExactMatch);
        if (!byCategory) {
            job->setLimit(1);
        }
        job->exec();
        const ZvContacts::Addressee::List contacts = job ? job->contacts() : ZvContacts::Addressee::List();
        switch (func) {
        case FuncIsInAddressbook:
            if (!contacts.isEmpty()) {
                return true;
            }
            break;
        case FuncIsNotInAddressbook:
            if (contacts.isEmpty()) {
                return true;
            }
            break;
        default:
            for (const ZvContacts::Addressee &contact : contacts) {
                if (contact.hasCategory(contents())) {
                    return func == FuncIsInCategory;
                }
            }
            break;
        }
    }
    return func == FuncIsNotInCategory;
}

void SearchRuleString::addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const
{
    using Term = Ombrel::EmailSearchTerm;
    static const struct {
        const char *field;
        std::initializer_list<Term::EmailSearchField> codes;
    } kFieldCodes[] = {
        {"subject", {Term::Subject}},
        {"<any header>", {Term::Subject, Term::Headers}},
        {"<message>", {Term::Message}},
        {"from", {Term::HeaderFrom}},
        {"to", {Term::HeaderTo}},
        {"<recipients>", {Term::HeaderTo, Term::HeaderCC, Term::HeaderBCC}},
        {"cc", {Term::HeaderCC}},
        {"bcc", {Term::HeaderBCC}},
        {"reply-to", {Term::HeaderReplyTo}},
        {"organization", {Term::HeaderOrganization}},
        {"list-id", {Term::HeaderListId}},
        {"resent-from", {Term::HeaderResentFrom}},
        {"x-loop", {Term::HeaderXLoop}},
        {"x-mailing-list", {Term::HeaderXMailingList}},
        {"x-spam-flag", {Term::HeaderXSpamFlag}},
        {"<tag>", {Term::MessageTag}},
    };

    const QByteArray f = field();
    emptyQueryOk = false;
    if (f.isEmpty()) {
        return;
    }
    QList<Term::EmailSearchField> codes;
    if (f == "<body>") {
        codes = {Term::Body, Term::BodyText};
    } else {
        for (const auto &entry : kFieldCodes) {
            if (fieldIs(f, entry.field)) {
                codes = entry.codes;
                break;
            }
        }
        if (codes.isEmpty()) {
            codes = {Term::Headers};
        }
    }
    Ombrel::SearchTerm group(Ombrel::SearchTerm::RelOr);
    const auto condition = Ombrel::SearchTerm::Condition(ombrelComparator());
    for (Term::EmailSearchField code : std::as_const(codes)) {
        group.addSubTerm(Term(code, contents(), condition));
    }
    group.setIsNegated(isNegated());
    groupTerm.addSubTerm(group);
}
