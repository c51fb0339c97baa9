/*
 * Searches the store's contacts and adds new ones, as jobs. A search takes its criterion from
 * setQuery(), which must come before the job starts, then walks through the contacts in the
 * store's order and collects matches until the limit is reached. Adding checks for an empty
 * contact and leaves the rest to the store.
 */
#include "ombrel/contactsearchjob.h"
#include "ombrel/store.h"

namespace Ombrel
{

namespace
{
bool matches(const QString &candidate, const QString &value, ContactSearchJob::Match match, Qt::CaseSensitivity cs)
{
    switch (match) {
    case ContactSearchJob::ExactMatch:
        return candidate.compare(value, cs) == 0;
    case ContactSearchJob::StartsWithMatch:
        return candidate.startsWith(value, cs);
    case ContactSearchJob::ContainsMatch:
        return candidate.contains(value, cs);
    }
    // Reached for a value outside the enum.
    return false;
}

bool matchesAny(const QStringList &candidates, const QString &value, ContactSearchJob::Match match,
                Qt::CaseSensitivity cs)
{
    return std::any_of(candidates.cbegin(), candidates.cend(), [&](const QString &candidate) {
        return matches(candidate, value, match, cs);
    });
}
} // namespace

ContactSearchJob::ContactSearchJob(QObject *parent)
    : Job(parent)
{
}

void ContactSearchJob::setQuery(Criterion criterion, const QString &value, Match match)
{
    m_criterion = criterion;
    m_value = value;
    m_match = match;
}

void ContactSearchJob::setLimit(int limit)
{
    m_limit = limit;
}

ZvContacts::Addressee::List ContactSearchJob::contacts() const
{
    return m_contacts;
}

void ContactSearchJob::doStart()
{
    const auto all = Store::instance()->contacts();
    for (const ZvContacts::Addressee &contact : all) {
        // Tested before the next contact is looked at: with limit 2 the loop ends once two are
        // found. The default -1 disables it.
        if (m_limit > 0 && m_contacts.size() >= m_limit) {
            break;
        }
        // A match on either form of the name counts.
        const QStringList names{contact.name(), contact.formattedName()};
        bool found = false;
        switch (m_criterion) {
        case Name:
            found = matchesAny(names, m_value, m_match, Qt::CaseSensitive);
            break;
        case Email:
            found = matchesAny(contact.emails(), m_value, m_match, Qt::CaseInsensitive);
            break;
        case NickName:
            found = matches(contact.nickName(), m_value, m_match, Qt::CaseSensitive);
            break;
        case NameOrEmail:
            found = matchesAny(names, m_value, m_match, Qt::CaseSensitive)
                || matchesAny(contact.emails(), m_value, m_match, Qt::CaseInsensitive);
            break;
        case ContactUid:
            // Uids ignore the match mode and must be equal, case included.
            found = contact.uid() == m_value;
            break;
        }
        // An empty value would match every contact under StartsWithMatch and ContainsMatch, so it
        // is made to find nothing.
        if (found && !m_value.isEmpty()) {
            m_contacts.append(contact);
        }
    }
}

AddContactJob::AddContactJob(const ZvContacts::Addressee &contact, const Collection &addressBook, QObject *parent)
    : Job(parent)
    , m_contact(contact)
    , m_addressBook(addressBook.id())
{
}

void AddContactJob::showMessageBox(bool show)
{
    m_showMessageBox = show;
}

bool AddContactJob::messageBoxShown() const
{
    return m_showMessageBox;
}

void AddContactJob::doStart()
{
    // Fails before the store is touched.
    if (m_contact.isEmpty()) {
        fail(Unknown, QStringLiteral("The contact is empty."));
        return;
    }
    failOnStoreError(Store::instance()->addContactTo(m_contact, m_addressBook));
}

} // namespace Ombrel
