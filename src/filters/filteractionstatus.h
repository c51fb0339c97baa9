#pragma once

#include "filters/filteractionwithstringlist.h"

#include "ombrel/messagestatus.h"

namespace Travik
{
/**
 * Base of the actions that set or clear one state of a message's status.
 *
 * The choices are an empty entry and the translated names of ten states; the
 * stored form is the state's status code:
 *
 *   "G" Important, "R" Read, "U" Unread, "A" Replied, "F" Forwarded,
 *   "W" Watched, "I" Ignored, "P" Spam, "H" Ham, "K" Action Item.
 *
 * The codes are the storage service's status letters; importers pass "R" and
 * "U". A code that names no state leaves the action without a state.
 */
class TRAVIK_EXPORT FilterActionStatus : public FilterActionWithStringList
{
    Q_OBJECT
public:
    FilterActionStatus(const QString &name, const QString &label, QObject *parent = nullptr);

    // "imap4flags"
    QStringList sieveRequires() const override;
    // Only the item's flags are used.
    SearchRule::RequiredPart requiredPart() const override;
    // True while no state is chosen.
    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;

    // Accepts a status code.
    void argsFromString(const QString &argsStr) override;
    // The status code of the chosen state; empty while none is chosen.
    QString argsAsString() const override;
    QString displayString() const override;

    // The ten states in the order of the choices (after the empty one).
    static const QList<Ombrel::MessageStatus> &statusTable();
    // The stored code of a state.
    static QString realStatusString(const QString &statusStr);

protected:
    // Index of the parameter in the choices; below 1 when no state is chosen.
    int parameterPosition() const;
    // The chosen state; only valid while parameterPosition() is 1 or more.
    Ombrel::MessageStatus chosenStatus() const;

    // The status the item's flags describe.
    static Ombrel::MessageStatus currentStatus(const Ombrel::Item &item);
    // Brings the item's status flags from oldStatus to newStatus, leaving
    // every flag that is no status state alone, and asks the caller to store
    // the flags when one changed.
    static void changeStatus(ItemContext &context, const Ombrel::MessageStatus &oldStatus,
                             const Ombrel::MessageStatus &newStatus);
    // Removes the flag from the item, whatever its letter case; returns whether
    // the item carried it.
    static bool removeFlag(Ombrel::Item &item, const QByteArray &flag);

    // The Sieve flag of a status code; the code itself when it has none.
    static QString sieveFlag(const QString &code);
};
}
