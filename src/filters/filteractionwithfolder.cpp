#include "filters/filteractionwithfolder.h"
#include "kernel/widgetaccess_p.h"

#include "filters/filteractionmissingfolderdialog.h"
#include "filters/filterimporterpathcache.h"
#include "filters/missingresourcerepair.h"
#include "filters/paramwidget_p.h"
#include "folders/folderrequester.h"
#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/util_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
const QString kRequesterName = QStringLiteral("folderrequester");
const QString kNotFoundName = QStringLiteral("foldernotfound");
// The requester's copy of the action's stored folder, kept for a save that
// chooses no folder.
const char kStoredFolderProperty[] = "storedFolder";

// Shows on label that folder, as stored, is not found; hides it for none.
void showNotFound(QLabel *label, const QString &folder)
{
    if (!label) {
        return;
    }
    if (folder.isEmpty()) {
        label->hide();
        return;
    }
    label->setText(zvTr("The folder \"%1\" was not found. The action keeps it until another folder is chosen.", folder));
    label->show();
}

// The folder a path names for certain, the only one with exactly that path,
// or an invalid one; candidates: the folders the path may name.
Ombrel::Collection folderOfPath(const QString &path, Ombrel::Collection::List &candidates, Util::FolderPathIndex *index = nullptr)
{
    bool exactMatch = false;
    candidates = index ? index->candidateFolders(path, exactMatch) : FilterActionMissingFolderDialog::candidateFolders(path, exactMatch);
    return candidates.size() == 1 && exactMatch ? candidates.first() : Ombrel::Collection();
}

bool hasFolderModel()
{
    const IKernel *kernelIf = Kernel::self()->kernelIf();
    return kernelIf && kernelIf->collectionModel();
}
}

FilterActionWithFolder::FilterActionWithFolder(const QString &name, const QString &label, QObject *parent)
    : FilterAction(name, label, parent)
{
}

bool FilterActionWithFolder::isEmpty() const
{
    return !mFolder.isValid() && mUnresolvedFolder.isEmpty();
}

bool FilterActionWithFolder::isFolderResolved() const
{
    return mFolder.isValid();
}

QWidget *FilterActionWithFolder::createParamWidget(QWidget *parent) const
{
    // The requester, and below it a note that names a stored folder which
    // is not found: an empty picker would not say what the action still
    // holds.
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins({});
    box->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "folder"));
    auto *requester = new FolderRequester(box);
    requester->setShowOutbox(false);
    // An unresolved folder shows nothing rather than a folder it is not.
    requester->setMustBeReadWrite(true);
    requester->setObjectName(kRequesterName);
    auto *notFound = new QLabel(box);
    notFound->setObjectName(kNotFoundName);
    notFound->setWordWrap(true);
    notFound->hide();
    layout->addWidget(requester);
    layout->addWidget(notFound);
    box->setFocusProxy(requester);

    connect(requester, &FolderRequester::folderChanged, notFound, [notFound](const Ombrel::Collection &folder) {
        if (folder.isValid()) {
            notFound->hide();
        }
    });
    // A stored id whose folder is gone is only known once the requester
    // has asked for it.
    connect(requester, &FolderRequester::invalidFolder, notFound, [requester, notFound] {
        showNotFound(notFound, requester->property(kStoredFolderProperty).toString());
    });
    setParamWidgetValue(box);
    connect(requester, &FolderRequester::folderChanged, this, &FilterAction::filterActionModified);
    return box;
}

void FilterActionWithFolder::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *requester = findParamEditor<FolderRequester>(paramWidget, kRequesterName)) {
        const Ombrel::Collection chosen = requester->collection();
        if (chosen.isValid()) {
            mFolder = chosen;
            mUnresolvedFolder.clear();
        } else {
            // No folder chosen: the folder stays as stored, since a folder
            // may be missing only for a while.
            argsFromString(requester->property(kStoredFolderProperty).toString());
        }
    }
}

void FilterActionWithFolder::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<FolderRequester>(paramWidget, kRequesterName)) {
        lookUpKeptFolder();
        requester->setProperty(kStoredFolderProperty, argsAsString());
        showNotFound(paramWidget->findChild<QLabel *>(kNotFoundName), mUnresolvedFolder);
        requester->setCollection(mFolder, true);
    }
}

void FilterActionWithFolder::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *requester = findParamEditor<FolderRequester>(paramWidget, kRequesterName)) {
        requester->setProperty(kStoredFolderProperty, QString());
        requester->setCollection(Kernel::self()->draftsCollectionFolder(), true);
    }
}

void FilterActionWithFolder::argsFromString(const QString &argsStr)
{
    bool ok = false;
    const qint64 id = argsStr.toLongLong(&ok, 10);
    if (ok) {
        mFolder = Ombrel::Collection(id);
        mUnresolvedFolder.clear();
    } else {
        mFolder = Ombrel::Collection();
        // Blanks alone name nothing.
        mUnresolvedFolder = argsStr.trimmed().isEmpty() ? QString() : argsStr;
    }
}

bool FilterActionWithFolder::argsFromStringInteractive(const QString &argsStr, const QString &filterName)
{
    argsFromString(argsStr);
    // A numeric id is never questioned; an empty text is simply unset.
    if (mFolder.isValid() || mUnresolvedFolder.isEmpty()) {
        return false;
    }
    return argsFromFolderPath(argsStr, filterName, true);
}

bool FilterActionWithFolder::argsFromFolderPath(const QString &path, const QString &filterName, bool interactive, Util::FolderPathIndex *index)
{
    mFolder = Ombrel::Collection();
    mUnresolvedFolder.clear();
    if (path.trimmed().isEmpty()) {
        return false;
    }
    bool numeric = false;
    path.toLongLong(&numeric, 10);
    const auto keepUnresolved = [this, numeric, &path] {
        if (!numeric) {
            mUnresolvedFolder = path;
        }
    };

    Ombrel::Collection::List candidates;
    mFolder = folderOfPath(path, candidates, index);
    if (mFolder.isValid()) {
        // The path resolves again next time: nothing to write back.
        return false;
    }
    if (!interactive) {
        keepUnresolved();
        return false;
    }

    const Ombrel::Collection cached = FilterImporterPathCache::self()->convertedFilterPath(path);
    if (cached.isValid()) {
        mFolder = cached;
        return true;
    }

    const std::optional<Ombrel::Collection> chosen = MissingResourceRepair::chooseFolder(candidates, filterName, path);
    if (!chosen) {
        keepUnresolved();
        return false;
    }
    mFolder = *chosen;
    if (!mFolder.isValid()) {
        keepUnresolved();
    }
    FilterImporterPathCache::self()->insert(path, mFolder);
    return true;
}

QString FilterActionWithFolder::argsAsStringReal() const
{
    if (mFolder.isValid() && hasFolderModel()) {
        const QString path = Util::fullCollectionPath(mFolder, true);
        // A folder the model does not hold keeps its id rather than an
        // empty path, which would lose it.
        if (!path.isEmpty()) {
            return path;
        }
    }
    return argsAsString();
}

QString FilterActionWithFolder::argsAsString() const
{
    return mFolder.isValid() ? QString::number(mFolder.id()) : mUnresolvedFolder;
}

QString FilterActionWithFolder::displayString() const
{
    lookUpKeptFolder();
    QString path;
    if (mFolder.isValid()) {
        path = Util::fullCollectionPath(Kernel::self()->collectionFromId(mFolder.id()), true);
    }
    // A folder that is not found is named as stored, so that the filter log
    // and the filter list say which one is missing.
    if (path.isEmpty()) {
        path = argsAsString();
    }
    return label() + QLatin1String(" \"") + path.toHtmlEscaped() + QLatin1Char('"');
}

Ombrel::Collection FilterActionWithFolder::targetFolder() const
{
    lookUpKeptFolder();
    return mFolder;
}

void FilterActionWithFolder::lookUpKeptFolder() const
{
    // A folder may be missing only for a while: the text was kept so that
    // the folder is found once it is there. Nothing is asked here, and only
    // a path that names one folder for certain is taken; without a host
    // folder model (the filter agent's process) no folder is found.
    if (mFolder.isValid() || mUnresolvedFolder.isEmpty()) {
        return;
    }
    Ombrel::Collection::List candidates;
    mFolder = folderOfPath(mUnresolvedFolder, candidates);
    if (mFolder.isValid()) {
        mUnresolvedFolder.clear();
    }
}

bool FilterActionWithFolder::folderRemoved(const Ombrel::Collection &oldFolder, const Ombrel::Collection &newFolder)
{
    if (mFolder.isValid() && mFolder.id() == oldFolder.id()) {
        mFolder = newFolder;
        return true;
    }
    return false;
}
