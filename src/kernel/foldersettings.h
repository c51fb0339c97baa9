#pragma once

#include "travik_export.h"

#include "nucra/mailinglist.h"
#include "ombrel/collection.h"
#include "vistel/viewer.h"

#include <QKeySequence>
#include <QObject>

#include <array>
#include <memory>

namespace Travik
{
// The settings the mail client keeps for one folder beside what the storage
// service stores: mailing list, identity, replies, visibility in selection
// dialogs, display format, external HTML content and shortcut. They live in
// the host's configuration, group "Folder-<id>".
//
// One shared object exists per folder id; forCollection() hands it out from a
// process-wide cache. An object asked for with writeConfig true writes its
// settings when it is finally released. An object that left the cache while
// held (clearCache()) lives beside the folder's next one: a change written
// through either is seen by the other at once, and each setter call counts
// as a change, so the last call wins whichever object is written first.
// When the host's IKernel leaves (unregistered, replaced, or the kernel or
// the cache ends with the process while it is registered), the cache is
// flushed and every object still held elsewhere is written too; such an
// object is never handed out again, and a change made to it afterwards is
// lost (logged as a warning with the cause when it is released). Use from
// the GUI thread only.
class TRAVIK_EXPORT FolderSettings : public QObject
{
    Q_OBJECT
public:
    using Ptr = std::shared_ptr<FolderSettings>;

    static Ptr forCollection(const Ombrel::Collection &coll, bool writeConfig = true);
    // Empties the cache; objects still held elsewhere live until released.
    static void clearCache();
    // Sets the display format of every cached object back to the global one.
    static void resetHtmlFormat();
    static QString configGroupName(const Ombrel::Collection &col);

    ~FolderSettings() override;

    void setCollection(const Ombrel::Collection &collection);

    void setMailingListEnabled(bool enabled);
    bool isMailingListEnabled() const;
    void setMailingList(const Nucra::MailingList &mlist);
    Nucra::MailingList mailingList() const;
    // The address of the list's first mailto (or scheme-less) posting URL.
    QString mailingListPostAddress() const;

    void setUseDefaultIdentity(bool useDefaultIdentity);
    bool useDefaultIdentity() const;
    void setIdentity(uint identity);
    // The fall-back identity when the folder uses the default one, else its own.
    uint identity() const;
    // The account's identity when its resource names one, else the stored one.
    uint fallBackIdentity() const;

    void setPutRepliesInSameFolder(bool b);
    bool putRepliesInSameFolder() const;
    void setHideInSelectionDialog(bool hide);
    bool hideInSelectionDialog() const;
    void setFormatMessage(Vistel::Viewer::DisplayFormatMessage formatMessage);
    Vistel::Viewer::DisplayFormatMessage formatMessage() const;
    void setFolderHtmlLoadExtPreference(bool loadExt);
    bool folderHtmlLoadExtPreference() const;
    void setShortcut(const QKeySequence &shortcut);
    const QKeySequence &shortcut() const;

    bool isWriteConfig() const;
    void setWriteConfig(bool writeConfig);

    // Reads the folder's settings afresh; changes not written yet give way.
    void readConfig();
    // Writes the settings changed through this object since it last read or
    // wrote them; every other object of the folder takes them over.
    void writeConfig() const;

    // Facts read from the folder each time.
    QString name() const;
    bool isValid() const;
    bool isSystemFolder() const;
    bool isStructural() const;
    bool isReadOnly() const;
    bool canDeleteMessages() const;
    bool canCreateMessages() const;
    Ombrel::Collection::Rights rights() const;
    Ombrel::CollectionStatistics statistics() const;
    qint64 count() const;

protected Q_SLOTS:
    void slotIdentitiesChanged();

protected:
    explicit FolderSettings(const Ombrel::Collection &col, bool writeconfig);

private:
    friend struct FolderSettingsRegistry;

    // The settings written as one, each changed through one setter or two.
    enum Setting { MailingListEnabledSetting, MailingListSetting, IdentitySetting, PutRepliesSetting, HideSetting,
                   FormatSetting, HtmlLoadExtSetting, ShortcutSetting, SettingCount };
    // Whether the object was read for the host registered now, and if not,
    // why: only an object read for it writes into it.
    enum class HostLink : quint8 { Registered, NoneWhenRead, Unregistered, Replaced, KernelEnded };

    QString resource() const;
    void migrateIgnoreNewMail(const QString &groupName);
    void markChanged(Setting setting);
    bool hasUnwrittenChange() const;
    QString lostCause() const;
    void takeWritten(const FolderSettings &writer, Setting setting, quint64 change);

    Ombrel::Collection mCollection;
    bool mMailingListEnabled = false;
    Nucra::MailingList mMailingList;
    bool mUseDefaultIdentity = true;
    uint mIdentity = 0;
    Vistel::Viewer::DisplayFormatMessage mFormatMessage = Vistel::Viewer::Unknown;
    bool mPutRepliesInSameFolder = false;
    bool mHideInSelectionDialog = false;
    bool mFolderHtmlLoadExtPreference = false;
    QKeySequence mShortcut;
    bool mWriteConfig = true;
    // Per setting, when it was last changed through this object and not yet
    // written (a process-wide count of changes; 0: not changed since read or
    // written).
    mutable std::array<quint64, SettingCount> mUnwrittenChanges{};
    HostLink mHostLink = HostLink::NoneWhenRead;
    // The stored "Shortcut" text when it names a key Qt does not know: Qt
    // cannot write such a sequence back, so the text is kept for writing
    // while the shortcut is not changed.
    QString mUnknownKeyShortcutText;
};
}
