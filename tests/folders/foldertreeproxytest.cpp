/*
 * Checks which rows, flags, texts and icons a folder tree filter yields for accounts and folders
 * placed in a shared store. A test first fills the store, then builds a host and a statistics
 * model over it, and stacks the filter on top; the random test adds an order model above that.
 * Rows are mostly looked up by path, through a hash that pairs each seeded path with its
 * collection. The store and the settings cache outlive a single test, so they are reset between
 * tests, after the models that read from them are gone.
 */
#include "folders/entitycollectionorderproxymodel.h"
#include "folders/foldertreewidgetproxymodel.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "ombrel/collectionquotaattribute.h"
#include "ombrel/entityproxymodels.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/store.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvmime/message.h"

#include "support/foldertree.h"
#include "support/seeds.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using SMC = Ombrel::SpecialMailCollections;

namespace
{
// Accepts data of the listed activities only.
class TestActivities : public Ombrel::AccountActivitiesAbstract
{
public:
    // One activity in common is enough: with "work" shown, the list "home", "work" is accepted on
    // its second entry. If either list is empty the loop finds nothing and the data is refused.
    bool filterAcceptsData(const QStringList &activities) const override
    {
        for (const QString &activity : activities) {
            if (shown.contains(activity)) {
                return true;
            }
        }
        return false;
    }
    void show(const QStringList &activities)
    {
        shown = activities;
        // Sent after the new list is stored, so a slot that calls filterAcceptsData() at once gets
        // answers for the new list.
        Q_EMIT activitiesChanged();
    }
    // Public so that a test can set the list without a signal before a model is given the object;
    // later changes go through show().
    QStringList shown;
};

// A mail folder below parent that uses current of its quota of maximum.
Ombrel::Collection addFolderWithQuota(const Ombrel::Collection &parent, const QString &name, qint64 current, qint64 maximum)
{
    Ombrel::Collection folder;
    folder.setParentCollection(parent);
    folder.setName(name);
    folder.setRights(Ombrel::Collection::AllRights);
    folder.setContentMimeTypes(Ombrel::Store::defaultMailMimeTypes());
    // The quota is attached before the folder is stored, so the folder arrives in the models with
    // its quota already in place.
    folder.addAttribute(new Ombrel::CollectionQuotaAttribute(current, maximum));
    // The collection handed back is the one callers use further, as a parent for deeper folders or
    // for its id.
    return Ombrel::Store::instance()->addCollection(folder);
}

// Sorted, so that a comparison tells which rows are shown and not in what order; the expected list
// must be sorted too.
QStringList shownPaths(const QAbstractItemModel *model)
{
    QStringList paths = TravikTest::folderPaths(model);
    paths.sort();
    return paths;
}
}

// The host and the statistics model are members, while each test keeps its filter as a local. The
// filter is therefore destroyed when the test function returns, before cleanup() takes away the
// models below it.
class FolderTreeProxyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test runs this after every data row, not just after every test function, so each row
    // starts from an empty store and has to fill it again.
    void cleanup();

    void rowFilter_data();
    void rowFilter();
    void activities();
    void enableCheck();
    void offlineAndBrokenAccounts();
    void quotaWarning_data();
    void quotaWarning();
    void quotaWarningFollowsChanges_data();
    void quotaWarningFollowsChanges();
    void rowsFollowEveryChange_data();
    void rowsFollowEveryChange();

private:
    // Overloads nothing in the test run: it stands outside the slots, so Qt Test does not call it
    // and each test that wants these folders must.
    void seed();
    // The caller owns the filter, but its source is m_statistics, so that model must be built
    // first and must stay alive as long as the filter is used.
    std::unique_ptr<FolderTreeWidgetProxyModel> proxy(FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModelOptions options);
    // The index is invalid when the model does not show the folder, which is how the activity test
    // tells hidden rows from shown ones.
    QModelIndex indexOf(const QAbstractItemModel *model, const QString &path) const;

    // The directory is deleted along with this object, so it is a member: the icon theme has to be
    // readable through the whole run.
    QTemporaryDir m_icons;
    // Declared before m_statistics, and so destroyed after it, because the statistics model reads
    // from the host's collection model.
    std::unique_ptr<TravikTest::TestHost> m_host;
    std::unique_ptr<Ombrel::StatisticsProxyModel> m_statistics;
    // The keys have the form that folderPaths() returns, accounts included, so rowFilter() can
    // compare them directly with the rows of a model.
    QHash<QString, Ombrel::Collection> m_folders;
};

void FolderTreeProxyTest::initTestCase()
{
    // The only icon the tests can see: the quota warning emblem.
    QVERIFY(m_icons.isValid());
    QVERIFY(QDir(m_icons.path()).mkpath(u"testicons/16"_s));
    QFile index(m_icons.filePath(u"testicons/index.theme"_s));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // The theme index must name the "16" directory, or the icon file saved there would not belong
    // to the theme.
    index.write("[Icon Theme]\nName=testicons\nDirectories=16\n\n[16]\nSize=16\nType=Fixed\n");
    // Closing writes out the buffered text before Qt reads the theme.
    index.close();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    QVERIFY(pixmap.save(m_icons.filePath(u"testicons/16/emblem-warning.png"_s)));
    QIcon::setThemeSearchPaths({m_icons.path()});
    QIcon::setThemeName(u"testicons"_s);
    // These two checks carry the icon tests: the warning emblem is found and an ordinary folder
    // icon is not. A decoration that is not null can then only come from the emblem.
    QVERIFY(!QIcon::fromTheme(u"emblem-warning"_s).isNull());
    QVERIFY(QIcon::fromTheme(u"folder"_s).isNull());
}

void FolderTreeProxyTest::cleanup()
{
    // The models go from the top down, then the settings, then the store they were made from.
    m_statistics.reset();
    m_host.reset();
    // Settings changed in memory but not written would otherwise still be there for the next test.
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

//   Local Folders            default resource
//     inbox, outbox (the default outbox), Hidden (hidden in dialogs), Contacts (no mail),
//     Stored hidden, Old key (hidden in dialogs), Shown again (shown after all)
//   Work                     IMAP account, activity "work"
//     Inbox, Outbox (a folder that is merely called so)
//   Search                   virtual
//     Saved
//   Broken                   broken account
//     Inbox
void FolderTreeProxyTest::seed()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    // Emptied together with the store, so that the keys are exactly the folders that exist.
    m_folders.clear();
    const Ombrel::Collection local = store->addResource(Ombrel::Store::defaultResourceIdentifier(), u"Local Folders"_s);
    m_folders.insert(u"Local Folders"_s, local);
    m_folders.insert(u"Local Folders/inbox"_s, store->addCollection(local, u"inbox"_s));
    const Ombrel::Collection outbox = store->addCollection(local, u"outbox"_s);
    // This call, not the name, makes the folder the default outbox. "Work/Outbox" gets no such
    // call and must stay visible when the outbox is excluded.
    store->setSpecialCollection(SMC::Outbox, outbox);
    m_folders.insert(u"Local Folders/outbox"_s, outbox);
    m_folders.insert(u"Local Folders/Hidden"_s, store->addCollection(local, u"Hidden"_s));
    // A folder with this content type alone fails the mail type filter set in proxy(), so it is
    // missing from every expected list.
    m_folders.insert(u"Local Folders/Contacts"_s,
                     store->addCollection(local, u"Contacts"_s, Ombrel::Collection::AllRights, {u"text/directory"_s}));

    const Ombrel::Collection work = store->addResource(u"ombrel_imap_resource_0"_s, u"Work"_s);
    m_folders.insert(u"Work"_s, work);
    m_folders.insert(u"Work/Inbox"_s, store->addCollection(work, u"Inbox"_s));
    m_folders.insert(u"Work/Outbox"_s, store->addCollection(work, u"Outbox"_s));
    store->setAgentActivities(u"ombrel_imap_resource_0"_s, true, {u"work"_s});

    const Ombrel::Collection search = store->addResource(u"ombrel_search_resource"_s, u"Search"_s, {u"Resource"_s, u"Virtual"_s});
    m_folders.insert(u"Search"_s, search);
    m_folders.insert(u"Search/Saved"_s, store->addCollection(search, u"Saved"_s));

    const Ombrel::Collection broken = store->addResource(u"ombrel_imap_resource_1"_s, u"Broken"_s);
    m_folders.insert(u"Broken"_s, broken);
    m_folders.insert(u"Broken/Inbox"_s, store->addCollection(broken, u"Inbox"_s));
    store->setAgentStatus(u"ombrel_imap_resource_1"_s, Ombrel::AgentInstance::Broken);

    m_folders.insert(u"Local Folders/Stored hidden"_s, store->addCollection(local, u"Stored hidden"_s));
    m_folders.insert(u"Local Folders/Old key"_s, store->addCollection(local, u"Old key"_s));
    m_folders.insert(u"Local Folders/Shown again"_s, store->addCollection(local, u"Shown again"_s));

    // The host comes before the settings, since the stored groups below are written to its
    // configuration.
    m_host = std::make_unique<TravikTest::TestHost>();
    // Hidden through a settings object not written yet, only in the stored
    // settings, in stored settings that still hold the old new-mail key, and
    // shown again through an object not written yet.
    FolderSettings::forCollection(m_folders.value(u"Local Folders/Hidden"_s))->setHideInSelectionDialog(true);
    // Writes straight to the configuration group of a folder, without going through a
    // FolderSettings object, so the value exists in the stored settings only.
    const auto storedGroup = [this](const QString &path) {
        return ZvConfigGroup(m_host->config(), FolderSettings::configGroupName(m_folders.value(path)));
    };
    storedGroup(u"Local Folders/Stored hidden"_s).writeEntry(u"HideInSelectionDialog"_s, true);
    storedGroup(u"Local Folders/Old key"_s).writeEntry(u"HideInSelectionDialog"_s, true);
    storedGroup(u"Local Folders/Old key"_s).writeEntry(u"IgnoreNewMail"_s, true);
    storedGroup(u"Local Folders/Shown again"_s).writeEntry(u"HideInSelectionDialog"_s, true);
    // The stored entry says hidden and the object in memory says shown. The object must win: this
    // folder is not among the hidden ones in rowFilter_data().
    FolderSettings::forCollection(m_folders.value(u"Local Folders/Shown again"_s), false)->setHideInSelectionDialog(false);
    m_statistics = std::make_unique<Ombrel::StatisticsProxyModel>();
    m_statistics->setSourceModel(m_host->collectionModel());
}

std::unique_ptr<FolderTreeWidgetProxyModel> FolderTreeProxyTest::proxy(FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModelOptions options)
{
    auto model = std::make_unique<FolderTreeWidgetProxyModel>(nullptr, options);
    // Attached before the source is set, so that the tester also watches the filter take on its
    // rows. It is a child of the filter and goes with it; its findings count as test failures.
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    model->setSourceModel(m_statistics.get());
    // Without this filter "Contacts" would be shown, and the expected lists of rowFilter() would
    // no longer hold.
    model->addContentMimeTypeInclusionFilter(ZvMime::Message::mimeType());
    return model;
}

QModelIndex FolderTreeProxyTest::indexOf(const QAbstractItemModel *model, const QString &path) const
{
    return Ombrel::EntityTreeModel::modelIndexForCollection(model, m_folders.value(path));
}

void FolderTreeProxyTest::rowFilter_data()
{
    // The options travel as a plain int and are turned back into flags in rowFilter(), so the flag
    // type need not be known to Qt's type system.
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("hidden");

    // Folders that hold no mail are never shown.
    const QStringList always{u"Local Folders/Contacts"_s};
    QTest::newRow("no options") << 0 << always;
    QTest::newRow("without virtual folders") << int(FolderTreeWidgetProxyModel::ExcludeVirtualFolders)
                                             << always + QStringList{u"Search"_s, u"Search/Saved"_s};
    // "Shown again" is left out on purpose: it has a stored hidden entry that was overruled in
    // memory.
    const QStringList dialogHidden{u"Local Folders/Hidden"_s, u"Local Folders/Stored hidden"_s, u"Local Folders/Old key"_s};
    QTest::newRow("without dialog-hidden folders") << int(FolderTreeWidgetProxyModel::ExcludeDialogHiddenFolders) << always + dialogHidden;
    // Only the default outbox goes; Work's "Outbox" is an ordinary folder.
    QTest::newRow("without outbox") << int(FolderTreeWidgetProxyModel::ExcludeOutbox) << always + QStringList{u"Local Folders/outbox"_s};
    QTest::newRow("all three") << int(FolderTreeWidgetProxyModel::ExcludeVirtualFolders | FolderTreeWidgetProxyModel::ExcludeDialogHiddenFolders
                                      | FolderTreeWidgetProxyModel::ExcludeOutbox)
                               << always + dialogHidden + QStringList{u"Search"_s, u"Search/Saved"_s, u"Local Folders/outbox"_s};
}

void FolderTreeProxyTest::rowFilter()
{
    QFETCH(int, options);
    QFETCH(QStringList, hidden);
    seed();
    auto model = proxy(FolderTreeWidgetProxyModel::FolderTreeWidgetProxyModelOptions(options));

    // Starts from all 15 seeded paths and takes away the hidden ones. Without options 14 remain;
    // with all three options 1 + 3 + 2 + 1 paths go and 8 remain.
    QStringList expected = m_folders.keys();
    for (const QString &path : std::as_const(hidden)) {
        expected.removeAll(path);
    }
    expected.sort();
    QCOMPARE(shownPaths(model.get()), expected);
    QCOMPARE(model->hideVirtualFolder(), bool(options & FolderTreeWidgetProxyModel::ExcludeVirtualFolders));
    if (options & FolderTreeWidgetProxyModel::ExcludeDialogHiddenFolders) {
        // Reading the settings moves the old new-mail key, as before.
        QTRY_VERIFY(!ZvConfigGroup(m_host->config(), FolderSettings::configGroupName(m_folders.value(u"Local Folders/Old key"_s)))
                         .hasKey(u"IgnoreNewMail"_s));
        // The folder is fetched again by its id, because the copy in m_folders was taken before
        // the attribute was added.
        const Ombrel::Collection stored = Ombrel::Store::instance()->collection(m_folders.value(u"Local Folders/Old key"_s).id());
        const auto *attribute = stored.attribute<Ombrel::NewMailNotifierAttribute>();
        QVERIFY(attribute && attribute->ignoreNewMail());
    }

    // The flags can be switched afterwards; the tree follows.
    model->setHideVirtualFolder(false);
    model->setHideSpecificFolder(false);
    model->setHideOutboxFolder(false);
    // With all three options off, 14 of the 15 paths are back. The one still missing is
    // "Contacts", which the mail type filter hides and no option brings back.
    QCOMPARE(shownPaths(model.get()).size(), m_folders.size() - 1);
}

void FolderTreeProxyTest::activities()
{
    seed();
    auto model = proxy({});
    TestActivities activities;
    // Set directly, as no model listens yet; the list is read when the object is handed over.
    activities.shown = {u"home"_s};
    model->setAccountActivities(&activities);
    QVERIFY(!indexOf(model.get(), u"Work"_s).isValid());
    QVERIFY(!indexOf(model.get(), u"Work/Inbox"_s).isValid());
    // Accounts without activities are shown whatever the activity.
    QVERIFY(indexOf(model.get(), u"Local Folders/inbox"_s).isValid());

    // From here on the filter has to react to the signal alone; nothing else tells it that the
    // list changed.
    activities.show({u"work"_s});
    QVERIFY(indexOf(model.get(), u"Work/Inbox"_s).isValid());
    // An empty list does not mean "show all": Work names an activity, none is shown, so Work stays
    // hidden.
    activities.show({});
    QVERIFY(!indexOf(model.get(), u"Work/Inbox"_s).isValid());
    // Taking the object away ends the filtering by activity, so Work is shown again although its
    // activity is not.
    model->setAccountActivities(nullptr);
    QVERIFY(indexOf(model.get(), u"Work/Inbox"_s).isValid());
}

void FolderTreeProxyTest::enableCheck()
{
    auto *store = Ombrel::Store::instance();
    seed();
    // A folder where nothing may be created, below a writable account.
    m_host.reset();
    m_statistics.reset();
    // The one right given includes neither creating items nor creating folders, the two rights the
    // check asks for.
    m_folders.insert(u"Work/Archive"_s, store->addCollection(m_folders.value(u"Work"_s), u"Archive"_s, Ombrel::Collection::CanChangeItem));
    m_host = std::make_unique<TravikTest::TestHost>();
    m_statistics = std::make_unique<Ombrel::StatisticsProxyModel>();
    m_statistics->setSourceModel(m_host->collectionModel());

    auto model = proxy({});
    // Flags are masked with these two, so others that the model may set do not disturb the
    // comparison.
    const Qt::ItemFlags usable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // While the check is off, the broken account and the missing rights have no effect on the
    // flags.
    QCOMPARE(model->flags(indexOf(model.get(), u"Broken/Inbox"_s)) & usable, usable);
    QCOMPARE(model->flags(indexOf(model.get(), u"Work/Archive"_s)) & usable, usable);
    QVERIFY(!model->enabledCheck());

    model->setEnabledCheck(true);
    QVERIFY(model->enabledCheck());
    // Switching the check on also sets the rights asked for; the test never sets them itself.
    QCOMPARE(model->accessRights(), Ombrel::Collection::CanCreateItem | Ombrel::Collection::CanCreateCollection);
    QCOMPARE(model->flags(indexOf(model.get(), u"Broken/Inbox"_s)) & usable, Qt::ItemFlags());
    // The account row is disabled as well as the folders below it.
    QCOMPARE(model->flags(indexOf(model.get(), u"Broken"_s)) & usable, Qt::ItemFlags());
    QCOMPARE(model->flags(indexOf(model.get(), u"Work/Archive"_s)) & usable, Qt::ItemFlags());
    QCOMPARE(model->flags(indexOf(model.get(), u"Work/Inbox"_s)) & usable, usable);
    // Virtual folders are never counted as broken.
    QCOMPARE(model->flags(indexOf(model.get(), u"Search/Saved"_s)) & usable, usable);

    // Switching the check off keeps the rights restriction.
    model->setEnabledCheck(false);
    QCOMPARE(model->accessRights(), Ombrel::Collection::CanCreateItem | Ombrel::Collection::CanCreateCollection);
    QCOMPARE(model->flags(indexOf(model.get(), u"Broken/Inbox"_s)) & usable, usable);
}

void FolderTreeProxyTest::offlineAndBrokenAccounts()
{
    seed();
    auto model = proxy({});
    const QModelIndex broken = indexOf(model.get(), u"Broken/Inbox"_s);
    // Rows of a broken account carry a text colour of their own. Work's rows return no colour,
    // which leaves the choice to the view.
    const QVariant colour = model->data(broken, Qt::ForegroundRole);
    QVERIFY(colour.canConvert<QColor>());
    QVERIFY(colour.value<QColor>().isValid());
    QVERIFY(!model->data(indexOf(model.get(), u"Work/Inbox"_s), Qt::ForegroundRole).isValid());
    model->updatePalette();
    // The application palette has not changed in between, so working the colour out again must
    // give the same one.
    QCOMPARE(model->data(indexOf(model.get(), u"Broken/Inbox"_s), Qt::ForegroundRole).value<QColor>(), colour.value<QColor>());

    QCOMPARE(model->data(indexOf(model.get(), u"Work"_s)).toString(), u"Work"_s);
    Ombrel::Store::instance()->setAgentOnline(u"ombrel_imap_resource_0"_s, false);
    // Read straight after the change, without a turn of the event loop, so the text must already
    // follow the agent's state here.
    QCOMPARE(model->data(indexOf(model.get(), u"Work"_s)).toString(), u"Work (Offline)"_s);
    // Only account rows are marked; virtual accounts never.
    QCOMPARE(model->data(indexOf(model.get(), u"Work/Inbox"_s)).toString(), u"Inbox"_s);
    Ombrel::Store::instance()->setAgentOnline(u"ombrel_search_resource"_s, false);
    QCOMPARE(model->data(indexOf(model.get(), u"Search"_s)).toString(), u"Search"_s);
}

void FolderTreeProxyTest::quotaWarning_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warningIcon");

    // The threshold itself counts as reached: 80 of 100 is 80%, and 79 of 100 in the next row is
    // not enough.
    QTest::newRow("at the threshold") << 80.0 << qint64(80) << qint64(100) << true << u"Work (Reached 80% quota)"_s << true;
    QTest::newRow("below the threshold") << 80.0 << qint64(79) << qint64(100) << true << u"Work"_s << false;
    // 859 of 1000 is 85.9%, which is shown as 85.
    QTest::newRow("percent cut, not rounded") << 80.0 << qint64(859) << qint64(1000) << true << u"Work (Reached 85% quota)"_s << true;
    // No percentage can be formed from a maximum of 0, so such a quota gives no warning.
    QTest::newRow("no maximum") << 80.0 << qint64(80) << qint64(0) << true << u"Work"_s << false;
    // A use of -1 gives no warning even at a threshold of 0.
    QTest::newRow("unknown use") << 0.0 << qint64(-1) << qint64(100) << true << u"Work"_s << false;
    // A negative threshold switches the warning off, even for a folder that is full.
    QTest::newRow("warnings off") << -1.0 << qint64(100) << qint64(100) << true << u"Work"_s << false;
    QTest::newRow("full") << 50.0 << qint64(1) << qint64(1) << true << u"Work (Reached 100% quota)"_s << true;
    // Only the text gives way to the offline mark; the warning icon stays.
    QTest::newRow("offline wins over quota text") << 80.0 << qint64(90) << qint64(100) << false << u"Work (Offline)"_s << true;
}

void FolderTreeProxyTest::quotaWarning()
{
    QFETCH(double, threshold);
    QFETCH(qint64, current);
    QFETCH(qint64, maximum);
    QFETCH(bool, online);
    QFETCH(QString, text);
    QFETCH(bool, warningIcon);

    auto *store = Ombrel::Store::instance();
    store->reset();
    const Ombrel::Collection work = store->addResource(u"ombrel_imap_resource_0"_s, u"Work"_s);
    // A folder without a quota stands beside the one that has it, so the search for a quota must
    // get past it.
    store->addCollection(work, u"Drafts"_s);
    const Ombrel::Collection inbox = addFolderWithQuota(work, u"Inbox"_s, current, maximum);
    // A deeper folder over its quota is not looked at.
    addFolderWithQuota(inbox, u"Deep"_s, 1000, 1);
    store->setAgentOnline(u"ombrel_imap_resource_0"_s, online);
    m_host = std::make_unique<TravikTest::TestHost>();
    m_statistics = std::make_unique<Ombrel::StatisticsProxyModel>();
    m_statistics->setSourceModel(m_host->collectionModel());

    auto model = proxy({});
    // A new filter starts with warnings off, until a threshold is set.
    QCOMPARE(model->warningThreshold(), -1.0);
    model->setWarningThreshold(threshold);
    // The store holds a single account here, so it is the first row.
    const QModelIndex account = model->index(0, 0);
    QCOMPARE(model->data(account).toString(), text);
    QCOMPARE(!model->data(account, Qt::DecorationRole).value<QIcon>().isNull(), warningIcon);
    double percent = -1;
    // Must agree with the icon and not with the text: in the offline row the quota is still
    // exceeded.
    QCOMPARE(model->quotaExceeded(account, percent), warningIcon);
    // Folders below the account never carry the text.
    QCOMPARE(model->data(model->index(0, 0, account)).toString().contains(u"quota"_s), false);
}

void FolderTreeProxyTest::quotaWarningFollowsChanges_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<QString>("change");
    // What the value means depends on the change: the new use for "modify" and "add", the new
    // threshold for "threshold", and nothing for "delete".
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    // Inbox uses "before" of 100 at a threshold of 80, then the change.
    QTest::newRow("a folder's use rises") << qint64(50) << u"modify"_s << qint64(90) << u"Work (Reached 90% quota)"_s;
    QTest::newRow("a folder's use falls") << qint64(90) << u"modify"_s << qint64(50) << u"Work"_s;
    QTest::newRow("a folder over its quota arrives") << qint64(50) << u"add"_s << qint64(95) << u"Work (Reached 95% quota)"_s;
    // Only "Drafts" is left afterwards, which has no quota, so the warning must go.
    QTest::newRow("the folder over its quota goes") << qint64(90) << u"delete"_s << qint64(0) << u"Work"_s;
    QTest::newRow("the threshold is lowered") << qint64(50) << u"threshold"_s << qint64(40) << u"Work (Reached 50% quota)"_s;
}

void FolderTreeProxyTest::quotaWarningFollowsChanges()
{
    QFETCH(qint64, before);
    QFETCH(QString, change);
    QFETCH(qint64, value);
    QFETCH(QString, text);

    auto *store = Ombrel::Store::instance();
    store->reset();
    const Ombrel::Collection work = store->addResource(u"ombrel_imap_resource_0"_s, u"Work"_s);
    store->addCollection(work, u"Drafts"_s);
    Ombrel::Collection inbox = addFolderWithQuota(work, u"Inbox"_s, before, 100);
    m_host = std::make_unique<TravikTest::TestHost>();
    m_statistics = std::make_unique<Ombrel::StatisticsProxyModel>();
    m_statistics->setSourceModel(m_host->collectionModel());
    auto model = proxy({});
    model->setWarningThreshold(80.0);
    // The text before the change is checked too, so that the final text is shown to come from the
    // change and not from the start.
    QCOMPARE(model->data(model->index(0, 0)).toString(), before >= 80 ? u"Work (Reached %1% quota)"_s.arg(before) : u"Work"_s);

    if (change == u"modify"_s) {
        inbox = store->collection(inbox.id());
        // The expected text rests on this attribute taking the place of the old one, with the same
        // maximum of 100.
        inbox.addAttribute(new Ombrel::CollectionQuotaAttribute(value, 100));
        // An empty string means that the store reported no error.
        QCOMPARE(store->modifyCollection(inbox), QString());
    } else if (change == u"add"_s) {
        // Inbox stays at 50%; one folder over the threshold is enough to mark the account.
        QVERIFY(addFolderWithQuota(work, u"Lists"_s, value, 100).isValid());
    } else if (change == u"delete"_s) {
        QCOMPARE(store->deleteCollection(inbox), QString());
    } else {
        model->setWarningThreshold(double(value));
    }
    // Tried repeatedly, because a change in the store reaches the models only after the event loop
    // has run.
    QTRY_COMPARE(model->data(model->index(0, 0)).toString(), text);
}

void FolderTreeProxyTest::rowsFollowEveryChange_data()
{
    TravikTest::addSeedRowsUpTo(10);
}

// The rows of the filter, and of a folder order above it, stay those of a
// filter and an order made afresh over the same folders, through random
// changes: folders added (some that hold no mail, so that the filter does
// not show them), renamed, moved and deleted, the filter's own options
// switched and the order re-sorted, read in between or not, several of
// them before the folder model follows on the next turn.
void FolderTreeProxyTest::rowsFollowEveryChange()
{
    QFETCH(quint32, seed);
    // The fetched value hides the method of the same name, hence the explicit this.
    this->seed();
    // The same seed gives the same run of choices, so a failing row can be repeated.
    QRandomGenerator random(seed);
    auto *store = Ombrel::Store::instance();

    // The order model does not own the filter below it, so each caller declares the filter first
    // and thereby destroys it last.
    const auto orderAbove = [](FolderTreeWidgetProxyModel *filter) {
        auto order = std::make_unique<EntityCollectionOrderProxyModel>();
        order->setSourceModel(filter);
        order->sort(0);
        return order;
    };
    const auto living = proxy({});
    const auto livingOrder = orderAbove(living.get());
    new QAbstractItemModelTester(livingOrder.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, livingOrder.get());
    // One that nothing asks for rows, not even a model tester: only the
    // rows asked here are.
    const auto bare = std::make_unique<FolderTreeWidgetProxyModel>();
    // Built by hand and not by proxy(), since proxy() attaches a tester, which would ask for rows
    // by itself.
    bare->setSourceModel(m_statistics.get());
    bare->addContentMimeTypeInclusionFilter(ZvMime::Message::mimeType());
    TestActivities activities;
    activities.shown = {u"work"_s};
    living->setAccountActivities(&activities);
    // Both filters share one object, so a single show() reaches both and their rows stay
    // comparable.
    bare->setAccountActivities(&activities);

    const auto folders = [store] {
        Ombrel::Collection::List list;
        for (const Ombrel::Collection &collection : store->collections()) {
            // The root has id 0 and is no folder to change. The list does not run empty, because
            // neither branch that deletes will remove an account.
            if (collection.id() != 0) {
                list.append(collection);
            }
        }
        return list;
    };
    // The list must hold at least one entry; the one caller that may have an empty list checks for
    // that first.
    const auto pick = [&random](const Ombrel::Collection::List &list) {
        return list.at(qsizetype(random.bounded(quint32(list.size()))));
    };
    // Counted up for every added or renamed folder, so no two of them get the same name and paths
    // stay distinct.
    int names = 0;
    // The folder whose children were asked for last, through a row of the
    // filter, and that row: what a sort above asks for again and again.
    Ombrel::Collection lastAsked;
    int lastAskedRow = -1;
    // Walks down from the top: the first row is always taken, then each further level with a
    // chance of one in two while there are children. If the filter shows no rows, the last folder
    // and row are kept.
    const auto askBelowSomeRow = [&] {
        QModelIndex row;
        for (QModelIndex parent; bare->rowCount(parent) > 0 && (!row.isValid() || random.bounded(2) == 0);) {
            row = bare->index(int(random.bounded(quint32(bare->rowCount(parent)))), 0, parent);
            parent = row;
        }
        if (row.isValid()) {
            // The result is dropped; what counts is that the filter is asked for a child of this
            // row, even if it has none.
            bare->index(0, 0, row);
            lastAsked = row.data(Ombrel::EntityTreeModel::CollectionRole).value<Ombrel::Collection>();
            // The row number is kept next to the folder because the two can part: changes among
            // the siblings move the folder to another row.
            lastAskedRow = row.row();
        }
    };
    // Makes one random change, or none where the choice does not apply, and returns a description
    // that is printed if the rows differ later.
    const auto changeOnce = [&]() -> QString {
        const Ombrel::Collection folder = pick(folders());
        // Once a folder has been asked about, a quarter of the changes aim at its surroundings,
        // where rows already asked for are most likely to shift.
        if (random.bounded(4) == 0 && lastAsked.isValid()) {
            // A sibling of that folder that the filter does not show goes,
            // or one that it shows, or the folder's rows are read again.
            const Ombrel::Collection::List siblings = store->childCollections(lastAsked.parentCollection().id());
            // The siblings include the folder itself while it still exists. If there are none, the
            // folder stands in, and the first case below then deletes nothing.
            const Ombrel::Collection sibling = siblings.isEmpty() ? lastAsked : pick(siblings);
            switch (random.bounded(3)) {
            case 0:
                if (sibling.parentCollection().id() != 0 && sibling != lastAsked) {
                    store->deleteCollection(sibling);
                    return u"%1 deleted, a sibling of %2"_s.arg(sibling.id()).arg(lastAsked.id());
                }
                return u"no sibling deleted"_s;
            case 1:
                // Such a folder adds a row to the source but none to the filter, so row numbers in
                // the two drift apart.
                store->addCollection(lastAsked.parentCollection(), u"Notes %1"_s.arg(++names), Ombrel::Collection::AllRights,
                                     {u"text/directory"_s});
                return u"a folder without mail added beside %1"_s.arg(lastAsked.id());
            default:
                askBelowSomeRow();
                return u"rows below %1 read"_s.arg(lastAsked.id());
            }
        }
        switch (random.bounded(10)) {
        case 0:
        case 1: {
            const bool mail = random.bounded(3) != 0;
            const QString name = u"%1 %2"_s.arg(mail ? u"Mail"_s : u"Notes"_s).arg(++names);
            const QStringList types = mail ? Ombrel::Store::defaultMailMimeTypes() : QStringList{u"text/directory"_s};
            // The parent is picked from all folders and may hold no mail itself. No rule for that
            // is written here; the fresh filter decides what is expected.
            store->addCollection(folder, name, Ombrel::Collection::AllRights, types);
            return u"%1 added below %2"_s.arg(name).arg(folder.id());
        }
        case 2:
            if (folder.parentCollection().id() == 0) {
                return u"an account is not deleted"_s;
            }
            store->deleteCollection(folder);
            return u"%1 deleted"_s.arg(folder.id());
        case 3: {
            Ombrel::Collection renamed = folder;
            renamed.setName(u"Renamed %1"_s.arg(++names));
            store->modifyCollection(renamed);
            return u"%1 renamed"_s.arg(folder.id());
        }
        case 4: {
            // A move into the folder itself or below it fails, and is tried all the same.
            const Ombrel::Collection destination = pick(folders());
            if (folder.parentCollection().id() == 0 || destination.id() == folder.parentCollection().id()) {
                return u"nothing moved"_s;
            }
            Ombrel::Collection moved;
            const QString error = store->moveCollection(folder, destination, moved);
            // The error text is empty on success, so it shows up in the description only when the
            // move was refused.
            return u"%1 moved to %2%3"_s.arg(folder.id()).arg(destination.id()).arg(error);
        }
        case 5:
            living->setHideVirtualFolder(!living->hideVirtualFolder());
            // Copied from the other filter rather than toggled, so the two cannot get out of step.
            bare->setHideVirtualFolder(living->hideVirtualFolder());
            return u"virtual folders hidden: %1"_s.arg(living->hideVirtualFolder());
        case 6:
            living->setHideOutboxFolder(!living->hideOutboxFolder());
            bare->setHideOutboxFolder(living->hideOutboxFolder());
            return u"outbox hidden: %1"_s.arg(living->hideOutboxFolder());
        case 7:
            activities.show(activities.shown.isEmpty() ? QStringList{u"work"_s} : QStringList());
            return u"activities shown: %1"_s.arg(activities.shown.join(u','));
        case 8:
            // Only the order model is told to start over; the filter below it keeps what it has.
            livingOrder->invalidate();
            return u"order re-sorted"_s;
        default:
            // Read in the middle of the turn, as a view laying out does.
            TravikTest::folderPaths(livingOrder.get());
            return u"rows read"_s;
        }
    };
    // Gives the expected rows. The new models take over the options and activities in force now,
    // and their paths are returned as copies, since the models are destroyed on return.
    const auto freshRows = [&] {
        const auto fresh = proxy({});
        fresh->setHideVirtualFolder(living->hideVirtualFolder());
        fresh->setHideOutboxFolder(living->hideOutboxFolder());
        fresh->setAccountActivities(&activities);
        const auto freshOrder = orderAbove(fresh.get());
        return std::make_pair(TravikTest::folderPaths(fresh.get()), TravikTest::folderPaths(freshOrder.get()));
    };
    const auto sortedPaths = [](const QAbstractItemModel *model) {
        QStringList paths = TravikTest::folderPaths(model);
        paths.sort();
        return paths;
    };

    for (int step = 0; step < 40; ++step) {
        QStringList done;
        // One to four changes, made without waiting in between, so that several can pile up before
        // the folder model follows.
        const int count = 1 + int(random.bounded(4));
        for (int change = 0; change < count; ++change) {
            done.append(changeOnce());
        }
        // Waits until the folder model agrees with the store. Before that, the fresh filter would
        // be built over rows that are still about to change.
        QTRY_COMPARE(sortedPaths(m_host->entityTreeModel()), TravikTest::storedFolderPaths());
        // The rows below whatever row now stands where the folder asked
        // about last stood are that row's, before anything else is asked.
        const QModelIndex nowAt = bare->mapFromSource(Ombrel::EntityTreeModel::modelIndexForCollection(m_statistics.get(), lastAsked));
        if (nowAt.isValid() && lastAskedRow < bare->rowCount(nowAt.parent())) {
            // If the folder was asked about in row 2 and a shown sibling above it went, it now
            // stands in row 1 and row 2 holds its next sibling. The children found below row 2
            // must name that sibling as their parent, not the folder that stood there before.
            const QModelIndex there = nowAt.sibling(lastAskedRow, 0);
            for (int row = 0; row < bare->rowCount(there); ++row) {
                QCOMPARE(bare->index(row, 0, there).parent(), there);
            }
        }
        const auto [filterRows, orderRows] = freshRows();
        const QStringList shownByFilter = TravikTest::folderPaths(living.get());
        const QStringList shownByOrder = TravikTest::folderPaths(livingOrder.get());
        const QStringList shownByBare = TravikTest::folderPaths(bare.get());
        if (shownByFilter != filterRows || shownByOrder != orderRows || shownByBare != filterRows) {
            // Printed before the comparisons, because the first one that fails leaves the function
            // and the list of changes would be lost.
            qWarning() << "after step" << step << ":" << done.join(u"; "_s);
        }
        QCOMPARE(shownByFilter, filterRows);
        QCOMPARE(shownByOrder, orderRows);
        QCOMPARE(shownByBare, filterRows);
        // Asked at the end of the step, so that the next step's changes meet a filter that has
        // just answered for one row.
        askBelowSomeRow();
    }
}

TRAVIK_TEST_MAIN(FolderTreeProxyTest)

#include "foldertreeproxytest.moc"
