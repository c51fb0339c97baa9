/*
 * Fills a combo box with one row per identity, showing the name and storing the uoid as the row's
 * data, so that choices are matched by uoid and not by position. The constructor fills it once;
 * after that the manager's changed() signal runs reload() again. A new choice goes out as
 * identityChanged() by way of currentIndexChanged.
 */
#include "zvidentitywidgets/identitycombo.h"
#include "zvidentity/identitymanager.h"

namespace ZvIdentityManagementWidgets
{

using ZvIdentityManagementCore::Identity;
using ZvIdentityManagementCore::IdentityManager;

IdentityCombo::IdentityCombo(IdentityManager *manager, QWidget *parent)
    : QComboBox(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("identitycombo"));
    setEditable(false);
    reload();
    if (m_manager) {
        connect(m_manager, &IdentityManager::changed, this, &IdentityCombo::reload);
    }
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            Q_EMIT identityChanged(currentIdentity());
        }
    });
}

IdentityManager *IdentityCombo::identityManager() const
{
    return m_manager;
}

void IdentityCombo::reload()
{
    // Read before clear(), which loses the choice; 0 means that nothing was chosen.
    const uint previous = currentIdentity();
    // Clearing and refilling move the current index; with the signals blocked, the owner sees none
    // of these steps.
    QSignalBlocker blocker(this);
    clear();
    if (!m_manager) {
        return;
    }
    for (const Identity &identity : *m_manager) {
        QString text = identity.identityName();
        if (identity.isDefault()) {
            text += QStringLiteral(" (Default)");
        }
        addItem(text, identity.uoid());
    }
    int index = findData(previous);
    if (index < 0) {
        index = findData(m_manager->defaultIdentity().uoid());
    }
    setCurrentIndex(std::max(index, 0));
    blocker.unblock();
    // A vanished choice is reported as deleted first and then with its replacement: if 7 was
    // chosen and is gone while 3 is the default, identityDeleted(7) is followed by
    // identityChanged(3). A previous value of 0, as on the first fill, reports nothing.
    if (previous != 0 && findData(previous) < 0) {
        Q_EMIT identityDeleted(previous);
        Q_EMIT identityChanged(currentIdentity());
    }
}

QString IdentityCombo::currentIdentityName() const
{
    return m_manager ? m_manager->identityForUoid(currentIdentity()).identityName() : QString();
}

uint IdentityCombo::currentIdentity() const
{
    return currentIndex() >= 0 ? currentData().toUInt() : 0;
}

bool IdentityCombo::isDefaultIdentity() const
{
    return m_manager && currentIdentity() != 0 && m_manager->defaultIdentity().uoid() == currentIdentity();
}

void IdentityCombo::setCurrentIdentity(uint uoid)
{
    const int index = findData(uoid);
    if (index >= 0) {
        setCurrentIndex(index);
    }
}

void IdentityCombo::setCurrentIdentity(const QString &identityName)
{
    if (!m_manager) {
        return;
    }
    for (const Identity &identity : *m_manager) {
        if (identity.identityName() == identityName) {
            setCurrentIdentity(identity.uoid());
            return;
        }
    }
}

void IdentityCombo::setCurrentIdentity(const Identity &identity)
{
    setCurrentIdentity(identity.uoid());
}

} // namespace ZvIdentityManagementWidgets
