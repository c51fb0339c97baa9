#pragma once

#include "travik_export.h"

#include "search/searchrule.h"

#include "zvmime/mdn.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace Ombrel
{
class Collection;
class Item;
}

namespace ZvMime
{
class Message;
}

namespace Travik
{
class ItemContext;

/**
 * The base of every filter action: one step a filter performs on a message.
 *
 * An action has an internal name (stored in filter configurations, the key of
 * the action registry) and a translated label. Its parameter is kept as one
 * string (argsFromString / argsAsString), edited in a widget the action builds
 * itself, and translated into a Sieve command. process() performs the step on
 * an ItemContext.
 *
 * Actions are created only through the action registry. A constructor only
 * sets the name, the label and the defaults: anything that needs the host's
 * services waits until the action is used.
 *
 * process() never throws: a missing message gives NeedFullMessage, every other
 * failure a return code.
 */
class TRAVIK_EXPORT FilterAction : public QObject
{
    Q_OBJECT
public:
    // The result of process(); the filter goes on after every value but
    // FailedAbort.
    enum ReturnCode {
        NeedFullMessage = 1, // the item carries no message, nothing was done
        Proceed = 2, // the action ran
        FailedProceed = 4, // the action failed or had nothing to work with
        FailedAbort = 8, // critical error: the filter stops here
    };

    FilterAction(const QString &name, const QString &label, QObject *parent = nullptr);
    ~FilterAction() override;

    QString label() const;
    QString name() const;

    // The Sieve extensions sieveCode() needs.
    virtual QStringList sieveRequires() const;
    // The action as one Sieve command, without indentation.
    virtual QString sieveCode() const;

    // Performs the action on the context's item. applyOnOutbound is true when
    // the filter runs on a message that is being sent.
    virtual ReturnCode process(ItemContext &context, bool applyOnOutbound) const = 0;
    // The part of the message the action needs.
    virtual SearchRule::RequiredPart requiredPart() const = 0;

    // True when the parameter is unset, so that the action would do nothing.
    virtual bool isEmpty() const;
    // Why the action is empty, for the user.
    virtual QString informationAboutNotValidAction() const;

    // Builds a new editor of the parameter as a child of parent, showing the
    // current parameter; every edit in it emits filterActionModified(). The
    // three operations below accept an editor built by any instance of the
    // same class.
    virtual QWidget *createParamWidget(QWidget *parent) const;
    virtual void applyParamWidgetValue(QWidget *paramWidget);
    virtual void setParamWidgetValue(QWidget *paramWidget) const;
    virtual void clearParamWidget(QWidget *paramWidget) const;

    // Sets the parameter from its stored form.
    virtual void argsFromString(const QString &argsStr) = 0;
    // As argsFromString(); an action whose stored form names a resource that
    // no longer exists may ask the user for a replacement. Returns true when
    // the filter is to be written back to keep the user's choice.
    virtual bool argsFromStringInteractive(const QString &argsStr, const QString &filterName);
    // The parameter as written to exported filter files.
    virtual QString argsAsStringReal() const;
    // The parameter as stored in the filter configuration and data stream.
    virtual QString argsAsString() const = 0;
    // One line describing the action and its parameter, for the filter log.
    virtual QString displayString() const = 0;

    // When the parameter is oldFolder, it becomes newFolder; returns true then.
    virtual bool folderRemoved(const Ombrel::Collection &oldFolder, const Ombrel::Collection &newFolder);

    // The base has no factory; every concrete action class has one of this form.
    static FilterAction *newAction();

    // Sends a disposition notification of the given type for the item's
    // message through the host's message sender, when the message asks for
    // one and the user's notification policy allows it. Fails silently.
    static void sendMDN(const Ombrel::Item &item, ZvMime::MDN::DispositionType type,
                        const QList<ZvMime::MDN::DispositionModifier> &modifiers = {});

Q_SIGNALS:
    // Emitted on every edit in a parameter editor this action built.
    void filterActionModified();

protected:
    // The message the item carries, or null when it was fetched without one;
    // process() then returns NeedFullMessage.
    static std::shared_ptr<ZvMime::Message> message(const Ombrel::Item &item);
    // The standard log line: the label and the HTML-escaped stored form of
    // the parameter in double quotes.
    QString labelWithQuotedArgs() const;

private:
    const QString mName;
    const QString mLabel;
};

// A concrete action class's factory: a new action without parent, owned by
// the caller.
using FilterActionFactory = FilterAction *(*)();
}
