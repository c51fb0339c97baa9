/*
 * Builds a modal dialog in which the user picks the folder a filter is to use. The optional list
 * of candidates and the folder requester lead to one result: a picked row is copied into the
 * requester, the requester's folderChanged signal decides whether OK is enabled, and
 * chosenFolder() reads the requester alone. The window size is restored at the end of the
 * constructor and saved in the destructor under one shared key.
 */
#include "filters/filteractionmissingfolderdialog.h"

#include "filters/missingdialogsize_p.h"
#include "folders/folderrequester.h"
#include "kernel/util.h"
#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
// Each row keeps its collection id under this role; the row's text is only a path to show.
constexpr int IdentifierCollectionRole = Qt::UserRole + 1;
// Restoring and saving must use the same key, and a changed key would no longer find sizes stored
// under this one.
const QString kSizeGroup = QStringLiteral("FilterActionMissingCollectionDialog");
}

FilterActionMissingFolderDialog::FilterActionMissingFolderDialog(const Ombrel::Collection::List &list,
                                                                 const QString &filtername,
                                                                 const QString &argStr,
                                                                 QWidget *parent)
    : QDialog(parent)
    , mFolderRequester(new Travik::FolderRequester(this))
{
    mFolderRequester->setObjectName(QStringLiteral("folderrequester"));
    setModal(true);
    setWindowTitle(zvTrc("@title:window", "Select Folder"));
    auto *mainLayout = new QVBoxLayout(this);

    auto *argumentLabel = new QLabel(zvTrc("@label:textbox", "Folder path was \"%1\".", argStr), this);
    argumentLabel->setObjectName(QStringLiteral("argumentlabel"));
    argumentLabel->setWordWrap(true);
    mainLayout->addWidget(argumentLabel);

    // Without candidates neither the label nor the list is made, and mListwidget stays null, which
    // the tab order step below tests.
    if (!list.isEmpty()) {
        auto *label = new QLabel(zvTrc("@label:textbox", "The following folders can be used for this filter:"), this);
        label->setObjectName(QStringLiteral("label"));
        label->setWordWrap(true);
        mainLayout->addWidget(label);
        mListwidget = new QListWidget(this);
        mainLayout->addWidget(mListwidget);
        labelField(label, mListwidget);
        for (const Ombrel::Collection &collection : list) {
            auto *item = new QListWidgetItem(Travik::Util::fullCollectionPath(collection, true), mListwidget);
            item->setData(IdentifierCollectionRole, collection.id());
        }
        // The row carries only an id, so the collection is rebuilt from it. The signal for a
        // changed current item passes null when no row is current; the requester then keeps the
        // folder it has.
        const auto handOver = [this](QListWidgetItem *item) {
            if (item) {
                const qint64 id = item->data(IdentifierCollectionRole).toLongLong();
                mFolderRequester->setCollection(Ombrel::Collection(id), true);
            }
        };
        connect(mListwidget, &QListWidget::currentItemChanged, this, [handOver](QListWidgetItem *current) {
            handOver(current);
        });
        // The folder is handed over again before accept(). If the user picked another folder in
        // the requester meanwhile, the clicked row may still be the current one, and
        // currentItemChanged would stay silent.
        connect(mListwidget, &QListWidget::itemDoubleClicked, this, [this, handOver](QListWidgetItem *item) {
            handOver(item);
            accept();
        });
    }

    auto *folderLabel = new QLabel(this);
    folderLabel->setObjectName(QStringLiteral("folderlabel"));
    folderLabel->setWordWrap(true);
    if (filtername.isEmpty()) {
        folderLabel->setText(zvTr("Please select a folder:"));
    } else {
        folderLabel->setText(zvTr("Filter folder is missing. Please select a folder to use with filter \"%1\":", filtername));
    }
    mainLayout->addWidget(folderLabel);
    mainLayout->addWidget(mFolderRequester);
    // The label above is a whole sentence; the field's name says what it holds.
    nameField(mFolderRequester, zvTrc("@info accessible name of the folder a missing-folder dialog selects", "Folder"));
    mainLayout->addStretch(1);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonbox"));
    mOkButton = buttonBox->button(QDialogButtonBox::Ok);
    mOkButton->setDefault(true);
    mOkButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    mOkButton->setEnabled(false);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    mainLayout->addWidget(buttonBox);
    // Reacts to both ways of choosing, since list picks go through the requester too. An invalid
    // folder disables OK again.
    connect(mFolderRequester, &Travik::FolderRequester::folderChanged, this, [this](const Ombrel::Collection &folder) {
        mOkButton->setEnabled(folder.isValid());
    });
    // The requester was made first: Tab goes down the dialog as laid out,
    // through the candidates above it.
    if (mListwidget) {
        chainTabOrder({mListwidget, mFolderRequester, buttonBox});
    }

    Travik::restoreDialogSize(this, kSizeGroup);
}

FilterActionMissingFolderDialog::~FilterActionMissingFolderDialog()
{
    // Runs however the dialog was closed, so a cancelled one stores its size as well.
    Travik::saveDialogSize(this, kSizeGroup);
}

Ombrel::Collection FilterActionMissingFolderDialog::chosenFolder() const
{
    // Does not look at how the dialog ended: after Cancel it still gives the folder picked before,
    // so callers check the dialog's result first.
    return mFolderRequester->collection();
}

Ombrel::Collection::List FilterActionMissingFolderDialog::candidateFolders(const QString &path, bool &exactMatch)
{
    return Travik::Util::candidateFolders(path, exactMatch);
}
