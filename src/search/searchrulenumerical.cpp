/*
 * Compares a message's size or age with a number, in two separate ways. matches() picks the
 * message value and the rule value by field and leaves the decision to compareValue().
 * addQueryTerms() states the condition as a search term instead, where an age has to become a
 * date. Both take the present from currentDateTime(), so a clock set through setClock() moves them
 * together.
 */
#include "search/searchrulenumerical.h"

#include "kernel/filterlog.h"

#include "ombrel/item.h"
#include "ombrel/searchquery.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"

#include <QRegularExpression>

using namespace Travik;

namespace
{
// Holds the one clock that all rules share; returning a reference lets setClock() replace it in
// place.
std::function<QDateTime()> &clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}
}

SearchRuleNumerical::SearchRuleNumerical(const QByteArray &field, Function function, const QString &contents)
    : SearchRule(field, function, contents)
{
}

void SearchRuleNumerical::setClock(const std::function<QDateTime()> &clock)
{
    clockFunction() = clock;
}

QDateTime SearchRuleNumerical::currentDateTime()
{
    const auto &clock = clockFunction();
    // An empty std::function tests false and would throw if called, so it selects the system
    // clock.
    return clock ? clock() : QDateTime::currentDateTime();
}

bool SearchRuleNumerical::isEmpty() const
{
    bool ok = false;
    contents().toLongLong(&ok, 10);
    return !ok;
}

SearchRule::RequiredPart SearchRuleNumerical::requiredPart() const
{
    return EnvelopePart;
}

QString SearchRuleNumerical::informationAboutNotValidRules() const
{
    return zvTr("Content is not a number.");
}

bool SearchRuleNumerical::matches(const Ombrel::Item &item) const
{
    const Ombrel::MessagePtr message = item.messagePayload();
    // Even a size rule, which reads only the item, fails without a payload, and so do the negated
    // functions.
    if (!message) {
        return false;
    }

    qint64 messageValue = 0;
    qint64 ruleValue = 0;
    if (qstricmp(field().constData(), "<size>") == 0) {
        messageValue = item.size();
        ruleValue = contents().toLongLong(nullptr, 10);
    } else if (qstricmp(field().constData(), "<age in days>") == 0) {
        const ZvMime::Headers::Date *date = message->date(false);
        const QDateTime sent = date ? date->dateTime() : QDateTime();
        // Counts calendar days, not spans of 24 hours: a message sent at 23:50 yesterday has age 1
        // at 00:10 today. A missing or invalid date gives age 0, a future one a negative age.
        messageValue = sent.isValid() ? sent.daysTo(currentDateTime()) : 0;
        ruleValue = contents().toInt(nullptr, 10);
    } else {
        return false;
    }

    const bool rc = compareValue(ruleValue, messageValue);
    if (FilterLog::instance()->isLogging()) {
        FilterLog::instance()->add(matchResultPrefix(rc) + FilterLog::recode(asString()) + QLatin1String(" ( <i>")
                                       + QString::number(messageValue) + QLatin1String("</i> )"),
                                   FilterLog::RuleMatches);
    }
    return rc;
}

void SearchRuleNumerical::addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const
{
    using Term = Ombrel::EmailSearchTerm;
    emptyQueryOk = false;
    const auto condition = Ombrel::SearchTerm::Condition(ombrelComparator());
    if (qstricmp(field().constData(), "<size>") == 0) {
        Term term(Term::ByteSize, contents().toInt(nullptr, 10), condition);
        term.setIsNegated(isNegated());
        groupTerm.addSubTerm(term);
    } else if (qstricmp(field().constData(), "<age in days>") == 0) {
        // An age of n days is a Date header on the day n days before today:
        // older than n days means dated before that day.
        const QDate day = currentDateTime().date().addDays(-qint64(contents().toInt(nullptr, 10)));
        Ombrel::SearchTerm::Condition dateCondition = condition;
        // A larger age is an earlier date, so each ordering is mirrored and keeps its strictness.
        // On 10 June, "at least 3 days" gives 7 June as the day and asks for dates on or before
        // it.
        switch (function()) {
        case FuncGreater:
            dateCondition = Ombrel::SearchTerm::CondLessThan;
            break;
        case FuncGreaterOrEqual:
            dateCondition = Ombrel::SearchTerm::CondLessOrEqual;
            break;
        case FuncLess:
            dateCondition = Ombrel::SearchTerm::CondGreaterThan;
            break;
        case FuncLessOrEqual:
            dateCondition = Ombrel::SearchTerm::CondGreaterOrEqual;
            break;
        default:
            break;
        }
        Term term(Term::HeaderOnlyDate, day, dateCondition);
        term.setIsNegated(isNegated());
        groupTerm.addSubTerm(term);
    }
}

bool SearchRuleNumerical::compareValue(qint64 ruleValue, qint64 messageValue) const
{
    // The text functions ignore ruleValue and look for the contents as typed: a size of 15360
    // contains "536".
    const QString text = QString::number(messageValue);
    switch (function()) {
    case FuncContains:
        return text.contains(contents(), Qt::CaseInsensitive);
    case FuncContainsNot:
        return !text.contains(contents(), Qt::CaseInsensitive);
    case FuncEquals:
        return messageValue == ruleValue;
    case FuncNotEqual:
        return messageValue != ruleValue;
    case FuncRegExp:
    case FuncNotRegExp: {
        // An expression that does not compile matches nowhere.
        const QRegularExpression expression(contents(), QRegularExpression::CaseInsensitiveOption);
        // With an invalid expression found stays false, so FuncNotRegExp then accepts every
        // number.
        const bool found = expression.isValid() && text.contains(expression);
        return function() == FuncRegExp ? found : !found;
    }
    case FuncGreater:
        return messageValue > ruleValue;
    case FuncLessOrEqual:
        return messageValue <= ruleValue;
    case FuncLess:
        return messageValue < ruleValue;
    case FuncGreaterOrEqual:
        return messageValue >= ruleValue;
    // The functions on a text's start or end arrive here, so neither they nor their negations
    // match a number.
    default:
        return false;
    }
}
