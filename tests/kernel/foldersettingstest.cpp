/*
 * Tests the per-folder settings objects that FolderSettings::forCollection() hands out from a
 * cache: what they read from the host's configuration, when their changes are written back, and
 * what becomes of them when the host unregisters or the kernel ends. init() rebuilds store,
 * kernel, folder and host before each test row, and cleanup() drops the host and empties the
 * cache. An object taken for writing is written once its last holder lets go, and the cache counts
 * as a holder, so tests end a scope and call clearCache() before they look at the configuration.
 * Table tests spell out single orders of events, while the seeded ones take random steps and
 * compare the real objects with a small model.
 */
#include "kernel/foldersettings.h"
#include "kernel/foldersettings_p.h"
#include "kernel/kernel.h"

#include "support/logcapture.h"
#include "support/seeds.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvidentity/identitymanager.h"

#include <QFile>
#include <QKeySequence>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <map>

using Travik::FolderSettings;

namespace
{
// The account's own configuration file is named after this id: accountIdentityIsTheFallBack()
// appends "rc" to it, so the resource added in init() and that file have to go on sharing this
// constant.
const QString resourceId = QStringLiteral("ombrel_maildir_resource_0");

// What a folder's group holds for a key after writing; a null string for a
// key that is absent.
QString storedValue(TravikTest::TestHost &host, const Ombrel::Collection &col, const QString &key)
{
    // Looks at the configuration object the host holds in memory. A test that needs to know what
    // reached the file calls reloadConfig() on the host first.
    const ZvConfigGroup group(host.config(), FolderSettings::configGroupName(col));
    return group.hasKey(key) ? group.readEntry(key, QString()) : QString();
}
}

// The members are set anew by init(), so a test may change the folder's group, unregister the host
// or even destroy it without putting anything back. What lives outside them, such as the account's
// configuration file, a test has to tidy up itself.
class FolderSettingsTest : public QObject
{
    Q_OBJECT
private:
    // Child of the resource's top folder and carries that resource;
    // folderWithoutResourceIsNotWritten() depends on this, since a folder without a resource that
    // can be found is not written.
    Ombrel::Collection mFolder;
    // Owns the configuration that the settings are read from and written to. Unregistering it from
    // the kernel leaves it alive, which lets tests inspect the configuration after the host
    // "left".
    std::unique_ptr<TravikTest::TestHost> mHost;
    uint mDefaultIdentity = 0;
    // An identity that exists in the manager but is not the default. It has to exist, because an
    // unknown id is replaced by the default one when settings are read.
    uint mOtherIdentity = 0;

    // Gives a group for writing behind the back of the settings objects. An object that was read
    // earlier does not notice such an entry until readConfig() is called on it.
    ZvConfigGroup folderGroup(const Ombrel::Collection &col)
    {
        return ZvConfigGroup(mHost->config(), FolderSettings::configGroupName(col));
    }

    // Leaves the visible values as they were but marks them as changed, since an object writes
    // just the keys that were set through it. Each setting is read before the first setter call,
    // so the second call restores exactly what was there, including values outside the
    // enumerations. A setting added to FolderSettings needs a pair of calls here, or
    // storedValuesKeptAsTheyAre() will not cover writing it.
    static void changeEverySettingAndBack(FolderSettings &settings)
    {
        const Vistel::Viewer::DisplayFormatMessage format = settings.formatMessage();
        // Picks a value that surely differs: a stored 7 is not Text, so it goes to Text and back
        // to 7, while Text goes to Html and back.
        settings.setFormatMessage(format == Vistel::Viewer::Text ? Vistel::Viewer::Html : Vistel::Viewer::Text);
        settings.setFormatMessage(format);
        const Nucra::MailingList list = settings.mailingList();
        Nucra::MailingList otherList = list;
        // Altering the id alone makes the list differ while its other fields, the handler among
        // them, travel along in the copy.
        otherList.setId(list.id() + QStringLiteral("-other"));
        settings.setMailingList(otherList);
        settings.setMailingList(list);
        // The current value arrives by value, before the first setter runs, so the second call can
        // restore it. With true the setter is called with false, then with true.
        const auto flipAndBack = [&settings](bool value, void (FolderSettings::*set)(bool)) {
            (settings.*set)(!value);
            (settings.*set)(value);
        };
        flipAndBack(settings.isMailingListEnabled(), &FolderSettings::setMailingListEnabled);
        flipAndBack(settings.useDefaultIdentity(), &FolderSettings::setUseDefaultIdentity);
        flipAndBack(settings.putRepliesInSameFolder(), &FolderSettings::setPutRepliesInSameFolder);
        flipAndBack(settings.hideInSelectionDialog(), &FolderSettings::setHideInSelectionDialog);
        flipAndBack(settings.folderHtmlLoadExtPreference(), &FolderSettings::setFolderHtmlLoadExtPreference);
        const QKeySequence shortcut = settings.shortcut();
        // Ctrl+Q is the temporary shortcut unless the folder already uses it; then Ctrl+W stands
        // in, so that the first call is a real change either way.
        settings.setShortcut(shortcut == QKeySequence(Qt::CTRL | Qt::Key_Q) ? QKeySequence(Qt::CTRL | Qt::Key_W) : QKeySequence(Qt::CTRL | Qt::Key_Q));
        settings.setShortcut(shortcut);
    }

    // One change written as "name=value" (see keysWrittenOrDeleted_data).
    void applyChange(FolderSettings &settings, const QString &change) const
    {
        const QString name = change.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first equals sign, so a value may contain further ones.
        // "shortcut=" yields an empty value, which becomes an empty key sequence and thereby
        // removes the shortcut.
        const QString value = change.section(QLatin1Char('='), 1);
        if (name == QLatin1String("mailingList")) {
            // Sets the opposite first, so the wanted value is a real change whatever the object
            // held before: "mailingList=1" calls the setter with false and then with true.
            settings.setMailingListEnabled(!(value == QLatin1String("1")));
            settings.setMailingListEnabled(value == QLatin1String("1"));
        } else if (name == QLatin1String("listPost")) {
            Nucra::MailingList list;
            // Builds a fresh list with nothing but the post address, so whatever else the folder's
            // mailing list held is replaced too.
            list.setPostUrls({QUrl(value)});
            settings.setMailingList(list);
        } else if (name == QLatin1String("replies")) {
            settings.setPutRepliesInSameFolder(value == QLatin1String("1"));
        } else if (name == QLatin1String("hide")) {
            settings.setHideInSelectionDialog(value == QLatin1String("1"));
        } else if (name == QLatin1String("external")) {
            settings.setFolderHtmlLoadExtPreference(value == QLatin1String("1"));
        } else if (name == QLatin1String("shortcut")) {
            settings.setShortcut(QKeySequence(value));
        } else if (name == QLatin1String("format")) {
            // The number is cast unchecked on purpose: "format=3" hands the setter the value for
            // an unknown format, and the table expects the stored key to stay as it was.
            settings.setFormatMessage(static_cast<Vistel::Viewer::DisplayFormatMessage>(value.toInt()));
        } else if (value == QLatin1String("default")) {
            // From here on the name is no longer looked at, so a misspelt name ends up as an
            // identity change. The value decides: "default" turns the folder's own identity off,
            // "other" selects mOtherIdentity, and anything else, such as "same", selects the
            // default identity's id as the folder's own.
            settings.setUseDefaultIdentity(true);
        } else {
            settings.setUseDefaultIdentity(false);
            settings.setIdentity(value == QLatin1String("other") ? mOtherIdentity : mDefaultIdentity);
        }
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row. Store and kernel
    // are reset before the folder and the host are made, so that both belong to the fresh
    // instances.
    void init()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        store->reset();
        Travik::Kernel::resetSelf();
        const Ombrel::Collection top = store->addResource(resourceId, QStringLiteral("Mail"));
        mFolder = store->addCollection(top, QStringLiteral("Lists"));
        mHost = std::make_unique<TravikTest::TestHost>();

        ZvIdentityManagementCore::IdentityManager *manager = mHost->identities();
        mDefaultIdentity = manager->defaultIdentity().uoid();
        // The identity is new in this manager, and commit() makes it part of the stored set.
        // Without that step a later lookup of its id could fail and the settings would fall back
        // to the default.
        mOtherIdentity = manager->newFromScratch(QStringLiteral("other")).uoid();
        manager->commit();
        // Many expectations tell the two ids apart; if they were equal, those comparisons would
        // pass without proving anything.
        QVERIFY(mDefaultIdentity != mOtherIdentity);
    }

    // The host goes before the cache is emptied, so settings still cached at the end of a row are
    // released without a host to write to, and the next row starts with an empty cache.
    void cleanup()
    {
        mHost.reset();
        FolderSettings::clearCache();
    }

    void keysWrittenOrDeleted_data()
    {
        // A key preset in the group (or not), one change, and what the group
        // holds afterwards for that key (a null string: the key is absent).
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");

        // The pattern of the table: a value that equals the default is not stored but deletes its
        // key. So "on" leaves "true" and "off" leaves no key, even where "true" was preset.
        QTest::newRow("mailing list on") << "MailingListEnabled" << QString() << "mailingList=1" << "true";
        QTest::newRow("mailing list off deletes") << "MailingListEnabled" << "true" << "mailingList=0" << QString();
        QTest::newRow("replies in folder on") << "PutRepliesInSameFolder" << QString() << "replies=1" << "true";
        QTest::newRow("replies in folder off deletes") << "PutRepliesInSameFolder" << "true" << "replies=0" << QString();
        QTest::newRow("hidden on") << "HideInSelectionDialog" << QString() << "hide=1" << "true";
        QTest::newRow("hidden off deletes") << "HideInSelectionDialog" << "true" << "hide=0" << QString();
        QTest::newRow("external content on") << "htmlLoadExternalOverride" << QString() << "external=1" << "true";
        QTest::newRow("external content off deletes") << "htmlLoadExternalOverride" << "true" << "external=0" << QString();
        QTest::newRow("shortcut") << "Shortcut" << QString() << "shortcut=Ctrl+Shift+F" << "Ctrl+Shift+F";
        QTest::newRow("no shortcut deletes") << "Shortcut" << "Ctrl+K" << "shortcut=" << QString();
        QTest::newRow("format global deletes") << "displayFormatOverride" << "2" << "format=0" << QString();
        QTest::newRow("format text") << "displayFormatOverride" << QString() << "format=1" << "1";
        QTest::newRow("format html") << "displayFormatOverride" << "1" << "format=2" << "2";
        // The unknown format neither overwrites nor deletes: a preset 2 is still 2 afterwards, and
        // in the next row an absent key is still absent.
        QTest::newRow("format unknown keeps") << "displayFormatOverride" << "2" << "format=3" << "2";
        QTest::newRow("format unknown keeps absent") << "displayFormatOverride" << QString() << "format=3" << QString();
        QTest::newRow("default identity deletes flag") << "UseDefaultIdentity" << "false" << "identity=default" << QString();
        // The 7 merely marks the row as having a preset; the test replaces it by the id of an
        // identity that exists.
        QTest::newRow("default identity deletes id") << "Identity" << "7" << "identity=default" << QString();
        QTest::newRow("own identity writes flag") << "UseDefaultIdentity" << QString() << "identity=other" << "false";
        // The id is known only at run time, so the table holds the word OTHER, which the test
        // replaces by the number before comparing.
        QTest::newRow("own identity writes id") << "Identity" << QString() << "identity=other" << "OTHER";
        QTest::newRow("own identity equal to default: flag") << "UseDefaultIdentity" << QString() << "identity=same" << "false";
        // An own identity that equals the default is stored through the flag alone:
        // UseDefaultIdentity becomes "false" and no Identity key is written.
        // ownIdentityEqualToDefaultSurvives() checks that reading understands this form.
        QTest::newRow("own identity equal to default: no id") << "Identity" << QString() << "identity=same" << QString();
    }
    void keysWrittenOrDeleted()
    {
        QFETCH(QString, key);
        QFETCH(QString, preset);
        QFETCH(QString, change);
        QFETCH(QString, expected);

        // A null preset means the key starts out absent. The entry must be in place before
        // forCollection(), because the object reads the group when it is made.
        if (!preset.isNull()) {
            folderGroup(mFolder).writeEntry(key, preset);
        }
        // Identities in the preset must exist, or reading repairs them.
        if (key == QLatin1String("Identity") && !preset.isNull()) {
            // Overwrites the table's 7 with an id the manager knows and sets the flag that makes
            // the id count. Otherwise reading would switch the folder to the default identity, and
            // the row would no longer show that setUseDefaultIdentity() deletes the key.
            folderGroup(mFolder).writeEntry(key, mOtherIdentity);
            folderGroup(mFolder).writeEntry(QStringLiteral("UseDefaultIdentity"), false);
        }
        // Taken without the write flag, yet the explicit writeConfig() below still writes. The
        // flag governs what happens when the object is released, not a direct call.
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        applyChange(*settings, change);
        settings->writeConfig();

        expected.replace(QLatin1String("OTHER"), QString::number(mOtherIdentity));
        QCOMPARE(storedValue(*mHost, mFolder, key), expected);
    }

    // Round trip through the file. The scope ends first so that the cache is the last holder,
    // clearCache() then makes the object write into the configuration, sync() brings that to disk,
    // and reloadConfig() has the host read it back. With any of these left out, the second object
    // could answer from memory instead of from the file.
    void readAfterWrite()
    {
        {
            const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, true);
            settings->setPutRepliesInSameFolder(true);
            settings->setHideInSelectionDialog(true);
            settings->setFolderHtmlLoadExtPreference(true);
            settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
            settings->setFormatMessage(Vistel::Viewer::Html);
            settings->setUseDefaultIdentity(false);
            settings->setIdentity(mOtherIdentity);
            Nucra::MailingList list;
            list.setPostUrls({QUrl(QStringLiteral("mailto:list@example.org"))});
            settings->setMailingList(list);
            settings->setMailingListEnabled(true);
        }
        FolderSettings::clearCache();
        QVERIFY(mHost->config()->sync());
        mHost->reloadConfig();

        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        QVERIFY(settings->putRepliesInSameFolder());
        QVERIFY(settings->hideInSelectionDialog());
        QVERIFY(settings->folderHtmlLoadExtPreference());
        // The shortcut was given as text but is compared with key codes, so the test also shows
        // that the stored text is parsed back to the same keys.
        QCOMPARE(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        QCOMPARE(settings->formatMessage(), Vistel::Viewer::Html);
        QVERIFY(!settings->useDefaultIdentity());
        QCOMPARE(settings->identity(), mOtherIdentity);
        QVERIFY(settings->isMailingListEnabled());
        // The list was stored with a mailto URL; the address comes back without its scheme.
        QCOMPARE(settings->mailingListPostAddress(), QStringLiteral("list@example.org"));
    }

    // With no Identity key in the group, only the flag "false" tells that the folder has an
    // identity of its own. Reading has to keep that flag and use the default's id, instead of
    // taking the missing id as a sign that the folder follows the default.
    void ownIdentityEqualToDefaultSurvives()
    {
        {
            const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, true);
            settings->setUseDefaultIdentity(false);
            settings->setIdentity(mDefaultIdentity);
        }
        FolderSettings::clearCache();
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        QVERIFY(!settings->useDefaultIdentity());
        QCOMPARE(settings->identity(), mDefaultIdentity);
    }

    // Reading corrects the flag as well as the id: the group says "false", but since no identity
    // has the number 987654, the object answers that it uses the default one.
    void unknownIdentityFallsBackToTheDefault()
    {
        folderGroup(mFolder).writeEntry(QStringLiteral("UseDefaultIdentity"), false);
        folderGroup(mFolder).writeEntry(QStringLiteral("Identity"), 987654u);
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        QVERIFY(settings->useDefaultIdentity());
        QCOMPARE(settings->identity(), mDefaultIdentity);
    }

    // An identity setter that changes something syncs the host's configuration once, and one that
    // repeats the held value does not. Hence the count goes from n to n + 1 with the flag and to n
    // + 2 with the id, and stays there.
    void identityChangesSyncTheHostConfig()
    {
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        // Compared relative to this number, because creating the host or reading the settings may
        // already have synced.
        const int before = mHost->syncConfigCalls();
        settings->setUseDefaultIdentity(true); // unchanged
        QCOMPARE(mHost->syncConfigCalls(), before);
        settings->setUseDefaultIdentity(false);
        QCOMPARE(mHost->syncConfigCalls(), before + 1);
        settings->setIdentity(mOtherIdentity);
        QCOMPARE(mHost->syncConfigCalls(), before + 2);
        settings->setIdentity(mOtherIdentity); // unchanged
        QCOMPARE(mHost->syncConfigCalls(), before + 2);
    }

    // A folder that follows the default takes the identity of its account if the account has one,
    // and the global default otherwise. The account's choice is in the "cache" group of the
    // resource's own configuration file.
    void accountIdentityIsTheFallBack()
    {
        auto resourceConfig = ZvSharedConfig::openConfig(resourceId + QStringLiteral("rc"), ZvConfig::SimpleConfig);
        ZvConfigGroup cache = resourceConfig->group(QStringLiteral("cache"));
        // False means the account has its own identity, which makes AccountIdentity count. The
        // wording matches the folder's key, but this one belongs to the account.
        cache.writeEntry(QStringLiteral("UseDefaultIdentity"), false);
        cache.writeEntry(QStringLiteral("AccountIdentity"), int(mOtherIdentity));
        // Written to disk so that the settings find the entries even if they open the file through
        // another configuration object.
        QVERIFY(resourceConfig->sync());

        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        QVERIFY(settings->useDefaultIdentity());
        // The folder itself still says "use default"; only what the default resolves to has
        // changed from mDefaultIdentity to mOtherIdentity.
        QCOMPARE(settings->fallBackIdentity(), mOtherIdentity);
        QCOMPARE(settings->identity(), mOtherIdentity);

        // An account identity that does not exist is not taken.
        cache.writeEntry(QStringLiteral("AccountIdentity"), 987654);
        QVERIFY(resourceConfig->sync());
        // The same settings object answers differently after the file changed, so the fallback is
        // looked up when asked and not remembered from the time the object was read.
        QCOMPARE(settings->fallBackIdentity(), mDefaultIdentity);
        // init() does not reset this file. If the group stayed, later tests that expect
        // mDefaultIdentity for a folder without its own identity would start from the wrong
        // account setting.
        resourceConfig->deleteGroup(QStringLiteral("cache"));
        QVERIFY(resourceConfig->sync());
    }

    // The cache goes by the folder's id, not by its other properties: a copy with a different name
    // gets the same object, and that object then takes over the newer name. A subfolder has
    // another id and so gets an object of its own.
    void oneObjectPerFolder()
    {
        // A changed copy of the value; the folder in the store keeps its name.
        Ombrel::Collection renamed = mFolder;
        renamed.setName(QStringLiteral("Renamed"));
        const FolderSettings::Ptr first = FolderSettings::forCollection(mFolder, false);
        const FolderSettings::Ptr second = FolderSettings::forCollection(renamed, false);
        QCOMPARE(first.get(), second.get());
        QCOMPARE(first->name(), QStringLiteral("Renamed"));
        QVERIFY(!first->isWriteConfig());

        // A call asking for writing raises the flag; a later one never clears it.
        FolderSettings::forCollection(mFolder, true);
        QVERIFY(first->isWriteConfig());
        FolderSettings::forCollection(mFolder, false);
        QVERIFY(first->isWriteConfig());

        const Ombrel::Collection other = Ombrel::Store::instance()->addCollection(mFolder, QStringLiteral("Sub"));
        QVERIFY(FolderSettings::forCollection(other, false).get() != first.get());
    }

    // Leaving the inner scope releases one of two holders, so the change is still pending there.
    // Emptying the cache releases the other and triggers the write.
    void flushWritesWhileTheHostLives()
    {
        {
            const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, true);
            settings->setHideInSelectionDialog(true);
        }
        // Still cached: nothing written yet.
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QString());
        FolderSettings::clearCache();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QStringLiteral("true"));
    }

    // A host that unregisters its IKernel without flushing the cache itself
    // still gets every cached change.
    void unregisteringHostGetsCachedSettings()
    {
        // The cache is the only holder after this statement, so unregistering has to reach objects
        // nobody else points to.
        FolderSettings::forCollection(mFolder, true)->setHideInSelectionDialog(true);
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QString());
        LogCapture log;
        // Clears the registration, not the host: mHost stays alive, and its configuration can
        // still be read in the next line.
        Travik::Kernel::self()->registerKernelIf(nullptr);
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QStringLiteral("true"));
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("not written")), 0);
    }

    // Whoever still holds a folder's settings when the host unregisters its
    // IKernel, what was changed until then reaches the host's file; only a
    // change made afterwards is lost, and said so when the object goes.
    void heldAcrossUnregistering_data()
    {
        QTest::addColumn<bool>("forWriting");
        QTest::addColumn<bool>("changedAfterwards");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("warnings");
        // For writing: the change is stored when the host leaves, and the later release has
        // nothing more to say. For reading: the change is dropped without a warning, because
        // nobody asked for it to be kept. Changed afterwards: the earlier change is stored, the
        // later one is not, and one warning tells of it.
        QTest::newRow("held for writing") << true << false << QStringLiteral("true") << 0;
        QTest::newRow("held for reading") << false << false << QString() << 0;
        QTest::newRow("changed after unregistering") << true << true << QStringLiteral("true") << 1;
    }
    void heldAcrossUnregistering()
    {
        QFETCH(bool, forWriting);
        QFETCH(bool, changedAfterwards);
        QFETCH(QString, stored);
        QFETCH(int, warnings);

        FolderSettings::Ptr held = FolderSettings::forCollection(mFolder, forWriting);
        held->setHideInSelectionDialog(true);
        LogCapture log;
        // The cache lets go here, but "held" keeps the object alive. Its pending change must
        // therefore be written by the unregistering itself and cannot wait for the release.
        Travik::Kernel::self()->registerKernelIf(nullptr);
        if (changedAfterwards) {
            held->setPutRepliesInSameFolder(true);
        }
        // The warning is issued when the object is destroyed, so the last holder has to go before
        // the log is counted.
        held.reset();
        // Makes the host read its file again, so the comparisons below see what reached the file
        // and not just what was set in memory.
        mHost->reloadConfig();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), stored);
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("PutRepliesInSameFolder")), QString());
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("not written")), warnings);
    }

    // Copies of one folder's settings, each a step: "a+" takes copy a (the
    // cache is emptied first, so each copy is a new object and the earlier
    // ones are only held; the newest stays cached), "aR1" puts replies into
    // the folder through a (R0 takes that back; H: hidden in selection
    // dialogs), "a-" releases a, "C" empties the cache, "L" unregisters the
    // host, "H" registers it again. At the end every copy is released and the host leaves. Whatever
    // order the copies are written in, the host's file holds each key's
    // latest change made while the host was registered; a change made after
    // is lost and warned about when its copy goes.
    void latestChangeWins_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("replies"); // the stored value; null: absent
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<int>("warnings");
        const QString on = QStringLiteral("true");
        const QString absent;

        // "b-" drops just the test's pointer, as b is still in the cache. "L" then writes b's
        // "true", and when a is released last it must not bring back the state it read before that
        // change.
        QTest::newRow("new copy changed, host leaves, old one released") << "a+ b+ bR1 b- L a-" << on << absent << 0;
        QTest::newRow("new copy changed and written, old one released") << "a+ b+ bR1 b- C a-" << on << absent << 0;
        QTest::newRow("old one released while the new copy is held") << "a+ b+ bR1 a- b-" << on << absent << 0;
        QTest::newRow("new copy changed, old one released, host leaves") << "a+ b+ bR1 a- L b-" << on << absent << 0;
        // Replies go on through a, then on and off through b, so b's "off" is the latest. "C"
        // writes it, which leaves no key; a is released after that with an older "on" that must
        // not be written any more.
        QTest::newRow("old copy on, new copy off later, new written first") << "a+ b+ aR1 bR1 bR0 b- C a-" << absent << absent << 0;
        QTest::newRow("old copy on, new copy off later, old written first") << "a+ b+ aR1 bR1 bR0 a- b- C" << absent << absent << 0;
        QTest::newRow("new copy on, old copy off later, old written first") << "a+ b+ bR1 aR1 aR0 a- b- L" << absent << absent << 0;
        QTest::newRow("new copy on, old copy off later, new written first") << "a+ b+ bR1 aR1 aR0 C a-" << absent << absent << 0;
        // Latest is decided key by key, not object by object: a's replies and b's hidden flag do
        // not compete, and both are stored in whatever order the copies go.
        QTest::newRow("each copy its own key, old released first") << "a+ b+ aR1 bH1 a- b- C" << on << on << 0;
        QTest::newRow("each copy its own key, new released first") << "a+ b+ aR1 bH1 b- C a-" << on << on << 0;
        QTest::newRow("each copy its own key, host leaves holding both") << "a+ b+ aR1 bH1 L" << on << on << 0;
        QTest::newRow("later change wins, host leaves holding both") << "a+ b+ aR1 bR1 bR0 L" << absent << absent << 0;
        QTest::newRow("later change of the old copy wins at leaving") << "a+ b+ bR1 aR1 aR0 L" << absent << absent << 0;
        QTest::newRow("change of another key after leaving is lost") << "a+ b+ aR1 L bH1" << on << absent << 1;
        QTest::newRow("change back after leaving is lost") << "a+ b+ aR1 L aR0" << on << absent << 1;
        // Copy a belonged to the first registration and was written when that ended. Its release
        // after the host came back neither writes over b's later "off" nor warns, since it has no
        // change left.
        QTest::newRow("host back, new copy changed, old one released") << "a+ aR1 L H b+ bR0 b- a-" << absent << absent << 0;
        QTest::newRow("host back, old copy changed after its host left") << "a+ aR1 L H aH1 a-" << on << absent << 1;
        // After "H", copy a still belongs to the earlier registration, so its "aR0" is lost with
        // one warning, while b was read for the new one and its "bH1" is stored. Replies stay on
        // from the very first change.
        QTest::newRow("host back, both changed, old one released last") << "a+ aR1 L H b+ bH1 aR0 b- C a-" << on << on << 1;
        // "b+" empties the cache and thereby writes a's "on", so b and c both read "on" from the
        // configuration. Turning it off through b then has to delete an existing key.
        QTest::newRow("copy taken after a change was written, changed back")
            << "a+ aR1 a- b+ c+ bR0 cH1 L" << absent << on << 0;
        QTest::newRow("three copies, newest released first") << "a+ b+ c+ aR1 bH1 cR1 cR0 c- C b- a-" << absent << on << 0;
        QTest::newRow("three copies, oldest released first") << "a+ b+ c+ aR1 bH1 cR1 cR0 a- b- c- C" << absent << on << 0;
        QTest::newRow("three copies, host leaves between releases") << "a+ b+ c+ cH1 bR1 aR1 aR0 b- L c- a-" << absent << on << 0;
        QTest::newRow("three copies, middle one last, host leaves first") << "a+ b+ c+ aH1 cR1 bR1 bR0 bH1 bH0 L a- b- c-" << absent
                                                                         << absent << 0;
        // Three warnings, one per copy: each of a, b and c has a change made after the host left,
        // and each warns when it is destroyed.
        QTest::newRow("three copies, changes after leaving lost") << "a+ b+ c+ aR1 bH1 L aR0 bH0 cR1" << on << on << 3;
        // A call that sets what the copy already holds is a change too: the
        // property page calls every setter on OK.
        QTest::newRow("old copy on, new copy confirms off, old released first") << "a+ b+ aR1 bR0 a- b-" << absent << absent << 0;
        QTest::newRow("old copy on, new copy confirms off, new released first") << "a+ b+ aR1 bR0 b- a-" << absent << absent << 0;
        QTest::newRow("new copy on, old copy confirms off, host leaves") << "a+ b+ bH1 aH0 L" << absent << absent << 0;
        // Copy c already holds "on", so "cR1" alters nothing in c. It is still the later decision:
        // b's "off" is written when b goes, and c's confirmation puts "on" back when the host
        // leaves.
        QTest::newRow("old copy confirms on after the new one's off") << "a+ aR1 a- b+ c+ bR0 cR1 b- c-" << on << absent << 0;
    }
    void latestChangeWins()
    {
        QFETCH(QString, steps);
        QFETCH(QString, replies);
        QFETCH(QString, hidden);
        QFETCH(int, warnings);

        // A released copy keeps its entry with a null pointer, and at() throws for a letter that
        // was never taken, so a mistyped row fails instead of quietly creating a copy.
        std::map<QChar, FolderSettings::Ptr> copies;
        Travik::Kernel *kernel = Travik::Kernel::self();
        LogCapture log;
        const QStringList stepList = steps.split(QLatin1Char(' '));
        for (const QString &step : stepList) {
            // Whole-step comparisons come first because letters are used twice: "H" alone brings
            // the host back, while the H inside "bH1" names the hidden setting.
            if (step == QLatin1String("C")) {
                FolderSettings::clearCache();
            } else if (step == QLatin1String("L")) {
                kernel->registerKernelIf(nullptr);
            } else if (step == QLatin1String("H")) {
                kernel->registerKernelIf(mHost.get());
            } else if (step.endsWith(QLatin1Char('+'))) {
                // Emptying the cache first forces forCollection() to build a new object. Otherwise
                // "b+" would return the object a already has, and there would be just one copy to
                // test.
                FolderSettings::clearCache();
                copies[step.front()] = FolderSettings::forCollection(mFolder, true);
            } else if (step.endsWith(QLatin1Char('-'))) {
                copies.at(step.front()).reset();
            } else {
                FolderSettings &copy = *copies.at(step.front());
                // The last character carries the value and the second one the setting, so "aR1" is
                // read as copy a, replies, on.
                const bool on = step.back() == QLatin1Char('1');
                if (step.at(1) == QLatin1Char('R')) {
                    copy.setPutRepliesInSameFolder(on);
                } else {
                    copy.setHideInSelectionDialog(on);
                }
            }
        }
        // Copies are released before the host leaves, so a row that ends with copies held still
        // has their changes written. What remains in the cache is written by the unregistering
        // that follows.
        copies.clear();
        kernel->registerKernelIf(nullptr);
        mHost->reloadConfig();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("PutRepliesInSameFolder")), replies);
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), hidden);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("not written")), warnings);
    }

    // Two or three objects of the same folders at a time, each step one of:
    // take an object (from the cache or read anew), set a key (to what the
    // object holds or not), release it, read it again, empty the cache, the
    // host leaves or comes back, read the host's file. A model keeps each
    // key's latest change per folder and host: after every step every live
    // object answers what the model says, and the file holds the latest
    // change written. A change made for a host that left never reaches a
    // later one; reading again drops the object's unwritten changes.
    void objectsOfAFolderAgree_data()
    {
        // More seeds: TRAVIK_FOLDER_SETTINGS_SEEDS=<count>.
        bool counted = false;
        const int count = qEnvironmentVariableIntValue("TRAVIK_FOLDER_SETTINGS_SEEDS", &counted);
        // Without the variable, or with a value that is no positive number, 40 seeds are used. A
        // seed fixes the whole sequence of steps, so a failing row can be run again on its own.
        TravikTest::addSeedRowsUpTo(quint32(counted && count > 0 ? count : 40));
    }
    // The real objects are driven next to a model made of "objects", "cache" and "file". Each step
    // does the same thing to both sides, and the results are compared after it. If the rules for
    // writing change in FolderSettings, writeObject(), dropIfUnheld() and the steps for the host
    // have to change with them.
    void objectsOfAFolderAgree()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // Two folders are enough to show that changes do not leak from one folder to another, and
        // few enough that the three holders often meet on the same one.
        const Ombrel::Collection::List folders{mFolder, Ombrel::Store::instance()->addCollection(mFolder, QStringLiteral("Other"))};
        // Each key with the values a step sets, as the object and the file
        // are compared: the first value is what the host's file holds when
        // the key is absent.
        const QList<std::pair<QString, QStringList>> keys{
            {QStringLiteral("list"), {QStringLiteral("0"), QStringLiteral("1")}},
            {QStringLiteral("post"), {QString(), QStringLiteral("mailto:a@example.org"), QStringLiteral("mailto:b@example.org")}},
            {QStringLiteral("identity"), {QStringLiteral("default"), QStringLiteral("other"), QStringLiteral("same")}},
            {QStringLiteral("replies"), {QStringLiteral("0"), QStringLiteral("1")}},
            {QStringLiteral("hide"), {QStringLiteral("0"), QStringLiteral("1")}},
            {QStringLiteral("external"), {QStringLiteral("0"), QStringLiteral("1")}},
            {QStringLiteral("format"), {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}},
            {QStringLiteral("shortcut"), {QString(), QStringLiteral("Ctrl+Shift+F"), QStringLiteral("Alt+J")}},
        };
        using Values = QStringList;
        // One value per key, in the order of "keys". For a group without entries this is "0" for
        // the switches, an empty post address and shortcut, "default" for the identity and "0" for
        // the format.
        Values absent;
        for (const auto &key : keys) {
            absent.append(key.second.first());
        }
        // What an object read without a host answers: the display format
        // is not known either.
        Values unread = absent;
        unread[6] = QString::number(Vistel::Viewer::Unknown);

        // Puts an object's answers into the same text form the model uses, so that a plain list
        // comparison does. An own identity that is not mOtherIdentity counts as "same", because
        // the steps set no third one.
        const auto answers = [this](const FolderSettings &settings) {
            QString identity = QStringLiteral("default");
            if (!settings.useDefaultIdentity()) {
                identity = settings.identity() == mOtherIdentity ? QStringLiteral("other") : QStringLiteral("same");
            }
            const QList<QUrl> post = settings.mailingList().postUrls();
            return Values{QString::number(settings.isMailingListEnabled()),
                          post.isEmpty() ? QString() : post.first().toString(),
                          identity,
                          QString::number(settings.putRepliesInSameFolder()),
                          QString::number(settings.hideInSelectionDialog()),
                          QString::number(settings.folderHtmlLoadExtPreference()),
                          QString::number(int(settings.formatMessage())),
                          settings.shortcut().toString(QKeySequence::PortableText)};
        };
        // Reads the raw keys, not a FolderSettings object, which would itself be the thing under
        // test. The defaults given here mirror how absent keys are meant to be understood.
        const auto fileValues = [this](const ZvSharedConfig::Ptr &config, const Ombrel::Collection &folder) {
            const ZvConfigGroup group(config, FolderSettings::configGroupName(folder));
            QString identity = QStringLiteral("default");
            if (!group.readEntry(QStringLiteral("UseDefaultIdentity"), true)) {
                // The id is absent when the folder's own identity equals the default, so
                // mDefaultIdentity is the fallback, and the result is then "same".
                identity = group.readEntry(QStringLiteral("Identity"), mDefaultIdentity) == mOtherIdentity ? QStringLiteral("other") : QStringLiteral("same");
            }
            const QStringList post = group.readEntry(QStringLiteral("MailingListPostingAddress"), QStringList());
            return Values{QString::number(group.readEntry(QStringLiteral("MailingListEnabled"), false)),
                          post.isEmpty() ? QString() : post.first(),
                          identity,
                          QString::number(group.readEntry(QStringLiteral("PutRepliesInSameFolder"), false)),
                          QString::number(group.readEntry(QStringLiteral("HideInSelectionDialog"), false)),
                          QString::number(group.readEntry(QStringLiteral("htmlLoadExternalOverride"), false)),
                          QString::number(group.readEntry(QStringLiteral("displayFormatOverride"), 0)),
                          group.readEntry(QStringLiteral("Shortcut"), QString())};
        };
        // The counterpart of answers(): takes one of the listed texts back to a setter call. The
        // identity needs two calls, flag and id, but counts as a single key in the model.
        const auto set = [this](FolderSettings &settings, int key, const QString &value) {
            switch (key) {
            case 0:
                settings.setMailingListEnabled(value == QLatin1String("1"));
                break;
            case 1: {
                Nucra::MailingList list;
                // An empty text means a list without post addresses. A QUrl made from it would
                // still be an entry in the list, though an empty one.
                if (!value.isEmpty()) {
                    list.setPostUrls({QUrl(value)});
                }
                settings.setMailingList(list);
                break;
            }
            case 2:
                if (value == QLatin1String("default")) {
                    settings.setUseDefaultIdentity(true);
                } else {
                    settings.setUseDefaultIdentity(false);
                    settings.setIdentity(value == QLatin1String("other") ? mOtherIdentity : mDefaultIdentity);
                }
                break;
            case 3:
                settings.setPutRepliesInSameFolder(value == QLatin1String("1"));
                break;
            case 4:
                settings.setHideInSelectionDialog(value == QLatin1String("1"));
                break;
            case 5:
                settings.setFolderHtmlLoadExtPreference(value == QLatin1String("1"));
                break;
            case 6:
                settings.setFormatMessage(static_cast<Vistel::Viewer::DisplayFormatMessage>(value.toInt()));
                break;
            default:
                settings.setShortcut(QKeySequence(value, QKeySequence::PortableText));
                break;
            }
        };

        // The model.
        struct Object {
            int folder = 0;
            // Does not keep the object alive. It may be used as long as a holder or the cache has
            // the object, and dropIfUnheld() erases the entry when neither does.
            FolderSettings *real = nullptr;
            bool write = false;
            int host = -1; // the host it was read for; -1: read without one
            Values values;
            // Zero means there is nothing to write. Otherwise it is the value of "clock" at the
            // change, so comparing two numbers tells which object changed the key later.
            QList<quint64> unwritten; // per key, when changed and not written
        };
        std::map<int, Object> objects; // by serial number
        std::map<int, int> cache;      // folder -> object
        // The pointers the test itself holds, each with the number of its object. The number is
        // left standing when a pointer is released, so it means something only while the pointer
        // is set.
        std::array<std::pair<FolderSettings::Ptr, int>, 3> holders;
        // What the host's configuration should contain, one list per folder. Both folders start
        // without entries.
        QList<Values> file(folders.size(), absent);
        int serial = 0;
        // Tells registrations apart although mHost is the same object throughout. An object read
        // for registration 0 must not write into registration 1.
        int host = 0; // counted up each time the host leaves
        bool registered = true;
        quint64 clock = 0;
        Travik::Kernel *kernel = Travik::Kernel::self();

        // Says what a write does to the whole folder. Suppose replies was changed through a at
        // time 5 and through b at time 8. Writing b stores b's value and gives it to a, whose mark
        // is cleared, so a writes nothing later. Writing a first stores a's value, but b keeps its
        // own because 8 is later, and overwrites the file when its turn comes.
        const auto writeObject = [&](int id) {
            Object &object = objects.at(id);
            // Without a host, or with one other than the host the object was read for, the changes
            // are simply not stored. The number -1 never equals "host", so objects read without a
            // host always end here.
            if (!registered || object.host != host) {
                return;
            }
            for (int key = 0; key < object.unwritten.size(); ++key) {
                // Fetches the mark and clears it in one go, so a second write of the same object
                // finds nothing left for this key.
                const quint64 change = std::exchange(object.unwritten[key], 0);
                if (change == 0) {
                    continue;
                }
                file[object.folder][key] = object.values[key];
                for (auto &[otherId, other] : objects) {
                    // Objects with no pending change have the mark 0, which is below every real
                    // one, so they take over the written value as well. Objects of an earlier host
                    // are left alone, since they no longer follow this configuration.
                    if (otherId != id && other.folder == object.folder && other.host == host && other.unwritten[key] < change) {
                        other.values[key] = object.values[key];
                        other.unwritten[key] = 0;
                    }
                }
            }
        };
        // The pointer has to be checked along with the number, as an emptied slot still carries
        // the number of the object it had.
        const auto held = [&](int id) {
            return std::any_of(holders.cbegin(), holders.cend(), [id](const auto &slot) {
                       return slot.first && slot.second == id;
                   })
                || std::any_of(cache.cbegin(), cache.cend(), [id](const auto &entry) {
                       return entry.second == id;
                   });
        };
        // Models the destruction of an object: one taken for writing writes its pending changes
        // first, one taken just for reading drops them. The entry goes afterwards, because
        // writeObject() still needs it.
        const auto dropIfUnheld = [&](int id) {
            if (held(id)) {
                return;
            }
            if (objects.at(id).write) {
                writeObject(id);
            }
            objects.erase(id);
        };
        const auto clearCache = [&] {
            std::map<int, int> released;
            // The model's cache has to be empty before held() is asked, or the entries being
            // released would still count as holders and no object would be dropped.
            released.swap(cache);
            FolderSettings::clearCache();
            for (const auto &entry : released) {
                dropIfUnheld(entry.second);
            }
        };
        const auto pickSlot = [&random, &holders]() -> auto & {
            return holders[random.bounded(quint32(holders.size()))];
        };

        // Changes lost after the host left are expected here and each of them is warned about,
        // which would bury the output of a failing step. The guard restores the default rules
        // however the function is left, early returns of QCOMPARE included.
        QLoggingCategory::setFilterRules(QStringLiteral("org.zarvo.pim.travik.warning=false"));
        const auto restoreLogging = qScopeGuard([] {
            QLoggingCategory::setFilterRules(QString());
        });
        // A readable protocol of the steps, printed when a comparison fails, since the seed alone
        // does not show what led there.
        QStringList done;
        for (int step = 0; step < 150; ++step) {
            // Out of 20 numbers, 4 take an object, 8 set a key, 3 release, 1 reads again, 1
            // empties the cache, 1 makes the host leave or return, and 2 check the file. Changes
            // dominate so that objects often have competing ones pending.
            const int what = int(random.bounded(20));
            if (what < 4) {
                auto &slot = pickSlot();
                const int folder = int(random.bounded(quint32(folders.size())));
                const bool write = random.bounded(3) != 0;
                if (slot.first) {
                    const int previous = slot.second;
                    // Released before the new object is taken: the release may write, and an
                    // object read anew has to see the result. The model follows in the same order.
                    slot.first.reset();
                    dropIfUnheld(previous);
                }
                slot.first = FolderSettings::forCollection(folders[folder], write);
                // A cached folder must give the very object the model expects, and asking for
                // writing can raise its flag but not lower it.
                if (cache.count(folder)) {
                    slot.second = cache.at(folder);
                    QCOMPARE(slot.first.get(), objects.at(slot.second).real);
                    objects.at(slot.second).write |= write;
                } else {
                    slot.second = ++serial;
                    Object object;
                    object.folder = folder;
                    object.real = slot.first.get();
                    object.write = write;
                    // An object made while no host is registered starts from defaults and stays
                    // tied to none, even if the host comes back while it is still held.
                    object.host = registered ? host : -1;
                    object.values = registered ? file[folder] : unread;
                    object.unwritten = QList<quint64>(keys.size(), 0);
                    objects.emplace(serial, object);
                    cache[folder] = serial;
                }
                done.append(QStringLiteral("take %1 of folder %2%3").arg(slot.second).arg(folder).arg(write ? QStringLiteral(" for writing") : QString()));
            } else if (what < 12) {
                auto &slot = pickSlot();
                if (!slot.first) {
                    // An empty slot makes the step void, so nothing is recorded and the comparison
                    // at the end of the loop is skipped too.
                    continue;
                }
                const int key = int(random.bounded(quint32(keys.size())));
                Object &object = objects.at(slot.second);
                // Half the time what the object already holds.
                const QString value = random.bounded(2) == 0 ? object.values[key] : keys[key].second[random.bounded(quint32(keys[key].second.size()))];
                set(*slot.first, key, value);
                // The new mark is set even when the value is the same as before: confirming a
                // value counts as the latest change and has to win over an older, different one in
                // another object.
                object.values[key] = value;
                object.unwritten[key] = ++clock;
                // Writing at once takes along the object's other pending keys as well, and it
                // happens even for an object taken just for reading, so the write flag is not
                // consulted.
                if (key <= 1) {
                    // The mailing list is written at once.
                    writeObject(slot.second);
                }
                done.append(QStringLiteral("set %1 of %2 to \"%3\"").arg(keys[key].first).arg(slot.second).arg(value));
            } else if (what < 15) {
                auto &slot = pickSlot();
                if (!slot.first) {
                    continue;
                }
                const int id = slot.second;
                slot.first.reset();
                dropIfUnheld(id);
                done.append(QStringLiteral("release %1").arg(id));
            } else if (what < 16) {
                auto &slot = pickSlot();
                if (!slot.first) {
                    continue;
                }
                slot.first->readConfig();
                // With a host, reading again also ties the object to the present registration, so
                // an object left over from an earlier one may write again. Without a host the
                // object keeps its values and its pending changes.
                if (registered) {
                    Object &object = objects.at(slot.second);
                    object.values = file[object.folder];
                    object.unwritten.fill(0);
                    object.host = host;
                }
                done.append(QStringLiteral("read %1 again").arg(slot.second));
            } else if (what < 17) {
                clearCache();
                done.append(QStringLiteral("clear the cache"));
            } else if (what < 18) {
                if (registered) {
                    // The cache is emptied while the host is still registered, so what is released
                    // there can be written. The model then writes the objects still held, and
                    // counts up "host" only afterwards, because writeObject() compares against it.
                    clearCache();
                    kernel->registerKernelIf(nullptr);
                    // The order of this loop does not matter: the marks make sure that the later
                    // of two changes to a key ends up in the file.
                    for (auto &[id, object] : objects) {
                        if (object.write && object.host == host) {
                            writeObject(id);
                        }
                    }
                    ++host;
                    registered = false;
                    done.append(QStringLiteral("the host leaves"));
                } else {
                    kernel->registerKernelIf(mHost.get());
                    // At this point the cache can contain just objects taken without a host.
                    // "registered" is still false, so the model drops them without writing, as the
                    // real cache must.
                    clearCache();
                    registered = true;
                    done.append(QStringLiteral("the host comes back"));
                }
            } else {
                // Reading the file anew checks what was really written out, not what the
                // configuration object remembers.
                mHost->reloadConfig();
                for (int folder = 0; folder < folders.size(); ++folder) {
                    if (fileValues(mHost->config(), folders[folder]) != file[folder]) {
                        qWarning().noquote() << "file of folder" << folder << "after:" << done.join(QStringLiteral("; "));
                    }
                    QCOMPARE(fileValues(mHost->config(), folders[folder]), file[folder]);
                }
                done.append(QStringLiteral("read the file"));
            }
            // Covers objects the step did not touch too: a write through one of them has to show
            // up at once in the others of the same folder.
            for (const auto &[id, object] : objects) {
                const Values shown = answers(*object.real);
                if (shown != object.values) {
                    qWarning().noquote() << "object" << id << "after:" << done.join(QStringLiteral("; "));
                }
                QCOMPARE(shown, object.values);
            }
        }
    }

    // Every key: an older copy, held while the folder's next object changes
    // the key and is written, neither undoes the change when it is released
    // nor when the host leaves.
    void olderCopyKeepsEveryKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("hostLeavesFirst");

        const struct {
            const char *name;
            const char *key;
            const char *change;
            const char *expected;
        } keys[] = {
            {"mailing list on", "MailingListEnabled", "mailingList=1", "true"},
            {"mailing list post address", "MailingListPostingAddress", "listPost=mailto:list@example.org", "mailto:list@example.org"},
            {"replies in folder", "PutRepliesInSameFolder", "replies=1", "true"},
            {"hidden", "HideInSelectionDialog", "hide=1", "true"},
            {"external content", "htmlLoadExternalOverride", "external=1", "true"},
            {"shortcut", "Shortcut", "shortcut=Ctrl+Shift+F", "Ctrl+Shift+F"},
            {"format html", "displayFormatOverride", "format=2", "2"},
            {"own identity: flag", "UseDefaultIdentity", "identity=other", "false"},
            {"own identity: id", "Identity", "identity=other", "OTHER"},
        };
        for (const auto &row : keys) {
            // Nine keys with two orders each give 18 rows.
            for (const bool hostLeavesFirst : {false, true}) {
                QTest::addRow("%s, %s", row.name, hostLeavesFirst ? "host leaves first" : "old copy released first")
                    << QString::fromLatin1(row.key) << QString::fromLatin1(row.change) << QString::fromLatin1(row.expected) << hostLeavesFirst;
            }
        }
    }
    void olderCopyKeepsEveryKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, change);
        QFETCH(QString, expected);
        QFETCH(bool, hostLeavesFirst);

        // Read while the group is still empty, so it holds the old value of whichever key the row
        // changes. A write of everything it holds would undo the newer change.
        FolderSettings::Ptr older = FolderSettings::forCollection(mFolder, true);
        FolderSettings::clearCache();
        {
            const FolderSettings::Ptr newer = FolderSettings::forCollection(mFolder, true);
            applyChange(*newer, change);
        }
        // The newer object has left its scope, so the cache is its last holder and this call
        // writes it, while "older" is still alive.
        FolderSettings::clearCache();
        if (hostLeavesFirst) {
            // In this variant the host leaves while the older copy is held, so writing the
            // remaining objects must skip it. In the other one the release itself must not write.
            // The second unregistering further down is for that other variant.
            Travik::Kernel::self()->registerKernelIf(nullptr);
        }
        older.reset();
        Travik::Kernel::self()->registerKernelIf(nullptr);
        mHost->reloadConfig();
        expected.replace(QLatin1String("OTHER"), QString::number(mOtherIdentity));
        QCOMPARE(storedValue(*mHost, mFolder, key), expected);
    }

    // Reading again takes what the host holds now: a change not written yet
    // gives way and is not written later.
    void readingAgainDropsUnwrittenChanges()
    {
        // Two changes compete: one through the object, not yet written, and one put straight into
        // the group. Reading again must lose the first, show the second, and leave nothing pending
        // that the release could write.
        FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, true);
        settings->setHideInSelectionDialog(true);
        folderGroup(mFolder).writeEntry(QStringLiteral("PutRepliesInSameFolder"), true);
        settings->readConfig();
        QVERIFY(!settings->hideInSelectionDialog());
        QVERIFY(settings->putRepliesInSameFolder());
        settings.reset();
        FolderSettings::clearCache();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QString());
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("PutRepliesInSameFolder")), QStringLiteral("true"));
    }

    void heldObjectsWriteWhenReleased()
    {
        FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, true);
        settings->setPutRepliesInSameFolder(true);
        // The object leaves the cache but not the test's hands, and as long as someone holds it,
        // its change stays pending.
        FolderSettings::clearCache();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("PutRepliesInSameFolder")), QString());
        // Out of the cache: the next caller gets a new object.
        QVERIFY(FolderSettings::forCollection(mFolder, false).get() != settings.get());
        settings.reset();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("PutRepliesInSameFolder")), QStringLiteral("true"));
    }

    // The mirror image of heldObjectsWriteWhenReleased(): without the write flag a release
    // discards the change. Only an explicit writeConfig(), as in keysWrittenOrDeleted(), or
    // setting the mailing list writes from such an object.
    void readOnlyObjectsNeverWrite()
    {
        {
            const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
            settings->setHideInSelectionDialog(true);
        }
        FolderSettings::clearCache();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QString());
    }

    // The kernel ending while the host is registered writes first what
    // was changed for it, cached or held; only a change made afterwards is
    // lost, and the warning names the kernel's end.
    void kernelEndWritesFirst()
    {
        const Ombrel::Collection other = Ombrel::Store::instance()->addCollection(mFolder, QStringLiteral("Other"));
        FolderSettings::forCollection(other, true)->setFolderHtmlLoadExtPreference(true);
        FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, true);
        FolderSettings::clearCache();
        // Changed after the cache was emptied, so the kernel has to know of held objects as well
        // to find this change when it ends.
        settings->setHideInSelectionDialog(true);
        LogCapture log;
        Travik::Kernel::resetSelf();
        QCOMPARE(storedValue(*mHost, other, QStringLiteral("htmlLoadExternalOverride")), QStringLiteral("true"));
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QStringLiteral("true"));
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("not written")), 0);

        settings->setPutRepliesInSameFolder(true);
        // The change was made with the kernel already gone. It cannot be stored any more, and the
        // text of the warning has to name that reason and not the missing host.
        settings.reset();
        FolderSettings::clearCache();
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("not written: changed after the library's kernel ended")), 1);
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("PutRepliesInSameFolder")), QString());
    }

    // A change written through one object of a folder is what every other
    // object of it answers at once: the cached one that the property page
    // and the selection dialog ask, and others still held.
    void writtenChangeIsSeen_data()
    {
        QTest::addColumn<QString>("writtenBy");
        QTest::newRow("older copy released") << "release";
        QTest::newRow("older copy written") << "write";
        QTest::newRow("older copy sets the mailing list") << "list";
        QTest::newRow("host leaves") << "leave";
    }
    // Sets up three objects of one folder: "older" and "newer", which are only held, and "newest",
    // which is in the cache. All were read before the change, so they can only know of it if the
    // write passes it on.
    void writtenChangeIsSeen()
    {
        QFETCH(QString, writtenBy);
        FolderSettings::Ptr older = FolderSettings::forCollection(mFolder, true);
        FolderSettings::clearCache();
        const FolderSettings::Ptr newer = FolderSettings::forCollection(mFolder, true);
        // Still the same cached object as "newer"; a new one is made only after the cache has been
        // emptied again.
        const FolderSettings::Ptr reader = FolderSettings::forCollection(mFolder, false);
        QCOMPARE(reader.get(), newer.get());
        FolderSettings::clearCache();
        const FolderSettings::Ptr newest = FolderSettings::forCollection(mFolder, false);
        older->setHideInSelectionDialog(true);
        // Until it is written, a change is private to the object it was made through.
        QVERIFY(!newer->hideInSelectionDialog());
        Nucra::MailingList list;
        list.setPostUrls({QUrl(QStringLiteral("mailto:list@example.org"))});
        if (writtenBy == QLatin1String("release")) {
            older.reset();
        } else if (writtenBy == QLatin1String("write")) {
            older->writeConfig();
        } else if (writtenBy == QLatin1String("list")) {
            // Setting the mailing list writes at once and takes the pending hidden flag along,
            // which the comparison further down relies on.
            older->setMailingList(list);
        } else {
            Travik::Kernel::self()->registerKernelIf(nullptr);
        }
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QStringLiteral("true"));
        if (writtenBy == QLatin1String("leave")) {
            // The objects belong to the host that left: the folder's next
            // one reads what was written for it.
            Travik::Kernel::self()->registerKernelIf(mHost.get());
            // The cached object belonged to the registration that ended, so it is not handed out
            // again although it is for the same folder.
            QVERIFY(FolderSettings::forCollection(mFolder, false).get() != newest.get());
            QVERIFY(FolderSettings::forCollection(mFolder, false)->hideInSelectionDialog());
            return;
        }
        QVERIFY(newer->hideInSelectionDialog());
        QVERIFY(newest->hideInSelectionDialog());
        // Asked without an object in hand: the answer must agree with the cached object, which has
        // just taken over the written value.
        QVERIFY(Travik::isHiddenInSelectionDialog(mFolder));
        if (writtenBy == QLatin1String("list")) {
            QCOMPARE(newest->mailingListPostAddress(), QStringLiteral("list@example.org"));
        }
    }

    // Objects read before the host registered hold defaults rather than
    // its settings: the cache hands none of them out to the host, and none
    // writes into it.
    void objectsReadWithoutAHostStayOut()
    {
        folderGroup(mFolder).writeEntry(QStringLiteral("PutRepliesInSameFolder"), true);
        Travik::Kernel *kernel = Travik::Kernel::self();
        kernel->registerKernelIf(nullptr);
        LogCapture log;
        FolderSettings::Ptr early = FolderSettings::forCollection(mFolder, true);
        QVERIFY(!early->putRepliesInSameFolder());
        early->setHideInSelectionDialog(true);
        kernel->registerKernelIf(mHost.get());
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        QVERIFY(settings.get() != early.get());
        QVERIFY(settings->putRepliesInSameFolder());
        // Released with the host registered again, so there is a place to write to, yet the change
        // must still be dropped, with a warning that gives the reason.
        early.reset();
        FolderSettings::clearCache();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QString());
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("PutRepliesInSameFolder")), QStringLiteral("true"));
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("not written: read before the host registered")), 1);
    }

    void withoutAHostNothingCrashes()
    {
        // Destroys the host instead of merely unregistering it, so no configuration is left to
        // read. The object has to come up with defaults, and writing must end in a warning.
        mHost.reset();
        LogCapture log;
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, true);
        QVERIFY(settings->useDefaultIdentity());
        settings->setHideInSelectionDialog(true);
        settings->writeConfig();
        QVERIFY(log.countContaining(QtWarningMsg, QStringLiteral("no host interface")) >= 1);
    }

    void folderWithoutResourceIsNotWritten()
    {
        // A folder the host's model does not know and that carries no resource.
        const Ombrel::Collection unknown(999999);
        const FolderSettings::Ptr settings = FolderSettings::forCollection(unknown, false);
        settings->setHideInSelectionDialog(true);
        settings->writeConfig();
        QVERIFY(!mHost->config()->hasGroup(FolderSettings::configGroupName(unknown)));

        // The resource is found through the host's model when the folder
        // itself lacks it.
        const FolderSettings::Ptr known = FolderSettings::forCollection(Ombrel::Collection(mFolder.id()), false);
        known->setHideInSelectionDialog(true);
        known->writeConfig();
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("HideInSelectionDialog")), QStringLiteral("true"));
    }

    // An old "IgnoreNewMail" key is moved into an attribute of the folder when the settings are
    // read. Storing "true" takes a job, so the key may go only after the job succeeded; if it
    // fails, the key stays and the setting is not lost. "false" is what a folder without the
    // attribute means anyway, so the key goes and no attribute is stored.
    void ignoreNewMailMigration_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<bool>("jobFails");
        QTest::addColumn<bool>("attributeSet");
        QTest::addColumn<bool>("keyLeft");
        QTest::newRow("true, stored") << true << false << true << false;
        QTest::newRow("true, storing fails") << true << true << false << true;
        QTest::newRow("false") << false << false << false << false;
    }
    void ignoreNewMailMigration()
    {
        QFETCH(bool, ignore);
        QFETCH(bool, jobFails);
        QFETCH(bool, attributeSet);
        QFETCH(bool, keyLeft);

        const QString key = QStringLiteral("IgnoreNewMail");
        folderGroup(mFolder).writeEntry(key, ignore);
        if (jobFails) {
            // Has to be arranged before the settings are read, since reading already starts the
            // job.
            Ombrel::Store::instance()->failNextJob("CollectionModifyJob", Ombrel::Job::Unknown, QStringLiteral("read-only"));
        }
        LogCapture log;
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        if (ignore) {
            // The key goes only once the folder was stored.
            QVERIFY(folderGroup(mFolder).hasKey(key));
            // The job is a child of the settings object, so waiting until no such child is left
            // means waiting for the job's end. The settings must stay held meanwhile.
            QTRY_VERIFY(settings->findChildren<ZvJob *>().isEmpty());
        }
        QCOMPARE(folderGroup(mFolder).hasKey(key), keyLeft);
        // Fetched from the store anew, as mFolder is a copy made before the job and does not show
        // the new attribute.
        const Ombrel::Collection stored = Ombrel::Store::instance()->collection(mFolder.id());
        const auto attribute = stored.attribute<Ombrel::NewMailNotifierAttribute>();
        QCOMPARE(attribute && attribute->ignoreNewMail(), attributeSet);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("read-only")), jobFails ? 1 : 0);
    }

    // Only post URLs with the mailto scheme give an address. An archive address does not count,
    // and of the two post URLs the web one is passed over although it comes first.
    void mailingListPostAddress()
    {
        const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
        Nucra::MailingList list;
        list.setArchiveUrls({QUrl(QStringLiteral("mailto:archive@example.org"))});
        settings->setMailingList(list);
        QCOMPARE(settings->mailingListPostAddress(), QString());

        list.setPostUrls({QUrl(QStringLiteral("https://example.org/post")), QUrl(QStringLiteral("mailto:list@example.org"))});
        settings->setMailingList(list);
        QCOMPARE(settings->mailingListPostAddress(), QStringLiteral("list@example.org"));
    }

    // Values Qt or the enumerations cannot name are kept as stored: read
    // without undefined behaviour (this test runs under the enum sanitizer,
    // and the values are read here from memory), doing what they did, and
    // written back unchanged (the fixture is both the input and the result).
    void storedValuesKeptAsTheyAre_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("handler");
        QTest::addColumn<int>("shortcutKeys"); // keys in the sequence read
        QTest::newRow("display format 7") << "folder-format-7.rc" << 7 << 0 << 0;
        // A negative number has to survive as well, which an unsigned or range-limited reading
        // would lose.
        QTest::newRow("display format -1") << "folder-format-minus-1.rc" << -1 << 0 << 0;
        QTest::newRow("mailing list handler 2") << "folder-list-handler-2.rc" << 0 << 2 << 0;
        // The count includes the key that could not be named: two keys are read and the second is
        // the unknown one, so the known first key alone must not become the shortcut.
        QTest::newRow("shortcut with an unknown second key") << "folder-shortcut-unknown-second.rc" << 0 << 0 << 2;
        QTest::newRow("shortcut of an unknown key") << "folder-shortcut-unknown.rc" << 0 << 0 << 1;
    }
    void storedValuesKeptAsTheyAre()
    {
        QFETCH(QString, fixture);
        QFETCH(int, format);
        QFETCH(int, handler);
        QFETCH(int, shortcutKeys);

        QFile file(QFINDTESTDATA(QStringLiteral("data/") + fixture));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The fixtures hold the word FOLDER where the group name belongs, since the folder's id is
        // given out at run time. After the replacement the bytes serve as input and as expected
        // result.
        const QByteArray golden = file.readAll().replace("FOLDER", FolderSettings::configGroupName(mFolder).toUtf8());
        {
            // Written to the file directly, past the host's configuration object, so that no
            // conversion touches the values on their way in. The inner scope closes the file
            // before the host reads it.
            QFile config(mHost->configFilePath());
            QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(config.write(golden), golden.size());
        }
        // The second pass reads what the first one wrote.
        for (int pass = 0; pass < 2; ++pass) {
            // Cached settings would answer without looking at the file, so the cache is emptied
            // before the configuration is loaded again.
            FolderSettings::clearCache();
            mHost->reloadConfig();
            const FolderSettings::Ptr settings = FolderSettings::forCollection(mFolder, false);
            // The lists put the values into memory, from where first() loads them with the
            // enumeration's type; such a load is what the sanitizer checks.
            const QList<Vistel::Viewer::DisplayFormatMessage> formats{settings->formatMessage()};
            const QList<Nucra::MailingList::Handler> handlers{settings->mailingList().handler()};
            QCOMPARE(int(formats.first()), format);
            QCOMPARE(int(handlers.first()), handler);
            const QKeySequence shortcut = settings->shortcut();
            QCOMPARE(shortcut.count(), shortcutKeys);
            if (shortcutKeys > 0) {
                // No key press is the unknown key: the sequence never fires.
                QCOMPARE(shortcut[shortcutKeys - 1].key(), Qt::Key_unknown);
            }
            // An object writes only what was changed through it: each
            // setting is changed and changed back, so that every one of them
            // is written.
            changeEverySettingAndBack(*settings);
            settings->writeConfig();
            QVERIFY(mHost->config()->sync());
            QFile config(mHost->configFilePath());
            QVERIFY(config.open(QIODevice::ReadOnly));
            // Compared byte for byte, so an added, lost, reordered or rewritten entry fails, not
            // just a changed value.
            QCOMPARE(config.readAll(), golden);
        }
    }

    // The reset changes what the cached objects answer and leaves the stored keys alone. The
    // folder "other" is not cached at that moment, so the object made for it afterwards still
    // reads its stored 2, which is Html.
    void resetHtmlFormatTouchesCachedObjectsOnly()
    {
        const Ombrel::Collection other = Ombrel::Store::instance()->addCollection(mFolder, QStringLiteral("Other"));
        folderGroup(other).writeEntry(QStringLiteral("displayFormatOverride"), 2);
        folderGroup(mFolder).writeEntry(QStringLiteral("displayFormatOverride"), 1);
        const FolderSettings::Ptr cached = FolderSettings::forCollection(mFolder, false);
        QCOMPARE(cached->formatMessage(), Vistel::Viewer::Text);

        FolderSettings::resetHtmlFormat();
        QCOMPARE(cached->formatMessage(), Vistel::Viewer::UseGlobalSetting);
        QCOMPARE(FolderSettings::forCollection(other, false)->formatMessage(), Vistel::Viewer::Html);
        // The object was taken for reading and nothing was written, so the group still has the 1
        // that was put there at the start.
        QCOMPARE(storedValue(*mHost, mFolder, QStringLiteral("displayFormatOverride")), QStringLiteral("1"));
    }

    // These answers are derived from the folder's rights and content types. setCollection() on the
    // same object must replace them, so nothing computed for the first collection may linger.
    void folderFacts()
    {
        Ombrel::Collection col = mFolder;
        col.setRights(Ombrel::Collection::CanCreateItem);
        const FolderSettings::Ptr settings = FolderSettings::forCollection(col, false);
        QVERIFY(settings->canCreateMessages());
        QVERIFY(!settings->canDeleteMessages());
        QVERIFY(!settings->isReadOnly());
        QVERIFY(!settings->isStructural());
        QVERIFY(!settings->isSystemFolder());

        // Linking alone does not make a folder writable: without the right to create items it
        // counts as read-only. Having no content types at all is what makes it structural.
        col.setRights(Ombrel::Collection::CanLinkItem);
        col.setContentMimeTypes({});
        settings->setCollection(col);
        QVERIFY(settings->isReadOnly());
        QVERIFY(settings->isStructural());
        QCOMPARE(FolderSettings::configGroupName(col), QStringLiteral("Folder-%1").arg(col.id()));
    }

    // Whether a folder is hidden in selection dialogs, asked for many
    // folders at a time as a dialog does, after every sequence of changes to
    // what it is read from: what the folder's settings object says where one
    // is cached, else its stored key.
    void hiddenInSelectionDialogFollowsEveryChange_data()
    {
        TravikTest::addSeedRowsUpTo(12);
    }
    // Two sources can answer, the cached object or the stored key, and the random changes keep
    // shifting folders between them. expected() works out the answer from whichever applies, and
    // answers() asks the library.
    void hiddenInSelectionDialogFollowsEveryChange()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Ombrel::Store *store = Ombrel::Store::instance();
        // The folder from init() and 23 below it, 24 in all, so that one change is followed by
        // questions about many folders it did not touch.
        Ombrel::Collection::List folders{mFolder};
        for (int i = 0; i < 23; ++i) {
            folders.append(store->addCollection(mFolder, QStringLiteral("sub %1").arg(i)));
        }
        const QString hideKey = QStringLiteral("HideInSelectionDialog");
        const QString oldKey = QStringLiteral("IgnoreNewMail");
        // Settings held by the test, possibly several for one folder and possibly no longer
        // cached. Releasing one that was taken for writing can still alter the configuration.
        std::vector<std::pair<Ombrel::Collection::Id, FolderSettings::Ptr>> held;
        // The folders whose settings objects are cached.
        QSet<Ombrel::Collection::Id> cached;
        // Not free of side effects: for a folder with the old key it already notes that the
        // settings will be cached, which comes true only when answers() asks. The two therefore
        // have to be called in a pair, this one first.
        const auto expected = [&] {
            QList<bool> hidden;
            for (const Ombrel::Collection &folder : std::as_const(folders)) {
                if (cached.contains(folder.id())) {
                    // The folder is cached, so this returns the existing object and reads nothing
                    // anew.
                    hidden.append(FolderSettings::forCollection(folder, false)->hideInSelectionDialog());
                    continue;
                }
                const ZvConfigGroup group = folderGroup(folder);
                hidden.append(group.readEntry(hideKey, false));
                // Asking reads the settings, and caches them, to move the old key.
                if (group.hasKey(oldKey)) {
                    cached.insert(folder.id());
                }
            }
            return hidden;
        };
        const auto answers = [&folders] {
            QList<bool> hidden;
            for (const Ombrel::Collection &folder : std::as_const(folders)) {
                hidden.append(Travik::isHiddenInSelectionDialog(folder));
            }
            return hidden;
        };
        // Returns the element itself and not a copy, for whichever kind of list is given. The list
        // must not be empty, as there would be no element to return.
        const auto pick = [&random](const auto &list) -> decltype(auto) {
            return list[qsizetype(random.bounded(quint32(list.size())))];
        };
        // Makes one change and returns a description for the protocol. Any step that adds to or
        // empties the library's cache has to keep "cached" in step, or expected() would look in
        // the wrong place.
        const auto changeOnce = [&]() -> QString {
            const Ombrel::Collection folder = pick(folders);
            const QString id = QString::number(folder.id());
            switch (random.bounded(12)) {
            case 0:
            case 1: {
                // Hidden in two of three cases, since "not hidden" is also what an absent key
                // means and would prove less.
                const bool hide = random.bounded(3) != 0;
                folderGroup(folder).writeEntry(hideKey, hide);
                return QStringLiteral("%1 stored as %2hidden").arg(id, hide ? QString() : QStringLiteral("not "));
            }
            case 2:
                if (random.bounded(2) == 0) {
                    folderGroup(folder).deleteEntry(hideKey);
                    return QStringLiteral("%1's key deleted").arg(id);
                }
                // Deleting the group takes the old key and any subgroup with it, not just the
                // hidden flag.
                mHost->config()->deleteGroup(FolderSettings::configGroupName(folder));
                return QStringLiteral("%1's group deleted").arg(id);
            case 3: {
                // Groups that are not the folder's own, though they name it.
                const QStringList others{QStringLiteral("Folder-0") + id, QStringLiteral("Folder-+") + id, QStringLiteral("Folder- ") + id,
                                         QStringLiteral("folder-") + id, QStringLiteral("Folder") + id};
                const QString other = pick(others);
                ZvConfigGroup(mHost->config(), other).writeEntry(hideKey, true);
                return QStringLiteral("group \"%1\" stored as hidden").arg(other);
            }
            case 4:
                // Only a key of a subgroup.
                folderGroup(folder).group(QStringLiteral("Sub")).writeEntry(hideKey, true);
                return QStringLiteral("a subgroup of %1 stored").arg(id);
            case 5:
                // The old key moves when the folder's settings are read.
                folderGroup(folder).writeEntry(oldKey, random.bounded(2) == 0);
                return QStringLiteral("%1 has the old key").arg(id);
            case 6: {
                const bool write = random.bounded(2) == 0;
                // Gives the cached object if there is one, so the same object can be held more
                // than once. From now on the object decides for this folder, not the stored key.
                held.emplace_back(folder.id(), FolderSettings::forCollection(folder, write));
                cached.insert(folder.id());
                return QStringLiteral("settings of %1 held%2").arg(id, write ? QStringLiteral(", written when released") : QString());
            }
            case 7:
            case 8: {
                if (held.empty()) {
                    return QStringLiteral("nothing held");
                }
                const auto one = held.begin() + qsizetype(random.bounded(quint32(held.size())));
                const Ombrel::Collection::Id heldId = one->first;
                // One time in three the object is released; otherwise reading it again and
                // flipping its flag are equally likely. An object that is still cached survives
                // its release here.
                if (random.bounded(3) == 0) {
                    held.erase(one);
                    return QStringLiteral("settings of %1 released").arg(heldId);
                }
                if (random.bounded(2) == 0) {
                    // Brings in what was stored directly since the object was made, and drops a
                    // flip that was not written yet.
                    one->second->readConfig();
                    return QStringLiteral("held settings of %1 read again").arg(heldId);
                }
                one->second->setHideInSelectionDialog(!one->second->hideInSelectionDialog());
                return QStringLiteral("held settings of %1 changed").arg(heldId);
            }
            case 9:
                FolderSettings::clearCache();
                // The held objects live on but no longer speak for their folders, so the stored
                // keys count again.
                cached.clear();
                return QStringLiteral("cache cleared");
            case 10: {
                // Another writer of the same file, read when the host's
                // configuration syncs.
                mHost->config()->sync();
                const auto other = ZvSharedConfig::openConfig(mHost->config()->filePath(), ZvConfig::SimpleConfig);
                const bool hide = random.bounded(2) == 0;
                // Written through a second configuration object on the same file. The host's own
                // entries were synced before, so its next sync has nothing older to put over this
                // value and picks it up instead.
                ZvConfigGroup(other, FolderSettings::configGroupName(folder)).writeEntry(hideKey, hide);
                other->sync();
                mHost->config()->sync();
                return QStringLiteral("another writer stored %1 as %2hidden").arg(id, hide ? QString() : QStringLiteral("not "));
            }
            default:
                mHost->config()->reparseConfiguration();
                return QStringLiteral("configuration read again");
            }
        };

        for (int step = 0; step < 80; ++step) {
            QStringList done;
            // One to three changes before the full check, so that changes can also pile up without
            // anyone asking in between.
            const int count = 1 + int(random.bounded(3));
            for (int change = 0; change < count; ++change) {
                done.append(changeOnce());
                if (random.bounded(3) == 0) {
                    // Asked in between.
                    const QList<bool> wanted = expected();
                    // A question may fill caches, so asking between two changes checks that the
                    // second one is still noticed.
                    QCOMPARE(answers(), wanted);
                }
            }
            // Expected first: asking may move the old key away. Asked for
            // many folders, as a dialog listing them does.
            const QList<bool> wanted = expected();
            // Asking five times must give the same answer five times: the first round may move old
            // keys and cache objects, and the later ones then answer from that new state.
            for (int round = 0; round < 5; ++round) {
                const QList<bool> shown = answers();
                if (shown != wanted) {
                    qWarning() << "after step" << step << "round" << round << ":" << done.join(QStringLiteral("; "));
                }
                QCOMPARE(shown, wanted);
            }
        }
    }

    // A folder's settings group is named after its id in every range.
    void groupName_data()
    {
        QTest::addColumn<Ombrel::Collection::Id>("id");
        QTest::addColumn<QString>("name");
        // The number is appended as it is, sign included, so the id -1 of a folder that is not
        // stored yet gives two hyphens in a row.
        QTest::newRow("the root") << Ombrel::Collection::Id(0) << QStringLiteral("Folder-0");
        QTest::newRow("a folder") << Ombrel::Collection::Id(42) << QStringLiteral("Folder-42");
        QTest::newRow("not stored yet") << Ombrel::Collection::Id(-1) << QStringLiteral("Folder--1");
        // The limits of a signed 64-bit number. A conversion through a narrower type would give a
        // different name here.
        QTest::newRow("the largest id") << std::numeric_limits<Ombrel::Collection::Id>::max() << QStringLiteral("Folder-9223372036854775807");
        QTest::newRow("the smallest id") << std::numeric_limits<Ombrel::Collection::Id>::min() << QStringLiteral("Folder--9223372036854775808");
    }
    void groupName()
    {
        QFETCH(Ombrel::Collection::Id, id);
        QFETCH(QString, name);
        QCOMPARE(FolderSettings::configGroupName(Ombrel::Collection(id)), name);
    }
};

// Supplies the main function that runs the private slots. The moc output is included below it
// because the class with Q_OBJECT is defined in a source file and not in a header.
TRAVIK_TEST_GUILESS_MAIN(FolderSettingsTest)
#include "foldersettingstest.moc"
