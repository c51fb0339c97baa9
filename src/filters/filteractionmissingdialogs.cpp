/*
 * Builds six modal dialogs on one pattern: a constructor creates its selection widget, adds the
 * labels and passes both to finish(), which adds the buttons and restores the size that the
 * destructor saves under the same group name. No dialog keeps the choice in a field of its own;
 * the chosen methods read it from the widget when called, so a caller has to ask while the dialog
 * still exists. They answer the same way after Cancel, so the result of exec() must be checked
 * first. The tag dialog alone can also add to its list while it is open.
 */
#include "filters/filteractionmissingdialogs.h"

#include "filters/missingdialogsize_p.h"
#include "filters/qyfilteraccountlist.h"
#include "kernel/addtagdialog.h"
#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/widgetaccess_p.h"

#include "sendro/transportcombobox.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvidentitywidgets/identitycombo.h"
#include "zviowidgets/zvurlrequester.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
// The list shows the tag's name, while its URL, which identifies it, is kept under this role.
// Every item added to the list has to set it, because chosenTag() reads nothing else.
constexpr int TagUrlRole = Qt::UserRole + 1;

QLabel *addLabel(QDialog *dialog, QVBoxLayout *layout, const QString &objectName, const QString &text, bool wordWrap)
{
    // Labels appear in the order of the calls, and above the selection widget only because
    // finish() adds that widget later.
    auto *label = new QLabel(text, dialog);
    label->setObjectName(objectName);
    label->setWordWrap(wordWrap);
    layout->addWidget(label);
    return label;
}

// The common frame: modal, titled, the labels already in the layout, then
// the selection widget, named for a screen reader after what it holds (the
// label above it is a whole sentence), and OK/Cancel; OK is the default
// button and reacts to Ctrl+Return. Returns the button box.
QDialogButtonBox *finish(QDialog *dialog, QVBoxLayout *layout, QWidget *selection, const QString &selectionName, const QString &title,
                         const QString &sizeGroup)
{
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    nameField(selection, selectionName);
    layout->addWidget(selection);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonbox"));
    QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setShortcut(Qt::CTRL | Qt::Key_Return);
    // The button box only emits signals; without these two connections neither button would close
    // the dialog or set its result.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttonBox);
    // Comes last, when the labels, the selection widget and the buttons are already in the layout.
    restoreDialogSize(dialog, sizeGroup);
    return buttonBox;
}

ZvIdentityManagementCore::IdentityManager *hostIdentityManager()
{
    // Null when no host interface is set. The identity dialog passes the result straight to its
    // combo from the initializer list, so the host interface has to be in place before that dialog
    // is created.
    const IKernel *kernelIf = Kernel::self()->kernelIf();
    return kernelIf ? kernelIf->identityManager() : nullptr;
}

// Each name is used twice, to restore in the constructor and to save in the destructor, and the
// two must agree. Sharing a name would let one dialog overwrite another's size, and renaming one
// loses the size stored under it.
const QString kIdentityGroup = QStringLiteral("FilterActionMissingIdentityDialog");
const QString kTransportGroup = QStringLiteral("FilterActionMissingTransportDialog");
const QString kTemplateGroup = QStringLiteral("FilterActionMissingTemplateDialog");
const QString kTagGroup = QStringLiteral("FilterActionMissingTagDialog");
const QString kSoundGroup = QStringLiteral("FilterActionMissingSoundUrlDialog");
const QString kAccountGroup = QStringLiteral("FilterActionMissingAccountDialog");
}

FilterActionMissingIdentityDialog::FilterActionMissingIdentityDialog(const QString &filtername, QWidget *parent)
    : QDialog(parent)
    , mComboBoxIdentity(new ZvIdentityManagementWidgets::IdentityCombo(hostIdentityManager(), this))
{
    mComboBoxIdentity->setObjectName(QStringLiteral("comboboxidentity"));
    auto *layout = new QVBoxLayout(this);
    addLabel(this, layout, QStringLiteral("label"),
             zvTr("Filter identity is missing. Please select an identity to use with filter \"%1\"", filtername), true);
    finish(this, layout, mComboBoxIdentity,
           zvTrc("@info accessible name of what a missing-resource dialog selects", "Identity"),
           zvTrc("@title:window", "Select Identity"), kIdentityGroup);
}

FilterActionMissingIdentityDialog::~FilterActionMissingIdentityDialog()
{
    // Saved here rather than on accept, so the size is kept after OK and Cancel alike. The body of
    // this destructor runs before QDialog's own, so the dialog still has its size.
    saveDialogSize(this, kIdentityGroup);
}

uint FilterActionMissingIdentityDialog::chosenIdentity() const
{
    return mComboBoxIdentity->currentIdentity();
}

FilterActionMissingTransportDialog::FilterActionMissingTransportDialog(const QString &filtername, QWidget *parent)
    : QDialog(parent)
    , mComboBoxTransport(new Sendro::TransportComboBox(this))
{
    mComboBoxTransport->setObjectName(QStringLiteral("comboboxtransport"));
    auto *layout = new QVBoxLayout(this);
    addLabel(this, layout, QStringLiteral("label"),
             zvTr("Filter transport is missing. Please select a transport to use with filter \"%1\"", filtername), true);
    finish(this, layout, mComboBoxTransport,
           zvTrc("@info accessible name of what a missing-resource dialog selects", "Transport"),
           zvTrc("@title:window", "Select Transport"), kTransportGroup);
}

FilterActionMissingTransportDialog::~FilterActionMissingTransportDialog()
{
    saveDialogSize(this, kTransportGroup);
}

int FilterActionMissingTransportDialog::chosenTransport() const
{
    return mComboBoxTransport->currentTransportId();
}

FilterActionMissingTemplateDialog::FilterActionMissingTemplateDialog(const QStringList &templateList, const QString &filtername, QWidget *parent)
    : QDialog(parent)
    , mComboBoxTemplate(new QComboBox(this))
{
    mComboBoxTemplate->setObjectName(QStringLiteral("comboboxtemplate"));
    // The order of the list is kept because chosenTemplate() decides by position: whatever stands
    // first is taken as the default template, whatever its text says.
    mComboBoxTemplate->addItems(templateList);
    auto *layout = new QVBoxLayout(this);
    addLabel(this, layout, QStringLiteral("label"),
             zvTr("Filter template is missing. Please select a template to use with filter \"%1\"", filtername), true);
    finish(this, layout, mComboBoxTemplate,
           zvTrc("@info accessible name of what a missing-resource dialog selects", "Template"),
           zvTrc("@title:window", "Select Template"), kTemplateGroup);
}

FilterActionMissingTemplateDialog::~FilterActionMissingTemplateDialog()
{
    saveDialogSize(this, kTemplateGroup);
}

// Index 0 gives an empty string and index 1 gives the second entry's text. With an empty list the
// index is -1 and the current text is empty, so the result is empty too.
QString FilterActionMissingTemplateDialog::chosenTemplate() const
{
    // The first entry is the default template, stored as an empty name.
    return mComboBoxTemplate->currentIndex() == 0 ? QString() : mComboBoxTemplate->currentText();
}

FilterActionMissingTagDialog::FilterActionMissingTagDialog(const QMap<QUrl, QString> &tagList,
                                                           const QString &filtername,
                                                           const QString &argsStr,
                                                           QWidget *parent)
    : QDialog(parent)
    , mTagList(new QListWidget(this))
{
    mTagList->setObjectName(QStringLiteral("taglist"));
    // QMap iterates in key order, so the tags are listed by URL and not by name. Passing mTagList
    // to the item's constructor both appends the item and makes the list its owner.
    for (auto it = tagList.cbegin(); it != tagList.cend(); ++it) {
        auto *item = new QListWidgetItem(it.value(), mTagList);
        item->setData(TagUrlRole, it.key().toString());
    }
    // The double-clicked item is the current one by then, so chosenTag() returns it just as it
    // would after OK.
    connect(mTagList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    addLabel(this, layout, QStringLiteral("tagnamelabel"), zvTrc("@label:textbox", "Tag was \"%1\".", argsStr), false);
    addLabel(this, layout, QStringLiteral("filtername"),
             zvTr("Filter tag is missing. Please select a tag to use with filter \"%1\"", filtername), true);
    QDialogButtonBox *buttonBox = finish(this, layout, mTagList,
                                         zvTrc("@info accessible name of what a missing-resource dialog selects", "Tag"),
                                         zvTrc("@title:window", "Select Tag"), kTagGroup);
    // Can only be added after finish() has created the button box. The action role keeps a click
    // from accepting or rejecting the dialog, so it stays open while a tag is created.
    auto *addTag = new QPushButton(zvTr("Add Tag…"), this);
    addTag->setObjectName(QStringLiteral("addtag"));
    buttonBox->addButton(addTag, QDialogButtonBox::ActionRole);
    connect(addTag, &QPushButton::clicked, this, &FilterActionMissingTagDialog::slotAddTag);
}

FilterActionMissingTagDialog::~FilterActionMissingTagDialog()
{
    saveDialogSize(this, kTagGroup);
}

QString FilterActionMissingTagDialog::chosenTag() const
{
    // There may be no current item, for instance when the list is empty; the caller then gets an
    // empty string and has to treat it as no choice.
    const QListWidgetItem *item = mTagList->currentItem();
    return item ? item->data(TagUrlRole).toString() : QString();
}

void FilterActionMissingTagDialog::slotAddTag()
{
    // exec() runs its own event loop, in which this dialog may be destroyed and take its child
    // with it. The QPointer then becomes null, so the check after exec() skips both the child and
    // mTagList, and deleting a null pointer does nothing.
    QPointer<AddTagDialog> dialog = new AddTagDialog({}, this);
    if (dialog->exec() == QDialog::Accepted && dialog) {
        // The new tag is appended at the end with the same two pieces of data as the items from
        // the constructor. It is not made current here, so the user still has to select it.
        auto *item = new QListWidgetItem(dialog->label(), mTagList);
        item->setData(TagUrlRole, dialog->tag().url().toString());
    }
    delete dialog;
}

FilterActionMissingSoundUrlDialog::FilterActionMissingSoundUrlDialog(const QString &filtername, const QString &argStr, QWidget *parent)
    : QDialog(parent)
    , mUrlWidget(new ZvUrlRequester(this))
{
    mUrlWidget->setObjectName(QStringLiteral("urlwidget"));
    auto *layout = new QVBoxLayout(this);
    addLabel(this, layout, QStringLiteral("oldlabel"), zvTrc("@label:textbox", "Sound file was \"%1\".", argStr), false);
    addLabel(this, layout, QStringLiteral("selectlabel"),
             zvTr("Sound file is missing. Please select a sound to use with filter \"%1\"", filtername), true);
    finish(this, layout, mUrlWidget,
           zvTrc("@info accessible name of what a missing-resource dialog selects", "Sound file"),
           zvTrc("@title:window", "Select sound"), kSoundGroup);
}

FilterActionMissingSoundUrlDialog::~FilterActionMissingSoundUrlDialog()
{
    saveDialogSize(this, kSoundGroup);
}

QString FilterActionMissingSoundUrlDialog::chosenSoundUrl() const
{
    // Only the path is returned, without scheme or host and with percent-encoding resolved: a file
    // name encoded as "my%20bell.wav" comes back as "my bell.wav". An empty requester gives an
    // empty string.
    return mUrlWidget->url().path(QUrl::FullyDecoded);
}

FilterActionMissingAccountDialog::FilterActionMissingAccountDialog(const QStringList &lstAccount, const QString &filtername, QWidget *parent)
    : QDialog(parent)
    , mAccountList(new QyFilterAccountList(this))
{
    mAccountList->setObjectName(QStringLiteral("accountlist"));
    // Gets the accounts the filter names, so that those still present are already checked and the
    // user only has to correct the rest.
    mAccountList->reloadAndSelectAccounts(lstAccount);
    auto *layout = new QVBoxLayout(this);
    addLabel(this, layout, QStringLiteral("label"),
             zvTr("Filter account is missing. Please select account to use with filter \"%1\"", filtername), true);
    finish(this, layout, mAccountList,
           zvTrc("@info accessible name of what a missing-resource dialog selects", "Account"),
           zvTrc("@title:window", "Select Account"), kAccountGroup);
}

FilterActionMissingAccountDialog::~FilterActionMissingAccountDialog()
{
    saveDialogSize(this, kAccountGroup);
}

QStringList FilterActionMissingAccountDialog::chosenAccounts() const
{
    // Several accounts can be checked, hence a list; with none checked it is empty, which the
    // caller has to expect even after OK.
    return mAccountList->checkedAccountIds();
}
