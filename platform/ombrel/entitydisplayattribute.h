/*
 * Declares the attribute that overrides how an entity is presented; Collection::displayName()
 * prefers its display name when that is not empty.
 */
#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

#include <QColor>
#include <QString>

namespace Ombrel
{

// How an entity is shown: display name, icons, background colour.
class OMBREL_EXPORT EntityDisplayAttribute : public Attribute
{
public:
    // Data is stored under this name, so after a change to it old entries would come back as
    // DefaultAttribute.
    QByteArray type() const override; // "ENTITYDISPLAY"
    EntityDisplayAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

    QString displayName() const;
    void setDisplayName(const QString &name);
    QString iconName() const;
    void setIconName(const QString &name);
    QString activeIconName() const;
    void setActiveIconName(const QString &name);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

private:
    QString m_displayName;
    QString m_iconName;
    QString m_activeIconName;
    // Invalid until a colour is set.
    QColor m_backgroundColor;
};

} // namespace Ombrel
