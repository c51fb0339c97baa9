/*
 * Checks the favourite folders view and the proxy that filters and orders its rows. Before each
 * test, init() builds fresh settings, an action collection and a model holding two folders, and
 * the test then creates its own widget or proxy on top of them. Input goes in as stored settings,
 * triggered menu entries, or drag and mouse events sent to the viewport. Results are read back
 * from the widget, from the settings file compared with fixtures, or from the drops that the model
 * recorded instead of carrying out.
 */
#include "folders/favoritecollectionorderproxymodel.h"
#include "folders/favoritecollectionwidget.h"
#include "kernel/traviksettings.h"

#include "nucra/nucrasettings.h"
#include "ombrel/entitytreemodel.h"
#include "ombrel/item.h"
#include "ombrel/store.h"
#include "zvwidgets/zvactioncollection.h"
#include "zvwidgets/zvxmlguiclient.h"

#include "support/filecontent.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Builds the path from the application name at call time: a program named demo gives demorc in the
// generic config folder. Tests use it both to seed the settings and to see what the widget wrote.
QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + QCoreApplication::applicationName()
        + u"rc"_s;
}

// A favourites model: one row per folder, taking drops and recording them.
class FavoritesModel : public QStandardItemModel
{
public:
    // One dropMimeData() call as the model received it. The parent is a plain QModelIndex, so it
    // stays usable only while the rows do not change; that holds here because a drop inserts
    // nothing.
    struct Drop {
        int row;
        QModelIndex parent;
        QList<QUrl> urls;
    };

    // The collection travels under CollectionRole next to the display name, which is what code
    // working on favourites can read back from a row. appendRow() hands the item over to the
    // model.
    void addFolder(const Ombrel::Collection &collection)
    {
        auto *item = new QStandardItem(collection.name());
        item->setData(QVariant::fromValue(collection), Ombrel::EntityTreeModel::CollectionRole);
        // Drops must be enabled on the item itself, or the view would refuse messages dropped onto
        // a favourite before the model is asked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        appendRow(item);
    }
    // Item views compare these types with those of an entering drag. QMimeData::setUrls(), used in
    // dragData(), provides exactly this format.
    QStringList mimeTypes() const override
    {
        return {u"text/uri-list"_s};
    }
    Qt::DropActions supportedDropActions() const override
    {
        return Qt::CopyAction | Qt::MoveAction;
    }
    // Looks at the data alone and ignores action and position, so a refusal because of where the
    // drag stands has to come from the widget and not from this model.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const override
    {
        return data->hasUrls();
    }
    bool dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent) override
    {
        // Nothing is inserted, so the row count stays as init() left it and the test can inspect
        // the recorded position afterwards. Returning true reports the drop as handled.
        drops.append({row, parent, data->urls()});
        return true;
    }

    QList<Drop> drops;
};

// Stands in for a drag that started in the view itself.
class TestFavoriteWidget : public FavoriteCollectionWidget
{
public:
    using FavoriteCollectionWidget::FavoriteCollectionWidget;
    using FavoriteCollectionWidget::slotGeneralFontChanged;
    // Set by the test to the widget itself for a drag within the view, or left null for one from
    // elsewhere. It is not owned.
    QObject *source = nullptr;

protected:
    // Events built by hand have no running QDrag behind them, so QDropEvent::source() could not
    // name the view; this override supplies the answer instead.
    QObject *dragSource(const QDropEvent *) const override
    {
        return source;
    }
};

// An account filter with a single current activity: an account passes when its list of activities
// contains that one.
class Activities : public Ombrel::AccountActivitiesAbstract
{
public:
    bool filterAcceptsData(const QStringList &activities) const override
    {
        return activities.contains(current);
    }
    void setCurrent(const QString &activity)
    {
        // The value has to change before the signal goes out, because a proxy that filters again
        // in response calls filterAcceptsData() at once.
        current = activity;
        Q_EMIT activitiesChanged();
    }
    // Starting on "work" is what makes the Work account visible in the first check of
    // proxyActivities().
    QString current = u"work"_s;
};
}

// Qt Test runs init() and cleanup() around each test function, and for data-driven ones around
// each data row, so no row sees settings or drops left by another.
class FavoriteCollectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void iconSizeAtStart_data();
    void iconSizeAtStart();
    void changeIconSize();
    void changeMode_data();
    void changeMode();
    void updateMode();
    void acceptEvent_data();
    void acceptEvent();
    void drops_data();
    void drops();
    void newTabRequested_data();
    void newTabRequested();
    void emptyHint();
    void generalFont_data();
    void generalFont();
    void proxyActivities();
    void proxyKeepsOneOrderForAll();
    void picture();

private:
    // Writes the file and then reloads the settings object, which was already loaded in init() and
    // would otherwise keep its old values.
    void seedSettings(const QByteArray &content);
    // Shows the favourites in list mode; false when no window appears.
    bool showList(FavoriteCollectionWidget &widget);

    // Widgets borrow these three through raw pointers. They live on the stack of the test
    // function, so they are gone before cleanup() releases what they point to.
    std::unique_ptr<TravikSettings> m_settings;
    std::unique_ptr<ZvXMLGUIClient> m_client;
    std::unique_ptr<FavoritesModel> m_model;
    Ombrel::Collection m_inbox;
    Ombrel::Collection m_lists;
    // Stored but not put into the model by init(); picture() adds it as a third row.
    Ombrel::Collection m_archive;
};

void FavoriteCollectionTest::init()
{
    // The file has to go before load(), or an icon size or mode written by the previous test would
    // be read back as the starting state.
    QFile::remove(settingsFile());
    auto *store = Ombrel::Store::instance();
    store->reset();
    const Ombrel::Collection top = store->addResource(u"ombrel_maildir_resource_0"_s, u"Local Folders"_s);
    m_inbox = store->addCollection(top, u"inbox"_s);
    m_lists = store->addCollection(top, u"Lists"_s);
    m_archive = store->addCollection(top, u"Archive"_s);
    m_settings = std::make_unique<TravikSettings>();
    m_settings->load();
    m_client = std::make_unique<ZvXMLGUIClient>();
    m_model = std::make_unique<FavoritesModel>();
    // The order matters to the tests: inbox is row 0, the target of drops onto a favourite, and
    // Lists is row 1, the one pressed in newTabRequested().
    m_model->addFolder(m_inbox);
    m_model->addFolder(m_lists);
}

void FavoriteCollectionTest::cleanup()
{
    m_model.reset();
    m_client.reset();
    m_settings.reset();
    Ombrel::Store::instance()->reset();
}

void FavoriteCollectionTest::seedSettings(const QByteArray &content)
{
    setFileContent(settingsFile(), content);
    m_settings->load();
}

bool FavoriteCollectionTest::showList(FavoriteCollectionWidget &widget)
{
    widget.setModel(m_model.get());
    widget.changeViewMode(QListView::ListMode);
    // Two list rows take up only part of 200 pixels, which leaves empty viewport below them for
    // dropPoint(). Waiting for exposure makes sure the rows are laid out before their rectangles
    // are asked for.
    widget.resize(300, 200);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

void FavoriteCollectionTest::iconSizeAtStart_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("size");

    // The sizes on offer are 16, 22 and 32, with 22 as the default. A stored size outside them is
    // replaced by the default and not by the nearest one: 48 gives 22, not 32, and 8 gives 22, not
    // 16.
    QTest::newRow("nothing stored") << QByteArray() << 22;
    QTest::newRow("16") << "[FavoriteCollectionWidget]\nIconSize=16\n"_ba << 16;
    QTest::newRow("32") << "[FavoriteCollectionWidget]\nIconSize=32\n"_ba << 32;
    QTest::newRow("48 too large") << "[FavoriteCollectionWidget]\nIconSize=48\n"_ba << 22;
    QTest::newRow("8 too small") << "[FavoriteCollectionWidget]\nIconSize=8\n"_ba << 22;
}

void FavoriteCollectionTest::iconSizeAtStart()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, size);

    // The settings must be in place before the widget is constructed, since the size is checked
    // straight after construction.
    seedSettings(stored);
    FavoriteCollectionWidget widget(m_settings.get(), m_client.get());
    QCOMPARE(widget.iconSize(), QSize(size, size));
    QCOMPARE(widget.focusPolicy(), Qt::NoFocus);
    QCOMPARE(widget.resizeMode(), QListView::Adjust);

    auto *menu = qobject_cast<ZvActionMenu *>(m_client->actionCollection()->action(u"favorite_icon_size"_s));
    QVERIFY(menu);
    QCOMPARE(menu->text(), u"Icon size"_s);
    const QList<QAction *> entries = menu->menu()->actions();
    QCOMPARE(entries.size(), 3);
    // Collecting the checked entries and comparing the whole list catches both no mark and several
    // marks. For size 22 the one expected text is "22x22", as arg() fills both places.
    QStringList checked;
    for (QAction *entry : entries) {
        if (entry->isChecked()) {
            checked.append(entry->text());
        }
    }
    QCOMPARE(checked, QStringList{u"%1x%1"_s.arg(size)});

    // Changes the view alone and leaves the stored value as it was, so readConfig() has to bring
    // the earlier size back: with 16 stored, the view goes from 16 to 32 and back to 16.
    widget.setIconSize(QSize(32, 32));
    widget.readConfig();
    QCOMPARE(widget.iconSize(), QSize(size, size));
}

void FavoriteCollectionTest::changeIconSize()
{
    // With no settings file the widget starts at 22, so entry 1 is the size already in use and
    // entry 2 is a real change to 32.
    FavoriteCollectionWidget widget(m_settings.get(), m_client.get());
    auto *menu = qobject_cast<ZvActionMenu *>(m_client->actionCollection()->action(u"favorite_icon_size"_s));
    const QList<QAction *> entries = menu->menu()->actions();
    QCOMPARE(entries.at(1)->text(), u"22x22"_s);

    // The size in use writes nothing.
    entries.at(1)->trigger();
    // This works as a check because init() removed the file, so its mere existence would mean that
    // a write took place.
    QVERIFY(!QFile::exists(settingsFile()));

    entries.at(2)->trigger();
    QCOMPARE(widget.iconSize(), QSize(32, 32));
    // Comparing the complete file also shows up any extra key written along with the icon size.
    QCOMPARE(fileContent(settingsFile()), fileContent(QFINDTESTDATA("data/favorites-iconsize.rc")));
}

void FavoriteCollectionTest::changeMode_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<QByteArray>("fixture");

    QTest::newRow("list mode") << u"List Mode"_s << int(QListView::ListMode) << "favorites-listmode.rc"_ba;
    QTest::newRow("icon mode") << u"Icon Mode"_s << int(QListView::IconMode) << "favorites-iconmode.rc"_ba;
}

void FavoriteCollectionTest::changeMode()
{
    QFETCH(QString, entry);
    QFETCH(int, viewMode);
    QFETCH(QByteArray, fixture);

    FavoriteCollectionWidget widget(m_settings.get(), m_client.get());
    auto *menu = qobject_cast<ZvActionMenu *>(m_client->actionCollection()->action(u"favorite_mode"_s));
    QVERIFY(menu);
    QCOMPARE(menu->text(), u"Mode"_s);
    // Start from the other mode, so that the entry really changes something.
    widget.changeViewMode(viewMode == QListView::ListMode ? QListView::IconMode : QListView::ListMode);
    // Both are switched off by hand so that the later checks can pass only if triggering the entry
    // turns them on again. QListView resets drag and drop when its view mode changes, which makes
    // this easy to lose.
    widget.setDragEnabled(false);
    widget.setAcceptDrops(false);
    QAction *action = nullptr;
    // Entries are found by their text, so the test does not depend on their order. An absent entry
    // leaves the pointer null and stops the test at the next check.
    for (QAction *candidate : menu->menu()->actions()) {
        if (candidate->text() == entry) {
            action = candidate;
        }
    }
    QVERIFY(action);
    action->trigger();
    QCOMPARE(int(widget.viewMode()), viewMode);
    QVERIFY(widget.dragEnabled());
    QVERIFY(widget.acceptDrops());
    QCOMPARE(fileContent(settingsFile()), fileContent(QFINDTESTDATA(u"data/"_s + QString::fromLatin1(fixture))));
}

void FavoriteCollectionTest::updateMode()
{
    FavoriteCollectionWidget widget(m_settings.get(), m_client.get());
    auto *menu = qobject_cast<ZvActionMenu *>(m_client->actionCollection()->action(u"favorite_mode"_s));
    const QList<QAction *> entries = menu->menu()->actions();
    QCOMPARE(entries.at(0)->text(), u"List Mode"_s);
    // The view mode is changed directly, without the menu, and updateMode() then has to bring the
    // check marks in line. Going to icon mode and back shows each mark both set and cleared.
    widget.changeViewMode(QListView::IconMode);
    widget.updateMode();
    QVERIFY(!entries.at(0)->isChecked());
    QVERIFY(entries.at(1)->isChecked());
    widget.changeViewMode(QListView::ListMode);
    widget.updateMode();
    QVERIFY(entries.at(0)->isChecked());
    QVERIFY(!entries.at(1)->isChecked());
}

namespace
{
// Where a drag stands over the two favourites of the list: on the first
// one, in the gap after the last one, or over the empty viewport.
QPoint dropPoint(const FavoriteCollectionWidget &widget, const QString &where)
{
    const QRect first = widget.visualRect(widget.model()->index(0, 0));
    const QRect last = widget.visualRect(widget.model()->index(widget.model()->rowCount() - 1, 0));
    if (where == QLatin1String("on item")) {
        return first.center();
    }
    if (where == QLatin1String("below last")) {
        // One pixel above the bottom edge falls in the narrow strip where an item view reports a
        // position below the item instead of on it. A row ending at y 39 gives y 38.
        return QPoint(last.center().x(), last.bottom() - 1);
    }
    // Any other value of where ends up here, near the bottom of the viewport and clear of the two
    // rows.
    return QPoint(widget.viewport()->width() / 2, widget.viewport()->height() - 3);
}

// The caller owns the returned object. Folder data deliberately puts a URL that is no folder
// first, so it is recognised only by looking past the first entry; message data holds a single
// item URL.
QMimeData *dragData(bool folder)
{
    auto *data = new QMimeData;
    if (folder) {
        data->setUrls({QUrl(u"https://example.invalid/not-a-folder"_s), Ombrel::Collection(5).url()});
    } else {
        Ombrel::Item item(7);
        data->setUrls({item.url()});
    }
    return data;
}
}

void FavoriteCollectionTest::acceptEvent_data()
{
    QTest::addColumn<bool>("fromThisView");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("accepted");

    // The rule behind the rows: folders may go between favourites or onto the empty viewport but
    // not onto a favourite, whichever side they come from. Other data may only go onto a
    // favourite, and only when the drag started outside this view.
    QTest::newRow("own favourite between favourites") << true << true << u"below last"_s << true;
    QTest::newRow("own favourite onto a favourite") << true << true << u"on item"_s << false;
    QTest::newRow("own non-folder data between") << true << false << u"below last"_s << false;
    QTest::newRow("own non-folder data onto one") << true << false << u"on item"_s << false;
    QTest::newRow("folder from the tree between favourites") << false << true << u"below last"_s << true;
    QTest::newRow("folder from the tree onto the viewport") << false << true << u"viewport"_s << true;
    QTest::newRow("folder from the tree onto a favourite") << false << true << u"on item"_s << false;
    QTest::newRow("messages onto a favourite") << false << false << u"on item"_s << true;
    QTest::newRow("messages between favourites") << false << false << u"below last"_s << false;
}

void FavoriteCollectionTest::acceptEvent()
{
    QFETCH(bool, fromThisView);
    QFETCH(bool, folder);
    QFETCH(QString, where);
    QFETCH(bool, accepted);

    TestFavoriteWidget widget(m_settings.get(), m_client.get());
    QVERIFY(showList(widget));
    widget.source = fromThisView ? &widget : nullptr;

    // The events keep only a pointer to this data, so it has to outlive all three of them.
    std::unique_ptr<QMimeData> data(dragData(folder));
    const QPoint pos = dropPoint(widget, where);
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // An item view receives drag events through its viewport, so they are sent there and not to
    // the widget itself.
    QCoreApplication::sendEvent(widget.viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    if (accepted && fromThisView) {
        // Copy and move are both offered, yet a drag within the view must come out as a move: it
        // reorders a favourite and does not duplicate it.
        QCOMPARE(move.dropAction(), Qt::MoveAction);
    }

    QDropEvent probe(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The event starts out accepted, so in the refused rows acceptEvent() must clear the flag
    // itself as well as return false.
    probe.setAccepted(true);
    QCOMPARE(widget.acceptEvent(&probe), accepted);
    QCOMPARE(probe.isAccepted(), accepted);
}

void FavoriteCollectionTest::drops_data()
{
    QTest::addColumn<bool>("fromThisView");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("drops");
    QTest::addColumn<bool>("ontoFavorite");

    // The drops column counts the calls that reach the model. Where it is 0, ontoFavorite is never
    // looked at and its value is only a filler.
    QTest::newRow("own favourite moved after the last one") << true << true << u"below last"_s << 1 << false;
    QTest::newRow("own favourite onto another refused") << true << true << u"on item"_s << 0 << false;
    QTest::newRow("folder added after the last favourite") << false << true << u"below last"_s << 1 << false;
    QTest::newRow("folder onto a favourite refused") << false << true << u"on item"_s << 0 << false;
    QTest::newRow("messages onto a favourite") << false << false << u"on item"_s << 1 << true;
    QTest::newRow("messages between favourites refused") << false << false << u"below last"_s << 0 << false;
}

void FavoriteCollectionTest::drops()
{
    QFETCH(bool, fromThisView);
    QFETCH(bool, folder);
    QFETCH(QString, where);
    QFETCH(int, drops);
    QFETCH(bool, ontoFavorite);

    TestFavoriteWidget widget(m_settings.get(), m_client.get());
    QVERIFY(showList(widget));
    widget.source = fromThisView ? &widget : nullptr;

    std::unique_ptr<QMimeData> data(dragData(folder));
    const QPoint pos = dropPoint(widget, where);
    QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &move);
    QDropEvent drop(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &drop);

    // A refused drop must not reach the model at all, so the list stays empty in those rows.
    QCOMPARE(m_model->drops.size(), drops);
    if (drops) {
        QCOMPARE(m_model->drops.constFirst().urls, data->urls());
        const QModelIndex parent = m_model->drops.constFirst().parent;
        // A drop between rows arrives with an invalid parent, while a drop onto a favourite names
        // that favourite as parent. Row 0 is expected because dropPoint() aims at the first item.
        QCOMPARE(parent.isValid(), ontoFavorite);
        if (ontoFavorite) {
            QCOMPARE(parent.row(), 0);
        }
    }
}

void FavoriteCollectionTest::newTabRequested_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("newTab");

    QTest::newRow("middle button") << int(Qt::MiddleButton) << true;
    QTest::newRow("left button") << int(Qt::LeftButton) << false;
}

void FavoriteCollectionTest::newTabRequested()
{
    QFETCH(int, button);
    QFETCH(bool, newTab);

    FavoriteCollectionWidget widget(m_settings.get(), m_client.get());
    QVERIFY(showList(widget));
    QSignalSpy spy(&widget, &FavoriteCollectionWidget::newTabRequested);
    const QModelIndex second = m_model->index(1, 0);
    // Only a press is sent, with no release, so the signal has to come from the press. It is
    // emitted for both buttons, and its bool argument tells them apart.
    QTest::mousePress(widget.viewport(), Qt::MouseButton(button), {}, widget.visualRect(second).center());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), newTab);
    // The press selects as usual.
    QCOMPARE(widget.currentIndex(), second);
}

void FavoriteCollectionTest::emptyHint()
{
    // No model is set, so the view has no rows and paints its hint instead.
    FavoriteCollectionWidget widget(m_settings.get(), m_client.get());
    widget.resize(300, 120);
    const QImage empty = widget.grab().toImage();
    QVERIFY(empty.save(u"favoritecollectionwidget-empty.png"_s));
    // A pixel near the corner serves as the background colour that the others are compared with.
    const QColor base = empty.pixelColor(5, 5);
    bool hintInMiddle = false;
    // Searches a band around the centre of the 300 by 120 widget, x 40 to 259 and y 50 to 69, and
    // stops at the first pixel that differs from the background.
    for (int x = 40; x < 260 && !hintInMiddle; ++x) {
        for (int y = 50; y < 70 && !hintInMiddle; ++y) {
            hintInMiddle = empty.pixelColor(x, y) != base;
        }
    }
    QVERIFY(hintInMiddle);
    // The line at y 10 must be plain background, which shows that the hint stays in the middle.
    // Five pixels are left out at each side.
    for (int x = 5; x < 295; ++x) {
        QCOMPARE(empty.pixelColor(x, 10), base);
    }
}

void FavoriteCollectionTest::generalFont_data()
{
    QTest::addColumn<bool>("useDefaultFonts");
    QTest::newRow("system fonts in use: general font taken") << true;
    QTest::newRow("own fonts: font kept") << false;
}

void FavoriteCollectionTest::generalFont()
{
    QFETCH(bool, useDefaultFonts);

    // These settings are shared by the whole process, which is why resetSelf() follows at the end.
    Nucra::NucraSettings::self()->setUseDefaultFonts(useDefaultFonts);
    TestFavoriteWidget widget(m_settings.get(), m_client.get());
    QFont own(u"Serif"_s, 31);
    widget.setFont(own);
    widget.slotGeneralFontChanged();
    // With default fonts in use the general font replaces the widget's own, so the comparison is
    // false and matches !true. Otherwise the font stays and both sides are true.
    QCOMPARE(widget.font() == own, !useDefaultFonts);
    Nucra::NucraSettings::resetSelf();
}

void FavoriteCollectionTest::proxyActivities()
{
    auto *store = Ombrel::Store::instance();
    const Ombrel::Collection work = store->addResource(u"ombrel_imap_resource_0"_s, u"Work"_s);
    const Ombrel::Collection home = store->addResource(u"ombrel_imap_resource_1"_s, u"Home"_s);
    store->setAgentActivities(u"ombrel_imap_resource_0"_s, true, {u"work"_s});
    store->setAgentActivities(u"ombrel_imap_resource_1"_s, true, {u"home"_s});
    m_model->addFolder(work);
    m_model->addFolder(home);

    FavoriteCollectionOrderProxyModel proxy;
    proxy.setSourceModel(m_model.get());
    // Without an activities object nothing is filtered: inbox, Lists, Work and Home all show.
    QCOMPARE(proxy.rowCount(), 4);

    Activities activities;
    proxy.setAccountActivities(&activities);
    auto shown = [&proxy]() {
        QStringList names;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            names.append(proxy.index(row, 0).data().toString());
        }
        // Sorting takes the proxy's own order out of the comparison. The sort is case-sensitive,
        // so "inbox" comes after "Work".
        names.sort();
        return names;
    };
    // The local folders' account has no activities: the base filter decides.
    QCOMPARE(shown(), (QStringList{u"Lists"_s, u"Work"_s, u"inbox"_s}));
    // No call on the proxy follows; the signal alone has to make it filter again, swapping Work
    // for Home.
    activities.setCurrent(u"home"_s);
    QCOMPARE(shown(), (QStringList{u"Home"_s, u"Lists"_s, u"inbox"_s}));
    // A null object switches the activity filter off, which brings back all four rows.
    proxy.setAccountActivities(nullptr);
    QCOMPARE(proxy.rowCount(), 4);
    // The old object no longer re-filters.
    activities.setCurrent(u"work"_s);
    QCOMPARE(proxy.rowCount(), 4);
}

void FavoriteCollectionTest::proxyKeepsOneOrderForAll()
{
    const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(u"favoriteorderrc"_s, ZvConfig::SimpleConfig);
    ZvConfigGroup group(config, u"FavoriteCollectionsOrder"_s);
    // Each entry is the letter c followed by a collection id. Lists is put first, the reverse of
    // the model's order, so the result cannot come from the source rows.
    group.writeEntry(u"0"_s, QStringList{u"c%1"_s.arg(m_lists.id()), u"c%1"_s.arg(m_inbox.id())});

    FavoriteCollectionOrderProxyModel proxy;
    proxy.setOrderConfig(group);
    proxy.setSourceModel(m_model.get());
    proxy.sort(0);
    QCOMPARE(proxy.index(0, 0).data().toString(), u"Lists"_s);
    QCOMPARE(proxy.index(1, 0).data().toString(), u"inbox"_s);
}

void FavoriteCollectionTest::picture()
{
    TestFavoriteWidget widget(m_settings.get(), m_client.get());
    // A third row, present in this test alone, for the pictures of both view modes.
    m_model->addFolder(m_archive);
    widget.setModel(m_model.get());
    widget.changeViewMode(QListView::ListMode);
    widget.resize(240, 120);
    QVERIFY(widget.grab().save(u"favoritecollectionwidget-list.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(&widget);
    widget.changeViewMode(QListView::IconMode);
    QVERIFY(widget.grab().save(u"favoritecollectionwidget-icons.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(&widget);
}

TRAVIK_TEST_MAIN(FavoriteCollectionTest)
#include "favoritecollectiontest.moc"
