#pragma once

#include "zvidentitywidgets/zvidentitywidgets_export.h"

#include <QComboBox>

namespace ZvIdentityManagementCore
{
class Identity;
class IdentityManager;
}

namespace ZvIdentityManagementWidgets
{

// A combo box of the identities of an identity manager, in the manager's
// order, each shown by its name (the default one with " (Default)" after it).
// It follows the manager's changes and keeps its choice while that identity
// exists, falling back to the default identity otherwise.
class ZVIDENTITYWIDGETS_EXPORT IdentityCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit IdentityCombo(ZvIdentityManagementCore::IdentityManager *manager, QWidget *parent = nullptr);

    ZvIdentityManagementCore::IdentityManager *identityManager() const;
    QString currentIdentityName() const;
    uint currentIdentity() const; // 0 when the combo is empty
    bool isDefaultIdentity() const;
    // Unknown identities leave the choice unchanged.
    void setCurrentIdentity(uint uoid);
    void setCurrentIdentity(const QString &identityName);
    void setCurrentIdentity(const ZvIdentityManagementCore::Identity &identity);

Q_SIGNALS:
    void identityChanged(uint uoid);
    // The chosen identity was removed from the manager.
    void identityDeleted(uint uoid);

private:
    void reload();
    ZvIdentityManagementCore::IdentityManager *m_manager;
};

} // namespace ZvIdentityManagementWidgets
