/*
 * Shows the choices for one aspect of the message list and keeps a folder's own pick in the
 * configuration. The subclasses hand the base constructor a group name and a fixed list of id and
 * text pairs, and the base stores each id as item data. Reading looks the stored id up among the
 * items and writing stores the id of the current item, so the two meet only through these ids. The
 * buttons hold a pointer to a combo box and turn a click into their completion signal.
 */
#include "quarven/storagemodelcombo.h"

#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvi18n/zvlocalizedstring.h"

using namespace Qt::Literals::StringLiterals;

namespace Quarven::Utils
{
namespace
{
ZvConfigGroup storageGroup(const QString &name)
{
    return ZvConfigGroup(ZvSharedConfig::openConfig(u"quarvenrc"_s), name);
}
}

StorageModelComboBox::StorageModelComboBox(const QString &group, const QList<std::pair<QString, QString>> &choices, QWidget *parent)
    : QComboBox(parent)
    , m_group(group)
{
    for (const auto &[id, text] : choices) {
        addItem(text, id);
    }
}

StorageModelComboBox::~StorageModelComboBox() = default;

void StorageModelComboBox::readStorageModelConfig(const Ombrel::Collection &collection, bool &usesPrivate)
{
    const QString stored = storageGroup(m_group).readEntry(QString::number(collection.id()), QString());
    // A stored "flat-date" in the aggregation combo gives index 1 and usesPrivate true. A missing
    // entry and an id not in the list both give -1, so the combo shows item 0.
    const int index = stored.isEmpty() ? -1 : findData(stored);
    usesPrivate = index >= 0;
    setCurrentIndex(usesPrivate ? index : 0);
}

void StorageModelComboBox::writeStorageModelConfig(const QString &id, bool usesPrivate) const
{
    if (id.isEmpty()) {
        return;
    }
    ZvConfigGroup group = storageGroup(m_group);
    if (usesPrivate) {
        group.writeEntry(id, currentId());
    } else {
        // The key is removed instead of storing the default's id, so the next read finds nothing
        // and reports usesPrivate as false.
        group.deleteEntry(id);
    }
    group.sync();
}

QString StorageModelComboBox::currentId() const
{
    return currentData().toString();
}

void StorageModelComboBox::selectDefault()
{
    setCurrentIndex(0);
}

// The ids end up in the configuration file: renaming one makes folders that stored it show the
// first entry. The translated texts are for display only.
AggregationComboBox::AggregationComboBox(QWidget *parent)
    : StorageModelComboBox(u"StorageModelAggregations"_s,
                           {{u"threads-by-date"_s, zvTrc("@item:inlistbox", "Threads by Date")},
                            {u"flat-date"_s, zvTrc("@item:inlistbox", "Flat Date List")},
                            {u"by-sender"_s, zvTrc("@item:inlistbox", "Grouped by Sender")}},
                           parent)
{
}

ThemeComboBox::ThemeComboBox(QWidget *parent)
    : StorageModelComboBox(u"StorageModelThemes"_s,
                           {{u"classic"_s, zvTrc("@item:inlistbox", "Classic")},
                            {u"smart"_s, zvTrc("@item:inlistbox", "Smart")},
                            {u"wide"_s, zvTrc("@item:inlistbox", "Wide")}},
                           parent)
{
}

// Only the parent is passed on as owner; the combo box is merely pointed to and must outlive the
// use of comboBox().
StorageModelConfigButton::StorageModelConfigButton(QWidget *parent, StorageModelComboBox *combo)
    : QPushButton(zvTrc("@action:button", "Configure…"), parent)
    , m_combo(combo)
{
    connect(this, &QPushButton::clicked, this, &StorageModelConfigButton::configureDialogCompleted);
}

StorageModelConfigButton::~StorageModelConfigButton() = default;

StorageModelComboBox *StorageModelConfigButton::comboBox() const
{
    return m_combo;
}

AggregationConfigButton::AggregationConfigButton(QWidget *parent, AggregationComboBox *combo)
    : StorageModelConfigButton(parent, combo)
{
}

ThemeConfigButton::ThemeConfigButton(QWidget *parent, ThemeComboBox *combo)
    : StorageModelConfigButton(parent, combo)
{
}
}
