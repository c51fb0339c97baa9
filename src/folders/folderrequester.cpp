#include "folders/folderrequester.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/util.h"

#include "ombrel/collectionjobs.h"
#include "ombrel/entitytreemodel.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Travik;

class FolderRequester::Private
{
public:
    Ombrel::Collection collection;
    QLineEdit *edit = nullptr;
    QString selectFolderTitleDialog;
    bool mustBeReadWrite = false;
    bool showOutbox = false;
    bool notCreateNewFolder = false;
};

FolderRequester::FolderRequester(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins({});

    d->edit = new QLineEdit(this);
    d->edit->setPlaceholderText(zvTrc("@info:placeholder", "Select Folder"));
    d->edit->setReadOnly(true);
    layout->addWidget(d->edit);

    auto *button = new QToolButton(this);
    button->setIcon(QIcon::fromTheme(QStringLiteral("folder")));
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &FolderRequester::slotOpenDialog);

    setSizePolicy(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    setFocusPolicy(Qt::StrongFocus);
}

FolderRequester::~FolderRequester() = default;

Ombrel::Collection FolderRequester::collection() const
{
    return d->collection;
}

bool FolderRequester::hasCollection() const
{
    return d->collection.isValid();
}

void FolderRequester::setCollection(const Ombrel::Collection &collection, bool fetchCollection)
{
    d->collection = collection;
    if (!d->collection.isValid()) {
        if (!d->mustBeReadWrite) {
            d->edit->setText(zvTr("Local Folders"));
        }
    } else if (fetchCollection) {
        auto *job = new Ombrel::CollectionFetchJob(d->collection, Ombrel::CollectionFetchJob::Base, this);
        connect(job, &ZvJob::result, this, &FolderRequester::slotCollectionsReceived);
    } else {
        setCollectionFullPath(d->collection);
    }
    Q_EMIT folderChanged(d->collection);
}

void FolderRequester::slotCollectionsReceived(ZvJob *job)
{
    const auto *fetchJob = qobject_cast<Ombrel::CollectionFetchJob *>(job);
    const Ombrel::Collection::List collections = fetchJob ? fetchJob->collections() : Ombrel::Collection::List();
    if (job->error() != ZvJob::NoError || collections.isEmpty()) {
        d->collection = Ombrel::Collection();
        d->edit->setText(zvTr("Please select a folder"));
        Q_EMIT invalidFolder();
        return;
    }
    // Another folder may have been set while this one was fetched.
    if (collections.first().id() == d->collection.id()) {
        d->collection = collections.first();
        setCollectionFullPath(d->collection);
    }
}

void FolderRequester::setCollectionFullPath(const Ombrel::Collection &collection)
{
    const IKernel *kernelIf = Kernel::self()->kernelIf();
    if (kernelIf && kernelIf->collectionModel()) {
        d->edit->setText(Util::fullCollectionPath(collection, true));
    } else {
        d->edit->clear();
    }
}

void FolderRequester::setMustBeReadWrite(bool readwrite)
{
    d->mustBeReadWrite = readwrite;
}

void FolderRequester::setShowOutbox(bool show)
{
    d->showOutbox = show;
}

void FolderRequester::setNotAllowToCreateNewFolder(bool notAllowToCreateNewFolder)
{
    d->notCreateNewFolder = notAllowToCreateNewFolder;
}

void FolderRequester::setSelectFolderTitleDialog(const QString &title)
{
    d->selectFolderTitleDialog = title;
}

void FolderRequester::slotOpenDialog()
{
    // A plain tree of the host's folders, until the full folder selection
    // dialog takes its place.
    const IKernel *kernelIf = Kernel::self()->kernelIf();
    QAbstractItemModel *model = kernelIf ? kernelIf->collectionModel() : nullptr;
    if (!model) {
        return;
    }
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setWindowTitle(d->selectFolderTitleDialog.isEmpty() ? zvTr("Select Folder") : d->selectFolderTitleDialog);
    auto *layout = new QVBoxLayout(dialog);
    auto *view = new QTreeView(dialog);
    view->setModel(model);
    view->setHeaderHidden(true);
    view->expandAll();
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog.data(), &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog.data(), &QDialog::reject);
    connect(view, &QTreeView::doubleClicked, dialog.data(), &QDialog::accept);
    if (dialog->exec() == QDialog::Accepted && dialog) {
        const auto folder = view->currentIndex().data(Ombrel::EntityTreeModel::CollectionRole).value<Ombrel::Collection>();
        if (folder.isValid()) {
            setCollection(folder, false);
        }
    }
    delete dialog;
}

void FolderRequester::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        slotOpenDialog();
    } else {
        event->ignore();
    }
}
