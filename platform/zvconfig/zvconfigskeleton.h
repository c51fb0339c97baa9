#pragma once

#include "zvconfig/zvconfig_export.h"

// Settings objects: members bound to configuration keys.
//
// A ZvConfigSkeleton holds items; each item binds one member of the owner to
// one key of one group and knows its default. load() reads the file and every
// item; save() writes the items whose value changed since they were read or
// last saved (a value equal to the default removes the key) and syncs the
// file, so keys changed by others meanwhile are kept. An item whose key is
// locked in the configuration is immutable: it reads the locked value and is
// never written.

#include "zvconfig/zvconfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class ZVCONFIG_EXPORT ZvConfigSkeletonItem
{
public:
    ZvConfigSkeletonItem(const QString &group, const QString &key);
    virtual ~ZvConfigSkeletonItem();
    ZvConfigSkeletonItem(const ZvConfigSkeletonItem &) = delete;
    ZvConfigSkeletonItem &operator=(const ZvConfigSkeletonItem &) = delete;

    QString group() const;
    void setGroup(const QString &group);
    QString key() const;
    void setKey(const QString &key);
    QString name() const;
    void setName(const QString &name);
    QString label() const;
    void setLabel(const QString &label);
    QString toolTip() const;
    void setToolTip(const QString &toolTip);
    QString whatsThis() const;
    void setWhatsThis(const QString &whatsThis);

    // Reads the value and the lock state from the configuration.
    virtual void readConfig(ZvConfig *config) = 0;
    // Writes the value if it changed since it was read or written.
    virtual void writeConfig(ZvConfig *config) = 0;
    virtual void setDefault() = 0;
    virtual bool isDefault() const = 0;
    virtual bool isSaveNeeded() const = 0;
    virtual QVariant property() const = 0;
    virtual void setProperty(const QVariant &value) = 0;

    // The key is locked in the configuration (known after readConfig).
    bool isImmutable() const;

protected:
    void readImmutability(const ZvConfigGroup &group);

    QString mGroup;
    QString mKey;
    QString mName;
    QString mLabel;
    QString mToolTip;
    QString mWhatsThis;
    bool mIsImmutable = false;
};

template<typename T>
class ZvConfigSkeletonGenericItem : public ZvConfigSkeletonItem
{
public:
    ZvConfigSkeletonGenericItem(const QString &group, const QString &key, T &reference, const T &defaultValue)
        : ZvConfigSkeletonItem(group, key)
        , mReference(reference)
        , mDefault(defaultValue)
        , mLoadedValue(defaultValue)
    {
        mReference = defaultValue;
    }

    const T &value() const { return mReference; }
    void setValue(const T &value) { mReference = value; }
    const T &defaultValue() const { return mDefault; }
    void setDefaultValue(const T &value) { mDefault = value; }

    void readConfig(ZvConfig *config) override
    {
        const ZvConfigGroup group(config, mGroup);
        mReference = readValue(group);
        mLoadedValue = mReference;
        readImmutability(group);
    }

    void writeConfig(ZvConfig *config) override
    {
        if (!isSaveNeeded()) {
            return;
        }
        ZvConfigGroup group(config, mGroup);
        if (mReference == mDefault) {
            group.deleteEntry(mKey);
            // A lower (system) file may still give the key another value.
            if (group.hasKey(mKey) && readValue(group) != mDefault) {
                writeValue(group);
            }
        } else {
            writeValue(group);
        }
        mLoadedValue = mReference;
    }

    void setDefault() override { mReference = mDefault; }
    bool isDefault() const override { return mReference == mDefault; }
    bool isSaveNeeded() const override { return !(mReference == mLoadedValue); }
    QVariant property() const override { return QVariant::fromValue(mReference); }
    void setProperty(const QVariant &value) override { mReference = value.value<T>(); }

protected:
    virtual T readValue(const ZvConfigGroup &group) const { return group.readEntry(mKey, mDefault); }
    virtual void writeValue(ZvConfigGroup &group) const { group.writeEntry(mKey, mReference); }

    T &mReference;
    T mDefault;
    T mLoadedValue;
};

class ZVCONFIG_EXPORT ZvConfigSkeleton : public QObject
{
    Q_OBJECT
public:
    using ItemBool = ZvConfigSkeletonGenericItem<bool>;
    using ItemInt = ZvConfigSkeletonGenericItem<int>;
    using ItemUInt = ZvConfigSkeletonGenericItem<uint>;
    using ItemLongLong = ZvConfigSkeletonGenericItem<qint64>;
    using ItemDouble = ZvConfigSkeletonGenericItem<double>;
    using ItemString = ZvConfigSkeletonGenericItem<QString>;
    using ItemStringList = ZvConfigSkeletonGenericItem<QStringList>;

    // An int item stored by the name of its choice. A stored text that names
    // no choice is read as a number when it is a valid index, else the
    // default applies.
    class ItemEnum : public ItemInt
    {
    public:
        struct Choice {
            QString name;
            QString label;
            QString toolTip;
            QString whatsThis;
        };
        ItemEnum(const QString &group, const QString &key, int &reference, const QList<Choice> &choices, int defaultValue = 0);
        QList<Choice> choices() const;
        void setChoices(const QList<Choice> &choices);

    protected:
        int readValue(const ZvConfigGroup &group) const override;
        void writeValue(ZvConfigGroup &group) const override;

    private:
        QList<Choice> mChoices;
    };

    // On the named configuration file; an empty name is the application's
    // default file.
    explicit ZvConfigSkeleton(const QString &configName = QString(), QObject *parent = nullptr);
    explicit ZvConfigSkeleton(const ZvSharedConfig::Ptr &config, QObject *parent = nullptr);
    ~ZvConfigSkeleton() override;

    void setCurrentGroup(const QString &group);
    QString currentGroup() const;

    // Takes ownership. The name defaults to the item's key.
    void addItem(ZvConfigSkeletonItem *item, const QString &name = QString());
    ItemBool *addItemBool(const QString &name, bool &reference, bool defaultValue = false, const QString &key = QString());
    ItemInt *addItemInt(const QString &name, int &reference, int defaultValue = 0, const QString &key = QString());
    ItemString *addItemString(const QString &name, QString &reference, const QString &defaultValue = QString(),
                              const QString &key = QString());
    ItemStringList *addItemStringList(const QString &name, QStringList &reference,
                                      const QStringList &defaultValue = QStringList(), const QString &key = QString());

    ZvConfigSkeletonItem *findItem(const QString &name) const;
    QList<ZvConfigSkeletonItem *> items() const;
    bool isImmutable(const QString &name) const;

    // Rereads the file, then every item.
    void load();
    // Reads every item from the configuration as it is in memory.
    void read();
    // Writes the changed items and syncs; false when the file could not be
    // written.
    bool save();
    void setDefaults();
    bool isDefaults() const;
    bool isSaveNeeded() const;

    ZvConfig *config() const;
    ZvSharedConfig::Ptr sharedConfig() const;

Q_SIGNALS:
    void configChanged();

protected:
    virtual void usrRead();
    virtual bool usrSave();
    virtual void usrSetDefaults();

private:
    ZvSharedConfig::Ptr mConfig;
    QString mCurrentGroup;
    QList<ZvConfigSkeletonItem *> mItems;
};
