/*
 * Lets the user edit expiry ages and the fate of expired messages, and turns the result into a
 * stored attribute and, on request, an expiry run. load() puts a settings value into the controls,
 * settings() reads one back, and save() writes it to the folder's attribute. In the controls an
 * age of 0 stands for no expiry. Each edit runs updateControls(), which adjusts what is enabled
 * and emits configChanged(true); save() ends with configChanged(false). The move destination does
 * not travel through settings(): save() takes it from the folder field, so it must run on the
 * widget that holds the user's choice.
 */
#include "folders/collectionexpirywidget.h"
#include "folders/collectionexpirywidget_p.h"

#include "folders/collectionexpiryjob.h"
#include "folders/expirecollectionattribute.h"
#include "folders/folderrequester.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"
#include "kernel/util.h"
#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvmessagebox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

using namespace Travik;
using namespace Qt::Literals::StringLiterals;

// The range is 0 to 999999, as a QSpinBox starts with a minimum of 0, and that minimum is what the
// special text stands for.
DaysSpinBox::DaysSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    setMaximum(999999);
    setSpecialValueText(zvTr("Never"));
    // valueChanged does not fire for the initial value, so the unit is set once by hand.
    updateUnit(value());
    connect(this, &QSpinBox::valueChanged, this, &DaysSpinBox::updateUnit);
}

// The unit is a plural text around the number ("%v days"): what stands
// before "%v" becomes the prefix, what follows the suffix.
void DaysSpinBox::updateUnit(int value)
{
    // The number picks singular or plural. In English 5 gives "%v days", which splits into an
    // empty prefix and the suffix " days"; 1 gives " day". A translation without exactly one "%v"
    // does not split into two parts, and then the number stands alone.
    const QStringList parts = zvTrcp("Expire messages after %1", "%v day", "%v days", value).split(u"%v"_s);
    setPrefix(parts.size() == 2 ? parts.at(0) : QString());
    setSuffix(parts.size() == 2 ? parts.at(1) : QString());
}

QValidator::State DaysSpinBox::validate(QString &text, int &pos) const
{
    // The word is not a number, so it is accepted before the base class checks for one. It has to
    // be the same translated text that textFromValue() returns for 0.
    if (text == zvTr("Never")) {
        return QValidator::Acceptable;
    }
    return QSpinBox::validate(text, pos);
}

int DaysSpinBox::valueFromText(const QString &text) const
{
    return QSpinBox::valueFromText(text);
}

QString DaysSpinBox::textFromValue(int value) const
{
    return value == 0 ? zvTr("Never") : QSpinBox::textFromValue(value);
}

// The controls are Qt children of the widget, so these pointers own nothing; q leads back to the
// widget for emitting its signal.
class TRAVIK_NO_EXPORT CollectionExpiryWidget::Private
{
public:
    void updateControls();

    CollectionExpiryWidget *q = nullptr;
    DaysSpinBox *readAge = nullptr;
    DaysSpinBox *unreadAge = nullptr;
    QRadioButton *moveChoice = nullptr;
    FolderRequester *destination = nullptr;
    QRadioButton *deleteChoice = nullptr;
    QPushButton *expireNowButton = nullptr;
    QCheckBox *invalidDateBox = nullptr;
};

// Runs on every edit and at the end of load(). One nonzero age is enough to switch expiry on: 0
// and 30 enable the choices, 0 and 0 disable them.
void CollectionExpiryWidget::Private::updateControls()
{
    const bool expiryOn = readAge->value() != 0 || unreadAge->value() != 0;
    moveChoice->setEnabled(expiryOn);
    deleteChoice->setEnabled(expiryOn);
    expireNowButton->setEnabled(expiryOn);
    // The folder field also needs the move choice, so it is disabled while deletion is chosen,
    // even with an age set.
    destination->setEnabled(expiryOn && moveChoice->isChecked());
    invalidDateBox->setEnabled(true);
    // Emitted for changes made by load() as well as by the user, so a listener that tracks edits
    // has to reset its flag after load().
    Q_EMIT q->configChanged(true);
}

CollectionExpiryWidget::CollectionExpiryWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // updateControls() emits through q and already runs inside this constructor, so q has to be
    // set first.
    d->q = this;
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins({});

    d->readAge = new DaysSpinBox(this);
    d->readAge->setObjectName(u"expireReadAge"_s);
    layout->addRow(zvTr("Expire read messages after:"), d->readAge);
    d->unreadAge = new DaysSpinBox(this);
    d->unreadAge->setObjectName(u"expireUnreadAge"_s);
    layout->addRow(zvTr("Expire unread messages after:"), d->unreadAge);

    d->invalidDateBox = new QCheckBox(zvTrc("@option:check", "Expire messages with invalid date"), this);
    d->invalidDateBox->setObjectName(u"expireInvalidDate"_s);
    layout->addRow(QString(), d->invalidDateBox);

    auto *separator = new QGroupBox(this);
    separator->setFlat(true);
    layout->addRow(separator);

    auto *moveRow = new QHBoxLayout;
    moveRow->setContentsMargins({});
    moveRow->setSpacing(6);
    d->moveChoice = new QRadioButton(zvTr("Move expired messages to:"), this);
    d->moveChoice->setObjectName(u"expireMove"_s);
    moveRow->addWidget(d->moveChoice);
    d->destination = new FolderRequester(this);
    d->destination->setObjectName(u"expireDestination"_s);
    d->destination->setMustBeReadWrite(true);
    d->destination->setShowOutbox(false);
    moveRow->addWidget(d->destination);
    // The choice's own name leaves out the colon that leads to the folder;
    // the folder says what it is for.
    d->moveChoice->setAccessibleName(plainLabelText(d->moveChoice->text()));
    nameField(d->destination, zvTrc("@info accessible name of the folder expired messages are moved to", "Folder for expired messages"));
    layout->addRow(QString(), moveRow);

    d->deleteChoice = new QRadioButton(zvTr("Delete expired messages permanently"), this);
    d->deleteChoice->setObjectName(u"expireDelete"_s);
    layout->addRow(QString(), d->deleteChoice);

    d->expireNowButton = new QPushButton(zvTrc("@action:button", "Save Settings and Expire Now"), this);
    d->expireNowButton->setObjectName(u"expireNow"_s);
    layout->addRow(QString(), d->expireNowButton);
    // The labels name their fields for a screen reader, without their colon.
    labelFormFields(layout);

    // The two buttons sit in different rows; the group makes them exclude each other.
    auto *choices = new QButtonGroup(this);
    choices->addButton(d->moveChoice);
    choices->addButton(d->deleteChoice);

    // Connected only now that the controls exist, since updateControls() uses them without a null
    // check.
    const auto update = [this] {
        d->updateControls();
    };
    connect(d->readAge, &QSpinBox::valueChanged, this, update);
    connect(d->unreadAge, &QSpinBox::valueChanged, this, update);
    connect(d->invalidDateBox, &QCheckBox::toggled, this, update);
    connect(d->moveChoice, &QRadioButton::toggled, this, update);
    connect(d->deleteChoice, &QRadioButton::toggled, this, update);
    connect(d->destination, &FolderRequester::folderChanged, this, update);
    connect(d->expireNowButton, &QPushButton::clicked, this, &CollectionExpiryWidget::saveAndExpireRequested);

    d->deleteChoice->setChecked(true);
    d->updateControls();
}

CollectionExpiryWidget::~CollectionExpiryWidget() = default;

// A folder for which forCollection() gives no settings is refused. The null test has to stay in
// front, as the next two conditions use the pointer.
bool CollectionExpiryWidget::canHandle(const Ombrel::Collection &collection)
{
    const FolderSettings::Ptr settings = FolderSettings::forCollection(collection, false);
    return settings && settings->canDeleteMessages() && !settings->isStructural() && !Util::isVirtualCollection(collection);
}

void CollectionExpiryWidget::hideExpireNowButton()
{
    d->expireNowButton->hide();
}

void CollectionExpiryWidget::load(const CollectionExpirySettings &settings)
{
    // Both ages at -1 with zero units and a zero action describe a folder without any expiry
    // configured. The destination is left out of this test, because a folder id alone still has to
    // reach the folder field further down.
    const bool untouched = settings.daysToExpireRead == -1 && settings.daysToExpireUnread == -1 && settings.mReadExpireUnits == 0
        && settings.mUnreadExpireUnits == 0 && settings.mExpireAction == 0;
    if (untouched && settings.mExpireToFolderId == -1) {
        d->deleteChoice->setChecked(true);
        d->updateControls();
        return;
    }
    if (untouched) {
        d->readAge->setValue(0);
    } else {
        // An age counts only when expiry is on, the age is not negative and its unit is set. With
        // expiry on, 30 days and a unit of 0, the field shows "Never" and not 30. The unread age
        // follows the same rule.
        const bool readOn = settings.expiryGloballyOn && settings.daysToExpireRead >= 0 && settings.mReadExpireUnits != 0;
        d->readAge->setValue(readOn ? settings.daysToExpireRead : 0);
    }
    const bool unreadOn = settings.expiryGloballyOn && settings.daysToExpireUnread >= 0 && settings.mUnreadExpireUnits != 0;
    d->unreadAge->setValue(unreadOn ? settings.daysToExpireUnread : 0);
    if (settings.mExpireAction == ExpireCollectionAttribute::ActionDelete) {
        d->deleteChoice->setChecked(true);
    } else {
        d->moveChoice->setChecked(true);
    }
    d->invalidDateBox->setChecked(settings.expiryMessagesWithInvalidDate);
    if (settings.mExpireToFolderId > 0) {
        const Ombrel::Collection folder = Kernel::self()->collectionFromId(settings.mExpireToFolderId);
        // A stored id may not lead to a folder; the field is then left as it is, and save() checks
        // what it holds if moving is chosen.
        if (folder.isValid()) {
            d->destination->setCollection(folder, true);
        }
    }
    // Setting a control to the value it already has emits no signal, so the enabled states are
    // refreshed explicitly.
    d->updateControls();
}

// Each age sets its own unit: 14 gives 14 and UnitsDays, 0 gives 0 and UnitsNever. Disabled
// controls are read too, so the choice between moving and deleting is kept while both ages are 0.
CollectionExpirySettings CollectionExpiryWidget::settings() const
{
    CollectionExpirySettings settings;
    settings.expiryGloballyOn = d->readAge->value() != 0 || d->unreadAge->value() != 0;
    settings.expiryMessagesWithInvalidDate = d->invalidDateBox->isChecked();
    settings.daysToExpireRead = d->readAge->value();
    settings.daysToExpireUnread = d->unreadAge->value();
    settings.mUnreadExpireUnits = d->unreadAge->value() != 0 ? ExpireCollectionAttribute::UnitsDays : ExpireCollectionAttribute::UnitsNever;
    settings.mReadExpireUnits = d->readAge->value() != 0 ? ExpireCollectionAttribute::UnitsDays : ExpireCollectionAttribute::UnitsNever;
    settings.mExpireAction = d->deleteChoice->isChecked() ? ExpireCollectionAttribute::ActionDelete : ExpireCollectionAttribute::ActionMove;
    // Left at -1 because save() reads the destination from the folder field, where it can also
    // check it.
    settings.mExpireToFolderId = -1;
    return settings;
}

void CollectionExpiryWidget::save(Ombrel::Collection &collection, bool saveSettings, bool expireNow)
{
    save(settings(), collection, saveSettings, expireNow);
}

void CollectionExpiryWidget::save(const CollectionExpirySettings &settings, Ombrel::Collection &collection, bool saveSettings, bool expireNow)
{
    // The attribute belongs to the folder object, so the setters below change the collection
    // itself; storing it is a separate step.
    auto *attribute = collection.attribute<ExpireCollectionAttribute>(Ombrel::Collection::AddIfMissing);
    bool autoExpire = settings.expiryGloballyOn;
    auto action = ExpireCollectionAttribute::ExpireAction(settings.mExpireAction);
    // Starts from the destination the folder had, so saving with deletion chosen does not lose the
    // folder id.
    qint64 destinationId = attribute->expireToFolderId();

    // With both ages at 0 nothing will be moved, so no destination is demanded even if the move
    // choice is checked.
    const bool moving = (d->readAge->value() != 0 || d->unreadAge->value() != 0) && d->moveChoice->isChecked();
    if (moving) {
        const Ombrel::Collection chosen = d->destination->collection();
        QString title;
        QString problem;
        if (!chosen.isValid()) {
            title = zvTrc("@title:window", "No Folder Selected");
            problem = zvTr("Please select a folder to expire messages into.");
        } else if (chosen.id() == collection.id()) {
            title = zvTrc("@title:window", "Wrong Folder Selected");
            problem = zvTr("Please select a different folder than the current folder to expire messages into.");
        } else {
            destinationId = chosen.id();
        }
        if (!problem.isEmpty()) {
            // The user asked for moving: deleting instead would destroy what
            // was meant to be kept. Keep the move the folder had, or stop
            // expiring until a folder is chosen.
            expireNow = false;
            // The attribute has not been modified yet, so it still holds the folder's earlier
            // choice. An earlier move to folder 42 keeps 42 when the field is empty; an earlier
            // deletion offers no move to fall back on, so expiry goes off.
            const qint64 previous = attribute->expireToFolderId();
            const bool previousMove =
                attribute->expireAction() == ExpireCollectionAttribute::ActionMove && previous > 0 && previous != collection.id();
            if (previousMove) {
                action = ExpireCollectionAttribute::ActionMove;
                destinationId = previous;
                problem += u'\n' + zvTr("Expired messages are still moved to the folder chosen before.");
                const Ombrel::Collection previousFolder = Kernel::self()->collectionFromId(previous);
                if (previousFolder.isValid()) {
                    d->destination->setCollection(previousFolder, false);
                }
            } else {
                autoExpire = false;
                problem += u'\n' + zvTr("Expiry of this folder is switched off until a folder is chosen.");
            }
            ZvMessageBox::error(this, problem, title);
        }
    }

    // When a missing folder has switched expiry off, the ages and units the user entered are still
    // written; only this flag differs from the settings.
    attribute->setAutoExpire(autoExpire);
    attribute->setReadExpireAge(settings.daysToExpireRead);
    attribute->setUnreadExpireAge(settings.daysToExpireUnread);
    attribute->setReadExpireUnits(ExpireCollectionAttribute::ExpireUnits(settings.mReadExpireUnits));
    attribute->setUnreadExpireUnits(ExpireCollectionAttribute::ExpireUnits(settings.mUnreadExpireUnits));
    attribute->setExpireAction(action);
    attribute->setExpireToFolderId(destinationId);
    attribute->setExpireMessagesWithValidDate(!settings.expiryMessagesWithInvalidDate);

    if (saveSettings) {
        // expireNow may have been cleared above, and then the folder is stored without being
        // expired.
        auto *job = new CollectionExpiryJob(expireNow, collection);
        job->start();
    } else if (expireNow) {
        // The expiry reads the settings stored when it starts, and the caller
        // (the folder dialog) stores this folder only after every page has
        // saved: store the expiry settings first, or the expiry asked for
        // here would still follow the ones the user has just replaced.
        Ombrel::Collection expirySettingsOnly(collection.id());
        // This object has just the id and a copy of the attribute, so edits that other pages have
        // made to the folder are not stored early.
        expirySettingsOnly.attributeStorage().add(attribute->clone());
        auto *job = new CollectionExpiryJob(true, expirySettingsOnly);
        job->start();
    }
    // Also reached after a reported problem, as the fallback has been written to the attribute by
    // then.
    Q_EMIT configChanged(false);
}
