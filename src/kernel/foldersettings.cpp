#include "kernel/foldersettings.h"
#include "kernel/foldersettings_p.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/resourcereadconfigfile.h"
#include "kernel/travik_debug.h"

#include "ombrel/collectionjobs.h"
#include "ombrel/newmailnotifierattribute.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvidentity/identitymanager.h"

#include <QGlobalStatic>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Travik;

namespace
{
const QLatin1String mailingListEnabledKey("MailingListEnabled");
const QLatin1String useDefaultIdentityKey("UseDefaultIdentity");
const QLatin1String identityKey("Identity");
const QLatin1String putRepliesKey("PutRepliesInSameFolder");
// Read for every folder a selection dialog lists: kept as strings rather
// than made from Latin-1 at each read.
const QString hideInSelectionKey = QStringLiteral("HideInSelectionDialog");
const QString ignoreNewMailKey = QStringLiteral("IgnoreNewMail");
const QLatin1String shortcutKey("Shortcut");
const QLatin1String displayFormatKey("displayFormatOverride");
const QLatin1String htmlLoadExternalKey("htmlLoadExternalOverride");
// What a folder's group name starts with, its id following.
const QLatin1String folderGroupPrefix("Folder-");

// Every change of any folder's settings counts this up. A plain integer, so
// that it outlives every static that may change settings while it ends.
quint64 s_changeCount = 0;

// Whether the last host left because the process-wide kernel ended, for the
// warnings about what that lost.
bool s_kernelEnded = false;

// Every settings object alive, cached or not, by folder. Behind a plain
// pointer, made with the first object and deleted with the last, rather
// than a static object: objects held by other statics may be released after
// the library's own statics ended, in whatever order, and must still find
// the others of their folder.
QMultiHash<Ombrel::Collection::Id, FolderSettings *> *s_live = nullptr;

// The registered host interface, or null when there is none to read and
// write through (no kernel, or nothing registered). The library's cache may
// have ended before the host: that does not matter.
IKernel *hostKernel()
{
    Kernel *kernel = Kernel::existingSelf();
    return kernel ? kernel->kernelIf() : nullptr;
}

QString noHostCause()
{
    return s_kernelEnded ? QStringLiteral("the library's kernel has ended") : QStringLiteral("no host interface is registered");
}
}

namespace Travik
{
// What ties the live objects of a folder together, and to the host they
// were read for.
struct FolderSettingsRegistry {
    static void add(FolderSettings *settings)
    {
        if (!s_live) {
            s_live = new QMultiHash<Ombrel::Collection::Id, FolderSettings *>;
        }
        s_live->insert(settings->mCollection.id(), settings);
    }

    static void remove(FolderSettings *settings, Ombrel::Collection::Id id)
    {
        s_live->remove(id, settings);
        if (s_live->isEmpty()) {
            delete std::exchange(s_live, nullptr);
        }
    }

    static QList<FolderSettings *> all()
    {
        return s_live ? s_live->values() : QList<FolderSettings *>();
    }

    // A change written through one object is what every other object of
    // the folder read for the same host answers from now on.
    static void shareWritten(const FolderSettings &writer, FolderSettings::Setting setting, quint64 change)
    {
        if (!s_live) {
            return;
        }
        for (auto it = s_live->constFind(writer.mCollection.id()); it != s_live->cend() && it.key() == writer.mCollection.id(); ++it) {
            FolderSettings *other = it.value();
            if (other != &writer && other->mHostLink == FolderSettings::HostLink::Registered) {
                other->takeWritten(writer, setting, change);
            }
        }
    }

    // Objects held elsewhere, written while the host can take them.
    static void writeHeld()
    {
        if (!hostKernel()) {
            return;
        }
        const QList<FolderSettings *> live = all();
        for (FolderSettings *settings : live) {
            if (settings->mHostLink == FolderSettings::HostLink::Registered && settings->mWriteConfig) {
                settings->writeConfig();
            }
        }
    }

    static void hostChanging(HostChange change)
    {
        // Objects released by flushing the cache write themselves, so the
        // cache is emptied while the leaving host still takes what they
        // write; when no host was registered, it held objects read without
        // one, which are not handed out to the host that comes.
        FolderSettings::clearCache();
        if (hostKernel()) {
            writeHeld();
            FolderSettings::HostLink why = FolderSettings::HostLink::Unregistered;
            if (change == HostChange::Replaced) {
                why = FolderSettings::HostLink::Replaced;
            } else if (change == HostChange::KernelEnded) {
                why = FolderSettings::HostLink::KernelEnded;
            }
            const QList<FolderSettings *> live = all();
            for (FolderSettings *settings : live) {
                if (settings->mHostLink == FolderSettings::HostLink::Registered) {
                    settings->mHostLink = why;
                }
            }
        }
        s_kernelEnded = change == HostChange::KernelEnded;
    }
};
}

namespace
{
// The per-folder cache. It may end before a host that is still registered
// (made after it, at process exit): the cached objects are written as the
// cache releases them and those held elsewhere after them, and objects
// made or released later still read and write through that host.
struct SettingsCache {
    QMap<Ombrel::Collection::Id, FolderSettings::Ptr> map;
    // The folders that have a group in the host's configuration, by id, as
    // listed at one revision of it: a selection dialog asks for every folder
    // it lists, and a folder without a group is not hidden, which is told
    // without putting its group's name together and looking it up.
    struct FolderGroups {
        std::weak_ptr<ZvSharedConfig> config;
        quint64 revision = 0;
        bool listed = false;
        QSet<Ombrel::Collection::Id> ids;
        // Folders read by their group's name since the revision changed,
        // and how many groups the last listing met: listing costs about
        // what reading as many folders by name does, so a revision is
        // listed only once that many were read, and asking never costs
        // more than twice what reading each by name did.
        qsizetype readsByName = 0;
        qsizetype groupsListed = 0;
    } folderGroups;
    ~SettingsCache()
    {
        QMap<Ombrel::Collection::Id, FolderSettings::Ptr> released;
        released.swap(map);
        released.clear();
        FolderSettingsRegistry::writeHeld();
    }
};
Q_GLOBAL_STATIC(SettingsCache, s_cache)

// The cache, or null once it was destroyed at process exit.
SettingsCache *settingsCache()
{
    return s_cache();
}

bool hasUnknownKey(const QKeySequence &sequence)
{
    for (int i = 0; i < sequence.count(); ++i) {
        if (sequence[i].key() == Qt::Key_unknown) {
            return true;
        }
    }
    return false;
}

ZvIdentityManagementCore::IdentityManager *identityManager()
{
    IKernel *host = hostKernel();
    return host ? host->identityManager() : nullptr;
}

uint defaultIdentityId()
{
    const auto manager = identityManager();
    return manager ? manager->defaultIdentity().uoid() : 0;
}

bool isKnownIdentity(uint id)
{
    const auto manager = identityManager();
    return manager && !manager->identityForUoid(id).isNull();
}

void syncHostConfig()
{
    if (IKernel *host = hostKernel()) {
        host->syncConfig();
    }
}

// Writes a flag only when it is set; a cleared flag removes the key.
void writeFlag(ZvConfigGroup &group, const QString &key, bool value)
{
    if (value) {
        group.writeEntry(key, true);
    } else {
        group.deleteEntry(key);
    }
}
}

FolderSettings::Ptr FolderSettings::forCollection(const Ombrel::Collection &coll, bool writeConfig)
{
    SettingsCache *cache = settingsCache();
    if (!cache) {
        // The cache ended at process exit, maybe before the host: an object
        // of its own, read and written through the host as any other.
        return Ptr(new FolderSettings(coll, writeConfig));
    }
    QMap<Ombrel::Collection::Id, Ptr> &map = cache->map;
    Ptr settings = map.value(coll.id());
    if (settings) {
        settings->setCollection(coll);
        if (writeConfig) {
            settings->setWriteConfig(true);
        }
        return settings;
    }
    settings = Ptr(new FolderSettings(coll, writeConfig));
    map.insert(coll.id(), settings);
    return settings;
}

namespace
{
// Whether the folder may have a group in the configuration: false only when
// it surely has none.
bool mayHaveGroup(SettingsCache::FolderGroups &groups, const ZvSharedConfig::Ptr &config, Ombrel::Collection::Id id)
{
    const bool sameConfig = !groups.config.owner_before(config) && !config.owner_before(groups.config) && !groups.config.expired();
    if (!sameConfig || groups.revision != config->revision()) {
        groups.config = config;
        groups.revision = config->revision();
        groups.listed = false;
        groups.ids.clear();
        groups.readsByName = 0;
    }
    if (!groups.listed) {
        if (++groups.readsByName <= std::max<qsizetype>(64, groups.groupsListed)) {
            return true;
        }
        const QStringList names = config->groupList();
        for (const QString &name : names) {
            // A group that only looks like a folder's ("Folder-07") lists
            // the folder too, which is then read by its own group's name.
            if (name.startsWith(folderGroupPrefix)) {
                bool ok = false;
                const Ombrel::Collection::Id listed = QStringView(name).sliced(folderGroupPrefix.size()).toLongLong(&ok);
                if (ok) {
                    groups.ids.insert(listed);
                }
            }
        }
        groups.groupsListed = names.size();
        groups.listed = true;
    }
    return groups.ids.contains(id);
}
}

bool Travik::isHiddenInSelectionDialog(const Ombrel::Collection &collection)
{
    SettingsCache *cache = settingsCache();
    IKernel *host = hostKernel();
    if (cache && host && !cache->map.contains(collection.id())) {
        const ZvSharedConfig::Ptr config = host->config();
        if (config && !mayHaveGroup(cache->folderGroups, config, collection.id())) {
            return false;
        }
        const ZvConfigGroup group(config, FolderSettings::configGroupName(collection));
        // The old new-mail key is moved when the settings are read: that
        // stays as it was.
        if (!group.hasKey(ignoreNewMailKey)) {
            return group.readEntry(hideInSelectionKey, false);
        }
    }
    const FolderSettings::Ptr settings = FolderSettings::forCollection(collection, false);
    return settings && settings->hideInSelectionDialog();
}

void Travik::folderSettingsHostChanging(HostChange change)
{
    FolderSettingsRegistry::hostChanging(change);
}

void FolderSettings::clearCache()
{
    SettingsCache *cache = settingsCache();
    if (!cache) {
        return;
    }
    // Objects released here may write themselves; take them out of the map
    // first so that the cache is already empty while they do.
    QMap<Ombrel::Collection::Id, Ptr> released;
    released.swap(cache->map);
}

void FolderSettings::resetHtmlFormat()
{
    const SettingsCache *cache = settingsCache();
    if (!cache) {
        return;
    }
    for (const Ptr &settings : std::as_const(cache->map)) {
        // Following the global setting is no choice made for the folder:
        // only a format that differs counts as a change.
        if (settings->mFormatMessage != Vistel::Viewer::UseGlobalSetting) {
            settings->setFormatMessage(Vistel::Viewer::UseGlobalSetting);
        }
    }
}

QString FolderSettings::configGroupName(const Ombrel::Collection &col)
{
    // Asked for every folder a selection dialog lists: put together
    // directly rather than through a pattern.
    return folderGroupPrefix + QString::number(col.id());
}

FolderSettings::FolderSettings(const Ombrel::Collection &col, bool writeconfig)
    : mCollection(col)
    , mWriteConfig(writeconfig)
{
    FolderSettingsRegistry::add(this);
    mIdentity = defaultIdentityId();
    readConfig();
    if (const auto manager = identityManager()) {
        connect(manager, &ZvIdentityManagementCore::IdentityManager::changed, this, &FolderSettings::slotIdentitiesChanged);
    }
}

FolderSettings::~FolderSettings()
{
    FolderSettingsRegistry::remove(this, mCollection.id());
    if (mWriteConfig && hasUnwrittenChange()) {
        writeConfig();
    }
}

void FolderSettings::setCollection(const Ombrel::Collection &collection)
{
    const Ombrel::Collection::Id previous = mCollection.id();
    mCollection = collection;
    if (collection.id() != previous) {
        FolderSettingsRegistry::remove(this, previous);
        FolderSettingsRegistry::add(this);
    }
}

// Each setter call counts as a change of its setting, even when the object
// already holds the value: a user who confirms a value on one object wins
// over an earlier change made through another object of the folder.
void FolderSettings::setMailingListEnabled(bool enabled)
{
    mMailingListEnabled = enabled;
    markChanged(MailingListEnabledSetting);
    writeConfig();
}

bool FolderSettings::isMailingListEnabled() const
{
    return mMailingListEnabled;
}

void FolderSettings::setMailingList(const Nucra::MailingList &mlist)
{
    mMailingList = mlist;
    markChanged(MailingListSetting);
    writeConfig();
}

Nucra::MailingList FolderSettings::mailingList() const
{
    return mMailingList;
}

QString FolderSettings::mailingListPostAddress() const
{
    if (mMailingList.features() & Nucra::MailingList::Post) {
        const QList<QUrl> postUrls = mMailingList.postUrls();
        for (const QUrl &url : postUrls) {
            if (url.scheme() == QLatin1String("mailto") || url.scheme().isEmpty()) {
                return url.path(QUrl::FullyDecoded);
            }
        }
    }
    return {};
}

void FolderSettings::setUseDefaultIdentity(bool useDefaultIdentity)
{
    const bool changed = mUseDefaultIdentity != useDefaultIdentity;
    mUseDefaultIdentity = useDefaultIdentity;
    markChanged(IdentitySetting);
    if (mUseDefaultIdentity) {
        mIdentity = defaultIdentityId();
    }
    if (changed) {
        syncHostConfig();
    }
}

bool FolderSettings::useDefaultIdentity() const
{
    return mUseDefaultIdentity;
}

void FolderSettings::setIdentity(uint identity)
{
    const bool changed = mIdentity != identity;
    mIdentity = identity;
    markChanged(IdentitySetting);
    if (changed) {
        syncHostConfig();
    }
}

uint FolderSettings::identity() const
{
    return mUseDefaultIdentity ? fallBackIdentity() : mIdentity;
}

uint FolderSettings::fallBackIdentity() const
{
    const QString resourceName = resource();
    if (!resourceName.isEmpty()) {
        const ResourceReadConfigFile resourceFile(resourceName);
        const ZvConfigGroup cacheGroup = resourceFile.group(QStringLiteral("cache"));
        if (!cacheGroup.readEntry(QStringLiteral("UseDefaultIdentity"), true)) {
            const int accountIdentity = cacheGroup.readEntry(QStringLiteral("AccountIdentity"), -1);
            if (accountIdentity > 0 && isKnownIdentity(uint(accountIdentity))) {
                return uint(accountIdentity);
            }
        }
    }
    return mIdentity;
}

void FolderSettings::setPutRepliesInSameFolder(bool b)
{
    mPutRepliesInSameFolder = b;
    markChanged(PutRepliesSetting);
}

bool FolderSettings::putRepliesInSameFolder() const
{
    return mPutRepliesInSameFolder;
}

void FolderSettings::setHideInSelectionDialog(bool hide)
{
    mHideInSelectionDialog = hide;
    markChanged(HideSetting);
}

bool FolderSettings::hideInSelectionDialog() const
{
    return mHideInSelectionDialog;
}

void FolderSettings::setFormatMessage(Vistel::Viewer::DisplayFormatMessage formatMessage)
{
    mFormatMessage = formatMessage;
    markChanged(FormatSetting);
}

Vistel::Viewer::DisplayFormatMessage FolderSettings::formatMessage() const
{
    return mFormatMessage;
}

void FolderSettings::setFolderHtmlLoadExtPreference(bool loadExt)
{
    mFolderHtmlLoadExtPreference = loadExt;
    markChanged(HtmlLoadExtSetting);
}

bool FolderSettings::folderHtmlLoadExtPreference() const
{
    return mFolderHtmlLoadExtPreference;
}

void FolderSettings::setShortcut(const QKeySequence &shortcut)
{
    mShortcut = shortcut;
    markChanged(ShortcutSetting);
}

const QKeySequence &FolderSettings::shortcut() const
{
    return mShortcut;
}

bool FolderSettings::isWriteConfig() const
{
    return mWriteConfig;
}

void FolderSettings::setWriteConfig(bool writeConfig)
{
    mWriteConfig = writeConfig;
}

void FolderSettings::readConfig()
{
    IKernel *host = hostKernel();
    if (!host) {
        qCWarning(TRAVIK_LOG).noquote() << "Settings of folder" << mCollection.id() << "not read:" << noHostCause();
        return;
    }
    const QString groupName = configGroupName(mCollection);
    const ZvConfigGroup group(host->config(), groupName);
    // What was changed and not written gives way to what the host holds
    // now, and the object belongs to that host from now on.
    mUnwrittenChanges.fill(0);
    mHostLink = HostLink::Registered;

    mMailingListEnabled = group.readEntry(mailingListEnabledKey, false);
    mMailingList.readConfig(group);

    mUseDefaultIdentity = group.readEntry(useDefaultIdentityKey, true);
    mIdentity = group.readEntry(identityKey, defaultIdentityId());
    slotIdentitiesChanged();

    mPutRepliesInSameFolder = group.readEntry(putRepliesKey, false);
    mHideInSelectionDialog = group.readEntry(hideInSelectionKey, false);

    if (group.hasKey(ignoreNewMailKey)) {
        migrateIgnoreNewMail(groupName);
    }

    // Read again, an empty text clears a shortcut set since.
    const QString shortcut = group.readEntry(shortcutKey, QString());
    mShortcut = QKeySequence();
    mUnknownKeyShortcutText.clear();
    if (!shortcut.isEmpty()) {
        // A key Qt cannot name reads as an unknown key, which no key press
        // matches: the sequence never fires, as it never could.
        mShortcut = QKeySequence(shortcut, QKeySequence::NativeText);
        mUnknownKeyShortcutText = hasUnknownKey(mShortcut) ? shortcut : QString();
    }

    mFormatMessage = static_cast<Vistel::Viewer::DisplayFormatMessage>(group.readEntry(displayFormatKey, int(Vistel::Viewer::UseGlobalSetting)));
    mFolderHtmlLoadExtPreference = group.readEntry(htmlLoadExternalKey, false);
}

// The old "IgnoreNewMail" key moves into the folder's new-mail-notifier
// attribute. The key is removed only once the folder was stored with the
// attribute, so a failed update is tried again on the next reading.
void FolderSettings::migrateIgnoreNewMail(const QString &groupName)
{
    IKernel *host = hostKernel();
    ZvConfigGroup group(host->config(), groupName);
    if (!group.readEntry(ignoreNewMailKey, false)) {
        group.deleteEntry(ignoreNewMailKey);
        return;
    }
    auto attribute = mCollection.attribute<Ombrel::NewMailNotifierAttribute>(Ombrel::Collection::AddIfMissing);
    attribute->setIgnoreNewMail(true);
    auto job = new Ombrel::CollectionModifyJob(mCollection, this);
    const Ombrel::Collection::Id id = mCollection.id();
    connect(job, &ZvJob::result, this, [groupName, id](ZvJob *job) {
        if (job->error()) {
            qCWarning(TRAVIK_LOG) << "Folder" << id << "could not be marked to ignore new mail, keeping its old setting:" << job->errorString();
            return;
        }
        IKernel *host = hostKernel();
        if (!host) {
            return;
        }
        ZvConfigGroup group(host->config(), groupName);
        group.deleteEntry(ignoreNewMailKey);
    });
}

void FolderSettings::writeConfig() const
{
    const QString resourceName = resource();
    if (resourceName.isEmpty()) {
        return;
    }
    IKernel *host = hostKernel();
    if (!host || mHostLink != HostLink::Registered) {
        // Written for the host it was read for when that one left (or read
        // without one): what changed since is lost.
        if (!host || hasUnwrittenChange()) {
            qCWarning(TRAVIK_LOG).noquote() << "Settings of folder" << mCollection.id() << "not written:" << lostCause();
        }
        return;
    }
    ZvConfigGroup group(host->config(), configGroupName(mCollection));
    // The changes written, handed to the folder's other objects at the end.
    std::array<quint64, SettingCount> written{};
    const auto takeChange = [this, &written](Setting setting) {
        written[setting] = std::exchange(mUnwrittenChanges[setting], 0);
        return written[setting] != 0;
    };

    if (takeChange(MailingListEnabledSetting)) {
        writeFlag(group, mailingListEnabledKey, mMailingListEnabled);
    }
    if (takeChange(MailingListSetting)) {
        mMailingList.writeConfig(group);
    }

    if (takeChange(IdentitySetting)) {
        if (mUseDefaultIdentity) {
            group.deleteEntry(useDefaultIdentityKey);
            group.deleteEntry(identityKey);
        } else {
            group.writeEntry(useDefaultIdentityKey, false);
            // Reading restores a missing "Identity" as the default identity,
            // so only that value may be left out without losing the folder's
            // choice.
            if (mIdentity == defaultIdentityId()) {
                group.deleteEntry(identityKey);
            } else {
                group.writeEntry(identityKey, mIdentity);
            }
        }
    }

    if (takeChange(PutRepliesSetting)) {
        writeFlag(group, putRepliesKey, mPutRepliesInSameFolder);
    }
    if (takeChange(HideSetting)) {
        writeFlag(group, hideInSelectionKey, mHideInSelectionDialog);
    }

    if (takeChange(ShortcutSetting)) {
        if (mShortcut.isEmpty()) {
            group.deleteEntry(shortcutKey);
        } else if (!mUnknownKeyShortcutText.isEmpty() && mShortcut == QKeySequence(mUnknownKeyShortcutText, QKeySequence::NativeText)) {
            // Qt would write "C,rla" as "C, ", which reads back as the plain
            // key C: a shortcut that never fired would start firing on C.
            group.writeEntry(shortcutKey, mUnknownKeyShortcutText);
        } else {
            group.writeEntry(shortcutKey, mShortcut.toString(QKeySequence::PortableText));
        }
    }

    if (takeChange(FormatSetting)) {
        switch (mFormatMessage) {
        case Vistel::Viewer::UseGlobalSetting:
            group.deleteEntry(displayFormatKey);
            break;
        case Vistel::Viewer::Text:
        case Vistel::Viewer::Html:
            group.writeEntry(displayFormatKey, int(mFormatMessage));
            break;
        case Vistel::Viewer::Unknown:
            break;
        }
    }
    if (takeChange(HtmlLoadExtSetting)) {
        writeFlag(group, htmlLoadExternalKey, mFolderHtmlLoadExtPreference);
    }

    for (int setting = 0; setting < SettingCount; ++setting) {
        if (written[setting] != 0) {
            FolderSettingsRegistry::shareWritten(*this, Setting(setting), written[setting]);
        }
    }
}

void FolderSettings::markChanged(Setting setting)
{
    mUnwrittenChanges[setting] = ++s_changeCount;
}

bool FolderSettings::hasUnwrittenChange() const
{
    return std::any_of(mUnwrittenChanges.cbegin(), mUnwrittenChanges.cend(), [](quint64 change) {
        return change != 0;
    });
}

// Why a change cannot be written now.
QString FolderSettings::lostCause() const
{
    switch (mHostLink) {
    case HostLink::Unregistered:
        return QStringLiteral("changed after the host it was read for unregistered");
    case HostLink::Replaced:
        return QStringLiteral("changed after another host replaced the one it was read for");
    case HostLink::KernelEnded:
        return QStringLiteral("changed after the library's kernel ended");
    case HostLink::NoneWhenRead:
        if (hostKernel()) {
            return QStringLiteral("read before the host registered");
        }
        break;
    case HostLink::Registered:
        break;
    }
    return noHostCause();
}

// A change written through another object of the folder. A later change of
// this object's own stays: it is written later and wins then.
void FolderSettings::takeWritten(const FolderSettings &writer, Setting setting, quint64 change)
{
    if (mUnwrittenChanges[setting] > change) {
        return;
    }
    mUnwrittenChanges[setting] = 0;
    switch (setting) {
    case MailingListEnabledSetting:
        mMailingListEnabled = writer.mMailingListEnabled;
        break;
    case MailingListSetting:
        mMailingList = writer.mMailingList;
        break;
    case IdentitySetting:
        mUseDefaultIdentity = writer.mUseDefaultIdentity;
        mIdentity = writer.mIdentity;
        break;
    case PutRepliesSetting:
        mPutRepliesInSameFolder = writer.mPutRepliesInSameFolder;
        break;
    case HideSetting:
        mHideInSelectionDialog = writer.mHideInSelectionDialog;
        break;
    case FormatSetting:
        mFormatMessage = writer.mFormatMessage;
        break;
    case HtmlLoadExtSetting:
        mFolderHtmlLoadExtPreference = writer.mFolderHtmlLoadExtPreference;
        break;
    case ShortcutSetting:
        mShortcut = writer.mShortcut;
        mUnknownKeyShortcutText = writer.mUnknownKeyShortcutText;
        break;
    case SettingCount:
        break;
    }
}

void FolderSettings::slotIdentitiesChanged()
{
    const uint defaultId = defaultIdentityId();
    if (mUseDefaultIdentity) {
        mIdentity = defaultId;
    }
    if (!isKnownIdentity(mIdentity)) {
        mIdentity = defaultId;
        mUseDefaultIdentity = true;
    }
}

QString FolderSettings::resource() const
{
    QString resourceName = mCollection.resource();
    if (resourceName.isEmpty()) {
        Kernel *kernel = Kernel::existingSelf();
        const Ombrel::Collection col = kernel ? kernel->collectionFromId(mCollection.id()) : Ombrel::Collection();
        if (col.isValid()) {
            resourceName = col.resource();
        }
    }
    return resourceName;
}

QString FolderSettings::name() const
{
    return mCollection.name();
}

bool FolderSettings::isValid() const
{
    return mCollection.isValid();
}

bool FolderSettings::isSystemFolder() const
{
    return Kernel::self()->isSystemFolderCollection(mCollection);
}

bool FolderSettings::isStructural() const
{
    return mCollection.contentMimeTypes().isEmpty();
}

bool FolderSettings::isReadOnly() const
{
    // Read-only as the default-folder check sees it: none of the rights to
    // change, create or delete messages or folders.
    return (static_cast<int>(mCollection.rights()) & 0x3f) == 0;
}

bool FolderSettings::canDeleteMessages() const
{
    return mCollection.rights() & Ombrel::Collection::CanDeleteItem;
}

bool FolderSettings::canCreateMessages() const
{
    return mCollection.rights() & Ombrel::Collection::CanCreateItem;
}

Ombrel::Collection::Rights FolderSettings::rights() const
{
    return mCollection.rights();
}

Ombrel::CollectionStatistics FolderSettings::statistics() const
{
    return mCollection.statistics();
}

qint64 FolderSettings::count() const
{
    return mCollection.statistics().count();
}

#include "moc_foldersettings.cpp"
