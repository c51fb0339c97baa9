#include "kernel/util_p.h"

#include "kernel/pop3settingsinterface.h"
#include "kernel/foldersettings.h"
#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/modelutil_p.h"
#include "kernel/travik_debug.h"

#include "brekko/mailerlocations.h"
#include "ombrel/agentmanager.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/item.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/servermanager.h"
#include "zvcoreaddons/zvjob.h"
#include "zvmime/message.h"

#include <QAbstractItemModel>
#include <QGlobalStatic>
#include <QHash>
#include <QPointer>
#include <QDBusConnection>

#include <algorithm>

using namespace Travik;

namespace
{
const QLatin1String searchResource("ombrel_search_resource");
const QLatin1String dispatcherAgent("ombrel_maildispatcher_agent");
const QLatin1String unifiedMailboxAgent("ombrel_unifiedmailbox_agent");

// Registered by the subsystems above the kernel; plain pointers so that a
// registration from a static initialiser never meets an unconstructed object.
Util::ExpiryQueue expiryQueue = nullptr;
Util::MissingFolderChooser missingFolderChooser = nullptr;

QAbstractItemModel *hostCollectionModel()
{
    const IKernel *kernelIf = Kernel::self()->kernelIf();
    return kernelIf ? kernelIf->collectionModel() : nullptr;
}

// Joins the names of the folder and its ancestors, reading the ancestors'
// names from ancestorRole.
QString collectionPath(const Ombrel::Collection &collection, bool addAccountName, int ancestorRole)
{
    const QAbstractItemModel *model = hostCollectionModel();
    if (!model) {
        return {};
    }
    const QModelIndex index = Ombrel::EntityTreeModel::modelIndexForCollection(model, collection);
    if (!index.isValid()) {
        return {};
    }
    QString path = index.data(Qt::DisplayRole).toString();
    QModelIndex ancestor = index.parent();
    while (ancestor.isValid()) {
        const QString candidate = ancestor.data(ancestorRole).toString() + QLatin1Char('/') + path;
        ancestor = ancestor.parent();
        // The top-level item is the account.
        if (ancestor.isValid() || addAccountName) {
            path = candidate;
        }
    }
    return path;
}
}

QString Util::fullCollectionPath(const Ombrel::Collection &collection, bool addAccountName)
{
    return collectionPath(collection, addAccountName, Qt::DisplayRole);
}

QString Util::fullCollectionRemoveIdPath(const Ombrel::Collection &collection, bool addAccountName)
{
    return collectionPath(collection, addAccountName, Ombrel::EntityTreeModel::OriginalCollectionNameRole);
}

bool Util::isVirtualCollection(const Ombrel::Collection &collection)
{
    return collection.isVirtual() || isVirtualCollection(collection.resource());
}

namespace
{
// Whether the folders of a resource are virtual, by resource: a sorted
// folder view asks for every folder that arrives, and each answer looks
// through the agent types and instances and copies them out. An agent's
// type follows from the lists of agent types and instances, so the answers
// hold as long as the manager still gives the very lists they were read
// from: a list shares its data with the copy kept here until it changes,
// and a list that changed is another one. That holds within the turn of
// the change too, before the manager signals it. GUI thread only, as the
// agent manager.
struct VirtualResources {
    QList<Ombrel::AgentType> types;
    Ombrel::AgentInstance::List agents;
    QHash<QString, bool> answers;
};
Q_GLOBAL_STATIC(VirtualResources, s_virtualResources)

bool hasVirtualType(const Ombrel::AgentManager *manager, const QString &resource)
{
    return manager->type(resource).capabilities().contains(QLatin1String("Virtual"));
}
}

bool Util::isVirtualCollection(const QString &resource)
{
    if (resource == searchResource) {
        return true;
    }
    const Ombrel::AgentManager *manager = Ombrel::AgentManager::self();
    if (s_virtualResources.isDestroyed()) {
        return hasVirtualType(manager, resource);
    }
    VirtualResources &known = *s_virtualResources;
    const QList<Ombrel::AgentType> types = manager->types();
    const Ombrel::AgentInstance::List agents = manager->instances();
    if (!types.isSharedWith(known.types) || !agents.isSharedWith(known.agents)) {
        known.types = types;
        known.agents = agents;
        known.answers.clear();
    }
    const auto found = known.answers.constFind(resource);
    if (found != known.answers.cend()) {
        return found.value();
    }
    const bool isVirtual = hasVirtualType(manager, resource);
    known.answers.insert(resource, isVirtual);
    return isVirtual;
}

bool Util::isLocalCollection(const QString &resource)
{
    const Ombrel::AgentType type = Ombrel::AgentManager::self()->type(resource);
    return type.customProperties().value(QStringLiteral("HasLocalStorage"), false).toBool();
}

bool Util::isUnifiedMailboxesAgent(const Ombrel::Collection &collection)
{
    return collection.resource() == unifiedMailboxAgent;
}

bool Util::isNewMailIgnored(const Ombrel::Collection &collection)
{
    const auto *attribute = collection.attribute<Ombrel::NewMailNotifierAttribute>();
    return attribute && attribute->ignoreNewMail();
}

bool Util::isMailAgent(const Ombrel::AgentInstance &instance, bool excludeDispatcher)
{
    const Ombrel::AgentType type = instance.type();
    if (!type.mimeTypes().contains(ZvMime::Message::mimeType())) {
        return false;
    }
    const QStringList capabilities = type.capabilities();
    const bool isPlainMailResource = capabilities.contains(QLatin1String("Resource"))
        && !capabilities.contains(QLatin1String("Virtual")) && !capabilities.contains(QLatin1String("Sendro"));
    if (isPlainMailResource && !capabilities.contains(QLatin1String("Autostart"))) {
        return true;
    }
    return !excludeDispatcher && instance.identifier() == dispatcherAgent;
}

Ombrel::AgentInstance::List Util::agentInstances(bool excludeDispatcher)
{
    Ombrel::AgentInstance::List result;
    const Ombrel::AgentInstance::List instances = Ombrel::AgentManager::self()->instances();
    for (const Ombrel::AgentInstance &instance : instances) {
        if (isMailAgent(instance, excludeDispatcher)) {
            result.append(instance);
        }
    }
    return result;
}

bool Util::showJobErrorMessage(ZvJob *job)
{
    if (!job || job->error() == ZvJob::NoError) {
        return false;
    }
    if (ZvJobUiDelegate *delegate = job->uiDelegate()) {
        delegate->showErrorMessage();
    } else {
        qCDebug(TRAVIK_LOG) << " job->errorString() :" << job->errorString();
    }
    return true;
}

uint Util::folderIdentity(const Ombrel::Item &item)
{
    if (!item.isValid() || !item.parentCollection().isValid()) {
        return 0;
    }
    Ombrel::Collection folder = item.parentCollection();
    if (folder.resource().isEmpty()) {
        // The item came without full folder data: use the model's folder.
        folder = Kernel::self()->collectionFromId(folder.id());
    }
    return FolderSettings::forCollection(folder, false)->identity();
}

void Util::expireOldMessages(const Ombrel::Collection &collection, bool immediate)
{
    const IKernel *kernelIf = Kernel::self()->kernelIf();
    JobScheduler *scheduler = kernelIf ? kernelIf->jobScheduler() : nullptr;
    if (!scheduler) {
        qCWarning(TRAVIK_LOG) << "No job scheduler to expire old messages of folder" << collection.id();
        return;
    }
    if (expiryQueue) {
        expiryQueue(scheduler, collection, immediate);
    }
}

void Util::setExpiryQueue(ExpiryQueue queue)
{
    expiryQueue = queue;
}

QString Util::realFolderPath(const QString &path)
{
    QString realPath(path);
    realPath.remove(QStringLiteral(".directory"));
    realPath.replace(QStringLiteral("/."), QStringLiteral("/"));
    if (realPath.startsWith(QLatin1Char('.'))) {
        realPath.remove(0, 1);
    }
    return realPath;
}

qint64 Util::convertFolderPathToCollectionId(const QString &path)
{
    bool exactPath = false;
    const Ombrel::Collection::List candidates = candidateFolders(path, exactPath);
    if (candidates.count() == 1 && exactPath) {
        return candidates.first().id();
    }
    return missingFolderChooser ? missingFolderChooser(path, candidates) : -1;
}

void Util::setMissingFolderChooser(MissingFolderChooser chooser)
{
    missingFolderChooser = chooser;
}

namespace
{
void collectByName(const QAbstractItemModel *model, const QModelIndex &parent, const QString &name, Ombrel::Collection::List &found)
{
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // A level without columns has no rows to read: its invalid index
        // would stand for the top of the model and walk it again.
        if (!index.isValid()) {
            continue;
        }
        if (model->rowCount(index) > 0) {
            collectByName(model, index, name, found);
        }
        if (index.data(Qt::DisplayRole).toString() == name) {
            const auto collection = ModelUtil::collectionAt(index);
            // A row that carries no folder cannot be chosen.
            if (collection.isValid()) {
                found.append(collection);
            }
        }
    }
}

// A folder whose names from the account down, joined by "/", give a path.
struct PathMatch {
    Ombrel::Collection collection;
    bool throughSlash = false; // one of those names holds a "/" itself
};

// Collects, depth first in row order, the folders below parent whose path is
// path; prefix is parent's path. Only rows whose path begins the wanted one
// are descended into, so the walk stays on the branches that can match.
void collectByPath(const QAbstractItemModel *model,
                   const QModelIndex &parent,
                   const QString &path,
                   const QString &prefix,
                   bool throughSlash,
                   QList<PathMatch> &found)
{
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (!index.isValid()) {
            continue;
        }
        const QString name = index.data(Qt::DisplayRole).toString();
        if (name.isEmpty()) {
            continue;
        }
        const QString rowPath = parent.isValid() ? prefix + QLatin1Char('/') + name : name;
        if (!path.startsWith(rowPath)) {
            continue;
        }
        const bool slash = throughSlash || name.contains(QLatin1Char('/'));
        if (path.size() == rowPath.size()) {
            const auto collection = ModelUtil::collectionAt(index);
            if (collection.isValid()) {
                found.append(PathMatch{collection, slash});
            }
        } else if (path.at(rowPath.size()) == QLatin1Char('/')) {
            collectByPath(model, index, path, rowPath, slash, found);
        }
    }
}

// The folders a path may mean, found through byPath(path, matches) (the
// folders whose path it is, depth first in row order) and byName(name,
// candidates) (the folders of that shown name, descendants first), as
// candidateFolders() documents; both the walk over the model and the index
// of an import answer through it.
template<typename ByPath, typename ByName>
Ombrel::Collection::List resolveCandidates(const QString &path, bool &exactMatch, ByPath byPath, ByName byName)
{
    // A folder's own name may hold "/" or begin with ".", and an exported
    // path joins the names unescaped: the path is first read as the folders'
    // names stand, and only when that names no folder as another program's
    // on-disk form.
    QList<PathMatch> matches;
    byPath(path, matches);
    Ombrel::Collection::List candidates;
    if (matches.isEmpty()) {
        const QString realPath = Util::realFolderPath(path);
        if (realPath.isEmpty()) {
            return {};
        }
        if (realPath != path) {
            byPath(realPath, matches);
        }
        const qsizetype lastSlash = realPath.lastIndexOf(QLatin1Char('/'));
        byName(lastSlash == -1 ? realPath : realPath.mid(lastSlash + 1), candidates);
    }

    // Only one folder, reached through plain names, is certainly the one
    // meant: "a/b" may be the folder "a/b" or the folder "b" inside "a".
    if (matches.size() == 1 && !matches.first().throughSlash) {
        exactMatch = true;
        return {matches.first().collection};
    }
    for (const PathMatch &match : std::as_const(matches)) {
        if (!candidates.contains(match.collection)) {
            candidates.append(match.collection);
        }
    }
    return candidates;
}
}

Ombrel::Collection::List Util::candidateFolders(const QString &path, bool &exactMatch)
{
    const QAbstractItemModel *model = hostCollectionModel();
    if (path.isEmpty() || !model) {
        return {};
    }
    return resolveCandidates(
        path,
        exactMatch,
        [model](const QString &wanted, QList<PathMatch> &matches) {
            collectByPath(model, QModelIndex(), wanted, QString(), false, matches);
        },
        [model](const QString &name, Ombrel::Collection::List &candidates) {
            collectByName(model, QModelIndex(), name, candidates);
        });
}

// Every row of the model by its shown name, read in one walk that copies
// nothing but the names: the folders themselves are read only for the rows a
// question finds. A path is resolved backwards from the names it may end
// with, so that no path of any row is ever built.
struct Util::FolderPathIndex::Private {
    struct Row {
        QModelIndex index;
        QString name;
        int parent = -1; // the row above, or -1 for a top-level row
        int nextOfName = -1; // the next row of the same name, in post-order
    };

    QPointer<QAbstractItemModel> model;
    QList<QMetaObject::Connection> connections;
    bool built = false;
    // Set from a change's announcement to its end: the model may no longer
    // be what was read, and a host's slot that runs before this index's may
    // already ask. The walk answers meanwhile.
    bool changing = false;
    // In pre-order, the order in which collectByPath() meets them.
    QList<Row> rows;
    // The first and last row of each name in post-order, the order in which
    // collectByName() meets them.
    QHash<QString, std::pair<int, int>> byName;
    bool slashedNames = false; // some row's name holds a "/"

    void forget()
    {
        built = false;
        rows.clear();
        byName.clear();
        slashedNames = false;
    }

    void add(const QModelIndex &parent, int parentRow)
    {
        const int count = model->rowCount(parent);
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (!index.isValid()) {
                continue;
            }
            const QString name = index.data(Qt::DisplayRole).toString();
            const int at = int(rows.size());
            rows.append(Row{index, name, parentRow});
            slashedNames = slashedNames || name.contains(QLatin1Char('/'));
            add(index, at);
            const auto named = byName.find(name);
            if (named == byName.end()) {
                byName.insert(name, {at, at});
            } else {
                rows[named->second].nextOfName = at;
                named->second = at;
            }
        }
    }

    int firstOfName(const QString &name) const
    {
        const auto named = byName.constFind(name);
        return named == byName.cend() ? -1 : named->first;
    }

    // Whether the names from the top down to row, joined by "/", give path;
    // throughSlash: one of them holds a "/" itself. A row without a name
    // has no path, nor have the rows below it.
    bool hasPath(int row, QStringView path, bool &throughSlash) const
    {
        throughSlash = false;
        while (row != -1) {
            const Row &entry = rows.at(row);
            if (entry.name.isEmpty() || !path.endsWith(entry.name)) {
                return false;
            }
            throughSlash = throughSlash || entry.name.contains(QLatin1Char('/'));
            const qsizetype rest = path.size() - entry.name.size();
            if (entry.parent == -1) {
                return rest == 0;
            }
            if (rest == 0 || path.at(rest - 1) != QLatin1Char('/')) {
                return false;
            }
            path = path.left(rest - 1);
            row = entry.parent;
        }
        return false;
    }

    // The folders whose path is path, as collectByPath() finds them: the
    // last name is any tail of the path after a "/" when names hold "/",
    // else the part after the last one.
    void byPath(const QString &path, QList<PathMatch> &matches) const
    {
        QList<std::pair<int, bool>> found;
        qsizetype from = slashedNames ? 0 : path.lastIndexOf(QLatin1Char('/')) + 1;
        while (true) {
            for (int row = firstOfName(path.mid(from)); row != -1; row = rows.at(row).nextOfName) {
                bool throughSlash = false;
                if (hasPath(row, path, throughSlash)) {
                    found.append({row, throughSlash});
                }
            }
            const qsizetype slash = path.indexOf(QLatin1Char('/'), from);
            if (slash == -1) {
                break;
            }
            from = slash + 1;
        }
        std::sort(found.begin(), found.end());
        for (const auto &[row, throughSlash] : std::as_const(found)) {
            const auto collection = ModelUtil::collectionAt(rows.at(row).index);
            if (collection.isValid()) {
                matches.append(PathMatch{collection, throughSlash});
            }
        }
    }

    void ofName(const QString &name, Ombrel::Collection::List &candidates) const
    {
        for (int row = firstOfName(name); row != -1; row = rows.at(row).nextOfName) {
            const auto collection = ModelUtil::collectionAt(rows.at(row).index);
            if (collection.isValid()) {
                candidates.append(collection);
            }
        }
    }

    // Follows the host's model, dropping what was read whenever it is about
    // to change and again when it has: the rows hold the model's indexes.
    void follow(QAbstractItemModel *current)
    {
        if (current && model == current) {
            return;
        }
        for (const QMetaObject::Connection &connection : std::as_const(connections)) {
            QObject::disconnect(connection);
        }
        connections.clear();
        forget();
        changing = false;
        model = current;
        if (!current) {
            return;
        }
        const auto drop = [this] {
            forget();
        };
        const auto begin = [this] {
            forget();
            changing = true;
        };
        const auto end = [this] {
            forget();
            changing = false;
        };
        connections = ModelUtil::connectToChanges(current, current, begin, end, drop);
    }
};

Util::FolderPathIndex::FolderPathIndex()
    : d(std::make_unique<Private>())
{
}

Util::FolderPathIndex::~FolderPathIndex()
{
    d->follow(nullptr);
}

Ombrel::Collection::List Util::FolderPathIndex::candidateFolders(const QString &path, bool &exactMatch)
{
    d->follow(hostCollectionModel());
    if (path.isEmpty() || !d->model) {
        return {};
    }
    if (d->changing) {
        return Util::candidateFolders(path, exactMatch);
    }
    if (!d->built) {
        d->add(QModelIndex(), -1);
        d->built = true;
    }
    return resolveCandidates(
        path,
        exactMatch,
        [this](const QString &wanted, QList<PathMatch> &matches) {
            d->byPath(wanted, matches);
        },
        [this](const QString &name, Ombrel::Collection::List &candidates) {
            d->ofName(name, candidates);
        });
}

QString Util::convertFolderPathToCollectionStr(const QString &path)
{
    const qint64 id = convertFolderPathToCollectionId(path);
    return id == -1 ? QString() : QString::number(id);
}

OrgZarvoOmbrelPOP3SettingsInterface *Util::createPop3SettingsInterface(const QString &identifier)
{
    return new OrgZarvoOmbrelPOP3SettingsInterface(Ombrel::ServerManager::agentServiceName(Ombrel::ServerManager::Resource, identifier),
                                                   QStringLiteral("/Settings"),
                                                   QDBusConnection::sessionBus(),
                                                   nullptr);
}

QStringList Util::foundMailer()
{
    QStringList lst;
    foundMailer(lst, Brekko::FilterEvolution::isMailerFound());
    foundMailer(lst, Brekko::FilterEvolution_v2::isMailerFound());
    foundMailer(lst, Brekko::FilterEvolution_v3::isMailerFound());
    foundMailer(lst, Brekko::FilterBalsa::isMailerFound());
    foundMailer(lst, Brekko::FilterClawsMail::isMailerFound());
    foundMailer(lst, Brekko::FilterOpera::isMailerFound());
    foundMailer(lst, Brekko::FilterSylpheed::isMailerFound());
    foundMailer(lst, Brekko::FilterThunderbird::isMailerFound());
    foundMailer(lst, Brekko::FilterIcedove::isMailerFound());
    lst.append(Brekko::OtherMailerUtil::isMailerFound());
    return lst;
}

void Util::foundMailer(QStringList &lst, const QString &name)
{
    if (!name.isEmpty()) {
        lst.append(name);
    }
}
