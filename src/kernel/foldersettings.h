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
// settings when it is finally released. When the host unregisters its
// IKernel, the cache is flushed (clearCache()) and every such object still
// held elsewhere is written too; a change made to it after that is lost (and
// logged as a warning when it is released). An object that left the cache
// while held is a second copy beside the folder's next one: each writes only
// the settings changed through it, and never over a later change written
// through another copy. Use from the GUI thread only.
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
    // wrote them.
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
    // The settings written as one, each changed through one setter or two.
    enum Setting { MailingListEnabledSetting, MailingListSetting, IdentitySetting, PutRepliesSetting, HideSetting,
                   FormatSetting, HtmlLoadExtSetting, ShortcutSetting, SettingCount };

    QString resource() const;
    void migrateIgnoreNewMail(const QString &groupName);
    void markChanged(Setting setting);
    bool hasUnwrittenChange() const;
    bool takeChange(Setting setting) const;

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
    // The host the object was read for (counted up each time a host leaves):
    // once its settings were written for a leaving host, it writes no more.
    quint64 mHostGeneration = 0;
    // The stored "Shortcut" text when it names a key Qt does not know: Qt
    // cannot write such a sequence back, so the text is kept for writing
    // while the shortcut is not changed.
    QString mUnknownKeyShortcutText;
};
}
