#pragma once

#include "zvwidgets/zvwidgets_export.h"

// The face of a button: text (with an optional "&" accelerator), icon name,
// tool tip and "What's this" text.

#include <QIcon>
#include <QString>

class QPushButton;

class ZVWIDGETS_EXPORT ZvGuiItem
{
public:
    ZvGuiItem();
    explicit ZvGuiItem(const QString &text, const QString &iconName = QString(), const QString &toolTip = QString(),
                       const QString &whatsThis = QString());

    QString text() const;
    // The text without accelerator marks ("&&" stays one "&").
    QString plainText() const;
    QString iconName() const;
    QIcon icon() const;
    QString toolTip() const;
    QString whatsThis() const;

    void setText(const QString &text);
    void setIconName(const QString &iconName);
    void setToolTip(const QString &toolTip);
    void setWhatsThis(const QString &whatsThis);

    bool operator==(const ZvGuiItem &other) const = default;

    // Gives the button the item's text, icon, tool tip and "What's this".
    static void assign(QPushButton *button, const ZvGuiItem &item);

private:
    QString m_text;
    QString m_iconName;
    QString m_toolTip;
    QString m_whatsThis;
};

// The common buttons, translated.
namespace ZvStandardGuiItem
{
ZVWIDGETS_EXPORT ZvGuiItem ok();
ZVWIDGETS_EXPORT ZvGuiItem cancel();
ZVWIDGETS_EXPORT ZvGuiItem cont();
ZVWIDGETS_EXPORT ZvGuiItem remove();
}
