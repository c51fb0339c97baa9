/*
 * Builds a form for a folder's name and groupware annotations and writes the entries back into a
 * folder object. load() fetches the folder settings, lets init() create the widgets that fit this
 * folder, and then fills them. A control that does not apply is not created, so its pointer stays
 * null and save() skips that part. save() handles the name first, then the general widget, then a
 * copy of the annotation map that is put back at the end. Call load() once per page, because
 * init() adds a new layout and new widgets each time.
 */
#include "folders/collectiongeneralpage.h"

#include "folders/collectiongeneralwidget.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"
#include "kernel/travik_debug.h"
#include "kernel/widgetaccess_p.h"

#include "halvex/collectiontypeutil.h"
#include "halvex/halvexutil.h"
#include "halvex/imapresourcecapabilitiesmanager.h"
#include "ombrel/agentmanager.h"
#include "ombrel/annotationsattribute.h"
#include "ombrel/collectionjobs.h"
#include "ombrel/entitydisplayattribute.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvcolorscheme.h"
#include "zvwidgets/zvlineediteventhandler.h"
#include "zvwidgets/zvmessagebox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using Halvex::CollectionTypeUtil;

namespace Travik
{
namespace
{
// A folder name the storage service can keep as a folder of its own: dots
// at either end would make it hidden or clash with the separator of some
// servers, a slash is the path separator.
bool isValidFolderName(const QString &text)
{
    // Dots matter only at the ends: "a.b" passes, while ".a", "a." and "a/b" fail. Trimming
    // applies to the emptiness test alone, so a name of spaces fails but " a" passes.
    return !text.startsWith(u'.') && !text.endsWith(u'.') && !text.contains(u'/') && !text.trimmed().isEmpty();
}

// Gives an empty map when the attribute is missing, so callers can look up keys without a null
// check.
QMap<QByteArray, QByteArray> annotationsOf(const Ombrel::Collection &collection)
{
    const auto *attribute = collection.attribute<Ombrel::CollectionAnnotationsAttribute>();
    return attribute ? attribute->annotations() : QMap<QByteArray, QByteArray>();
}

// Decides whether the incidences box is created for the loaded type, and whether it stays enabled
// when another type is picked.
bool isGroupwareWithIncidences(int type)
{
    return type == CollectionTypeUtil::ContentsTypeCalendar || type == CollectionTypeUtil::ContentsTypeTask;
}
}

// The control pointers double as flags: a null one means that init() did not offer that setting
// for this folder.
class TRAVIK_NO_EXPORT CollectionGeneralPage::Private
{
public:
    // Filled at the first invalid name and reused afterwards, so the color scheme is asked only
    // once.
    QString colorName;
    CollectionGeneralWidget *generalWidget = nullptr;
    Halvex::ContentTypeWidget *contentsComboBox = nullptr;
    Halvex::IncidencesForWidget *incidencesForComboBox = nullptr;
    QCheckBox *sharedSeenFlagsCheckBox = nullptr;
    QLineEdit *nameEdit = nullptr;
    FolderSettings::Ptr folderSettings;
    bool isLocalSystemFolder = false;
    bool isResourceFolder = false;
    // The name as it was loaded. save() quotes it in its messages and uses it to tell an edited
    // name from an untouched one.
    QString loadedName;
};

CollectionGeneralPage::CollectionGeneralPage(QWidget *parent)
    : Ombrel::CollectionPropertiesPage(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(u"Travik::CollectionGeneralPage"_s);
    setPageTitle(zvTrc("@title:tab General settings for a folder.", "General"));
}

CollectionGeneralPage::~CollectionGeneralPage() = default;

// Needs folderSettings to be set already, as the read-only test depends on it; a null pointer
// there counts as writable.
void CollectionGeneralPage::init(const Ombrel::Collection &collection)
{
    d->isLocalSystemFolder = Kernel::self()->isSystemFolderCollection(collection) || Kernel::folderIsInbox(collection);
    // A folder directly below the root stands for its whole account, which is why save() can
    // rename the account along with it.
    d->isResourceFolder = collection.parentCollection() == Ombrel::Collection::root();

    auto *topLayout = new QVBoxLayout(this);
    d->generalWidget = new CollectionGeneralWidget(this);
    topLayout->addWidget(d->generalWidget);
    // The rows added here go into the general widget's own form, which is found by object name.
    // CollectionGeneralWidget therefore has to keep a QFormLayout called "topLayout".
    auto *formLayout = d->generalWidget->findChild<QFormLayout *>(u"topLayout"_s);

    const bool readOnly = d->folderSettings && d->folderSettings->isReadOnly();
    // An ordinary folder gets an editable name. A system folder or inbox gets no name field,
    // unless it is also an account's top folder, which gets one that cannot be edited. A folder
    // whose settings say read-only gets none in any case.
    if ((!d->isLocalSystemFolder || d->isResourceFolder) && !readOnly) {
        d->nameEdit = new QLineEdit(this);
        d->nameEdit->setObjectName(u"nameEdit"_s);
        ZvLineEditEventHandler::catchReturnKey(d->nameEdit);
        if (d->isLocalSystemFolder) {
            // An account's top folder that counts as the inbox keeps its name:
            // show it, but do not offer a change that save() would not store.
            d->nameEdit->setReadOnly(true);
            d->nameEdit->setToolTip(zvTrc("@info:tooltip", "This folder is used as the inbox; its name cannot be changed."));
        } else {
            // load() sets the text after this connection is made, so a loaded name that breaks the
            // rules is marked at once, before any typing.
            connect(d->nameEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
                if (isValidFolderName(text)) {
                    setStyleSheet(QString());
                    d->nameEdit->setToolTip(QString());
                    return;
                }
                if (d->colorName.isEmpty()) {
                    const ZvStatefulBrush brush(ZvColorScheme::View, ZvColorScheme::NegativeBackground);
                    d->colorName = brush.brush(palette()).color().name();
                }
                setStyleSheet(u"QLineEdit{ background-color:%1 }"_s.arg(d->colorName));
                d->nameEdit->setToolTip(zvTrc("@info:tooltip",
                                              "A folder name must not be empty, begin or end with a dot, or contain a slash."));
            });
        }
        // Row 0 puts the name above the rows the general widget has made itself.
        formLayout->insertRow(0, zvTrc("@label:textbox Name of the folder.", "Folder &Name:"), d->nameEdit);
    }

    Halvex::ImapResourceCapabilitiesManager *capabilities = Kernel::self()->imapResourceManager();
    // Without the manager or annotation support on the server, none of the annotation controls is
    // created, and save() leaves their annotations alone.
    if (capabilities && capabilities->hasAnnotationSupport(collection.resource())) {
        const QMap<QByteArray, QByteArray> annotations = annotationsOf(collection);
        // Only the exact value "true" checks the box; a missing annotation gives an empty value
        // and leaves it unchecked.
        const bool sharedSeen = annotations.value(CollectionTypeUtil::kolabSharedSeen()) == "true";
        const CollectionTypeUtil::IncidencesFor incidences =
            CollectionTypeUtil::incidencesForFromString(QString::fromLatin1(annotations.value(CollectionTypeUtil::kolabIncidencesFor())));
        const CollectionTypeUtil::FolderContentsType folderType =
            CollectionTypeUtil::typeFromKolabName(annotations.value(CollectionTypeUtil::kolabFolderType()));

        d->contentsComboBox = new Halvex::ContentTypeWidget(this);
        d->contentsComboBox->setObjectName(u"contentsTypeComboBox"_s);
        formLayout->addRow(Halvex::ContentTypeWidget::labelName(), d->contentsComboBox);
        d->contentsComboBox->setCurrentIndex(0);
        // activated reports choices made by the user, not index changes made in code, so filling
        // the box does not bring up the message.
        connect(d->contentsComboBox, &QComboBox::activated, this, [this]() {
            const CollectionTypeUtil::FolderContentsType type =
                CollectionTypeUtil::contentsTypeFromString(d->contentsComboBox->currentText());
            if (type != CollectionTypeUtil::ContentsTypeMail) {
                ZvMessageBox::information(this,
                                          zvTr("You have configured this folder to contain groupware information. That means that "
                                               "this folder will disappear once the configuration dialog is closed."));
            }
            // The box exists only if the folder was loaded as a calendar or task folder. Picking a
            // type other than these disables it, and save() then leaves its annotation as it was.
            if (d->incidencesForComboBox) {
                d->incidencesForComboBox->setEnabled(isGroupwareWithIncidences(type));
            }
        });
        if (readOnly || d->isResourceFolder) {
            d->contentsComboBox->setEnabled(false);
        }

        if (isGroupwareWithIncidences(folderType)) {
            d->incidencesForComboBox = new Halvex::IncidencesForWidget(this);
            d->incidencesForComboBox->setObjectName(u"incidencesForComboBox"_s);
            formLayout->addRow(Halvex::IncidencesForWidget::labelName(), d->incidencesForComboBox);
            // The enum value serves as the index, and save() casts the index back, so the entries
            // have to keep the order of the IncidencesFor values.
            d->incidencesForComboBox->setCurrentIndex(incidences);
        }

        d->sharedSeenFlagsCheckBox = new QCheckBox(this);
        d->sharedSeenFlagsCheckBox->setObjectName(u"sharedSeenCheckBox"_s);
        d->sharedSeenFlagsCheckBox->setText(zvTr("Share unread state with all users"));
        d->sharedSeenFlagsCheckBox->setChecked(sharedSeen);
        d->sharedSeenFlagsCheckBox->setWhatsThis(
            zvTr("If enabled, the unread state of messages in this folder will be the same for all users having access to this folder. "
                 "If disabled (the default), every user with access to this folder has their own unread state."));
        formLayout->addRow(QString(), d->sharedSeenFlagsCheckBox);
    }
    // The labels name their fields for a screen reader, without their colon.
    labelFormFields(formLayout);

    topLayout->addStretch(100);
}

void CollectionGeneralPage::load(const Ombrel::Collection &collection)
{
    d->folderSettings = FolderSettings::forCollection(collection, true);
    init(collection);
    d->generalWidget->load(collection);
    if (d->nameEdit) {
        d->loadedName = collection.displayName();
        d->nameEdit->setText(d->loadedName);
    }
    if (d->contentsComboBox) {
        const QMap<QByteArray, QByteArray> annotations = annotationsOf(collection);
        // Without a stored type the box stays at index 0, where init() has put it.
        if (collection.hasAttribute<Ombrel::CollectionAnnotationsAttribute>() && annotations.contains(CollectionTypeUtil::kolabFolderType())) {
            d->contentsComboBox->setCurrentItem(CollectionTypeUtil::typeNameFromKolabType(annotations.value(CollectionTypeUtil::kolabFolderType())));
        }
    }
}

void CollectionGeneralPage::save(Ombrel::Collection &collection)
{
    // The inbox's read-only field exists but is passed over here, so its text is not written back.
    if (d->nameEdit && !d->isLocalSystemFolder) {
        // Trimming comes before the checks, so " Work " is saved as "Work".
        const QString name = d->nameEdit->text().trimmed();
        // An IMAP account's name only has to be nonempty: "Team/Mail" passes here, though the
        // slash rules it out for a folder. Top folders of other resources follow the folder rules
        // below.
        if (d->isResourceFolder && Halvex::Util::isImapResource(collection.resource())) {
            // The account's name follows its top folder; an empty name would
            // leave the account without one.
            if (name.isEmpty()) {
                ZvMessageBox::error(this, zvTr("An account needs a name. The name \"%1\" is kept.", d->loadedName));
            } else {
                collection.setName(name);
                Ombrel::AgentInstance instance = Ombrel::AgentManager::self()->instance(collection.resource());
                // Without a valid agent instance the folder is still renamed, just not the
                // account.
                if (instance.isValid()) {
                    instance.setName(name);
                }
            }
        } else if (isValidFolderName(name)) {
            // If the folder has a nonempty display name, that is what gets changed and the
            // folder's own name stays; otherwise the own name is replaced.
            auto *display = collection.attribute<Ombrel::EntityDisplayAttribute>();
            if (display && !display->displayName().isEmpty()) {
                display->setDisplayName(name);
            } else {
                collection.setName(name);
            }
        } else if (name != d->loadedName) {
            // An invalid name is reported only if it was changed: a folder loaded as ".archive"
            // and left alone keeps its name without a message.
            ZvMessageBox::error(this,
                                zvTr("The folder name \"%1\" cannot be used: a folder name must not be empty, begin or end with a dot, or "
                                     "contain a slash. The name \"%2\" is kept.",
                                     d->nameEdit->text(), d->loadedName));
        }
    }

    // Null until load() has built the page.
    if (d->generalWidget) {
        d->generalWidget->save(collection);
    }

    // Creates the attribute if needed so that it can be filled below; the end of save() removes it
    // again if there is nothing to hold.
    auto *annotationsAttribute = collection.attribute<Ombrel::CollectionAnnotationsAttribute>(Ombrel::Collection::AddIfMissing);
    // Works on a copy of the whole map, so annotations that have no control on this page are kept.
    QMap<QByteArray, QByteArray> annotations = annotationsAttribute->annotations();

    // An unchecked box writes "false" and does not remove the key, so the map is not empty once
    // this control has been saved.
    if (d->sharedSeenFlagsCheckBox && d->sharedSeenFlagsCheckBox->isEnabled()) {
        annotations[CollectionTypeUtil::kolabSharedSeen()] = d->sharedSeenFlagsCheckBox->isChecked() ? "true"_ba : "false"_ba;
    }
    if (d->incidencesForComboBox && d->incidencesForComboBox->isEnabled()) {
        annotations[CollectionTypeUtil::kolabIncidencesFor()] = CollectionTypeUtil::incidencesForToString(
                                                                     CollectionTypeUtil::IncidencesFor(d->incidencesForComboBox->currentIndex()))
                                                                     .toLatin1();
    }
    if (d->contentsComboBox) {
        const CollectionTypeUtil::FolderContentsType type = CollectionTypeUtil::contentsTypeFromString(d->contentsComboBox->currentText());
        const QByteArray kolabName = CollectionTypeUtil::kolabNameFromType(type);
        // A type without a Kolab name changes neither the icon nor the stored type annotation.
        if (!kolabName.isEmpty()) {
            collection.attribute<Ombrel::EntityDisplayAttribute>(Ombrel::Collection::AddIfMissing)
                ->setIconName(CollectionTypeUtil::iconNameFromContentsType(type));
            // The page owns the job, so a page closed meanwhile takes it along;
            // a failure is told to the user instead of being lost.
            auto *job = new Ombrel::CollectionModifyJob(collection, this);
            connect(job, &ZvJob::result, this, [this](ZvJob *finished) {
                if (finished->error()) {
                    qCWarning(TRAVIK_LOG) << "Storing the folder's content type failed:" << finished->errorString();
                    ZvMessageBox::error(this, zvTr("The content type of the folder could not be stored: %1", finished->errorString()));
                }
            });
            annotations[CollectionTypeUtil::kolabFolderType()] = kolabName;
        }
    }

    // Reached when the folder had no annotations and no control added one, as on a server without
    // annotation support. Removing the attribute keeps such a folder from gaining an empty one
    // through the AddIfMissing above.
    if (annotations.isEmpty()) {
        collection.removeAttribute<Ombrel::CollectionAnnotationsAttribute>();
    } else {
        annotationsAttribute->setAnnotations(annotations);
    }
}
}
