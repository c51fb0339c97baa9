/*
 * Keeps a mailing list's addresses, id and handler, and moves them to and from a configuration
 * group. The setters of the address lists and of the id store the value and update its feature
 * flag through setFeature(). readConfig() resets the object and goes through those setters, while
 * writeConfig() goes through the getters; both walk the urlFields table, so the two directions use
 * the same keys.
 */
#include "nucra/mailinglist.h"

#include "zvconfig/zvconfiggroup.h"

namespace Nucra
{
namespace
{
// An invalid URL has no text left (QUrl drops it), and an empty item would
// read back as another list: neither is written, nor taken from a stored one.
QStringList toStrings(const QList<QUrl> &urls)
{
    QStringList strings;
    strings.reserve(urls.size());
    for (const QUrl &url : urls) {
        if (url.isValid()) {
            strings << url.toString();
        }
    }
    return strings;
}

QList<QUrl> toUrls(const QStringList &strings)
{
    QList<QUrl> urls;
    urls.reserve(strings.size());
    for (const QString &string : strings) {
        const QUrl url(string);
        // Skipped strings shorten the list. If none is left, the setter that receives the result
        // lowers the feature flag.
        if (url.isValid()) {
            urls << url;
        }
    }
    return urls;
}

// The address lists with their configuration key, in the order
// they are written.
struct UrlField {
    const char *key;
    // Pointers to the getter and setter of one address kind: writeConfig() calls the first,
    // readConfig() the second, so that reading also updates the flag.
    QList<QUrl> (MailingList::*get)() const;
    void (MailingList::*set)(const QList<QUrl> &);
};
// A new kind of address needs a row here, or it is neither read nor written. The key strings name
// stored entries, so changing one leaves existing settings unread.
const UrlField urlFields[] = {
    {"MailingListPostingAddress", &MailingList::postUrls, &MailingList::setPostUrls},
    {"MailingListSubscribeAddress", &MailingList::subscribeUrls, &MailingList::setSubscribeUrls},
    {"MailingListUnsubscribeAddress", &MailingList::unsubscribeUrls, &MailingList::setUnsubscribeUrls},
    {"MailingListHelpAddress", &MailingList::helpUrls, &MailingList::setHelpUrls},
    {"MailingListArchiveAddress", &MailingList::archiveUrls, &MailingList::setArchiveUrls},
    {"MailingListOwnerAddress", &MailingList::ownerUrls, &MailingList::setOwnerUrls},
    {"MailingListArchivedAtAddress", &MailingList::archivedAtUrls, &MailingList::setArchivedAtUrls},
};
const QString handlerKey = QStringLiteral("MailingListHandler");
const QString idKey = QStringLiteral("MailingListId");
}

MailingList::Features MailingList::features() const
{
    return m_features;
}

// Sets or clears one bit and leaves the others: with Post (1) raised, switching Subscribe (2) on
// gives 3, and switching Post off then gives 2.
void MailingList::setFeature(Feature feature, bool on)
{
    m_features.setFlag(feature, on);
}

// The handler has no feature flag, so features() does not change here.
void MailingList::setHandler(Handler handler)
{
    m_handler = handler;
}

MailingList::Handler MailingList::handler() const
{
    return m_handler;
}

// Replaces the whole list instead of adding to it; an empty list lowers the Post flag again. The
// other address setters work the same way with their own flag.
void MailingList::setPostUrls(const QList<QUrl> &urls)
{
    m_postUrls = urls;
    setFeature(Post, !urls.isEmpty());
}

QList<QUrl> MailingList::postUrls() const
{
    return m_postUrls;
}

void MailingList::setSubscribeUrls(const QList<QUrl> &urls)
{
    m_subscribeUrls = urls;
    setFeature(Subscribe, !urls.isEmpty());
}

QList<QUrl> MailingList::subscribeUrls() const
{
    return m_subscribeUrls;
}

void MailingList::setUnsubscribeUrls(const QList<QUrl> &urls)
{
    m_unsubscribeUrls = urls;
    setFeature(Unsubscribe, !urls.isEmpty());
}

QList<QUrl> MailingList::unsubscribeUrls() const
{
    return m_unsubscribeUrls;
}

void MailingList::setHelpUrls(const QList<QUrl> &urls)
{
    m_helpUrls = urls;
    setFeature(Help, !urls.isEmpty());
}

QList<QUrl> MailingList::helpUrls() const
{
    return m_helpUrls;
}

void MailingList::setArchiveUrls(const QList<QUrl> &urls)
{
    m_archiveUrls = urls;
    setFeature(Archive, !urls.isEmpty());
}

QList<QUrl> MailingList::archiveUrls() const
{
    return m_archiveUrls;
}

void MailingList::setOwnerUrls(const QList<QUrl> &urls)
{
    m_ownerUrls = urls;
    setFeature(Owner, !urls.isEmpty());
}

QList<QUrl> MailingList::ownerUrls() const
{
    return m_ownerUrls;
}

// ArchivedAt (128) is a flag of its own, independent of Archive (16), which setArchiveUrls()
// controls.
void MailingList::setArchivedAtUrls(const QList<QUrl> &urls)
{
    m_archivedAtUrls = urls;
    setFeature(ArchivedAt, !urls.isEmpty());
}

QList<QUrl> MailingList::archivedAtUrls() const
{
    return m_archivedAtUrls;
}

// An empty id counts as not set: it lowers the Id flag, and writeConfig() removes the entry.
void MailingList::setId(const QString &id)
{
    m_id = id;
    setFeature(Id, !id.isEmpty());
}

QString MailingList::id() const
{
    return m_id;
}

// Assigns a default-made list first, so nothing from earlier use survives, then fills it through
// the setters, which raise the flags. The flags are not stored themselves but follow from the
// addresses and the id.
void MailingList::readConfig(const ZvConfigGroup &group)
{
    *this = MailingList();
    for (const UrlField &field : urlFields) {
        (this->*field.set)(toUrls(group.readEntry(QLatin1String(field.key), QStringList())));
    }
    setId(group.readEntry(idKey, QString()));
    m_handler = group.readEntry(handlerKey, MailClient);
}

void MailingList::writeConfig(ZvConfigGroup &group) const
{
    // The default handler is expressed by the absence of the entry, which matches the MailClient
    // default given when reading. Other values are written as their number.
    if (m_handler == MailClient) {
        group.deleteEntry(handlerKey);
    } else {
        group.writeEntry(handlerKey, int(m_handler));
    }
    if (m_id.isEmpty()) {
        group.deleteEntry(idKey);
    } else {
        group.writeEntry(idKey, m_id);
    }
    for (const UrlField &field : urlFields) {
        const QStringList urls = toStrings((this->*field.get)());
        // Tests the converted strings and not the URLs, so a list holding only invalid URLs
        // removes the entry too.
        if (urls.isEmpty()) {
            group.deleteEntry(QLatin1String(field.key));
        } else {
            group.writeEntry(QLatin1String(field.key), urls);
        }
    }
}

// Lists compare in order: the same addresses in another sequence make two mailing lists unequal.
bool MailingList::operator==(const MailingList &other) const
{
    return m_features == other.m_features && m_handler == other.m_handler && m_postUrls == other.m_postUrls
        && m_subscribeUrls == other.m_subscribeUrls && m_unsubscribeUrls == other.m_unsubscribeUrls && m_helpUrls == other.m_helpUrls
        && m_archiveUrls == other.m_archiveUrls && m_ownerUrls == other.m_ownerUrls && m_archivedAtUrls == other.m_archivedAtUrls
        && m_id == other.m_id;
}
}
