/*
 * Holds the text, icon name and help texts of a button as plain values and copies them onto a
 * QPushButton in assign. The standard items build a new value on each call, so their texts are
 * translated at that time.
 */
#include "zvwidgets/zvguiitem.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QPushButton>

ZvGuiItem::ZvGuiItem() = default;

ZvGuiItem::ZvGuiItem(const QString &text, const QString &iconName, const QString &toolTip, const QString &whatsThis)
    : m_text(text)
    , m_iconName(iconName)
    , m_toolTip(toolTip)
    , m_whatsThis(whatsThis)
{
}

QString ZvGuiItem::text() const
{
    return m_text;
}

QString ZvGuiItem::plainText() const
{
    QString plain;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        // Drops the mnemonic mark and takes the next character as it is: "C&ontinue" gives
        // "Continue" and "A && B" gives "A & B". A single ampersand at the very end stays.
        if (m_text.at(i) == u'&' && i + 1 < m_text.size()) {
            ++i;
        }
        plain += m_text.at(i);
    }
    return plain;
}

QString ZvGuiItem::iconName() const
{
    return m_iconName;
}

QIcon ZvGuiItem::icon() const
{
    // The theme is asked on each call, so the item itself keeps no icon.
    return m_iconName.isEmpty() ? QIcon() : QIcon::fromTheme(m_iconName);
}

QString ZvGuiItem::toolTip() const
{
    return m_toolTip;
}

QString ZvGuiItem::whatsThis() const
{
    return m_whatsThis;
}

void ZvGuiItem::setText(const QString &text)
{
    m_text = text;
}

void ZvGuiItem::setIconName(const QString &iconName)
{
    m_iconName = iconName;
}

void ZvGuiItem::setToolTip(const QString &toolTip)
{
    m_toolTip = toolTip;
}

void ZvGuiItem::setWhatsThis(const QString &whatsThis)
{
    m_whatsThis = whatsThis;
}

void ZvGuiItem::assign(QPushButton *button, const ZvGuiItem &item)
{
    if (!button) {
        return;
    }
    // The button gets the text with its ampersand, which makes the mnemonic work. Empty fields
    // overwrite what the button had.
    button->setText(item.text());
    button->setIcon(item.icon());
    button->setToolTip(item.toolTip());
    button->setWhatsThis(item.whatsThis());
}

namespace ZvStandardGuiItem
{
ZvGuiItem ok()
{
    return ZvGuiItem(zvTrc("@action:button", "&OK"), QStringLiteral("dialog-ok"));
}

ZvGuiItem cancel()
{
    return ZvGuiItem(zvTrc("@action:button", "&Cancel"), QStringLiteral("dialog-cancel"));
}

ZvGuiItem cont()
{
    // The mnemonic is on the o, which keeps it apart from the C of cancel().
    return ZvGuiItem(zvTrc("@action:button", "C&ontinue"), QStringLiteral("arrow-right"));
}

ZvGuiItem remove()
{
    return ZvGuiItem(zvTrc("@action:button", "&Remove"), QStringLiteral("edit-delete"),
                     zvTrc("@info:tooltip", "Remove item(s)"));
}
}
