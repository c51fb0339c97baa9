#pragma once

#include "zvpim/zvpim_export.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace ZvPIM
{
// One piece of background work shown in the host's progress area: a label,
// a status text, a busy indicator, and a cancel request from the user. An
// item deletes itself (later) once it was marked complete.
class ZVPIM_EXPORT ProgressItem : public QObject
{
    Q_OBJECT
public:
    enum CryptoStatus {
        Encrypted,
        Unencrypted,
        Unknown,
    };

    [[nodiscard]] QString id() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString status() const;
    void setStatus(const QString &status);
    [[nodiscard]] bool canBeCanceled() const;
    [[nodiscard]] bool usesBusyIndicator() const;
    void setUsesBusyIndicator(bool busy);
    [[nodiscard]] bool isCompleted() const;
    // Emits progressItemCompleted and deletes the item on a later turn.
    void setComplete();
    // What the user's cancel button does: emits progressItemCanceled once.
    void cancel();

Q_SIGNALS:
    void progressItemCanceled(ZvPIM::ProgressItem *item);
    void progressItemCompleted(ZvPIM::ProgressItem *item);
    void progressItemStatus(ZvPIM::ProgressItem *item, const QString &status);

private:
    friend class ProgressManager;
    ProgressItem(const QString &id, const QString &label, const QString &status, bool canBeCanceled);

    QString m_id;
    QString m_label;
    QString m_status;
    bool m_canBeCanceled = false;
    bool m_busy = false;
    bool m_completed = false;
    bool m_canceled = false;
};

// The process-wide list of progress items. Use from the GUI thread only.
class ZVPIM_EXPORT ProgressManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use once the application object exists, and deleted
    // with it.
    static ProgressManager *instance();

    // A new item; an id in use by a live item gets a unique suffix.
    static ProgressItem *createProgressItem(const QString &id, const QString &label, const QString &status = QString(),
                                            bool canBeCanceled = true, ProgressItem::CryptoStatus cryptoStatus = ProgressItem::Unknown);
    // The live item of that id, or null.
    [[nodiscard]] ProgressItem *item(const QString &id) const;

Q_SIGNALS:
    void progressItemAdded(ZvPIM::ProgressItem *item);

private:
    ProgressManager() = default;
    QHash<QString, QPointer<ProgressItem>> m_items;
};
}
