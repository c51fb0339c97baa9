/*
 * Checks that TravikSettings keeps its values in the application's config file and that
 * ResourceReadConfigFile reads a resource's config file without ever changing it. The tests either
 * write a file by hand and load it, or save through one settings object and read the result back
 * with another or as raw bytes. They share the single file named by settingsFile(), which init()
 * deletes before each test, so every test states its whole starting content itself.
 */
#include "kernel/resourcereadconfigfile.h"
#include "kernel/traviksettings.h"
#include "support/filecontent.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;
using Travik::TravikSettings;

namespace
{
// The name is appended unchanged, so callers pass the complete file name including its "rc"
// ending.
QString configPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + name;
}

// Built on each call because the application name is known only once the test's main function has
// set it up.
QString settingsFile()
{
    return configPath(QCoreApplication::applicationName() + u"rc"_s);
}
}

class TravikSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The result is ignored: remove() returns false when there is no file, which is just the
        // state wanted here.
        QFile::remove(settingsFile());
    }

    void newConfigurationGivesDefaults()
    {
        TravikSettings settings;
        settings.load();
        QCOMPARE(settings.iconSize(), 22);
        QCOMPARE(settings.favoriteCollectionViewHeight(), 100);
        QCOMPARE(settings.favoriteCollectionViewMode(), int(TravikSettings::EnumFavoriteCollectionViewMode::IconMode));
        QCOMPARE(settings.order(), QStringList());
        QVERIFY(settings.enableAccountOrder());
        QCOMPARE(settings.favoriteCollectionViewModeItem()->label(), u"Display Mode of the Favorite Collections View"_s);
        // The choices are indexed by the stored mode value: 2 is also what "ListMode" is read as
        // in viewModeIsReadByName_data().
        QCOMPARE(settings.favoriteCollectionViewModeItem()->choices().at(2).label, u"Show favorite folders in list mode."_s);
    }

    void valuesAreStoredAndReadBack()
    {
        {
            // This object is gone before the file is examined, so the values compared further down
            // can come only from the file.
            TravikSettings settings;
            settings.load();
            settings.setIconSize(32);
            settings.setFavoriteCollectionViewMode(TravikSettings::EnumFavoriteCollectionViewMode::ListMode);
            settings.setOrder({u"ombrel_imap_resource_0"_s, u"ombrel_pop3_resource_1"_s});
            settings.setEnableAccountOrder(false);
            QVERIFY(settings.save());
        }
        const QByteArray file = fileContent(settingsFile());
        // The mode is written by name, not as a number. The group header is part of the expected
        // text, so a key stored under another group would fail.
        QVERIFY2(file.contains("[FavoriteCollectionView]\nFavoriteCollectionViewMode=ListMode\n"), file.constData());
        QVERIFY(file.contains("[FavoriteCollectionWidget]\nIconSize=32\n"));
        TravikSettings settings;
        settings.load();
        QCOMPARE(settings.iconSize(), 32);
        QCOMPARE(settings.favoriteCollectionViewMode(), int(TravikSettings::EnumFavoriteCollectionViewMode::ListMode));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(settings.order(), (QStringList{u"ombrel_imap_resource_0"_s, u"ombrel_pop3_resource_1"_s}));
        QVERIFY(!settings.enableAccountOrder());
    }

    void viewModeIsReadByName_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("hidden") << QByteArray("HiddenMode") << 0;
        QTest::newRow("list") << QByteArray("ListMode") << 2;
        // An unrecognised name gives 1, neither the 0 of HiddenMode nor the 2 of ListMode.
        QTest::newRow("unknown name") << QByteArray("FancyMode") << 1;
    }
    void viewModeIsReadByName()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, mode);
        setFileContent(settingsFile(), "[FavoriteCollectionView]\nFavoriteCollectionViewMode=" + stored + "\n");
        TravikSettings settings;
        settings.load();
        QCOMPARE(settings.favoriteCollectionViewMode(), mode);
    }

    void lockedKeysIgnoreSetters()
    {
        // The [$i] marker after a key locks that key alone; after a group header it locks the
        // whole group, so IconSize is locked without a marker of its own.
        const QByteArray original = "[AccountOrder]\norder[$i]=a,b\n\n[FavoriteCollectionWidget][$i]\nIconSize=16\n";
        setFileContent(settingsFile(), original);
        TravikSettings settings;
        settings.load();
        QVERIFY(settings.isOrderImmutable());
        QVERIFY(settings.isIconSizeImmutable());
        QVERIFY(!settings.isEnableAccountOrderImmutable());
        // The setters drop the new values silently, and save() still reports success, so callers
        // must ask the isImmutable functions if they need to know.
        settings.setOrder({u"c"_s});
        settings.setIconSize(48);
        QCOMPARE(settings.order(), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(settings.iconSize(), 16);
        QVERIFY(settings.save());
        QCOMPARE(fileContent(settingsFile()), original);
    }

    void saveKeepsKeysChangedElsewhere()
    {
        // Loaded before the other write, so this object still holds the default icon size of 22
        // while the file comes to say 64. save() may write only what was changed through this
        // object; writing all values would put 22 back.
        TravikSettings settings;
        settings.load();
        // The host's other settings object writes the same file meanwhile.
        setFileContent(settingsFile(), "[FavoriteCollectionWidget]\nIconSize=64\n[Host]\nkey=value\n");
        settings.setEnableAccountOrder(false);
        QVERIFY(settings.save());
        const QByteArray file = fileContent(settingsFile());
        QVERIFY(file.contains("IconSize=64"));
        QVERIFY(file.contains("[Host]\nkey=value"));
        QVERIFY(file.contains("EnableAccountOrder=false"));
    }

    void resourceConfigurationIsReadOnly()
    {
        const Travik::ResourceReadConfigFile missing(u"ombrel_no_such_resource"_s);
        // Without a file each read returns the default passed in. The check at the end makes sure
        // that reading did not create the file.
        QCOMPARE(missing.group(u"cache"_s).readEntry(u"AccountIdentity"_s, -1), -1);
        QCOMPARE(missing.group(u"cache"_s).readEntry(u"UseDefaultIdentity"_s, true), true);

        const QString path = configPath(u"ombrel_imap_resource_3rc"_s);
        const QByteArray content = "[cache]\nAccountIdentity=7\nUseDefaultIdentity=false\n";
        setFileContent(path, content);
        {
            // The block destroys the group and the config object before the file is compared, so a
            // write put off until destruction would be noticed as well as one made by sync().
            const Travik::ResourceReadConfigFile resource(u"ombrel_imap_resource_3"_s);
            ZvConfigGroup cache = resource.group(u"cache"_s);
            QCOMPARE(cache.readEntry(u"AccountIdentity"_s, -1), 7);
            QCOMPARE(cache.readEntry(u"UseDefaultIdentity"_s, true), false);
            cache.writeEntry(u"AccountIdentity"_s, 8);
            cache.sync();
        }
        QCOMPARE(fileContent(path), content);
        QVERIFY(!QFile::exists(configPath(u"ombrel_no_such_resourcerc"_s)));
    }
};

TRAVIK_TEST_GUILESS_MAIN(TravikSettingsTest)

#include "traviksettingstest.moc"
