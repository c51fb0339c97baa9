#pragma once

#include "vistel/vistel_export.h"

namespace Vistel
{
// The viewer's settings. Only the option the library reads is offered here;
// it lives in memory (the viewer's configuration file is not emulated). Use
// from the GUI thread only.
class VISTEL_EXPORT VistelSettingsBase
{
public:
    static VistelSettingsBase *self();

    // What a disposition notification sent on the user's behalf carries of
    // the message it answers: 0 nothing, 1 the whole message, 2 its headers
    // (the default).
    int notificationReturnContent() const;
    void setNotificationReturnContent(int value);

    // Back to the defaults (tests).
    void reset();

protected:
    VistelSettingsBase() = default;

private:
    int m_notificationReturnContent = 2;
};

class VISTEL_EXPORT VistelSettings : public VistelSettingsBase
{
public:
    static VistelSettings *self();
    VistelSettings() = default;
};
}
