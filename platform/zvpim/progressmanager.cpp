/*
 * Tracks background work as progress items that one application-wide manager creates and finds by
 * id. createProgressItem() registers an item and announces it; the code doing the work then
 * updates its status and ends with setComplete(), after which the item can no longer be found.
 * Cancelling only sets a flag and emits a signal, so a cancelled item stays live until
 * setComplete() is called on it.
 */
#include "zvpim/progressmanager.h"

#include <QtCore/qapplicationstatic.h>

#include <memory>

using namespace ZvPIM;

ProgressItem::ProgressItem(const QString &id, const QString &label, const QString &status, bool canBeCanceled)
    : QObject(ProgressManager::instance())
    , m_id(id)
    , m_label(label)
    , m_status(status)
    , m_canBeCanceled(canBeCanceled)
{
}

QString ProgressItem::id() const
{
    return m_id;
}

QString ProgressItem::label() const
{
    return m_label;
}

QString ProgressItem::status() const
{
    return m_status;
}

void ProgressItem::setStatus(const QString &status)
{
    m_status = status;
    Q_EMIT progressItemStatus(this, status);
}

bool ProgressItem::canBeCanceled() const
{
    return m_canBeCanceled;
}

bool ProgressItem::usesBusyIndicator() const
{
    return m_busy;
}

void ProgressItem::setUsesBusyIndicator(bool busy)
{
    m_busy = busy;
}

bool ProgressItem::isCompleted() const
{
    return m_completed;
}

void ProgressItem::setComplete()
{
    // A second call, for instance from a slot reacting to the completion, must not emit the signal
    // again.
    if (m_completed) {
        return;
    }
    m_completed = true;
    Q_EMIT progressItemCompleted(this);
    // Deferred, so that slots and callers further up the stack can still use the item.
    deleteLater();
}

void ProgressItem::cancel()
{
    if (m_canceled || m_completed || !m_canBeCanceled) {
        return;
    }
    m_canceled = true;
    Q_EMIT progressItemCanceled(this);
}

namespace
{
// The process-wide manager; it ends with the application, and the items
// still alive, its children, with it.
struct ManagerHolder {
    std::unique_ptr<ProgressManager> manager;
};
Q_APPLICATION_STATIC(ManagerHolder, s_manager)
}

ProgressManager *ProgressManager::instance()
{
    std::unique_ptr<ProgressManager> &manager = s_manager->manager;
    if (!manager) {
        // The constructor is private, which rules out std::make_unique here.
        manager.reset(new ProgressManager);
    }
    return manager.get();
}

ProgressItem *ProgressManager::createProgressItem(const QString &id, const QString &label, const QString &status, bool canBeCanceled,
                                                  ProgressItem::CryptoStatus)
{
    ProgressManager *manager = instance();
    QString uniqueId = id;
    // With "fetch" and "fetch-2" live, another "fetch" becomes "fetch-3". The id of a completed
    // item is free again at once, and the insert below then replaces its entry.
    for (int n = 2; manager->item(uniqueId); ++n) {
        uniqueId = id + QLatin1Char('-') + QString::number(n);
    }
    auto *item = new ProgressItem(uniqueId, label, status, canBeCanceled);
    manager->m_items.insert(uniqueId, item);
    Q_EMIT manager->progressItemAdded(item);
    return item;
}

ProgressItem *ProgressManager::item(const QString &id) const
{
    // The QPointer turns null once its item is deleted, so a leftover entry reads the same as an
    // unknown id.
    ProgressItem *found = m_items.value(id);
    return found && !found->isCompleted() ? found : nullptr;
}
