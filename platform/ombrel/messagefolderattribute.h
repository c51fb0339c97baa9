#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

namespace Ombrel
{

// Marks a mail folder as holding outgoing (sent) or incoming messages.
class OMBREL_EXPORT MessageFolderAttribute : public Attribute
{
public:
    QByteArray type() const override; // "MESSAGEFOLDER"
    MessageFolderAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

    bool isOutboundFolder() const;
    void setOutboundFolder(bool outbound);

private:
    bool m_outbound = false;
};

} // namespace Ombrel
