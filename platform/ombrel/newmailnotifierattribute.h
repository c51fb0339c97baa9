#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

namespace Ombrel
{

// Whether new mail in a collection is announced to the user.
class OMBREL_EXPORT NewMailNotifierAttribute : public Attribute
{
public:
    QByteArray type() const override; // "newmailnotifierattribute"
    NewMailNotifierAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

    bool ignoreNewMail() const;
    void setIgnoreNewMail(bool ignore);

private:
    bool m_ignoreNewMail = false;
};

} // namespace Ombrel
