/*
 * Keeps the viewer's settings in one object created on first use; both self() functions return it,
 * so a value set through either is seen through the other.
 */
#include "vistel/vistelsettings.h"

#include <QGlobalStatic>

namespace
{
Q_GLOBAL_STATIC(Vistel::VistelSettings, s_settings)
}

namespace Vistel
{
VistelSettingsBase *VistelSettingsBase::self()
{
    return s_settings();
}

VistelSettings *VistelSettings::self()
{
    return s_settings();
}

int VistelSettingsBase::notificationReturnContent() const
{
    return m_notificationReturnContent;
}

void VistelSettingsBase::setNotificationReturnContent(int value)
{
    m_notificationReturnContent = value;
}

void VistelSettingsBase::reset()
{
    *this = VistelSettingsBase();
}
}
