#pragma once

#include "sendro/sendro_export.h"

#include "sendro/transport.h"

#include <QObject>

namespace Sendro
{
// The process-wide list of transports, in the order they were added, with a
// default one (the first added until another is chosen); resetSelf() empties
// it (tests). Use from the GUI thread only.
class SENDRO_EXPORT TransportManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use once the application object exists, and deleted
    // with it.
    static TransportManager *self();
    static void resetSelf();

    QList<Transport> transports() const;
    QStringList transportNames() const;
    bool isEmpty() const;
    QList<int> transportIds() const;
    // An invalid transport for an unknown id; with fallbackToDefault, the
    // default transport instead (invalid only when there is none).
    Transport transportById(int id) const;
    Transport transportById(int id, bool fallbackToDefault) const;
    Transport transportByName(const QString &name) const;
    int defaultTransportId() const; // -1 when there is none
    QString defaultTransportName() const;
    void setDefaultTransport(int id);

    // Adds the transport (a transport without id gets a fresh one) and
    // returns its id; a transport with a known id replaces that one.
    int addTransport(const Transport &transport);
    void removeTransport(int id);

Q_SIGNALS:
    void transportsChanged();

private:
    TransportManager() = default;
    QList<Transport> m_transports;
    int m_defaultId = -1;
    int m_nextId = 1;
};
}
