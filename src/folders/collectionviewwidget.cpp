/*
 * Shows and stores how a folder's messages are listed and displayed. The choices live in three
 * places: the column in an attribute on the collection object, aggregation and theme in what the
 * Quarven combos store under the folder's id, and the message format in FolderSettings. load()
 * reads the three and remembers the folder, its settings and the column shown. save() writes the
 * column if it differs, the message list choices if there is a valid folder id, and the format if
 * a radio button is checked.
 */
#include "folders/collectionviewwidget.h"

#include "kernel/foldersettings.h"
#include "kernel/travik_debug.h"
#include "kernel/widgetaccess_p.h"

#include "ombrel/messagefolderattribute.h"
#include "quarven/storagemodelcombo.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
class TRAVIK_NO_EXPORT CollectionViewWidget::Private
{
public:
    FolderSettings::Ptr folderSettings;
    QComboBox *showSenderReceiverComboBox = nullptr;
    QCheckBox *useDefaultAggregationCheckBox = nullptr;
    Quarven::Utils::AggregationComboBox *aggregationComboBox = nullptr;
    QCheckBox *useDefaultThemeCheckBox = nullptr;
    Quarven::Utils::ThemeComboBox *themeComboBox = nullptr;
    QRadioButton *preferHtmlToText = nullptr;
    QRadioButton *preferTextToHtml = nullptr;
    QRadioButton *useGlobalSettings = nullptr;
    // The folder last given to load(). It is invalid until then, which save() tests, and the
    // configure buttons read their choice again for it.
    Ombrel::Collection currentCollection;
    // The column entry that load() selected, so that save() can tell whether it was changed. -1
    // matches no entry, so a save() without a load() takes the column as changed.
    int showSenderReceiverValue = -1;

    // Ties a use-default box to its combo and configure button, both named
    // after what the combo chooses.
    template<typename Combo, typename Button>
    void addChoiceRows(CollectionViewWidget *q, QFormLayout *layout, QCheckBox *useDefault, Combo *combo, const QString &name,
                       const QString &buttonName)
    {
        nameField(combo, name);
        // The box's text ends with a colon: it introduces the combo box.
        useDefault->setAccessibleName(plainLabelText(useDefault->text()));
        layout->addRow(QString(), useDefault);
        QObject::connect(useDefault, &QCheckBox::stateChanged, q, [combo](int state) {
            combo->setEnabled(state == Qt::Unchecked);
        });
        auto *row = new QHBoxLayout;
        row->addWidget(combo, 1);
        auto *button = new Button(q, combo);
        button->setAccessibleName(buttonName);
        row->addWidget(button);
        // The dialog may have changed what is stored for the folder, so the choice is read again.
        // A private choice unticks the box, and the handler above then unlocks the combo. The
        // folder is looked up when the signal arrives, so a button built before load() works on
        // the loaded one.
        QObject::connect(button, &Button::configureDialogCompleted, q, [this, useDefault, combo]() {
            bool usesPrivate = false;
            combo->readStorageModelConfig(currentCollection, usesPrivate);
            useDefault->setChecked(!usesPrivate);
        });
        layout->addRow(QString(), row);
    }
};

CollectionViewWidget::CollectionViewWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *topLayout = new QFormLayout(this);
    topLayout->setObjectName(u"topLayout"_s);
    topLayout->setContentsMargins({});

    d->showSenderReceiverComboBox = new QComboBox(this);
    d->showSenderReceiverComboBox->setObjectName(u"showSenderReceiverComboBox"_s);
    d->showSenderReceiverComboBox->setToolTip(zvTr("Show Sender/Receiver Column in List of Messages"));
    // load() and save() use these positions as numbers: 0 for no attribute, 1 for sender, 2 for
    // receiver. Moving an entry means changing both.
    d->showSenderReceiverComboBox->insertItem(0, zvTrc("@item:inlistbox Show default value.", "Default"));
    d->showSenderReceiverComboBox->insertItem(1, zvTrc("@item:inlistbox Show sender.", "Sender"));
    d->showSenderReceiverComboBox->insertItem(2, zvTrc("@item:inlistbox Show receiver.", "Receiver"));
    topLayout->addRow(zvTr("Sho&w column:"), d->showSenderReceiverComboBox);

    d->useDefaultAggregationCheckBox = new QCheckBox(zvTrc("@option:check", "Use default message list aggregation:"), this);
    d->useDefaultAggregationCheckBox->setObjectName(u"useDefaultAggregationCheckBox"_s);
    d->aggregationComboBox = new Quarven::Utils::AggregationComboBox(this);
    d->aggregationComboBox->setObjectName(u"aggregationComboBox"_s);
    // Button appears in no parameter, so it cannot be deduced; naming it means naming Combo, which
    // comes first, as well.
    d->addChoiceRows<Quarven::Utils::AggregationComboBox, Quarven::Utils::AggregationConfigButton>(
        this, topLayout, d->useDefaultAggregationCheckBox, d->aggregationComboBox,
        zvTrc("@info accessible name of a folder's choice", "Message list aggregation"),
        zvTrc("@info accessible name of a button", "Configure message list aggregation"));

    d->useDefaultThemeCheckBox = new QCheckBox(zvTrc("@option:check", "Use default message list theme"), this);
    d->useDefaultThemeCheckBox->setObjectName(u"useDefaultThemeCheckBox"_s);
    d->themeComboBox = new Quarven::Utils::ThemeComboBox(this);
    d->themeComboBox->setObjectName(u"themeComboBox"_s);
    d->addChoiceRows<Quarven::Utils::ThemeComboBox, Quarven::Utils::ThemeConfigButton>(
        this, topLayout, d->useDefaultThemeCheckBox, d->themeComboBox, zvTrc("@info accessible name of a folder's choice", "Message list theme"),
        zvTrc("@info accessible name of a button", "Configure message list theme"));

    // The three radio buttons share this widget as parent, which is what makes Qt treat them as
    // one exclusive group.
    d->preferHtmlToText = new QRadioButton(zvTrc("@option:radio", "Prefer HTML to text"), this);
    d->preferHtmlToText->setObjectName(u"preferHtmlToTextRadio"_s);
    topLayout->addRow(zvTr("Message format:"), d->preferHtmlToText);
    d->preferTextToHtml = new QRadioButton(zvTrc("@option:radio", "Prefer text to HTML"), this);
    d->preferTextToHtml->setObjectName(u"preferTextToHtmlRadio"_s);
    topLayout->addRow(QString(), d->preferTextToHtml);
    d->useGlobalSettings = new QRadioButton(zvTrc("@option:radio", "Use Global Settings"), this);
    d->useGlobalSettings->setObjectName(u"useGlobalSettingsRadio"_s);
    topLayout->addRow(QString(), d->useGlobalSettings);
    labelFormFields(topLayout);
}

CollectionViewWidget::~CollectionViewWidget() = default;

void CollectionViewWidget::load(const Ombrel::Collection &collection)
{
    d->currentCollection = collection;
    d->folderSettings = FolderSettings::forCollection(collection, true);

    const auto *messageFolder = collection.attribute<Ombrel::MessageFolderAttribute>();
    d->showSenderReceiverComboBox->setCurrentIndex(messageFolder ? (messageFolder->isOutboundFolder() ? 2 : 1) : 0);
    d->showSenderReceiverValue = d->showSenderReceiverComboBox->currentIndex();

    bool usesPrivateAggregation = false;
    d->aggregationComboBox->readStorageModelConfig(collection, usesPrivateAggregation);
    d->useDefaultAggregationCheckBox->setChecked(!usesPrivateAggregation);
    // Set directly as well, since the box emits no signal when it already has the loaded state.
    d->aggregationComboBox->setEnabled(usesPrivateAggregation);

    bool usesPrivateTheme = false;
    d->themeComboBox->readStorageModelConfig(collection, usesPrivateTheme);
    d->useDefaultThemeCheckBox->setChecked(!usesPrivateTheme);
    d->themeComboBox->setEnabled(usesPrivateTheme);

    // Radio buttons of one group cannot all be cleared while exclusive: a
    // format the widget does not know leaves none checked.
    const QList<QRadioButton *> radios = {d->useGlobalSettings, d->preferTextToHtml, d->preferHtmlToText};
    for (QRadioButton *radio : radios) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
    }
    // The stored number is used as a position in the list above, so the list's order must follow
    // the values of the format that save() stores. A stored 1 checks preferTextToHtml; -1 or 3
    // lies outside the list and checks nothing.
    const int format = d->folderSettings->formatMessage();
    if (format >= 0 && format < radios.size()) {
        radios.at(format)->setChecked(true);
    } else {
        qCDebug(TRAVIK_LOG) << "No settings defined";
    }
    for (QRadioButton *radio : radios) {
        radio->setAutoExclusive(true);
    }
}

// The column goes to the collection passed in, the format to the settings kept by load(), so both
// calls must be given the same folder.
void CollectionViewWidget::save(Ombrel::Collection &collection)
{
    if (!d->folderSettings) {
        d->folderSettings = FolderSettings::forCollection(collection, true);
    }
    const int index = d->showSenderReceiverComboBox->currentIndex();
    // An unchanged column leaves the attribute alone. Loaded as 1 and now 2, the attribute is set
    // to outbound; now 0, it is removed. With nothing loaded, 0 differs from -1, so the default
    // entry removes the attribute too.
    if (index != d->showSenderReceiverValue) {
        if (index == 0) {
            collection.removeAttribute<Ombrel::MessageFolderAttribute>();
        } else {
            collection.attribute<Ombrel::MessageFolderAttribute>(Ombrel::Collection::AddIfMissing)->setOutboundFolder(index == 2);
        }
    }

    // Nothing loaded: the choices belong to the folder being saved, never
    // to the invalid id of an empty folder object.
    const Ombrel::Collection &owner = d->currentCollection.isValid() ? d->currentCollection : collection;
    if (owner.isValid()) {
        const QString id = QString::number(owner.id());
        // Written with the default box ticked too: the flag passed on then says that the choice is
        // not the folder's own.
        d->themeComboBox->writeStorageModelConfig(id, !d->useDefaultThemeCheckBox->isChecked());
        d->aggregationComboBox->writeStorageModelConfig(id, !d->useDefaultAggregationCheckBox->isChecked());
    } else {
        qCWarning(TRAVIK_LOG) << "Message list choices not saved: the folder has no valid id";
    }

    Vistel::Viewer::DisplayFormatMessage format = Vistel::Viewer::Unknown;
    if (d->preferHtmlToText->isChecked()) {
        format = Vistel::Viewer::Html;
    } else if (d->preferTextToHtml->isChecked()) {
        format = Vistel::Viewer::Text;
    } else if (d->useGlobalSettings->isChecked()) {
        format = Vistel::Viewer::UseGlobalSetting;
    }
    // With no radio button checked the stored format stays as it was, so a value that load() did
    // not know is not overwritten.
    if (format == Vistel::Viewer::Unknown) {
        qCDebug(TRAVIK_LOG) << "No settings defined";
    } else {
        d->folderSettings->setFormatMessage(format);
        d->folderSettings->writeConfig();
    }
    // Dropped so that a later save() without a load() fetches the settings of the folder it is
    // given.
    d->folderSettings.reset();
}
}
