/*
 * Compares the calendar day in a message's date header with the ISO date in the rule's contents.
 * Local matching reduces both to a three-way order and lets the function interpret it, while the
 * storage-service search gets the date and comparator as a term.
 */
#include "search/searchruledate.h"

#include "ombrel/item.h"
#include "ombrel/searchquery.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"

#include <QDate>

using namespace Travik;

namespace
{
// Orders dates by day number; an invalid date comes before every valid one.
int compareDays(const QDate &left, const QDate &right)
{
    if (!left.isValid() || !right.isValid()) {
        // With only the right date valid this is 0 - 1 = -1, and two invalid dates give 0, that
        // is, equal.
        return int(left.isValid()) - int(right.isValid());
    }
    const qint64 difference = left.toJulianDay() - right.toJulianDay();
    // Only the sign is returned, because the 64-bit difference might not fit into an int.
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}
}

SearchRuleDate::SearchRuleDate(const QByteArray &field, Function function, const QString &contents)
    : SearchRule(field, function, contents)
{
}

bool SearchRuleDate::isEmpty() const
{
    // Contents such as "2024-02-30" do not parse as a date, so the rule counts as empty.
    return !QDate::fromString(contents(), Qt::ISODate).isValid();
}

SearchRule::RequiredPart SearchRuleDate::requiredPart() const
{
    return EnvelopePart;
}

QString SearchRuleDate::informationAboutNotValidRules() const
{
    return zvTr("Date is not valid.");
}

void SearchRuleDate::addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const
{
    using Term = Ombrel::EmailSearchTerm;
    emptyQueryOk = false;
    Term term(Term::HeaderOnlyDate, QDate::fromString(contents(), Qt::ISODate), Ombrel::SearchTerm::Condition(ombrelComparator()));
    term.setIsNegated(isNegated());
    groupTerm.addSubTerm(term);
}

bool SearchRuleDate::matches(const Ombrel::Item &item) const
{
    const Ombrel::MessagePtr message = item.messagePayload();
    if (!message) {
        return false;
    }
    // The day as the sender wrote it: the date in the header's own offset,
    // not converted to the local time zone.
    const ZvMime::Headers::Date *header = message->date(false);
    // A message sent at 23:30 -0500 on 1 May counts as 1 May, although it is 2 May in UTC. Without
    // a header the date is invalid and sorts first, so less, less-or-equal and not-equal match it
    // against a valid rule date.
    const QDate messageDate = header ? header->dateTime().date() : QDate();
    const QDate ruleDate = QDate::fromString(contents(), Qt::ISODate);
    const int order = compareDays(messageDate, ruleDate);

    bool rc = false;
    switch (function()) {
    case FuncEquals:
        rc = order == 0;
        break;
    case FuncNotEqual:
        rc = order != 0;
        break;
    case FuncGreater:
        rc = order > 0;
        break;
    case FuncLessOrEqual:
        rc = order <= 0;
        break;
    case FuncLess:
        rc = order < 0;
        break;
    case FuncGreaterOrEqual:
        rc = order >= 0;
        break;
    // Functions that do not compare order, such as FuncContains, never match a date.
    default:
        break;
    }
    maybeLogMatchResult(rc);
    return rc;
}
