#include "zvconfig/zvconfig.h"

#include "zvconfig_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace
{
constexpr int LockTimeoutMs = 5000;

QString defaultConfigName()
{
    const QString app = QCoreApplication::applicationName();
    return (app.isEmpty() ? u"zvconfig"_s : app) + u"rc"_s;
}

// Files of that name in the location's directories, lowest priority first,
// without the user's own file.
QStringList systemFiles(QStandardPaths::StandardLocation type, const QString &name, const QString &userPath)
{
    QStringList files = QStandardPaths::locateAll(type, name);
    files.removeAll(userPath);
    std::reverse(files.begin(), files.end());
    return files;
}
}

bool ZvConfigPrivate::readBytes(const QString &filePath, QByteArray &bytes)
{
    bytes.clear();
    QFile file(filePath);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(ZVCONFIG_LOG) << "Cannot read configuration file" << filePath << ":" << file.errorString();
        return false;
    }
    bytes = file.readAll();
    return true;
}

int ZvConfigPrivate::parseBytes(const QString &filePath, const QByteArray &bytes, ZvConfigContent &into)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    int firstBad = 0;
    const int bad = into.parse(text, &firstBad);
    if (bad > 0) {
        qCWarning(ZVCONFIG_LOG).nospace() << "Configuration file " << filePath << ": ignored " << bad
                                          << " line(s) that could not be read, the first one is line " << firstBad;
    }
    return bad;
}

bool ZvConfigPrivate::readFile(const QString &filePath, ZvConfigContent &into)
{
    QByteArray bytes;
    if (!readBytes(filePath, bytes)) {
        return false;
    }
    parseBytes(filePath, bytes, into);
    return true;
}

void ZvConfigPrivate::forgetDisk()
{
    diskKnown = false;
    userIsDiskWithPending = false;
    diskBytes.clear();
}

void ZvConfigPrivate::load()
{
    ++revision;
    defaults = ZvConfigContent();
    const bool relative = !QDir::isAbsolutePath(name);
    if (flags & ZvConfig::IncludeGlobals) {
        for (const QString &file : systemFiles(type, u"zvglobals"_s, QString())) {
            ZvConfigContent layer;
            readFile(file, layer);
            defaults.mergeOver(layer);
        }
    }
    if (relative && (flags & ZvConfig::CascadeConfig)) {
        for (const QString &file : systemFiles(type, name, path)) {
            ZvConfigContent layer;
            readFile(file, layer);
            defaults.mergeOver(layer);
        }
    }
    // The user's file is read afresh, but parsed only when it differs from
    // what this object last read or wrote, or when the view is not that
    // file with the pending changes applied: another writer's changes are
    // read, an unchanged file leaves the view as it is.
    QByteArray bytes;
    const bool readable = readBytes(path, bytes);
    if (readable && diskKnown && bytes == diskBytes && userIsDiskWithPending) {
        // The view already is that file with the pending changes applied.
        return;
    }
    user = ZvConfigContent();
    if (readable && diskKnown && bytes == diskBytes) {
        parseBytes(path, bytes, user);
    } else {
        forgetDisk();
        if (readable && parseBytes(path, bytes, user) == 0) {
            diskBytes = bytes;
            diskKnown = true;
        }
    }
    for (qsizetype i = 0; i < pending.size(); ++i) {
        apply(user, pending.at(i));
    }
    userIsDiskWithPending = diskKnown;
}

void ZvConfigPrivate::apply(ZvConfigContent &content, const Change &change)
{
    switch (change.kind) {
    case Change::SetEntry:
        content.setUnlessImmutable(change.group, change.key, change.raw);
        break;
    case Change::RemoveEntry:
        if (!content.isEntryImmutable(change.group, change.key)) {
            content.remove(change.group, change.key);
        }
        break;
    case Change::RemoveGroup:
        content.removeGroupTree(change.group);
        break;
    case Change::Dropped:
        break;
    }
}

void ZvConfigPrivate::record(Change &&change, bool addedKey)
{
    // Only the last change of a key counts; a group deletion covers every
    // earlier change inside the group and its subgroups. The earlier changes
    // are found through the index: searching the list for them would make
    // writing a file key by key, or deleting its groups one by one, take
    // time quadratic in the size of the file.
    const auto drop = [this](qsizetype position) {
        pending[position].kind = Change::Dropped;
        ++droppedCount;
        userIsDiskWithPending = false;
    };
    const qsizetype position = pending.size();
    if (change.kind == Change::RemoveGroup) {
        const QStringList covered = pendingGroups.tree(change.group);
        if (!covered.isEmpty()) {
            lastPending = nullptr;
        }
        for (const QString &group : covered) {
            pendingGroups.remove(group);
            const PendingGroup earlier = pendingByGroup.take(group);
            for (const qsizetype earlierPosition : earlier.keys) {
                drop(earlierPosition);
            }
            for (const qsizetype earlierPosition : earlier.added) {
                drop(earlierPosition);
            }
            if (earlier.removal >= 0) {
                drop(earlier.removal);
            }
        }
        pendingGroup(change.group).removal = position;
    } else {
        PendingGroup &group = pendingGroup(change.group);
        if (!group.indexed && change.kind == Change::SetEntry && addedKey && addedKeysAreNew) {
            // A group is mostly written whole: room for its keys at once
            // rather than a list grown key by key.
            if (group.added.isEmpty()) {
                group.added.reserve(32);
            }
            group.added.append(position);
        } else {
            if (!group.indexed) {
                for (const qsizetype listed : std::as_const(group.added)) {
                    group.keys.insert(pending.at(listed).key, listed);
                }
                group.added.clear();
                group.indexed = true;
            }
            // One lookup of the key, replaced in place when it had an
            // earlier change.
            const qsizetype before = group.keys.size();
            qsizetype &slot = group.keys[change.key];
            if (group.keys.size() == before) {
                drop(slot);
            }
            slot = position;
        }
    }
    pending.append(std::move(change));
    // Once dropped changes are most of the list, it is rebuilt without them:
    // writing one key over and over would otherwise grow it with every write
    // until the next sync.
    if (droppedCount > pending.size() / 2) {
        pending.removeDropped();
        pendingByGroup.clear();
        pendingGroups.clear();
        lastPending = nullptr;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const Change &c = pending.at(i);
            PendingGroup &group = pendingGroup(c.group);
            if (c.kind == Change::RemoveGroup) {
                group.removal = i;
            } else {
                group.indexed = true;
                group.keys.insert(c.key, i);
            }
        }
        droppedCount = 0;
    }
}

ZvConfigPrivate::PendingGroup &ZvConfigPrivate::pendingGroup(const QString &name)
{
    if (lastPending && ZvConfigFormat::sameText(lastPendingName, name)) {
        return *lastPending;
    }
    auto it = pendingByGroup.find(name);
    if (it == pendingByGroup.end()) {
        pendingGroups.insert(name);
        it = pendingByGroup.insert(name, PendingGroup());
    }
    lastPendingName = name;
    lastPending = &it.value();
    return *lastPending;
}

void ZvConfigPrivate::clearPending()
{
    lastPending = nullptr;
    addedKeysAreNew = true;
    pending.clear();
    pendingByGroup.clear();
    pendingGroups.clear();
    droppedCount = 0;
}

void ZvConfigPrivate::dropPending()
{
    // The view keeps the dropped changes (they stay in memory only), so it
    // is no longer the file with the pending changes applied: a later sync
    // must start from the file, or it would write them after all.
    if (!pending.isEmpty()) {
        userIsDiskWithPending = false;
    }
    clearPending();
}

void ZvConfigPrivate::change(Change c, ZvConfig::WriteConfigFlags writeFlags)
{
    switch (c.kind) {
    case Change::SetEntry: {
        // Checked and set in one go: writing is the common case.
        if (defaults.isEntryImmutable(c.group, c.key)) {
            return;
        }
        const ZvConfigContent::SetResult result = user.setUnlessImmutable(c.group, c.key, c.raw);
        if (result != ZvConfigContent::SetResult::Changed && result != ZvConfigContent::SetResult::Added) {
            return;
        }
        ++revision;
        remember(std::move(c), writeFlags, result == ZvConfigContent::SetResult::Added);
        return;
    }
    case Change::RemoveEntry:
        if (isEntryImmutable(c.group, c.key) || !user.find(c.group, c.key)) {
            return;
        }
        break;
    case Change::RemoveGroup:
        if (isGroupImmutable(c.group) || !user.hasEntriesBelow(c.group)) {
            return;
        }
        break;
    case Change::Dropped:
        return;
    }
    apply(user, c);
    ++revision;
    remember(std::move(c), writeFlags);
}

void ZvConfigPrivate::remember(Change &&c, ZvConfig::WriteConfigFlags writeFlags, bool addedKey)
{
    if ((writeFlags & ZvConfig::Persistent) && !readOnly) {
        record(std::move(c), addedKey);
    } else {
        userIsDiskWithPending = false;
        addedKeysAreNew = false;
    }
}

const ZvConfigEntry *ZvConfigPrivate::lookup(const QString &group, const QString &key) const
{
    const ZvConfigEntry *fallback = defaults.find(group, key);
    if (fallback && defaults.isEntryImmutable(group, key)) {
        return fallback;
    }
    const ZvConfigEntry *own = user.find(group, key);
    return own ? own : fallback;
}

bool ZvConfigPrivate::isEntryImmutable(const QString &group, const QString &key) const
{
    return defaults.isEntryImmutable(group, key) || user.isEntryImmutable(group, key);
}

bool ZvConfigPrivate::isGroupImmutable(const QString &group) const
{
    return defaults.isGroupImmutable(group) || user.isGroupImmutable(group);
}

bool ZvConfigPrivate::hasEntriesBelow(const QString &group) const
{
    return user.hasEntriesBelow(group) || defaults.hasEntriesBelow(group);
}

QStringList ZvConfigPrivate::childGroups(const QString &group) const
{
    // One pass over each layer's groups, looking at the names where they
    // stand: the filter file's groups are listed on every save, and a file
    // with many groups (a damaged or hostile one too) must not make listing
    // them quadratic.
    const QString prefix = group.isEmpty() ? QString() : group + ZvConfigFormat::GroupSeparator;
    struct Child {
        QStringView component;
        const QString *name; // the whole group name when it is the component
        bool withEntries;
    };
    QList<Child> children; // in order of first appearance
    QHash<QStringView, qsizetype> seen;
    seen.reserve(user.groupsInOrder().size());
    for (const ZvConfigContent *layer : {&user, &defaults}) {
        const QMap<quint64, QString> &order = layer->groupsInOrder();
        for (const QString &name : order) {
            if (name.isEmpty() || name.size() <= prefix.size() || !name.startsWith(prefix)) {
                continue;
            }
            const QStringView rest = QStringView(name).sliced(prefix.size());
            const qsizetype end = rest.indexOf(ZvConfigFormat::GroupSeparator);
            const QStringView component = end < 0 ? rest : rest.first(end);
            const bool withEntries = !layer->groupData(name)->isEmpty();
            const qsizetype known = seen.size();
            qsizetype &index = seen[component];
            if (seen.size() != known) {
                index = children.size();
                children.append({component, prefix.isEmpty() && end < 0 ? &name : nullptr, withEntries});
            } else if (withEntries) {
                children[index].withEntries = true;
            }
        }
    }
    QStringList result;
    for (const Child &child : std::as_const(children)) {
        if (child.withEntries) {
            result.append(child.name ? ZvConfigFormat::groupName(*child.name) : ZvConfigFormat::groupName(child.component));
        }
    }
    return result;
}

QStringList ZvConfigPrivate::keys(const QString &group) const
{
    QStringList result;
    QSet<QString> listed;
    for (const ZvConfigContent *layer : {&user, &defaults}) {
        if (const ZvConfigGroupData *g = layer->groupData(group)) {
            g->forEach([&](const QString &key, const ZvConfigEntry &) {
                if (!listed.contains(key)) {
                    listed.insert(key);
                    result.append(key);
                }
            });
        }
    }
    return result;
}

ZvConfig::ZvConfig(const QString &file, OpenFlags mode, QStandardPaths::StandardLocation type)
    : d(std::make_unique<ZvConfigPrivate>())
{
    d->name = file.isEmpty() ? defaultConfigName() : file;
    d->flags = mode;
    d->type = type;
    d->path = QDir::isAbsolutePath(d->name) ? QDir::cleanPath(d->name) : QStandardPaths::writableLocation(type) + u'/' + d->name;
    d->load();
}

ZvConfig::~ZvConfig()
{
    if (isDirty()) {
        sync();
    }
}

QString ZvConfig::name() const
{
    return d->name;
}

QString ZvConfig::filePath() const
{
    return d->path;
}

ZvConfig::OpenFlags ZvConfig::openFlags() const
{
    return d->flags;
}

QStandardPaths::StandardLocation ZvConfig::locationType() const
{
    return d->type;
}

ZvConfigGroup ZvConfig::group(const QString &name)
{
    return ZvConfigGroup(this, name);
}

const ZvConfigGroup ZvConfig::group(const QString &name) const
{
    return ZvConfigGroup(const_cast<ZvConfig *>(this), name);
}

bool ZvConfig::hasGroup(const QString &name) const
{
    return d->hasEntriesBelow(ZvConfigFormat::groupComponent(name));
}

QStringList ZvConfig::groupList() const
{
    return d->childGroups(QString());
}

void ZvConfig::deleteGroup(const QString &name, WriteConfigFlags flags)
{
    d->change({ZvConfigPrivate::Change::RemoveGroup, ZvConfigFormat::groupComponent(name), {}, {}}, flags);
}

bool ZvConfig::isImmutable() const
{
    return d->defaults.fileImmutable || d->user.fileImmutable;
}

bool ZvConfig::isGroupImmutable(const QString &name) const
{
    return d->isGroupImmutable(ZvConfigFormat::groupComponent(name));
}

bool ZvConfig::isReadOnly() const
{
    return d->readOnly;
}

void ZvConfig::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    if (readOnly) {
        d->dropPending();
    }
}

quint64 ZvConfig::revision() const
{
    return d->revision;
}

bool ZvConfig::isDirty() const
{
    return !d->pending.isEmpty();
}

bool ZvConfig::sync()
{
    if (d->pending.isEmpty()) {
        return true;
    }
    const QFileInfo info(d->path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(ZVCONFIG_LOG) << "Cannot create the folder of configuration file" << d->path;
        return false;
    }
    QLockFile lock(d->path + u".lock"_s);
    if (!lock.tryLock(LockTimeoutMs)) {
        qCWarning(ZVCONFIG_LOG) << "Cannot lock configuration file" << d->path << "- changes not written yet";
        return false;
    }
    // The file is read afresh, but not parsed when nobody else changed it
    // since this object last read or wrote it and the view is that file
    // with the pending changes applied.
    ZvConfigContent fresh;
    QByteArray bytes;
    if (!ZvConfigPrivate::readBytes(d->path, bytes)) {
        return false;
    }
    // When nobody else changed the file and this object's view is that
    // file with the pending changes applied in order, that view is what the
    // changes would make of the file.
    const bool unchanged = d->diskKnown && bytes == d->diskBytes;
    const bool changesApplied = unchanged && d->userIsDiskWithPending;
    if (changesApplied) {
        // `fresh` stays unused: copying the view would cost as much as the
        // rest of the sync.
    } else if (unchanged) {
        ZvConfigPrivate::parseBytes(d->path, bytes, fresh);
    } else {
        d->forgetDisk();
        ZvConfigPrivate::parseBytes(d->path, bytes, fresh);
    }
    const ZvConfigContent &result = changesApplied ? d->user : fresh;
    if (result.fileImmutable) {
        qCWarning(ZVCONFIG_LOG) << "Configuration file" << d->path << "is locked; changes dropped";
        d->dropPending();
        if (!changesApplied) {
            d->user = std::move(fresh);
            ++d->revision;
        }
        return false;
    }
    for (qsizetype i = 0; !changesApplied && i < d->pending.size(); ++i) {
        ZvConfigPrivate::apply(fresh, d->pending.at(i));
    }
    // Unbuffered, so that a short write (disk full, size limit) shows in the
    // count; a buffered flush would let commit() rename a truncated file.
    bool readsBackAlike = false;
    const QByteArray data = result.serialize(&readsBackAlike, bytes.size());
    QSaveFile out(d->path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(data) != data.size() || !out.commit()) {
        out.cancelWriting();
        qCWarning(ZVCONFIG_LOG) << "Cannot write configuration file" << d->path << ":" << out.errorString();
        return false;
    }
    if (!changesApplied) {
        d->user = std::move(fresh);
        ++d->revision;
    }
    d->clearPending();
    if (readsBackAlike) {
        d->diskBytes = data;
        d->diskKnown = true;
        d->userIsDiskWithPending = true;
    } else {
        d->forgetDisk();
    }
    return true;
}

void ZvConfig::reparseConfiguration()
{
    d->load();
}

std::shared_ptr<ZvConfig> ZvConfig::sharedSelf()
{
    return nullptr;
}

ZvSharedConfig::ZvSharedConfig(const QString &file, OpenFlags mode, QStandardPaths::StandardLocation type)
    : ZvConfig(file, mode, type)
{
}

ZvSharedConfig::~ZvSharedConfig() = default;

ZvSharedConfig::Ptr ZvSharedConfig::openConfig(const QString &fileName, OpenFlags mode, QStandardPaths::StandardLocation type)
{
    return Ptr(new ZvSharedConfig(fileName, mode, type));
}

ZvSharedConfig::Ptr ZvSharedConfig::openStateConfig(const QString &fileName)
{
    const QString app = QCoreApplication::applicationName();
    const QString name = fileName.isEmpty() ? (app.isEmpty() ? u"zvconfig"_s : app) + u"staterc"_s : fileName;
    return openConfig(name, SimpleConfig, QStandardPaths::AppDataLocation);
}

std::shared_ptr<ZvConfig> ZvSharedConfig::sharedSelf()
{
    return weak_from_this().lock();
}
