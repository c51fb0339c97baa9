/*
 * Declares the attribute holding how a tag is shown, which Tag creates on demand to store its name
 * and which converts to and from one byte array.
 */
#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

#include <QColor>
#include <QString>

namespace Ombrel
{

// Display properties of a tag.
class OMBREL_EXPORT TagAttribute : public Attribute
{
public:
    TagAttribute();

    QByteArray type() const override; // "TAG"
    // The covariant return type spares callers a cast. The copy comes from new and this object
    // keeps no pointer to it.
    TagAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

    QString displayName() const;
    void setDisplayName(const QString &name);
    QString iconName() const;
    void setIconName(const QString &iconName);
    bool inToolbar() const;
    void setInToolbar(bool inToolbar);
    QString shortcut() const;
    void setShortcut(const QString &shortcut);
    QColor textColor() const; // invalid: none
    void setTextColor(const QColor &color);
    QColor backgroundColor() const; // invalid: none
    void setBackgroundColor(const QColor &color);
    QString font() const;
    void setFont(const QString &font);
    int priority() const; // -1 by default
    void setPriority(int priority);

private:
    QString m_displayName;
    QString m_iconName;
    // Needs an initialiser, as m_priority does: a bool or int would otherwise be indeterminate,
    // while the QString and QColor members start out empty and invalid.
    bool m_inToolbar = false;
    QString m_shortcut;
    QColor m_textColor;
    QColor m_backgroundColor;
    QString m_font;
    int m_priority = -1;
};

} // namespace Ombrel
