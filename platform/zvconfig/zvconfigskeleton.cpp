/*
 * Ties variables owned by the caller to configuration entries and moves them together between
 * memory and file. Items are registered first; reading, saving, resetting and the change checks
 * then walk mItems in that order and leave the work on each value to the item's virtual methods.
 * The usr hooks run after the items, so a subclass can build on values already transferred. Items
 * hold references, so the bound variables must outlive these calls.
 */
#include "zvconfig/zvconfigskeleton.h"

ZvConfigSkeletonItem::ZvConfigSkeletonItem(const QString &group, const QString &key)
    : mGroup(group)
    , mKey(key)
    , mName(key)
{
}

ZvConfigSkeletonItem::~ZvConfigSkeletonItem() = default;

QString ZvConfigSkeletonItem::group() const
{
    return mGroup;
}

void ZvConfigSkeletonItem::setGroup(const QString &group)
{
    mGroup = group;
}

QString ZvConfigSkeletonItem::key() const
{
    return mKey;
}

void ZvConfigSkeletonItem::setKey(const QString &key)
{
    mKey = key;
}

QString ZvConfigSkeletonItem::name() const
{
    return mName;
}

void ZvConfigSkeletonItem::setName(const QString &name)
{
    mName = name;
}

QString ZvConfigSkeletonItem::label() const
{
    return mLabel;
}

void ZvConfigSkeletonItem::setLabel(const QString &label)
{
    mLabel = label;
}

QString ZvConfigSkeletonItem::toolTip() const
{
    return mToolTip;
}

void ZvConfigSkeletonItem::setToolTip(const QString &toolTip)
{
    mToolTip = toolTip;
}

QString ZvConfigSkeletonItem::whatsThis() const
{
    return mWhatsThis;
}

void ZvConfigSkeletonItem::setWhatsThis(const QString &whatsThis)
{
    mWhatsThis = whatsThis;
}

bool ZvConfigSkeletonItem::isImmutable() const
{
    return mIsImmutable;
}

// Uses the current mKey. The generic readConfig() calls this after reading the value, so the flag
// stays false until the first read.
void ZvConfigSkeletonItem::readImmutability(const ZvConfigGroup &group)
{
    mIsImmutable = group.isEntryImmutable(mKey);
}

ZvConfigSkeleton::ItemEnum::ItemEnum(const QString &group, const QString &key, int &reference, const QList<Choice> &choices,
                                     int defaultValue)
    : ItemInt(group, key, reference, defaultValue)
    , mChoices(choices)
{
}

QList<ZvConfigSkeleton::ItemEnum::Choice> ZvConfigSkeleton::ItemEnum::choices() const
{
    return mChoices;
}

// The bound index is left as it is, so reordering the choices changes which name the next write
// stores.
void ZvConfigSkeleton::ItemEnum::setChoices(const QList<Choice> &choices)
{
    mChoices = choices;
}

// With choices Low and High and default 0, the stored texts " high " and "1" both give 1, while
// "7" and "other" give 0.
int ZvConfigSkeleton::ItemEnum::readValue(const ZvConfigGroup &group) const
{
    if (!group.hasKey(mKey)) {
        return mDefault;
    }
    const QString text = group.readEntry(mKey, QString()).trimmed();
    // Names are tried before numbers, so a choice named "1" at index 0 wins over index 1.
    for (int i = 0; i < mChoices.size(); ++i) {
        if (mChoices.at(i).name.compare(text, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    bool ok = false;
    const int index = text.toInt(&ok);
    // toInt() returns 0 on failure, so ok is needed to tell bad text from a real index 0.
    return ok && index >= 0 && index < mChoices.size() ? index : mDefault;
}

void ZvConfigSkeleton::ItemEnum::writeValue(ZvConfigGroup &group) const
{
    if (mReference >= 0 && mReference < mChoices.size()) {
        group.writeEntry(mKey, mChoices.at(mReference).name);
    } else {
        group.writeEntry(mKey, mReference);
    }
}

ZvConfigSkeleton::ZvConfigSkeleton(const QString &configName, QObject *parent)
    : ZvConfigSkeleton(ZvSharedConfig::openConfig(configName), parent)
{
}

ZvConfigSkeleton::ZvConfigSkeleton(const ZvSharedConfig::Ptr &config, QObject *parent)
    : QObject(parent)
    , mConfig(config)
{
}

ZvConfigSkeleton::~ZvConfigSkeleton()
{
    qDeleteAll(mItems);
}

// Affects only items created later by the addItemBool() family; existing items keep the group they
// were built with.
void ZvConfigSkeleton::setCurrentGroup(const QString &group)
{
    mCurrentGroup = group;
}

QString ZvConfigSkeleton::currentGroup() const
{
    return mCurrentGroup;
}

// The item must be non-null and added only once, since the destructor deletes each entry. Repeated
// names are accepted, and findItem() returns the earliest.
void ZvConfigSkeleton::addItem(ZvConfigSkeletonItem *item, const QString &name)
{
    if (!name.isEmpty()) {
        item->setName(name);
    }
    mItems.append(item);
}

// The item's constructor assigns defaultValue to reference at once, so the variable has a value
// before the first load(). An empty key falls back to the name.
ZvConfigSkeleton::ItemBool *ZvConfigSkeleton::addItemBool(const QString &name, bool &reference, bool defaultValue, const QString &key)
{
    auto *item = new ItemBool(mCurrentGroup, key.isEmpty() ? name : key, reference, defaultValue);
    addItem(item, name);
    return item;
}

ZvConfigSkeleton::ItemInt *ZvConfigSkeleton::addItemInt(const QString &name, int &reference, int defaultValue, const QString &key)
{
    auto *item = new ItemInt(mCurrentGroup, key.isEmpty() ? name : key, reference, defaultValue);
    addItem(item, name);
    return item;
}

ZvConfigSkeleton::ItemString *ZvConfigSkeleton::addItemString(const QString &name, QString &reference, const QString &defaultValue,
                                                              const QString &key)
{
    auto *item = new ItemString(mCurrentGroup, key.isEmpty() ? name : key, reference, defaultValue);
    addItem(item, name);
    return item;
}

ZvConfigSkeleton::ItemStringList *ZvConfigSkeleton::addItemStringList(const QString &name, QStringList &reference,
                                                                      const QStringList &defaultValue, const QString &key)
{
    auto *item = new ItemStringList(mCurrentGroup, key.isEmpty() ? name : key, reference, defaultValue);
    addItem(item, name);
    return item;
}

ZvConfigSkeletonItem *ZvConfigSkeleton::findItem(const QString &name) const
{
    for (ZvConfigSkeletonItem *item : mItems) {
        if (item->name() == name) {
            return item;
        }
    }
    return nullptr;
}

QList<ZvConfigSkeletonItem *> ZvConfigSkeleton::items() const
{
    return mItems;
}

bool ZvConfigSkeleton::isImmutable(const QString &name) const
{
    const ZvConfigSkeletonItem *item = findItem(name);
    return item && item->isImmutable();
}

void ZvConfigSkeleton::load()
{
    mConfig->reparseConfiguration();
    read();
}

// Overwrites unsaved changes in the bound variables and resets the value each generic item
// compares against in isSaveNeeded().
void ZvConfigSkeleton::read()
{
    for (ZvConfigSkeletonItem *item : std::as_const(mItems)) {
        item->readConfig(mConfig.get());
    }
    usrRead();
}

bool ZvConfigSkeleton::save()
{
    for (ZvConfigSkeletonItem *item : std::as_const(mItems)) {
        item->writeConfig(mConfig.get());
    }
    // The items have already put their entries into mConfig, so a refusal here skips the sync and
    // the signal but does not undo those entries.
    if (!usrSave()) {
        return false;
    }
    const bool written = mConfig->sync();
    if (written) {
        Q_EMIT configChanged();
    }
    return written;
}

// Changes the bound variables only; the configuration keeps its old entries until save().
void ZvConfigSkeleton::setDefaults()
{
    for (ZvConfigSkeletonItem *item : std::as_const(mItems)) {
        item->setDefault();
    }
    usrSetDefaults();
}

bool ZvConfigSkeleton::isDefaults() const
{
    for (const ZvConfigSkeletonItem *item : mItems) {
        if (!item->isDefault()) {
            return false;
        }
    }
    return true;
}

// Independent of isDefaults(): with default 5 and a loaded value of 8, setting the variable to 5
// makes it default, yet it still needs saving.
bool ZvConfigSkeleton::isSaveNeeded() const
{
    for (const ZvConfigSkeletonItem *item : mItems) {
        if (item->isSaveNeeded()) {
            return true;
        }
    }
    return false;
}

ZvConfig *ZvConfigSkeleton::config() const
{
    return mConfig.get();
}

ZvSharedConfig::Ptr ZvConfigSkeleton::sharedConfig() const
{
    return mConfig;
}

void ZvConfigSkeleton::usrRead()
{
}

bool ZvConfigSkeleton::usrSave()
{
    return true;
}

void ZvConfigSkeleton::usrSetDefaults()
{
}
