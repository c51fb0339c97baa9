#pragma once

#include "travik_export.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QUrl>

class QComboBox;
class QListWidget;
class ZvUrlRequester;

namespace ZvIdentityManagementWidgets
{
class IdentityCombo;
}
namespace Sendro
{
class TransportComboBox;
}

// The small dialogs that ask for a replacement of something a filter names
// but that no longer exists. Each shows what is missing, offers a choice,
// opens at 500 by 300 and then at the size it had when last closed. Readers
// of filters reach them through MissingResourceRepair, never directly.
namespace Travik
{
class QyFilterAccountList;

// An identity of the host's identity manager.
class TRAVIK_EXPORT FilterActionMissingIdentityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FilterActionMissingIdentityDialog(const QString &filtername, QWidget *parent = nullptr);
    ~FilterActionMissingIdentityDialog() override;
    uint chosenIdentity() const;

private:
    ZvIdentityManagementWidgets::IdentityCombo *mComboBoxIdentity = nullptr;
};

// A mail transport.
class TRAVIK_EXPORT FilterActionMissingTransportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FilterActionMissingTransportDialog(const QString &filtername, QWidget *parent = nullptr);
    ~FilterActionMissingTransportDialog() override;
    int chosenTransport() const;

private:
    Sendro::TransportComboBox *mComboBoxTransport = nullptr;
};

// A reply template; the first of templateList stands for the default one.
class TRAVIK_EXPORT FilterActionMissingTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    FilterActionMissingTemplateDialog(const QStringList &templateList, const QString &filtername, QWidget *parent = nullptr);
    ~FilterActionMissingTemplateDialog() override;
    // Empty for the first (default) entry.
    QString chosenTemplate() const;

private:
    QComboBox *mComboBoxTemplate = nullptr;
};

// A message tag, from the known ones (URL to name) or a new one.
class TRAVIK_EXPORT FilterActionMissingTagDialog : public QDialog
{
    Q_OBJECT
public:
    FilterActionMissingTagDialog(const QMap<QUrl, QString> &templateList,
                                 const QString &filtername,
                                 const QString &argsStr,
                                 QWidget *parent = nullptr);
    ~FilterActionMissingTagDialog() override;
    // The current tag's URL; empty when none is current.
    QString chosenTag() const;

private:
    void slotAddTag();
    QListWidget *mTagList = nullptr;
};

// A sound file.
class TRAVIK_EXPORT FilterActionMissingSoundUrlDialog : public QDialog
{
    Q_OBJECT
public:
    FilterActionMissingSoundUrlDialog(const QString &filtername, const QString &argStr, QWidget *parent = nullptr);
    ~FilterActionMissingSoundUrlDialog() override;
    // The chosen file's local path.
    QString chosenSoundUrl() const;

private:
    ZvUrlRequester *mUrlWidget = nullptr;
};

// Receiving accounts; the listed ones that still exist start checked.
class TRAVIK_EXPORT FilterActionMissingAccountDialog : public QDialog
{
    Q_OBJECT
public:
    FilterActionMissingAccountDialog(const QStringList &lstAccount, const QString &filtername, QWidget *parent = nullptr);
    ~FilterActionMissingAccountDialog() override;
    // The identifiers of the checked accounts.
    QStringList chosenAccounts() const;

private:
    QyFilterAccountList *mAccountList = nullptr;
};
}
