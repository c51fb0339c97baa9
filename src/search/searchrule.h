#pragma once

#include "travik_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QDataStream;
class ZvConfigGroup;

namespace Ombrel
{
class Item;
class SearchTerm;
}

namespace Travik
{
/**
 * One condition on a message: a field (a header name or a pseudo-field in
 * angle brackets), a comparison function and the contents to compare with.
 *
 * The kind of rule is chosen from the field by createInstance(); callers hold
 * rules through SearchRule::Ptr.
 */
class TRAVIK_EXPORT SearchRule
{
public:
    using Ptr = std::shared_ptr<SearchRule>;

    // The values are stored by their config names; every positive function
    // sits at an even value directly before its negation.
    enum Function {
        FuncNone = -1,
        FuncContains = 0,
        FuncContainsNot,
        FuncEquals,
        FuncNotEqual,
        FuncRegExp,
        FuncNotRegExp,
        FuncGreater,
        FuncLessOrEqual,
        FuncLess,
        FuncGreaterOrEqual,
        FuncIsInAddressbook,
        FuncIsNotInAddressbook,
        FuncIsInCategory,
        FuncIsNotInCategory,
        FuncHasAttachment,
        FuncHasNoAttachment,
        FuncStartWith,
        FuncNotStartWith,
        FuncEndWith,
        FuncNotEndWith,
        FuncHasInvitation,
        FuncHasNoInvitation,
    };

    // How much of a message is needed; a larger value needs more.
    enum RequiredPart {
        EnvelopePart = 0,
        HeaderPart,
        CompleteMessagePart,
    };

    SearchRule(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());
    SearchRule(const SearchRule &other);
    SearchRule &operator=(const SearchRule &other);
    virtual ~SearchRule();

    virtual bool matches(const Ombrel::Item &item) const = 0;
    // True when the rule cannot be evaluated and is to be dropped.
    virtual bool isEmpty() const = 0;
    virtual RequiredPart requiredPart() const = 0;
    // Adds this rule's storage-service search term to groupTerm.
    virtual void addQueryTerms(Ombrel::SearchTerm &groupTerm, bool &emptyQueryOk) const;
    // Why an empty rule is invalid; empty when the kind has no such text.
    virtual QString informationAboutNotValidRules() const;

    // The factory: picks the rule kind from the exact field bytes.
    static Ptr createInstance(const QByteArray &field = QByteArray(), Function function = FuncContains, const QString &contents = QString());
    // As above, with the function given by its config name (null gives FuncNone).
    static Ptr createInstance(const QByteArray &field, const char *function, const QString &contents);
    // A clone; the kind is chosen anew from the other rule's field.
    static Ptr createInstance(const SearchRule &other);
    // Reads one rule written by operator>>.
    static Ptr createInstance(QDataStream &stream);
    // Reads rule number index of a configuration group.
    static Ptr createInstanceFromConfig(const ZvConfigGroup &group, int index);

    void writeConfig(ZvConfigGroup &group, int index) const;
    // Writes the rule into the stream: field, config name of the function, contents.
    QDataStream &operator>>(QDataStream &stream) const;

    QByteArray field() const;
    void setField(const QByteArray &field);
    Function function() const;
    void setFunction(Function function);
    QString contents() const;
    void setContents(const QString &contents);

    // "field" <function> "contents", nothing escaped.
    QString asString() const;
    bool isNegated() const;
    // The condition code of the storage service's search terms.
    int ombrelComparator() const;
    // Adds the match-result line to the filter log when it is on.
    void maybeLogMatchResult(bool matched) const;

    // Appends the rule's Sieve test to code; the extensions it needs are added
    // to requiredExtensions.
    void generateSieveScript(QStringList &requiredExtensions, QString &code) const;

    static Function functionFromConfigName(const char *name);
    static const char *functionConfigName(Function function);
    static QString localizedFunctionName(Function function);

    // The start of a match-result line in the filter log.
    static QString matchResultPrefix(bool matched);

private:
    QByteArray mField;
    Function mFunction = FuncContains;
    QString mContents;
};
}
