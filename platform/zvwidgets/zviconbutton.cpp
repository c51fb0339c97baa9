/*
 * Holds a chosen icon name beside the picture QPushButton draws, and the two can differ: choosing
 * by name sets both and emits iconChanged, while passing a QIcon changes the picture alone.
 */
#include "zvwidgets/zviconbutton.h"

ZvIconButton::ZvIconButton(QWidget *parent)
    : QPushButton(parent)
{
}

ZvIconButton::~ZvIconButton() = default;

void ZvIconButton::setIconSize(int size)
{
    m_size = size;
    QPushButton::setIconSize(QSize(size, size));
}

int ZvIconButton::iconSize() const
{
    return m_size;
}

void ZvIconButton::setIconType(Group group, Context context, bool user)
{
    m_group = group;
    m_context = context;
    m_user = user;
}

ZvIconButton::Group ZvIconButton::iconGroup() const
{
    return m_group;
}

ZvIconButton::Context ZvIconButton::iconContext() const
{
    return m_context;
}

bool ZvIconButton::userIconsAllowed() const
{
    return m_user;
}

void ZvIconButton::setIcon(const QString &name)
{
    m_name = name;
    const QIcon themed = QIcon::fromTheme(name);
    QPushButton::setIcon(themed);
    // Without an icon theme that has the icon, the button shows its name
    // rather than nothing.
    setText(themed.isNull() ? name : QString());
    // Sent on every call, even when the name equals the one already held.
    Q_EMIT iconChanged(name);
}

void ZvIconButton::setIcon(const QIcon &icon)
{
    // m_name stays as it was, so icon() still returns the last name chosen.
    QPushButton::setIcon(icon);
    setText(QString());
}

QString ZvIconButton::icon() const
{
    return m_name;
}

void ZvIconButton::resetIcon()
{
    m_name.clear();
    QPushButton::setIcon(QIcon());
    setText(QString());
}
