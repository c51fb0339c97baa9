/*
 * Builds a form of check boxes and an identity combo box and moves their state between the screen
 * and a folder. The values live in two places: the new-mail choice in an attribute on the
 * collection object, the others in the folder's FolderSettings. load() fetches the settings and
 * keeps them, the handler of the default-identity box reads them while the user edits, and save()
 * writes them and lets them go. A save() with nothing loaded fetches the settings of the folder it
 * is given.
 */
#include "folders/collectiongeneralwidget.h"

#include "kernel/foldersettings.h"
#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/util_p.h"

#include "ombrel/newmailnotifierattribute.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvidentitywidgets/identitycombo.h"

#include <QCheckBox>
#include <QFormLayout>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
class TRAVIK_NO_EXPORT CollectionGeneralWidget::Private
{
public:
    QCheckBox *notifyOnNewMail = nullptr;
    QCheckBox *keepRepliesInSameFolder = nullptr;
    QCheckBox *hideInSelectionDialog = nullptr;
    QCheckBox *useDefaultIdentity = nullptr;
    ZvIdentityManagementWidgets::IdentityCombo *identityCombo = nullptr;
    // Null until load() and again after save(). The handler of the default-identity box tests it,
    // since the box can be toggled while nothing is loaded.
    FolderSettings::Ptr folderSettings;
};

namespace
{
// Gives null instead of reading through a missing host interface.
ZvIdentityManagementCore::IdentityManager *hostIdentityManager()
{
    IKernel *host = Kernel::self()->kernelIf();
    return host ? host->identityManager() : nullptr;
}
}

CollectionGeneralWidget::CollectionGeneralWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *topLayout = new QFormLayout(this);
    topLayout->setObjectName(u"topLayout"_s);
    topLayout->setContentsMargins({});

    d->notifyOnNewMail = new QCheckBox(zvTrc("@option:check", "Act on new/unread mail in this folder"), this);
    d->notifyOnNewMail->setObjectName(u"notifyOnNewMailCheckBox"_s);
    d->notifyOnNewMail->setWhatsThis(
        zvTr("<qt><p>If this option is enabled then you will be notified about new/unread mail in this folder. Moreover, going to the "
             "next/previous folder with unread messages will stop at this folder.</p><p>Uncheck this option if you do not want to be "
             "notified about new/unread mail in this folder and if you want this folder to be skipped when going to the next/previous "
             "folder with unread messages. This is useful for ignoring any new/unread mail in your trash and spam folder.</p></qt>"));
    topLayout->addRow(QString(), d->notifyOnNewMail);

    d->keepRepliesInSameFolder = new QCheckBox(zvTrc("@option:check", "Keep replies in this folder"), this);
    d->keepRepliesInSameFolder->setObjectName(u"keepRepliesInSameFolderCheckBox"_s);
    d->keepRepliesInSameFolder->setWhatsThis(
        zvTr("Check this option if you want replies you write to mails in this folder to be put in this same folder after sending, "
             "instead of in the configured sent-mail folder."));
    topLayout->addRow(QString(), d->keepRepliesInSameFolder);

    d->hideInSelectionDialog = new QCheckBox(zvTrc("@option:check", "Hide this folder in the folder selection dialog"), this);
    d->hideInSelectionDialog->setObjectName(u"hideInSelectionDialogCheckBox"_s);
    d->hideInSelectionDialog->setWhatsThis(
        zvTrc("@info:whatsthis",
              "Check this option if you do not want this folder to be shown in folder selection dialogs, such as the "
              "<interface>Jump to Folder</interface> dialog."));
    topLayout->addRow(QString(), d->hideInSelectionDialog);

    d->useDefaultIdentity = new QCheckBox(zvTrc("@option:check", "Use &default identity"), this);
    d->useDefaultIdentity->setObjectName(u"useDefaultIdentityCheckBox"_s);
    topLayout->addRow(QString(), d->useDefaultIdentity);

    d->identityCombo = new ZvIdentityManagementWidgets::IdentityCombo(hostIdentityManager(), this);
    d->identityCombo->setObjectName(u"identityComboBox"_s);
    d->identityCombo->setWhatsThis(
        zvTr("Select the sender identity to be used when writing new mail or replying to mail in this folder. This means that if you are "
             "in one of your work folders, you can make Quelby use the corresponding sender email address, signature and signing or "
             "encryption keys automatically. Identities can be set up in the main configuration dialog. (Settings -> Configure Quelby)"));
    topLayout->addRow(zvTr("&Sender identity:"), d->identityCombo);

    // Ticking the box locks the combo and selects the settings' fallback identity. Unticking
    // unlocks it but leaves that identity selected; the one shown before is not brought back.
    connect(d->useDefaultIdentity, &QCheckBox::stateChanged, this, [this](int state) {
        const bool useDefault = state == Qt::Checked;
        d->identityCombo->setEnabled(!useDefault);
        if (useDefault && d->folderSettings) {
            d->identityCombo->setCurrentIdentity(d->folderSettings->fallBackIdentity());
        }
    });
}

CollectionGeneralWidget::~CollectionGeneralWidget() = default;

void CollectionGeneralWidget::load(const Ombrel::Collection &collection)
{
    // Stored before the boxes are set: setChecked() below can run the handler of the
    // default-identity box, which must read this folder's settings and not those of one loaded
    // earlier.
    d->folderSettings = FolderSettings::forCollection(collection, true);
    const FolderSettings &settings = *d->folderSettings;
    d->identityCombo->setCurrentIdentity(settings.identity());
    d->useDefaultIdentity->setChecked(settings.useDefaultIdentity());
    // The combo follows the box only on a change; a box that was already
    // in the loaded state must still leave the combo in the matching state.
    d->identityCombo->setEnabled(!settings.useDefaultIdentity());
    d->notifyOnNewMail->setChecked(!Util::isNewMailIgnored(collection));
    // A folder that cannot take new messages shows the box cleared and locked, even when its
    // settings ask for replies to stay there.
    const bool canCreateMessages = settings.canCreateMessages();
    d->keepRepliesInSameFolder->setChecked(canCreateMessages && settings.putRepliesInSameFolder());
    d->keepRepliesInSameFolder->setEnabled(canCreateMessages);
    d->hideInSelectionDialog->setChecked(settings.hideInSelectionDialog());
}

// The attribute goes to the collection passed in, the other choices to the settings kept by
// load(), so both calls must be given the same folder. The attribute is changed on the caller's
// object; no job is started here to store it.
void CollectionGeneralWidget::save(Ombrel::Collection &collection)
{
    if (!d->folderSettings) {
        d->folderSettings = FolderSettings::forCollection(collection, true);
    }
    // The box is the inverse of the attribute: acting on new mail is the state without one, so a
    // ticked box removes it instead of storing false.
    if (d->notifyOnNewMail->isChecked()) {
        collection.removeAttribute<Ombrel::NewMailNotifierAttribute>();
    } else {
        collection.attribute<Ombrel::NewMailNotifierAttribute>(Ombrel::Collection::AddIfMissing)->setIgnoreNewMail(true);
    }
    FolderSettings &settings = *d->folderSettings;
    // The combo's identity is stored even while the default is in use. With identity 7 loaded and
    // a fallback of 3, ticking the box selects 3, and save() writes identity 3 together with the
    // default flag.
    settings.setIdentity(d->identityCombo->currentIdentity());
    settings.setUseDefaultIdentity(d->useDefaultIdentity->isChecked());
    settings.setPutRepliesInSameFolder(d->keepRepliesInSameFolder->isChecked());
    settings.setHideInSelectionDialog(d->hideInSelectionDialog->isChecked());
    settings.writeConfig();
    d->folderSettings.reset();
}
}
