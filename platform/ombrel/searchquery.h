#pragma once

#include "ombrel/ombrel_export.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Ombrel
{
// One condition of a storage-service search, or a group of conditions joined
// by a relation. A term with sub-terms is a group; a term with a key is a
// condition on that key. Either can be negated.
class OMBREL_EXPORT SearchTerm
{
public:
    enum Relation {
        RelAnd = 0,
        RelOr = 1,
    };

    enum Condition {
        CondEqual = 0,
        CondGreaterThan = 1,
        CondGreaterOrEqual = 2,
        CondLessThan = 3,
        CondLessOrEqual = 4,
        CondContains = 5,
    };

    // An empty group.
    explicit SearchTerm(Relation relation = RelAnd);
    // A condition.
    SearchTerm(const QString &key, const QVariant &value, Condition condition = CondEqual);

    QString key() const;
    QVariant value() const;
    Condition condition() const;
    Relation relation() const;

    void addSubTerm(const SearchTerm &term);
    QList<SearchTerm> subTerms() const;

    void setIsNegated(bool negated);
    bool isNegated() const;

    // True for a group without sub-terms and without a key.
    bool isNull() const;

    bool operator==(const SearchTerm &other) const;
    bool operator!=(const SearchTerm &other) const { return !(*this == other); }

private:
    QString m_key;
    QVariant m_value;
    Condition m_condition = CondEqual;
    Relation m_relation = RelAnd;
    QList<SearchTerm> m_subTerms;
    bool m_negated = false;
};

// A condition on a part of an e-mail message. The field is kept in the key,
// so that the term keeps its meaning when it is held as a SearchTerm.
class OMBREL_EXPORT EmailSearchTerm : public SearchTerm
{
public:
    enum EmailSearchField {
        Unknown = 0,
        Subject = 1,
        Body = 2,
        Message = 3,
        Headers = 4,
        HeaderFrom = 5,
        HeaderTo = 6,
        HeaderCC = 7,
        HeaderBCC = 8,
        HeaderReplyTo = 9,
        HeaderOrganization = 10,
        HeaderListId = 11,
        HeaderResentFrom = 12,
        HeaderXLoop = 13,
        HeaderXMailingList = 14,
        HeaderXSpamFlag = 15,
        HeaderDate = 16,
        HeaderOnlyDate = 17,
        MessageStatus = 18,
        ByteSize = 19,
        BodyText = 20,
        MessageTag = 21,
    };

    EmailSearchTerm(EmailSearchField field, const QVariant &value, Condition condition = CondEqual);

    // The field of a term's key; Unknown for a key that names no field.
    static EmailSearchField fromKey(const QString &key);
    static QString toKey(EmailSearchField field);
};

// A storage-service search: one top term, empty until one is set.
class OMBREL_EXPORT SearchQuery
{
public:
    explicit SearchQuery(SearchTerm::Relation relation = SearchTerm::RelAnd);

    SearchTerm term() const;
    void setTerm(const SearchTerm &term);
    // Adds a condition to the top term.
    void addTerm(const SearchTerm &term);

    // The most results the service is asked for; -1 for no limit.
    int limit() const;
    void setLimit(int limit);

    bool isNull() const;

    bool operator==(const SearchQuery &other) const;

private:
    SearchTerm m_term;
    int m_limit = -1;
};
} // namespace Ombrel
