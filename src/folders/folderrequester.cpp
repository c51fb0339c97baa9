/*
 * Holds the chosen folder and shows its path in a read-only line edit. A folder arrives through
 * setCollection(), from the host or from the dialog, and is announced at once. If a lookup was
 * asked for, slotCollectionsReceived() later fills in the path or drops the folder. The other
 * setters store options, and those for the dialog are read each time it opens.
 */
#include "folders/folderrequester.h"
#include "folders/folderselectiondialog.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/util.h"
#include "kernel/widgetaccess_p.h"

#include "ombrel/collectionjobs.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvinputdialog.h"
#include "zvwidgets/zvlineediteventhandler.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace Travik;

class TRAVIK_NO_EXPORT FolderRequester::Private
{
public:
    Ombrel::Collection collection;
    QLineEdit *edit = nullptr;
    QString selectFolderTitleDialog;
    bool mustBeReadWrite = false;
    bool showOutbox = false;
    bool notCreateNewFolder = false;
    Ombrel::AccountActivitiesAbstract *accountActivities = nullptr;
};

namespace
{
// Marks each lookup with the folder id it asks for, since a failed job may return no folder to
// tell by. If folder 5 is replaced by 7 during its lookup, the answer carries 5, differs from 7
// and is dropped.
const char requestedIdProperty[] = "travikRequestedFolderId";
}

FolderRequester::FolderRequester(QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    d->edit = new QLineEdit(this);
    d->edit->setPlaceholderText(zvTrc("@info:placeholder", "Select Folder"));
    ZvLineEditEventHandler::catchReturnKey(d->edit);
    d->edit->setReadOnly(true);
    layout->addWidget(d->edit);

    auto *button = new QToolButton(this);
    setThemeIcon(button, QStringLiteral("folder"), QStringLiteral("…"), zvTrc("@info:tooltip", "Select Folder"));
    // Tab stops once, at the line edit: Space there opens the dialog as the
    // button does, so the button needs no stop of its own.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &FolderRequester::slotOpenDialog);

    setSizePolicy(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the requester goes to the line edit, so a form can treat the two widgets as
    // one field.
    setFocusProxy(d->edit);
}

FolderRequester::~FolderRequester() = default;

void FolderRequester::slotOpenDialog()
{
    // These three options always apply. With the flags at their defaults the outbox is excluded as
    // well, and new folders may be created.
    FolderSelectionDialog::SelectionFolderOptions options = FolderSelectionDialog::SelectRightsCheck
        | FolderSelectionDialog::SelectExcludeVirtual | FolderSelectionDialog::SelectIgnoreLastFolder;
    if (d->notCreateNewFolder) {
        options |= FolderSelectionDialog::SelectNoNewFolder;
    }
    if (!d->showOutbox) {
        options |= FolderSelectionDialog::SelectExcludeOutbox;
    }

    // The dialog is a child of this widget and may be destroyed with it while exec() runs. The
    // guarded pointer then turns null, the check after exec() fails, and neither the dialog nor
    // this object is touched again.
    QPointer<FolderSelectionDialog> dlg(new FolderSelectionDialog(this, options));
    dlg->setWindowTitle(d->selectFolderTitleDialog.isEmpty() ? zvTrc("@title:window", "Select Folder") : d->selectFolderTitleDialog);
    dlg->setModal(false);
    dlg->setSelectedCollection(d->collection);
    dlg->setAccountActivities(d->accountActivities);

    if (ZvDialogRunner::exec(dlg) && dlg) {
        // No lookup is needed for a folder just picked in the dialog, so its path appears at once.
        setCollection(dlg->selectedCollection(), false);
    }
    delete dlg.data();
}

// Changes only the text, not the stored folder. Without a kernel or folder model the line is
// cleared.
void FolderRequester::setCollectionFullPath(const Ombrel::Collection &col)
{
    IKernel *kernel = Kernel::self()->kernelIf();
    if (kernel && kernel->collectionModel()) {
        d->edit->setText(Util::fullCollectionPath(col, true));
    } else {
        d->edit->clear();
    }
}

void FolderRequester::setCollection(const Ombrel::Collection &collection, bool fetchCollection)
{
    d->collection = collection;
    if (d->collection.isValid()) {
        if (fetchCollection) {
            // Until the answer arrives the line keeps its earlier text, although collection()
            // already returns the new folder.
            auto *job = new Ombrel::CollectionFetchJob(d->collection, Ombrel::CollectionFetchJob::Base, this);
            job->setProperty(requestedIdProperty, d->collection.id());
            connect(job, &ZvJob::result, this, &FolderRequester::slotCollectionsReceived);
        } else {
            setCollectionFullPath(d->collection);
        }
    } else if (!d->mustBeReadWrite) {
        d->edit->setText(zvTr("Local Folders"));
    }
    Q_EMIT folderChanged(d->collection);
}

void FolderRequester::slotCollectionsReceived(ZvJob *job)
{
    // Only the answer about the folder shown now counts: a late answer about
    // a folder that was replaced meanwhile, failed or not, changes nothing.
    const QVariant requested = job->property(requestedIdProperty);
    if (requested.isValid() && requested.toLongLong() != d->collection.id()) {
        return;
    }
    const auto *fetchJob = qobject_cast<Ombrel::CollectionFetchJob *>(job);
    // A job of another type gives an empty list and is handled below like a failed lookup.
    const Ombrel::Collection::List collections = fetchJob ? fetchJob->collections() : Ombrel::Collection::List();
    if (job->error() || collections.isEmpty()) {
        d->collection = Ombrel::Collection();
        d->edit->setText(zvTr("Please select a folder"));
        Q_EMIT invalidFolder();
        return;
    }
    const Ombrel::Collection collection = collections.first();
    // A reply for a folder that was replaced meanwhile changes nothing.
    if (collection.id() == d->collection.id()) {
        // The fetched folder replaces the one passed in, which may have held little more than an
        // id. The id is the same, so folderChanged() is not emitted again.
        d->collection = collection;
        setCollectionFullPath(collection);
    }
}

Ombrel::Collection FolderRequester::collection() const
{
    return d->collection;
}

bool FolderRequester::hasCollection() const
{
    return d->collection.isValid();
}

// Receives the keys that the read-only line edit leaves unused. Those other than Space are ignored
// so that they travel on to the parent, such as Escape to a surrounding dialog.
void FolderRequester::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space) {
        slotOpenDialog();
    } else {
        e->ignore();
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

void FolderRequester::setNotAllowToCreateNewFolder(bool notCreateNewFolder)
{
    d->notCreateNewFolder = notCreateNewFolder;
}

void FolderRequester::setSelectFolderTitleDialog(const QString &title)
{
    d->selectFolderTitleDialog = title;
}

// The pointer is only stored and is passed on at each opening of the dialog, so it must stay valid
// until then or be replaced.
void FolderRequester::setAccountActivities(Ombrel::AccountActivitiesAbstract *accountActivities)
{
    d->accountActivities = accountActivities;
}
