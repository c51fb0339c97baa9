#pragma once

#include "search/searchrule.h"
#include "travik_export.h"

#include <QList>
#include <QString>

class QDataStream;
class ZvConfigGroup;

namespace Ombrel
{
class Item;
class ItemFetchScope;
class SearchQuery;
}

namespace Travik
{
/**
 * A named, ordered list of search rules joined by one operator: the condition
 * of a filter or of a storage-service search.
 *
 * The pattern is itself the list of its rules. It holds any number of rules;
 * configuration keeps up to 256 of them, Sieve gets them all, and the editor
 * shows filterRulesMaximumSize().
 */
class TRAVIK_EXPORT SearchPattern : public QList<SearchRule::Ptr>
{
public:
    enum Operator {
        MatchAllOf = 0,
        MatchAnyOf,
        MatchAllMessages,
    };

    // Results of asOmbrelQuery().
    enum QueryResult {
        QueryOk = 0,
        QueryEmpty = 3,
    };

    SearchPattern();
    explicit SearchPattern(const ZvConfigGroup &group);
    SearchPattern(const SearchPattern &other);
    ~SearchPattern();

    // Copies name and operator and clones the other pattern's rules, so that
    // the two patterns share no rule.
    SearchPattern &operator=(const SearchPattern &other);

    // A pattern without rules matches every item. Rules that need the complete
    // message are skipped when ignoreBody is true.
    bool matches(const Ombrel::Item &item, bool ignoreBody = false) const;
    SearchRule::RequiredPart requiredPart() const;
    // What a fetch of items to be matched asks the storage service for: the
    // message part that the required part names, and the item's tags, which
    // tag rules test. The required part cannot say the latter: its values are
    // exchanged with the filter agent.
    static Ombrel::ItemFetchScope itemFetchScope(SearchRule::RequiredPart part);

    // With removeAction, removes the empty rules and returns their
    // explanations, last rule first; without it, changes nothing.
    QString purify(bool removeAction = true);

    void readConfig(const ZvConfigGroup &group);
    void writeConfig(ZvConfigGroup &group) const;

    QString name() const;
    void setName(const QString &name);
    Operator matchOperator() const;
    void setMatchOperator(Operator op);

    QString asString() const;

    // The operator word followed by every rule's stream form; no name.
    QByteArray serialize() const;
    // Reads the operator and appends the rules read; the name is kept.
    void deserialize(const QByteArray &bytes);
    QDataStream &operator>>(QDataStream &stream) const;
    QDataStream &operator<<(QDataStream &stream);
    // The list's own appending stays available beside the stream reading.
    using QList<SearchRule::Ptr>::operator<<;

    // Appends a comment line with the name and the head of a Sieve "if"
    // command whose test list is left open for the caller to close with ")".
    void generateSieveScript(QStringList &requiredExtensions, QString &code) const;

    // Replaces query by this pattern's storage-service search; QueryEmpty
    // when no rule gave a term.
    int asOmbrelQuery(Ombrel::SearchQuery &query) const;

    static int filterRulesMaximumSize();

private:
    void resetToDefaults();
    void readLegacyRules(const ZvConfigGroup &group);

    QString mName;
    Operator mOperator = MatchAllOf;
};
}
