/*
 * Lets a folder use message templates of its own and edits them in an embedded Treglo editor.
 * load() remembers the folder's id as text and its identity; that id is the key under which the
 * switch and the texts are read and written. Handlers set a flag when the user clicks the box or
 * the editor reports a change, and save() writes nothing without that flag.
 */
#include "folders/collectiontemplateswidget.h"

#include "kernel/foldersettings.h"
#include "kernel/travik_debug.h"
#include "kernel/widgetaccess_p.h"

#include "treglo/templates.h"
#include "treglo/templatesconfiguration.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
class TRAVIK_NO_EXPORT CollectionTemplatesWidget::Private
{
public:
    QCheckBox *customCheckBox = nullptr;
    Treglo::TemplatesConfiguration *templatesWidget = nullptr;
    QString folderId;
    // 0 stands for no identity: the copy button then loads the global templates.
    uint identity = 0;
    // load() is what clears it; save() leaves it as it is.
    bool changed = false;
};

CollectionTemplatesWidget::CollectionTemplatesWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *topLayout = new QVBoxLayout(this);
    auto *topItems = new QHBoxLayout;
    topItems->setContentsMargins({});
    topLayout->addLayout(topItems);

    d->customCheckBox = new QCheckBox(zvTrc("@option:check", "&Use custom message templates in this folder"), this);
    d->customCheckBox->setObjectName(u"customTemplatesCheckBox"_s);
    topItems->addWidget(d->customCheckBox, 1);

    d->templatesWidget = new Treglo::TemplatesConfiguration(this, u"folder-templates"_s);
    // Matches the box, which starts unticked: toggled() is not emitted until the box changes, so
    // the editor and the copy button need their locked state set by hand.
    d->templatesWidget->setEnabled(false);

    topItems->addStretch(9);
    topItems->addWidget(d->templatesWidget->helpLabel(), 2);
    topLayout->addWidget(d->templatesWidget);
    // Each template's editor is named after its tab, which a screen reader
    // does not read out with the editor (the tab bar has the tab's name).
    if (auto *tabs = d->templatesWidget->findChild<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            nameField(tabs->widget(i),
                      zvTrc("@info accessible name of a folder's template editor: its tab", "%1 template").arg(plainLabelText(tabs->tabText(i))));
        }
    }

    auto *buttonLayout = new QHBoxLayout;
    topLayout->addLayout(buttonLayout);
    auto *copyGlobal = new QPushButton(zvTrc("@action:button", "&Copy Global Templates"), this);
    copyGlobal->setObjectName(u"copyGlobalTemplatesButton"_s);
    copyGlobal->setEnabled(false);
    buttonLayout->addWidget(copyGlobal);
    buttonLayout->addStretch(1);

    // clicked() comes from the user, not from setChecked(), so filling the box in load() does not
    // count as an edit. The toggled() connections below react to both, so the editor also follows
    // the state of a loaded folder.
    connect(d->customCheckBox, &QCheckBox::clicked, this, [this]() {
        d->changed = true;
    });
    connect(d->templatesWidget, &Treglo::TemplatesConfiguration::changed, this, [this]() {
        d->changed = true;
    });
    connect(d->customCheckBox, &QCheckBox::toggled, d->templatesWidget, &QWidget::setEnabled);
    connect(d->customCheckBox, &QCheckBox::toggled, copyGlobal, &QWidget::setEnabled);
    connect(copyGlobal, &QPushButton::clicked, this, [this]() {
        if (d->identity != 0) {
            d->templatesWidget->loadFromIdentity(d->identity);
        } else {
            d->templatesWidget->loadFromGlobal();
        }
    });
}

CollectionTemplatesWidget::~CollectionTemplatesWidget() = default;

void CollectionTemplatesWidget::load(const Ombrel::Collection &collection)
{
    // A folder without an id has no settings and no templates of its own.
    const FolderSettings::Ptr settings = collection.isValid() ? FolderSettings::forCollection(collection, false) : nullptr;
    if (!settings) {
        return;
    }
    d->folderId = QString::number(collection.id());
    d->customCheckBox->setChecked(Treglo::Templates(d->folderId).useCustomTemplates());
    d->identity = settings->identity();
    d->templatesWidget->loadFromFolder(d->folderId, d->identity);
    // Comes last, because loading the editor may emit its changed() signal, which sets the flag.
    d->changed = false;
}

// The collection matters when nothing was loaded; otherwise the id kept by load() decides which
// folder is written.
void CollectionTemplatesWidget::save(Ombrel::Collection &collection)
{
    if (d->folderId.isEmpty()) {
        // Never loaded: the settings belong to the folder being saved, and a
        // folder without an id has no settings of its own to write.
        if (!collection.isValid()) {
            qCWarning(TRAVIK_LOG) << "Templates not saved: the folder has no valid id";
            return;
        }
        d->folderId = QString::number(collection.id());
    }
    if (!d->changed) {
        return;
    }
    Treglo::Templates templates(d->folderId);
    // A switch that the configuration marks as immutable keeps its value; the texts are still
    // stored.
    if (!templates.isImmutable(u"UseCustomTemplates"_s)) {
        templates.setUseCustomTemplates(d->customCheckBox->isChecked());
    }
    templates.save();
    // Runs with the box unticked too, so edited texts are stored even when the folder stops using
    // them.
    d->templatesWidget->saveToFolder(d->folderId);
}
}
