/*
 * Keeps the list of mail transports and a combo box that mirrors it. Changes go through the
 * manager, which first brings its list, default id and next free id into a consistent state and
 * then emits transportsChanged(). Each combo box answers that signal by refilling itself from the
 * manager and restoring its choice. Lookups return copies, so editing a returned transport has no
 * effect until it is passed to addTransport() again.
 */
#include "sendro/transport.h"
#include "sendro/transportcombobox.h"
#include "sendro/transportmanager.h"

#include <QtCore/qapplicationstatic.h>

#include <memory>

namespace Sendro
{
Transport::Transport(int id, const QString &name, const QString &host)
    : m_id(id)
    , m_name(name)
    , m_host(host)
{
}

int Transport::id() const
{
    return m_id;
}

void Transport::setId(int id)
{
    m_id = id;
}

QString Transport::name() const
{
    return m_name;
}

void Transport::setName(const QString &name)
{
    m_name = name;
}

QString Transport::host() const
{
    return m_host;
}

void Transport::setHost(const QString &host)
{
    m_host = host;
}

bool Transport::isValid() const
{
    // Id 0 counts as valid, although the manager's own numbering starts at 1.
    return m_id >= 0;
}

namespace
{
// The process-wide manager; it ends with the application.
struct ManagerHolder {
    // The manager's constructor is private, so the static below cannot build it directly; self(),
    // being a member, creates it and stores it here.
    std::unique_ptr<TransportManager> manager;
};
Q_APPLICATION_STATIC(ManagerHolder, s_holder)
}

TransportManager *TransportManager::self()
{
    if (!s_holder->manager) {
        s_holder->manager.reset(new TransportManager);
    }
    return s_holder->manager.get();
}

void TransportManager::resetSelf()
{
    // The same object is emptied, not replaced, so combo boxes connected to it stay connected and
    // refill.
    TransportManager *manager = self();
    manager->m_transports.clear();
    manager->m_defaultId = -1;
    manager->m_nextId = 1;
    Q_EMIT manager->transportsChanged();
}

QList<Transport> TransportManager::transports() const
{
    return m_transports;
}

QStringList TransportManager::transportNames() const
{
    QStringList names;
    for (const Transport &transport : m_transports) {
        names.append(transport.name());
    }
    return names;
}

bool TransportManager::isEmpty() const
{
    return m_transports.isEmpty();
}

QList<int> TransportManager::transportIds() const
{
    QList<int> ids;
    for (const Transport &transport : m_transports) {
        ids.append(transport.id());
    }
    return ids;
}

Transport TransportManager::transportById(int id, bool fallbackToDefault) const
{
    const Transport found = transportById(id);
    if (found.isValid() || !fallbackToDefault) {
        return found;
    }
    // Without a default, m_defaultId is -1, which no stored transport carries, so the result is an
    // invalid transport.
    return transportById(m_defaultId);
}

Transport TransportManager::transportById(int id) const
{
    for (const Transport &transport : m_transports) {
        if (transport.id() == id) {
            return transport;
        }
    }
    return {};
}

Transport TransportManager::transportByName(const QString &name) const
{
    for (const Transport &transport : m_transports) {
        if (transport.name() == name) {
            return transport;
        }
    }
    return {};
}

int TransportManager::defaultTransportId() const
{
    return m_defaultId;
}

QString TransportManager::defaultTransportName() const
{
    return transportById(m_defaultId).name();
}

void TransportManager::setDefaultTransport(int id)
{
    // Unknown ids are ignored, which keeps m_defaultId either -1 or the id of a listed transport.
    if (transportById(id).isValid() && id != m_defaultId) {
        m_defaultId = id;
        Q_EMIT transportsChanged();
    }
}

int TransportManager::addTransport(const Transport &transport)
{
    Transport added = transport;
    if (!added.isValid()) {
        added.setId(m_nextId);
    }
    // Keeps fresh ids above those already used: adding a transport with id 7 to an empty manager
    // moves m_nextId from 1 to 8, and the next one without an id gets 8. Removing a transport does
    // not lower the counter.
    m_nextId = std::max(m_nextId, added.id() + 1);
    bool replaced = false;
    for (Transport &existing : m_transports) {
        if (existing.id() == added.id()) {
            // Replacing in place keeps the transport's position in the list, and a default with
            // this id stays the default.
            existing = added;
            replaced = true;
        }
    }
    if (!replaced) {
        m_transports.append(added);
    }
    if (m_defaultId < 0) {
        m_defaultId = added.id();
    }
    Q_EMIT transportsChanged();
    return added.id();
}

void TransportManager::removeTransport(int id)
{
    const qsizetype removed = m_transports.removeIf([id](const Transport &t) {
        return t.id() == id;
    });
    if (removed == 0) {
        return;
    }
    // The default must be moved before the signal goes out, because TransportComboBox::fill()
    // reads it in response. The first transport left takes over, or -1 when the list is now empty.
    if (m_defaultId == id) {
        m_defaultId = m_transports.isEmpty() ? -1 : m_transports.constFirst().id();
    }
    Q_EMIT transportsChanged();
}

TransportComboBox::TransportComboBox(QWidget *parent)
    : QComboBox(parent)
{
    fill();
    connect(TransportManager::self(), &TransportManager::transportsChanged, this, &TransportComboBox::fill);
}

TransportComboBox::~TransportComboBox() = default;

int TransportComboBox::currentTransportId() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

void TransportComboBox::setCurrentTransport(int transportId)
{
    // An id that is not listed leaves the selection alone; this includes the -1 that fill() passes
    // when there is no default.
    const int index = findData(transportId);
    if (index >= 0) {
        setCurrentIndex(index);
    }
}

bool TransportComboBox::isEmpty() const
{
    return count() == 0;
}

void TransportComboBox::fill()
{
    // Both values are saved before clear() drops them. The name is needed too, since a removed
    // transport can no longer be looked up in the manager.
    const int previous = currentTransportId();
    const QString previousName = currentText();
    clear();
    const TransportManager *manager = TransportManager::self();
    for (const Transport &transport : manager->transports()) {
        addItem(transport.name(), transport.id());
    }
    // Adding the first item to an empty combo box selects it, so the earlier choice has to be
    // restored explicitly.
    if (previous >= 0 && findData(previous) >= 0) {
        setCurrentTransport(previous);
        return;
    }
    // On the first fill previous is -1, so no removal is reported. Otherwise the signal comes
    // before the default is selected, and a directly connected slot does not see the final choice
    // yet.
    if (previous >= 0) {
        Q_EMIT transportRemoved(previous, previousName);
    }
    setCurrentTransport(manager->defaultTransportId());
}
}
