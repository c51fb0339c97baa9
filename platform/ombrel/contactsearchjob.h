#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/job.h"
#include "ombrel/collection.h"
#include "zvcontacts/addressee.h"

namespace Ombrel
{

// Searches the address books of the store for contacts.
class OMBREL_EXPORT ContactSearchJob : public Job
{
    Q_OBJECT
public:
    enum Criterion {
        Name = 0,
        Email = 1,
        NickName = 2,
        NameOrEmail = 3,
        ContactUid = 4,
    };
    enum Match {
        ExactMatch = 0, // names with case, addresses without
        StartsWithMatch = 1,
        ContainsMatch = 2,
    };

    explicit ContactSearchJob(QObject *parent = nullptr);

    void setQuery(Criterion criterion, const QString &value, Match match = ExactMatch);
    // At most that many contacts (0 or less: no limit).
    void setLimit(int limit);
    ZvContacts::Addressee::List contacts() const;

protected:
    void doStart() override;

private:
    Criterion m_criterion = Name;
    QString m_value;
    Match m_match = ExactMatch;
    int m_limit = -1;
    ZvContacts::Addressee::List m_contacts;
};

// Adds a contact to an address book; an address book that is missing or takes
// no new contacts gives way to the default one. Fails when a contact with one
// of the same addresses exists already.
class OMBREL_EXPORT AddContactJob : public Job
{
    Q_OBJECT
public:
    AddContactJob(const ZvContacts::Addressee &contact, const Collection &addressBook, QObject *parent = nullptr);
    // Message boxes are not shown by this layer; the flag is only kept.
    void showMessageBox(bool show);
    bool messageBoxShown() const;

protected:
    void doStart() override;

private:
    ZvContacts::Addressee m_contact;
    qint64 m_addressBook;
    bool m_showMessageBox = true;
};

} // namespace Ombrel
