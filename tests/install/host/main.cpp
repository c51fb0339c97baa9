// A host of the installed library: it does what the README's "Hosting the
// library" shows. It shows the composer's snippets before it registers
// anything, lends the library its services, fills the storage service with
// an account, folders and messages, shows the folder tree, makes a filter
// with a rule in code, fetches messages with their full content and runs the
// filter on them in its own process, tags a message and finds it by a tag
// rule, types a path into the folder tree, moves a folder in code, opens the
// filter dialog, and keeps a folder setting it still holds when it
// unregisters. Exits 0 when every answer is the expected one.

#include <filtereditor/qyfilterdialog.h>
#include <filters/filteraction.h>
#include <filters/filteractiondict.h>
#include <filters/filtermanager.h>
#include <filters/itemcontext.h>
#include <filters/mailfilter.h>
#include <folders/foldertreeview.h>
#include <folders/foldertreewidget.h>
#include <folders/jobscheduler.h>
#include <kernel/foldersettings.h>
#include <kernel/hostmessagesender.h>
#include <kernel/ifilter.h>
#include <kernel/ikernel.h>
#include <kernel/isettings.h>
#include <kernel/kernel.h>
#include <search/searchpattern.h>
#include <search/searchrule.h>
#include <snippets/snippetfile.h>
#include <snippets/snippetinfo.h>
#include <snippets/snippettreeview.h>

#include <ombrel/collection.h>
#include <ombrel/collectionjobs.h>
#include <ombrel/entitytreemodel.h>
#include <ombrel/item.h>
#include <ombrel/itemfetchscope.h>
#include <ombrel/itemjobs.h>
#include <ombrel/monitor.h>
#include <ombrel/specialmailcollections.h>
#include <ombrel/store.h>
#include <ombrel/tag.h>
#include <zvconfig/zvconfig.h>
#include <zvconfig/zvconfiggroup.h>
#include <zvidentity/identitymanager.h>
#include <zvmime/message.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <optional>

namespace
{
// The host's way of sending what the library builds (receipts, redirects,
// disposition notifications): here it only counts the messages.
class Sender : public Travik::HostMessageSender
{
public:
    bool send(const ZvMime::Message::Ptr &, int) override
    {
        ++sent;
        return true;
    }
    int sent = 0;
};

class Host : public Travik::IKernel, public Travik::ISettings, public Travik::IFilter
{
public:
    // The storage service is filled before: the folder model is filled when
    // it is made and follows later changes on later turns of the event loop.
    Host()
        : m_model(&m_monitor)
        , m_config(ZvSharedConfig::openConfig(QStringLiteral("installedhostrc"), ZvConfig::SimpleConfig))
    {
        m_monitor.setAllMonitored(true);
        Travik::Kernel *kernel = Travik::Kernel::self();
        kernel->registerKernelIf(this);
        kernel->registerSettingsIf(this);
        kernel->registerFilterIf(this);
    }
    // Unregisters while everything it lends still lives; unregistering the
    // IKernel writes the folder settings, also those still held elsewhere.
    // The configuration reaches the disk when the host syncs it.
    ~Host() override
    {
        Travik::Kernel *kernel = Travik::Kernel::self();
        kernel->registerKernelIf(nullptr);
        kernel->registerSettingsIf(nullptr);
        kernel->registerFilterIf(nullptr);
        m_config->sync();
    }

    QAbstractItemModel *collectionModel() const override
    {
        return const_cast<Ombrel::EntityTreeModel *>(&m_model);
    }
    ZvIdentityManagementCore::IdentityManager *identityManager() const override
    {
        return const_cast<ZvIdentityManagementCore::IdentityManager *>(&m_identities);
    }
    ZvSharedConfig::Ptr config() override
    {
        return m_config;
    }
    void syncConfig() override
    {
        m_config->sync();
    }
    Travik::JobScheduler *jobScheduler() const override
    {
        return const_cast<Travik::JobScheduler *>(&m_scheduler);
    }
    void updateSystemTray() override
    {
    }
    void expunge(qint64, bool) override
    {
    }
    Travik::HostMessageSender *messageSender() const override
    {
        return const_cast<Sender *>(&m_sender);
    }

    bool dropMenuEnabled() const override
    {
        return true;
    }
    bool keepFlaggedMailFromExpiry() const override
    {
        return true;
    }
    double quotaWarningThreshold() const override
    {
        return 80.0;
    }
    qint64 lastSelectedFolderId() const override
    {
        return -1;
    }
    void setLastSelectedFolderId(qint64) override
    {
    }
    QStringList customTemplateNames() const override
    {
        return {};
    }

private:
    Ombrel::Monitor m_monitor;
    Ombrel::EntityTreeModel m_model;
    ZvIdentityManagementCore::IdentityManager m_identities;
    ZvSharedConfig::Ptr m_config;
    Travik::JobScheduler m_scheduler;
    Sender m_sender;
};

// A filter made in code as the filter editor makes one: a rule (messages
// whose subject contains "report") and an action (move into the folder).
Travik::MailFilter *reportsFilter(const Ombrel::Collection &folder)
{
    auto *filter = new Travik::MailFilter;
    filter->pattern()->setName(QStringLiteral("Reports"));
    filter->pattern()->append(Travik::SearchRule::createInstance("Subject", Travik::SearchRule::FuncContains, QStringLiteral("report")));
    Travik::FilterAction *move = Travik::FilterManager::filterActionDict()->value(QStringLiteral("transfer"))->create();
    move->argsFromString(QString::number(folder.id()));
    filter->actions()->append(move);
    return filter;
}

// The folder's messages with their full content and their tags.
Ombrel::Item::List fetchMessages(const Ombrel::Collection &folder)
{
    auto *fetch = new Ombrel::ItemFetchJob(folder);
    fetch->setFetchScope(Travik::SearchPattern::itemFetchScope(Travik::SearchRule::CompleteMessagePart));
    fetch->setAutoDelete(false);
    fetch->exec();
    const Ombrel::Item::List items = fetch->items();
    delete fetch;
    return items;
}

// Runs the manager's filters on every message of the folder in this process:
// the filter agent that FilterManager::filter() asks is not installed. False
// when a message came without its content.
bool filterInProcess(const Ombrel::Collection &folder)
{
    // The full content, which body rules and most actions need, and the tags.
    const Ombrel::Item::List items = fetchMessages(folder);
    for (const Ombrel::Item &item : items) {
        if (!item.hasPayload()) {
            return false;
        }
        Travik::ItemContext context(item, true);
        for (const Travik::MailFilter *filter : Travik::FilterManager::instance()->filters()) {
            if (!filter->isEnabled() || !filter->applyOnExplicit() || !filter->pattern()->matches(context.item())) {
                continue;
            }
            bool stop = false;
            if (filter->execActions(context, stop, false) == Travik::MailFilter::ExecCriticalError || stop) {
                break;
            }
        }
        // What the actions leave to the caller: storing, deleting, moving.
        if (context.needsFlagStore() || context.needsPayloadStore()) {
            (new Ombrel::ItemModifyJob(context.item()))->exec();
        }
        if (context.deleteItem()) {
            (new Ombrel::ItemDeleteJob(context.item()))->exec();
        } else if (context.moveTargetCollection().isValid()) {
            (new Ombrel::ItemMoveJob(context.item(), context.moveTargetCollection()))->exec();
        }
    }
    return true;
}

// Runs the event loop until the condition holds (or 5 s passed), as the
// host's own event loop would.
template<typename Condition>
bool waitFor(Condition condition)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!condition()) {
        loop.exec();
    }
    return condition();
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    int failures = 0;
    const auto check = [&](bool ok, const char *what) {
        if (!ok) {
            err << "installed host: " << what << Qt::endl;
            ++failures;
        }
    };

    // The composer's snippets need nothing registered: a snippet in the
    // snippet file, shown by the tree, is handed out when it is activated.
    Travik::SnippetFile::Content snippets;
    snippets.groups.append({QStringLiteral("Greetings"), {{QStringLiteral("Thanks"), QStringLiteral("Thank you for your message.")}}});
    check(Travik::SnippetFile::write(QString(), snippets), "the snippet file could not be written");
    std::optional<Travik::SnippetInfo> inserted;
    {
        Travik::SnippetTreeView snippetTree(nullptr);
        QObject::connect(&snippetTree, &Travik::SnippetTreeView::insertSnippetInfo, [&inserted](const Travik::SnippetInfo &info) {
            inserted = info;
        });
        snippetTree.show();
        const QModelIndex group = snippetTree.model()->index(0, 0);
        const QModelIndex snippet = snippetTree.model()->index(0, 0, group);
        check(snippet.data().toString() == QLatin1String("Thanks"), "the snippet tree does not show the snippet file");
        snippetTree.setCurrentIndex(snippet);
        Q_EMIT snippetTree.activated(snippet);
    }
    check(inserted && inserted->text == QLatin1String("Thank you for your message."), "activating a snippet does not hand it out");

    // The storage service: one account (a resource with its top folder), its
    // folders and messages.
    Ombrel::Store *store = Ombrel::Store::instance();
    const Ombrel::Collection account = store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Mail"));
    const Ombrel::Collection inbox = store->addCollection(account, QStringLiteral("inbox"));
    const Ombrel::Collection reports = store->addCollection(account, QStringLiteral("Reports"));
    store->setSpecialCollection(Ombrel::SpecialMailCollections::Inbox, inbox);
    store->addItem(inbox, QByteArray("From: alice@example.com\nSubject: Weekly Report\n\nFigures.\n"));
    store->addItem(inbox, QByteArray("From: alice@example.com\nSubject: Lunch\n\nSoup.\n"));

    auto host = std::make_unique<Host>();
    Travik::Kernel *kernel = Travik::Kernel::self();
    check(kernel->kernelIf() == host.get() && kernel->settingsIf() == host.get() && kernel->filterIf() == host.get(),
          "the kernel does not hand back the registered host");
    check(kernel->kernelIsRegistered(), "the kernel reports no host");
    check(kernel->collectionFromId(reports.id()).isValid(), "the host's folder model does not know a folder");
    check(kernel->inboxCollectionFolder() == inbox, "the kernel does not know the account's inbox");

    // The folder tree over the host's folder model, and the view inside it.
    {
        Travik::FolderTreeWidget folderTree;
        folderTree.readConfig();
        folderTree.restoreHeaderState({});
        folderTree.show();
        folderTree.selectCollectionFolder(reports);
        Travik::FolderTreeView *view = folderTree.folderTreeView();
        check(waitFor([view, &reports] {
                  return view->currentFolder() == reports;
              }),
              "the folder tree does not select a folder");
    }

    // The filter list is read on a later turn of the event loop.
    Travik::FilterManager *manager = Travik::FilterManager::instance();
    check(waitFor([manager] {
              return manager->initialized();
          }),
          "the filter manager never read its list");
    manager->appendFilters({reportsFilter(reports)});
    check(filterInProcess(inbox), "the fetch gave a message without its content");
    check(store->items(reports).size() == 1 && store->items(inbox).size() == 1, "the filter run in process moved the wrong messages");

    // A tag made in the store, a message tagged by storing its tag list, and
    // rules on "<tag>": the tag's URL finds the message, its name does not.
    const Ombrel::Tag urgent = store->addTag(QStringLiteral("Urgent"));
    Ombrel::Item lunch = fetchMessages(inbox).value(0);
    lunch.setTags(lunch.tags() << urgent);
    check((new Ombrel::ItemModifyJob(lunch))->exec(), "a message could not be tagged");
    lunch = fetchMessages(inbox).value(0);
    Travik::SearchPattern byTag;
    byTag.append(Travik::SearchRule::createInstance("<tag>", Travik::SearchRule::FuncContains, urgent.url().toString()));
    check(byTag.matches(lunch), "a tag rule with the tag's URL does not find the tagged message");
    Travik::SearchPattern byName;
    byName.append(Travik::SearchRule::createInstance("<tag>", Travik::SearchRule::FuncContains, QStringLiteral("Urgent")));
    check(!byName.matches(lunch), "a tag rule with the tag's name finds a message");

    // A path typed into the folder tree, by keys and in code, and a folder
    // moved in code, which the tree follows.
    {
        Travik::FolderTreeWidget folderTree;
        folderTree.readConfig();
        folderTree.restoreHeaderState({});
        folderTree.show();
        Travik::FolderTreeView *view = folderTree.folderTreeView();
        for (const QChar c : QStringLiteral("rep")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(view, &press);
        }
        check(folderTree.typeAheadText() == QLatin1String("rep") && view->currentFolder() == reports,
              "typing a path into the folder tree does not find the folder");
        folderTree.clearFilter();
        folderTree.applyFilter(QStringLiteral("inbox"));
        check(view->currentFolder() == inbox, "a path applied in code does not find the folder");
        folderTree.clearFilter();
        check((new Ombrel::CollectionMoveJob(reports, inbox))->exec(), "a folder could not be moved");
        check(waitFor([kernel, &reports, &inbox] {
                  return kernel->collectionFromId(reports.id()).parentCollection() == inbox;
              }),
              "the host's folder model does not follow a folder moved in code");
        folderTree.selectCollectionFolder(reports);
        check(waitFor([view, &reports] {
                  return view->currentFolder() == reports;
              }),
              "the folder tree does not show a folder moved in code");
    }

    // The filter dialog, modeless, on the manager's list; OK saves the list
    // and the dialog deletes itself.
    QPointer<Travik::QyFilterDialog> dialog = new Travik::QyFilterDialog({}, nullptr, false);
    dialog->show();
    dialog->accept();
    check(waitFor([&dialog] {
              return dialog.isNull();
          }),
          "the filter dialog is not deleted by OK");
    check(manager->filters().size() == 1 && manager->filters().constFirst()->name() == QLatin1String("Reports"),
          "the filter dialog does not keep the manager's list");

    // A folder setting the host still holds when it unregisters is kept.
    const Travik::FolderSettings::Ptr held = Travik::FolderSettings::forCollection(inbox);
    held->setHideInSelectionDialog(true);
    host.reset();
    const auto written = ZvSharedConfig::openConfig(QStringLiteral("installedhostrc"), ZvConfig::SimpleConfig);
    written->reparseConfiguration();
    check(ZvConfigGroup(written, Travik::FolderSettings::configGroupName(inbox)).readEntry(QStringLiteral("HideInSelectionDialog"), false),
          "a folder setting held across the unregistering is lost");

    return failures == 0 ? 0 : 1;
}
