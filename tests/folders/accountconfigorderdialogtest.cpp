/*
 * Drives the account order dialog through its child widgets, found by object name, and checks the
 * outcome in the settings object, in the settings file and in the stored window state. Before each
 * test or data row, init() removes the files left by the last one, fills the shared account store
 * and loads fresh settings. Each test then sets the settings it needs before it builds a dialog,
 * since the dialog works on that same settings object. The expected lists and row numbers depend
 * on the accounts init() adds, so a change there reaches nearly every test.
 */
#include "folders/accountconfigorderdialog.h"
#include "kernel/traviksettings.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include "support/filecontent.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + QCoreApplication::applicationName()
        + u"rc"_s;
}

QString stateFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/' + QCoreApplication::applicationName()
        + u"staterc"_s;
}

// The texts are read in row order, so comparing the result with an expected list checks both the
// labels and their sequence.
QStringList labels(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row) {
        result.append(list->item(row)->text());
    }
    return result;
}
}

// QTest calls init() and cleanup() around every test function and every row of its data, so no
// case sees the settings or accounts of another.
class AccountConfigOrderDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listedAccounts_data();
    void listedAccounts();
    void customOrderSwitch();
    void moveButtons();
    void storedOnOk_data();
    void storedOnOk();
    void cancelKeepsSettings();
    void immutableOrder();
    void windowSize();
    void picture();
    void tabFollowsTheScreen();

private:
    std::unique_ptr<AccountConfigOrderDialog> dialog();

    // Handed to the dialogs as a plain pointer, so it has to outlive them. Each test holds its
    // dialog in a local variable, which is gone before cleanup() resets this.
    std::unique_ptr<TravikSettings> m_settings;
};

void AccountConfigOrderDialogTest::init()
{
    // The files go before load() runs below, so that the settings start from their defaults and a
    // new dialog finds no stored size.
    QFile::remove(settingsFile());
    QFile::remove(stateFile());
    auto *store = Ombrel::Store::instance();
    store->reset();
    // In the manager's order; the sorted order is by identifier, ignoring case.
    store->addResource(u"ombrel_maildir_resource_0"_s, u"Local"_s);
    store->addResource(u"ombrel_imap_resource_1"_s, u"Work"_s);
    // Expected in no list, not even when the saved order names it.
    store->addResource(u"ombrel_pop3_resource_0"_s, u"Provider"_s);
    store->addResource(u"ombrel_mailbox_resource_0"_s, u"Old mail"_s);
    // The capitals test the sorting: compared by case, this identifier would come before all the
    // others, but it is expected fourth, between maildir and mixedmaildir_resource_2.
    store->addResource(u"Ombrel_Mixedmaildir_resource_0"_s, u"Mixed"_s);
    store->addResource(u"ombrel_mixedmaildir_resource_2"_s, u"Mixed two"_s);
    store->addResource(u"ombrel_news_resource_0"_s, u"News"_s);
    // The only account given capabilities, among them Virtual; no expected list holds it.
    store->addResource(u"ombrel_search_resource"_s, u"Search"_s, {u"Resource"_s, u"Virtual"_s});
    m_settings = std::make_unique<TravikSettings>();
    m_settings->load();
}

void AccountConfigOrderDialogTest::cleanup()
{
    m_settings.reset();
    Ombrel::Store::instance()->reset();
}

std::unique_ptr<AccountConfigOrderDialog> AccountConfigOrderDialogTest::dialog()
{
    return std::make_unique<AccountConfigOrderDialog>(m_settings.get());
}

void AccountConfigOrderDialogTest::listedAccounts_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("shown");

    // Sorted by identifier, not by label: imap, mailbox, maildir, Mixedmaildir_resource_0,
    // mixedmaildir_resource_2, news. That is why Work precedes Old mail and Local. Six of the
    // eight accounts are left, without the POP3 and search ones.
    const QStringList sorted = {u"Work (IMAP)"_s, u"Old mail (Mailbox)"_s, u"Local (Maildir)"_s, u"Mixed"_s,
                                u"Mixed two (Mixedmaildir)"_s, u"News"_s};
    QTest::newRow("no saved order: sorted by identifier") << QStringList() << sorted;
    QTest::newRow("saved ones first, the rest sorted")
        << QStringList{u"ombrel_news_resource_0"_s, u"ombrel_maildir_resource_0"_s}
        << QStringList{u"News"_s, u"Local (Maildir)"_s, u"Work (IMAP)"_s, u"Old mail (Mailbox)"_s, u"Mixed"_s, u"Mixed two (Mixedmaildir)"_s};
    // No account has the identifier ombrel_imap_resource_9. It leaves no gap: Local, the second
    // saved entry, comes first, and the five others follow sorted.
    QTest::newRow("removed account dropped")
        << QStringList{u"ombrel_imap_resource_9"_s, u"ombrel_maildir_resource_0"_s}
        << QStringList{u"Local (Maildir)"_s, u"Work (IMAP)"_s, u"Old mail (Mailbox)"_s, u"Mixed"_s, u"Mixed two (Mixedmaildir)"_s, u"News"_s};
    // The first mention decides the place: maildir, imap, maildir gives Local, then Work, then the
    // rest.
    QTest::newRow("repeated account listed once")
        << QStringList{u"ombrel_maildir_resource_0"_s, u"ombrel_imap_resource_1"_s, u"ombrel_maildir_resource_0"_s}
        << QStringList{u"Local (Maildir)"_s, u"Work (IMAP)"_s, u"Old mail (Mailbox)"_s, u"Mixed"_s, u"Mixed two (Mixedmaildir)"_s, u"News"_s};
    QTest::newRow("a saved POP3 account is still not listed")
        << QStringList{u"ombrel_pop3_resource_0"_s}
        << sorted;
}

void AccountConfigOrderDialogTest::listedAccounts()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, shown);

    m_settings->setOrder(saved);
    auto dlg = dialog();
    QCOMPARE(dlg->windowTitle(), u"Edit Accounts Order"_s);
    QCOMPARE(labels(dlg->findChild<QListWidget *>(u"accountList"_s)), shown);
}

void AccountConfigOrderDialogTest::customOrderSwitch()
{
    m_settings->setEnableAccountOrder(false);
    auto dlg = dialog();
    auto *box = dlg->findChild<QCheckBox *>(u"enableAccountOrderCheckBox"_s);
    auto *list = dlg->findChild<QListWidget *>(u"accountList"_s);
    auto *up = dlg->findChild<QPushButton *>(u"upButton"_s);
    auto *down = dlg->findChild<QPushButton *>(u"downButton"_s);
    QVERIFY(!box->isChecked());
    QVERIFY(!list->isEnabled());
    QVERIFY(!up->isEnabled());
    QVERIFY(!down->isEnabled());

    // With the first row current, switching on enables only the down button, so the checks below
    // show that the buttons depend on the row as well as on the switch.
    list->setCurrentRow(0);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(list->isEnabled());
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!list->isEnabled());
    QVERIFY(!down->isEnabled());
}

void AccountConfigOrderDialogTest::moveButtons()
{
    auto dlg = dialog();
    auto *list = dlg->findChild<QListWidget *>(u"accountList"_s);
    auto *up = dlg->findChild<QPushButton *>(u"upButton"_s);
    auto *down = dlg->findChild<QPushButton *>(u"downButton"_s);
    // Fresh settings have the custom order on, so the list is enabled; both buttons are off
    // because no row is current yet.
    QVERIFY(list->isEnabled());
    QVERIFY(!up->isEnabled());
    QVERIFY(!down->isEnabled());

    list->setCurrentRow(1);
    QVERIFY(up->isEnabled());
    QVERIFY(down->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->currentItem()->text(), u"Old mail (Mailbox)"_s);
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());

    // After the first move the list reads Old mail, Work, Local, Mixed, Mixed two, News. Row 6 - 2
    // = 4 is Mixed two, which moves to the last row, 5.
    list->setCurrentRow(list->count() - 2);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(list->currentRow(), list->count() - 1);
    QCOMPARE(list->currentItem()->text(), u"Mixed two (Mixedmaildir)"_s);
    QVERIFY(up->isEnabled());
    QVERIFY(!down->isEnabled());
    QCOMPARE(list->count(), 6);
}

void AccountConfigOrderDialogTest::storedOnOk_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QByteArray>("fixture");

    QTest::newRow("custom order on, repeated entry written once")
        << QStringList{u"ombrel_maildir_resource_0"_s, u"ombrel_imap_resource_1"_s, u"ombrel_maildir_resource_0"_s} << true
        << "accountorder-custom.rc"_ba;
    QTest::newRow("custom order off, removed account dropped")
        << QStringList{u"ombrel_imap_resource_9"_s, u"ombrel_maildir_resource_0"_s} << false << "accountorder-off.rc"_ba;
}

void AccountConfigOrderDialogTest::storedOnOk()
{
    QFETCH(QStringList, saved);
    QFETCH(bool, custom);
    QFETCH(QByteArray, fixture);

    m_settings->setOrder(saved);
    auto dlg = dialog();
    auto *list = dlg->findChild<QListWidget *>(u"accountList"_s);
    // Both data rows show Local, Work, Old mail and so on, so this moves Old mail above Work.
    list->setCurrentRow(2);
    QTest::mouseClick(dlg->findChild<QPushButton *>(u"upButton"_s), Qt::LeftButton);
    // The switch goes off only after the move, because it disables the buttons and a click on a
    // disabled button does nothing.
    if (!custom) {
        QTest::mouseClick(dlg->findChild<QCheckBox *>(u"enableAccountOrderCheckBox"_s), Qt::LeftButton);
    }
    QPushButton *ok = dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    // Comparing the whole file also catches entries that should not have been written.
    QCOMPARE(fileContent(settingsFile()), fileContent(QFINDTESTDATA(u"data/"_s + QString::fromLatin1(fixture))));
}

void AccountConfigOrderDialogTest::cancelKeepsSettings()
{
    auto dlg = dialog();
    auto *list = dlg->findChild<QListWidget *>(u"accountList"_s);
    list->setCurrentRow(2);
    QTest::mouseClick(dlg->findChild<QPushButton *>(u"upButton"_s), Qt::LeftButton);
    QTest::mouseClick(dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    // The move was made in the dialog alone: the order is still the empty default, and no settings
    // file has appeared since init() removed it.
    QVERIFY(m_settings->order().isEmpty());
    QVERIFY(!QFile::exists(settingsFile()));
}

void AccountConfigOrderDialogTest::immutableOrder()
{
    // The [$i] mark makes the entry immutable. The file is written after init() has loaded the
    // settings, hence the second load().
    setFileContent(settingsFile(), "[AccountOrder]\norder[$i]=ombrel_news_resource_0\n"_ba);
    m_settings->load();
    auto dlg = dialog();
    auto *list = dlg->findChild<QListWidget *>(u"accountList"_s);
    QCOMPARE(list->item(0)->text(), u"News"_s);
    list->setCurrentRow(2);
    QTest::mouseClick(dlg->findChild<QPushButton *>(u"upButton"_s), Qt::LeftButton);
    QTest::mouseClick(dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    // OK still accepts the dialog, but the moved order does not replace the locked one.
    QCOMPARE(m_settings->order(), QStringList{u"ombrel_news_resource_0"_s});
}

void AccountConfigOrderDialogTest::windowSize()
{
    {
        auto dlg = dialog();
        QCOMPARE(dlg->size(), QSize(500, 150));
        dlg->resize(620, 280);
    }
    // Read only after the block above has destroyed the first dialog, so the size must be stored
    // by then.
    const ZvSharedConfig::Ptr state = ZvSharedConfig::openStateConfig();
    QCOMPARE(ZvConfigGroup(state, u"AccountConfigOrderDialog"_s).readEntry(u"Size"_s, QSize()), QSize(620, 280));
    auto again = dialog();
    QCOMPARE(again->size(), QSize(620, 280));
}

void AccountConfigOrderDialogTest::picture()
{
    auto dlg = dialog();
    // A middle row enables both move buttons, so the picture shows them in their active look.
    dlg->findChild<QListWidget *>(u"accountList"_s)->setCurrentRow(1);
    QVERIFY(dlg->grab().save(u"accountconfigorderdialog.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(dlg.get());
}

void AccountConfigOrderDialogTest::tabFollowsTheScreen()
{
    auto dlg = dialog();
    // A disabled button is left out of the tab chain; with row 1 current both move buttons take
    // part in it.
    dlg->findChild<QListWidget *>(u"accountList"_s)->setCurrentRow(1);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(dlg.get());
}

TRAVIK_TEST_MAIN(AccountConfigOrderDialogTest)
#include "accountconfigorderdialogtest.moc"
