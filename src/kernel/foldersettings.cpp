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

// The per-folder cache, and every object alive whether cached or not. Its
// destruction at process exit marks the teardown: objects released then are
// not written, since the host's interfaces that writing goes through may
// already be gone.
struct SettingsCache {
    QMap<Ombrel::Collection::Id, FolderSettings::Ptr> map;
    QSet<FolderSettings *> alive;
    // Per folder and setting, the change last written to the host's file, so
    // that an older copy of the folder's settings never writes over it.
    QHash<std::pair<Ombrel::Collection::Id, int>, quint64> written;
    // Counted up each time a host leaves.
    quint64 hostGeneration = 0;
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
    bool tornDown = false;
    ~SettingsCache()
    {
        tornDown = true;
        map.clear();
    }
};
Q_GLOBAL_STATIC(SettingsCache, s_cache)

// Every change of any folder's settings counts this up. A plain integer, so
// that it outlives every static that may change settings while it ends.
quint64 s_changeCount = 0;

// The cache, or null once it was destroyed at process exit: a host or
// widget released by another static's destructor may come later, whatever
// the order the statics end in.
SettingsCache *settingsCache()
{
    return s_cache();
}

// The registered host interface, or null when writing or reading through it
// is not possible (no kernel, nothing registered, process teardown).
IKernel *hostKernel()
{
    const SettingsCache *cache = settingsCache();
    if (!cache || cache->tornDown) {
        return nullptr;
    }
    Kernel *kernel = Kernel::existingSelf();
    return kernel ? kernel->kernelIf() : nullptr;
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
        // Process teardown: an object of its own, which can neither read
        // nor write.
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

void Travik::writeFolderSettingsForLeavingHost()
{
    SettingsCache *cache = settingsCache();
    if (!cache) {
        // Process teardown: the cache's end let every object go unwritten.
        return;
    }
    FolderSettings::clearCache();
    // Objects held elsewhere outlive the cache and would be released once
    // the host is gone: write them while it can still take their settings.
    for (FolderSettings *settings : std::as_const(cache->alive)) {
        if (settings->isWriteConfig()) {
            settings->writeConfig();
        }
    }
    // They belong to the leaving host: none writes into a later one.
    ++cache->hostGeneration;
    cache->written.clear();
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
        settings->setFormatMessage(Vistel::Viewer::UseGlobalSetting);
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
    if (SettingsCache *cache = settingsCache()) {
        cache->alive.insert(this);
        mHostGeneration = cache->hostGeneration;
    }
    mIdentity = defaultIdentityId();
    readConfig();
    if (const auto manager = identityManager()) {
        connect(manager, &ZvIdentityManagementCore::IdentityManager::changed, this, &FolderSettings::slotIdentitiesChanged);
    }
}

FolderSettings::~FolderSettings()
{
    SettingsCache *cache = settingsCache();
    if (cache) {
        cache->alive.remove(this);
    }
    if (!mWriteConfig) {
        return;
    }
    if (!hostKernel() || mHostGeneration != cache->hostGeneration) {
        // What was written when the host unregistered is kept; only a change
        // made since is lost.
        if (hasUnwrittenChange()) {
            qCWarning(TRAVIK_LOG) << "Settings of folder" << mCollection.id()
                                  << "not written: the host's interfaces are gone (changed after the host unregistered)";
        }
        return;
    }
    writeConfig();
}

void FolderSettings::setCollection(const Ombrel::Collection &collection)
{
    mCollection = collection;
}

void FolderSettings::setMailingListEnabled(bool enabled)
{
    if (mMailingListEnabled != enabled) {
        mMailingListEnabled = enabled;
        markChanged(MailingListEnabledSetting);
        writeConfig();
    }
}

bool FolderSettings::isMailingListEnabled() const
{
    return mMailingListEnabled;
}

void FolderSettings::setMailingList(const Nucra::MailingList &mlist)
{
    if (mMailingList == mlist) {
        return;
    }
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
    if (mUseDefaultIdentity == useDefaultIdentity) {
        return;
    }
    mUseDefaultIdentity = useDefaultIdentity;
    markChanged(IdentitySetting);
    if (mUseDefaultIdentity) {
        mIdentity = defaultIdentityId();
    }
    syncHostConfig();
}

bool FolderSettings::useDefaultIdentity() const
{
    return mUseDefaultIdentity;
}

void FolderSettings::setIdentity(uint identity)
{
    if (mIdentity != identity) {
        mIdentity = identity;
        markChanged(IdentitySetting);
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
    if (mPutRepliesInSameFolder != b) {
        mPutRepliesInSameFolder = b;
        markChanged(PutRepliesSetting);
    }
}

bool FolderSettings::putRepliesInSameFolder() const
{
    return mPutRepliesInSameFolder;
}

void FolderSettings::setHideInSelectionDialog(bool hide)
{
    if (mHideInSelectionDialog != hide) {
        mHideInSelectionDialog = hide;
        markChanged(HideSetting);
    }
}

bool FolderSettings::hideInSelectionDialog() const
{
    return mHideInSelectionDialog;
}

void FolderSettings::setFormatMessage(Vistel::Viewer::DisplayFormatMessage formatMessage)
{
    if (mFormatMessage != formatMessage) {
        mFormatMessage = formatMessage;
        markChanged(FormatSetting);
    }
}

Vistel::Viewer::DisplayFormatMessage FolderSettings::formatMessage() const
{
    return mFormatMessage;
}

void FolderSettings::setFolderHtmlLoadExtPreference(bool loadExt)
{
    if (mFolderHtmlLoadExtPreference != loadExt) {
        mFolderHtmlLoadExtPreference = loadExt;
        markChanged(HtmlLoadExtSetting);
    }
}

bool FolderSettings::folderHtmlLoadExtPreference() const
{
    return mFolderHtmlLoadExtPreference;
}

void FolderSettings::setShortcut(const QKeySequence &shortcut)
{
    if (mShortcut != shortcut) {
        mShortcut = shortcut;
        markChanged(ShortcutSetting);
    }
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
        qCWarning(TRAVIK_LOG) << "Settings of folder" << mCollection.id() << "not read: no host interface is registered";
        return;
    }
    const QString groupName = configGroupName(mCollection);
    const ZvConfigGroup group(host->config(), groupName);
    // What was changed and not written gives way to what the host holds now.
    mUnwrittenChanges.fill(0);
    mHostGeneration = settingsCache()->hostGeneration;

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

    const QString shortcut = group.readEntry(shortcutKey, QString());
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
    if (!host) {
        qCWarning(TRAVIK_LOG) << "Settings of folder" << mCollection.id() << "not written: no host interface is registered";
        return;
    }
    if (mHostGeneration != settingsCache()->hostGeneration) {
        // Written for the host it was read for when that one left; what
        // changed since is lost, and said so when the object goes.
        return;
    }
    ZvConfigGroup group(host->config(), configGroupName(mCollection));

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

// Another copy of the folder's settings (one that left the cache while held,
// and the folder's next one) may have written a later change of the same
// setting: that one stays. The change counts as written either way.
bool FolderSettings::takeChange(Setting setting) const
{
    const quint64 change = std::exchange(mUnwrittenChanges[setting], 0);
    if (change == 0) {
        return false;
    }
    quint64 &written = settingsCache()->written[{mCollection.id(), int(setting)}];
    if (change < written) {
        return false;
    }
    written = change;
    return true;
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
