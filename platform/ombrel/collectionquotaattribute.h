/*
 * Declares an attribute that carries how much of a quota is used and its limit as two 64-bit
 * numbers.
 */
#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

namespace Ombrel
{

// Quota use of a collection; -1 while unknown.
class OMBREL_EXPORT CollectionQuotaAttribute : public Attribute
{
public:
    // Both defaults are needed: the registerAttribute() template and AttributeAccess create the
    // type without arguments.
    CollectionQuotaAttribute(qint64 currentValue = -1, qint64 maximumValue = -1);
    QByteArray type() const override; // "collectionquota"
    CollectionQuotaAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

    qint64 currentValue() const;
    void setCurrentValue(qint64 value);
    qint64 maximumValue() const;
    void setMaximumValue(qint64 value);

private:
    qint64 m_current;
    qint64 m_maximum;
};

} // namespace Ombrel
