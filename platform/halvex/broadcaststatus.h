#pragma once

#include "halvex/halvex_export.h"

#include <QObject>
#include <QString>

namespace Halvex
{
// The process-wide carrier of status-bar texts: code that wants to tell the
// user about background work posts a text, the main window shows it. Use
// from the GUI thread only.
class HALVEX_EXPORT BroadcastStatus : public QObject
{
    Q_OBJECT
public:
    // Created on first use once the application object exists, and deleted
    // with it.
    static BroadcastStatus *instance();

    // Posts a text (emits statusMsg) and keeps it as the last one.
    void setStatusMsg(const QString &message);
    // The text posted last; empty at first and after reset().
    [[nodiscard]] QString lastStatusMsg() const;
    // Forgets the last text (for tests).
    void reset();

Q_SIGNALS:
    void statusMsg(const QString &message);

private:
    BroadcastStatus() = default;
    QString m_last;
};
}
