#pragma once

#include "nucra/nucra_export.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QUrl>

class ZvConfigGroup;

namespace Nucra
{
// The addresses of a mailing list (posting, subscribing, archives, ...) as a
// folder's settings keep them. Each kind of address that is set raises its
// feature flag.
class NUCRA_EXPORT MailingList
{
public:
    enum Feature {
        None = 0,
        Post = 1 << 0,
        Subscribe = 1 << 1,
        Unsubscribe = 1 << 2,
        Help = 1 << 3,
        Archive = 1 << 4,
        Id = 1 << 5,
        Owner = 1 << 6,
        ArchivedAt = 1 << 7,
    };
    Q_DECLARE_FLAGS(Features, Feature)

    // 32-bit, so that any number a settings group holds is a defined value of
    // the type (it is written back as it was read).
    enum Handler : qint32 {
        MailClient = 0,
        Browser = 1,
    };

    Features features() const;

    void setHandler(Handler handler);
    Handler handler() const;

    void setPostUrls(const QList<QUrl> &urls);
    QList<QUrl> postUrls() const;
    void setSubscribeUrls(const QList<QUrl> &urls);
    QList<QUrl> subscribeUrls() const;
    void setUnsubscribeUrls(const QList<QUrl> &urls);
    QList<QUrl> unsubscribeUrls() const;
    void setHelpUrls(const QList<QUrl> &urls);
    QList<QUrl> helpUrls() const;
    void setArchiveUrls(const QList<QUrl> &urls);
    QList<QUrl> archiveUrls() const;
    void setOwnerUrls(const QList<QUrl> &urls);
    QList<QUrl> ownerUrls() const;
    void setArchivedAtUrls(const QList<QUrl> &urls);
    QList<QUrl> archivedAtUrls() const;
    void setId(const QString &id);
    QString id() const;

    // Reads and writes the list's own keys ("MailingList...") in the group;
    // writing removes the keys of addresses that are not set.
    void readConfig(const ZvConfigGroup &group);
    void writeConfig(ZvConfigGroup &group) const;

    bool operator==(const MailingList &other) const;

private:
    void setFeature(Feature feature, bool on);

    Features m_features = None;
    Handler m_handler = MailClient;
    QList<QUrl> m_postUrls;
    QList<QUrl> m_subscribeUrls;
    QList<QUrl> m_unsubscribeUrls;
    QList<QUrl> m_helpUrls;
    QList<QUrl> m_archiveUrls;
    QList<QUrl> m_ownerUrls;
    QList<QUrl> m_archivedAtUrls;
    QString m_id;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Nucra::MailingList::Features)
