#pragma once

#include "halvex/halvex_export.h"

#include "ombrel/attribute.h"
#include "ombrel/collection.h"

#include <QMap>

namespace Halvex
{
// The access-control list an IMAP server reports for a folder: the rights of
// each user, and the current user's own rights.
class HALVEX_EXPORT ImapAclAttribute : public Ombrel::Attribute
{
public:
    using Rights = Ombrel::Collection::Rights;

    ImapAclAttribute() = default;
    ImapAclAttribute(const QMap<QByteArray, Rights> &rights, const QMap<QByteArray, Rights> &oldRights);

    QByteArray type() const override; // "imapacl"
    ImapAclAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

    QMap<QByteArray, Rights> rights() const;
    void setRights(const QMap<QByteArray, Rights> &rights);
    QMap<QByteArray, Rights> oldRights() const;
    Rights myRights() const;
    void setMyRights(Rights rights);

private:
    QMap<QByteArray, Rights> m_rights;
    QMap<QByteArray, Rights> m_oldRights;
    Rights m_myRights;
};
}
