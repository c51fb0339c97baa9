/*
 * Drives the redirect dialog through its own widgets and checks what its accessors then report.
 * Before each test the fixture resets the store, the kernel and the transport manager and fills
 * them with two contacts and two transports, so selection rows, ids and completions are
 * predictable. The free helpers find widgets by object name or button label, and a scoped handler
 * answers the nested address-selection dialog in place of a user. Slots ending in _data supply the
 * rows that the slot of the same base name fetches, so column names and types must agree between
 * the two.
 */
#include "kernel/kernel.h"
#include "kernel/redirectdialog.h"

#include "support/messageboxrecorder.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"
#include "support/testhost.h"

#include "halvex/addresseelineedit.h"
#include "ombrel/store.h"
#include "ombrelwidgets/emailaddressselectiondialog.h"
#include "sendro/transportmanager.h"
#include "zvcontacts/addressee.h"
#include "zvidentity/identitymanager.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

using namespace Qt::StringLiterals;
using Travik::RedirectDialog;

namespace
{
// The name belongs to the widget around an address line, and the line edit is looked up inside it.
// A widget of that name must exist, since the first result is dereferenced at once.
QLineEdit *line(RedirectDialog &dialog, const QString &name)
{
    return dialog.findChild<QWidget *>(name)->findChild<QLineEdit *>();
}

// Compares the whole label, including the mnemonic ampersand, so it relies on the untranslated
// text. Returns null when no button matches.
QPushButton *actionButton(RedirectDialog &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

QPushButton *sendNow(RedirectDialog &dialog)
{
    return actionButton(dialog, u"&Send Now"_s);
}

QPushButton *sendLater(RedirectDialog &dialog)
{
    return actionButton(dialog, u"Send &Later"_s);
}

// Answers the address-selection dialog while it lives: picks the given rows
// and accepts, or cancels when rows is null.
class SelectionAnswer
{
public:
    // The handler captures this, so the object has to stay in place and outlive every selection
    // dialog opened meanwhile. The rows are captured by value.
    explicit SelectionAnswer(std::optional<QList<int>> rows)
    {
        m_previous = Ombrel::EmailAddressSelectionDialog::setExecHandler([rows, this](Ombrel::EmailAddressSelectionDialog *dialog) {
            ++calls;
            // Noted while the dialog exists; by the time a test looks at it, the dialog is gone.
            multiSelection = dialog->view()->view()->selectionMode() == QAbstractItemView::MultiSelection;
            // No value means cancel, while an empty list goes on to accept with nothing selected.
            if (!rows) {
                return int(QDialog::Rejected);
            }
            for (int row : *rows) {
                // Select adds to the current selection without clearing it, so for rows {0, 1}
                // both stay selected.
                dialog->view()->view()->selectionModel()->select(dialog->view()->view()->model()->index(row, 0),
                                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            return int(QDialog::Accepted);
        });
    }
    ~SelectionAnswer()
    {
        // Puts back the handler that was in force before, so later tests don't call into a
        // destroyed object.
        Ombrel::EmailAddressSelectionDialog::setExecHandler(m_previous);
    }
    int calls = 0;
    bool multiSelection = false;

private:
    Ombrel::EmailAddressSelectionDialog::ExecHandler m_previous;
};
}

class RedirectDialogTest : public QObject
{
    Q_OBJECT
private:
    // Made anew in init() and dropped in cleanup(). Tests compare the dialog with its identities
    // and its config object.
    std::unique_ptr<TravikTest::TestHost> mHost;
    // The ids that addTransport() returned; -1 until init() has run.
    int mSmtp = -1;
    int mBackup = -1;

private Q_SLOTS:
    // Qt Test calls this before every data row, not just once per slot, so a row can't see
    // contacts, transports or recent addresses left by the one before.
    void init()
    {
        Ombrel::Store *store = Ombrel::Store::instance();
        store->reset();
        Travik::Kernel::resetSelf();
        ZvContacts::Addressee alice;
        alice.setNameFromString(u"Alice Archer"_s);
        alice.insertEmail(u"alice@example.com"_s, true);
        store->addContact(alice);
        ZvContacts::Addressee bob;
        // The comma makes quoting necessary: the expected strings show this contact as "Bob, Jr."
        // in quotes before the address. In the selection data Alice is row 0 and Bob is row 1.
        bob.setNameFromString(u"Bob, Jr."_s);
        bob.insertEmail(u"bob@example.org"_s, true);
        store->addContact(bob);
        mHost = std::make_unique<TravikTest::TestHost>();
        Sendro::TransportManager::resetSelf();
        // Added before the backup because identityAndTransport() expects a new dialog to start on
        // this transport.
        mSmtp = Sendro::TransportManager::self()->addTransport(Sendro::Transport(-1, u"SMTP"_s, u"smtp.example.org"_s));
        mBackup = Sendro::TransportManager::self()->addTransport(Sendro::Transport(-1, u"Backup"_s, u"backup.example.org"_s));
    }

    // Also runs after a failed check, so the host doesn't reach into the next test.
    void cleanup()
    {
        mHost.reset();
    }

    // Only the To line decides: a filled Cc or Bcc doesn't enable the send buttons, and three
    // blanks in To count as empty.
    void buttonEnabling_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("bcc");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all empty") << QString() << QString() << QString() << false;
        QTest::newRow("only Cc") << QString() << u"c@example.com"_s << QString() << false;
        QTest::newRow("only Bcc") << QString() << QString() << u"b@example.com"_s << false;
        QTest::newRow("To of blanks, Cc filled") << u"   "_s << u"c@example.com"_s << u"b@example.com"_s << false;
        QTest::newRow("To filled") << u"a@example.com"_s << QString() << QString() << true;
        QTest::newRow("To with blanks around") << u"  a@example.com "_s << QString() << QString() << true;
    }

    void tabFollowsTheScreen_data()
    {
        QTest::addColumn<RedirectDialog::SendMode>("mode");
        QTest::newRow("send now") << RedirectDialog::SendNow;
        QTest::newRow("send later") << RedirectDialog::SendLater;
    }
    void tabFollowsTheScreen()
    {
        QFETCH(RedirectDialog::SendMode, mode);
        RedirectDialog dialog(mode);
        // With To empty the send buttons are disabled, and a disabled widget is not a stop for the
        // Tab key. Filling it brings both buttons into the chain.
        line(dialog, u"to"_s)->setText(u"ann@example.org"_s);
        dialog.show();
        // Keyboard focus moves only in an active window, so being merely visible is not enough
        // here.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog);
    }

    void buttonEnabling()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, bcc);
        QFETCH(bool, enabled);
        RedirectDialog dialog(RedirectDialog::SendNow);
        // A fresh dialog has no recipient, so both buttons must start out disabled, whatever the
        // row says.
        QVERIFY(!sendNow(dialog)->isEnabled());
        QVERIFY(!sendLater(dialog)->isEnabled());
        line(dialog, u"cc"_s)->setText(cc);
        line(dialog, u"bcc"_s)->setText(bcc);
        // To is set last, so the state checked next is reached with Cc and Bcc already filled.
        line(dialog, u"to"_s)->setText(to);
        QCOMPARE(sendNow(dialog)->isEnabled(), enabled);
        QCOMPARE(sendLater(dialog)->isEnabled(), enabled);
        QCOMPARE(dialog.to(), to);
        QCOMPARE(dialog.cc(), cc);
        QCOMPARE(dialog.bcc(), bcc);
    }

    void acceptDirectly_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks only") << u"  \t "_s << false;
        QTest::newRow("an address") << u"a@example.com"_s << true;
        QTest::newRow("two addresses") << u"a@example.com, b@example.com"_s << true;
    }

    // Calls accept() directly, which goes past the disabled buttons, so the dialog itself has to
    // refuse an empty To line.
    void acceptDirectly()
    {
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        // Has to exist before accept() so that the error box is recorded.
        MessageBoxRecorder boxes;
        RedirectDialog dialog(RedirectDialog::SendLater);
        line(dialog, u"to"_s)->setText(to);
        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        dialog.accept();
        // Exactly one of the two happens: for "  \t " there is no accepted signal and one box, for
        // a real address one signal and no box.
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        QCOMPARE(boxes.count(), accepted ? 0 : 1);
        if (!accepted) {
            QCOMPARE(boxes.last().type, ZvMessageBox::Error);
            QCOMPARE(boxes.last().text, u"You cannot redirect the message without an address."_s);
            QCOMPARE(boxes.last().title, u"Empty Redirection Address"_s);
            QCOMPARE(boxes.last().parent, &dialog);
        }
        // No send button was pressed, so the mode given to the constructor stands in either case.
        QCOMPARE(dialog.sendMode(), RedirectDialog::SendLater);
    }

    void modes_data()
    {
        // Modes are plain numbers here: 0 is SendNow and 1 is SendLater, as the casts and
        // default-button checks in modes() rely on.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("press"); // "now", "later", "cancel"
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("finalMode");
        // The pressed button overrides the opening mode: opened with 0 and sent with "later", the
        // dialog ends with mode 1. Cancelling leaves the mode as it was.
        QTest::newRow("opened for now, sent later") << 0 << u"later"_s << int(QDialog::Accepted) << 1;
        QTest::newRow("opened for later, sent now") << 1 << u"now"_s << int(QDialog::Accepted) << 0;
        QTest::newRow("opened for later, cancelled") << 1 << u"cancel"_s << int(QDialog::Rejected) << 1;
        QTest::newRow("opened for now, cancelled") << 0 << u"cancel"_s << int(QDialog::Rejected) << 0;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(int, finalMode);
        RedirectDialog dialog(static_cast<RedirectDialog::SendMode>(mode));
        QCOMPARE(dialog.windowTitle(), u"Redirect Message"_s);
        // The opening mode picks the default button, and only one of the two may have it.
        QCOMPARE(sendNow(dialog)->isDefault(), mode == 0);
        QCOMPARE(sendLater(dialog)->isDefault(), mode == 1);
        QCOMPARE(dialog.sendMode(), static_cast<RedirectDialog::SendMode>(mode));
        // Without an address the send buttons are disabled, and click() on a disabled button does
        // nothing.
        line(dialog, u"to"_s)->setText(u"a@example.com"_s);
        if (press == u"now"_s) {
            sendNow(dialog)->click();
        } else if (press == u"later"_s) {
            sendLater(dialog)->click();
        } else {
            dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        }
        QCOMPARE(dialog.result(), result);
        QCOMPARE(int(dialog.sendMode()), finalMode);
    }

    void identityAndTransport()
    {
        // Added before the dialog is built, so that its identity combo box can list it.
        const uint second = mHost->identities()->addIdentity(
            ZvIdentityManagementCore::Identity(u"second"_s, u"Second"_s, u"second@example.org"_s));
        RedirectDialog dialog;
        QCOMPARE(dialog.transportId(), mSmtp);
        QCOMPARE(dialog.identity(), mHost->identities()->defaultIdentity().uoid());
        // The boxes are told apart by position alone: the first is used for the identity, the
        // second for the transport. Another combo box, or another creation order in the dialog,
        // breaks this test.
        const QList<QComboBox *> combos = dialog.findChildren<QComboBox *>();
        QCOMPARE(combos.size(), 2);
        // findText() gives -1 for a missing entry, which would deselect the box and show up in the
        // comparison of identities below.
        combos.at(0)->setCurrentIndex(combos.at(0)->findText(u"second"_s));
        combos.at(1)->setCurrentIndex(combos.at(1)->findText(u"Backup"_s));
        QCOMPARE(dialog.identity(), second);
        QCOMPARE(dialog.transportId(), mBackup);
    }

    void addressSelection_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QList<int>>>("rows");
        QTest::addColumn<QString>("result");
        // Picked addresses are appended to what was typed, joined by a comma and a blank, in row
        // order.
        QTest::newRow("typed text, two picked")
            << u"carol@example.net"_s << std::optional<QList<int>>(QList<int>{0, 1})
            << u"carol@example.net, Alice Archer <alice@example.com>, \"Bob, Jr.\" <bob@example.org>"_s;
        // With nothing typed, the result must not begin with a separator.
        QTest::newRow("empty line, one picked") << QString() << std::optional<QList<int>>(QList<int>{1})
                                                << u"\"Bob, Jr.\" <bob@example.org>"_s;
        QTest::newRow("cancelled") << u"carol@example.net"_s << std::optional<QList<int>>() << u"carol@example.net"_s;
        QTest::newRow("accepted with nothing picked") << u"carol@example.net"_s << std::optional<QList<int>>(QList<int>{})
                                                      << u"carol@example.net"_s;
    }

    void addressSelection()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QList<int>>, rows);
        QFETCH(QString, result);
        // Installed before the click, because the click opens the selection dialog.
        SelectionAnswer answer(rows);
        RedirectDialog dialog;
        QLineEdit *bcc = line(dialog, u"bcc"_s);
        bcc->setText(typed);
        // Starts from an unmodified line, so a set flag can only come from the selection.
        bcc->setModified(false);
        dialog.findChild<QWidget *>(u"bcc"_s)->findChild<QPushButton *>(u"addressSelectionButton"_s)->click();
        // The click has run the whole selection by the time it returns, so no waiting is needed.
        QCOMPARE(answer.calls, 1);
        QVERIFY(answer.multiSelection);
        QCOMPARE(dialog.bcc(), result);
        // Accepting marks the line as modified even when nothing was picked and the text is
        // unchanged; cancelling leaves the flag clear.
        QCOMPARE(bcc->isModified(), rows.has_value());
        // The selection dialog is gone.
        QVERIFY(dialog.findChildren<Ombrel::EmailAddressSelectionDialog *>().isEmpty());
    }

    void completion_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("contact by name") << u"ali"_s << QStringList{u"Alice Archer <alice@example.com>"_s};
        QTest::newRow("contact by address") << u"bob@"_s << QStringList{u"\"Bob, Jr.\" <bob@example.org>"_s};
        // Neither contact contains the letter d, so this row can be met only by the recent address
        // that completion() adds.
        QTest::newRow("recent address first") << u"d"_s << QStringList{u"dave@example.net"_s};
        QTest::newRow("nothing") << u"zz"_s << QStringList();
    }

    void completion()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, offered);
        RedirectDialog dialog;
        // The cast yields null for a plain QLineEdit, and the check after it stops the test before
        // the pointer is used.
        auto *edit = qobject_cast<Halvex::AddresseeLineEdit *>(line(dialog, u"to"_s));
        QVERIFY(edit);
        QVERIFY(edit->completionEnabled());
        // Compares pointers: recent addresses must go to the very config object the test host
        // owns.
        QCOMPARE(edit->recentAddressConfig(), mHost->config().get());
        edit->addRecentAddresses(u"dave@example.net"_s);
        QCOMPARE(edit->completionsFor(prefix), offered);
    }

    // Without an icon theme each address line's selection button shows
    // "…", no wider than it is tall, as with its icon; its name says which
    // line it fills.
    void selectionButtons()
    {
        RedirectDialog dialog(RedirectDialog::SendNow);
        dialog.show();
        // Widths and heights are compared below, so the layout must have been applied to a shown
        // window first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList names;
        for (const QString &name : {u"to"_s, u"cc"_s, u"bcc"_s}) {
            auto *button = dialog.findChild<QWidget *>(name)->findChild<QPushButton *>(u"addressSelectionButton"_s);
            QCOMPARE(button->text(), u"…"_s);
            QVERIFY2(button->width() <= button->height(), qPrintable(u"%1: %2x%3"_s.arg(name).arg(button->width()).arg(button->height())));
            names.append(TravikTest::spokenName(button));
        }
        // In the order of the loop above: To, Cc, Bcc.
        const QStringList expected{u"Resend-To: Use the Address-Selection Dialog"_s, u"Resend-Cc: Use the Address-Selection Dialog"_s,
                                   u"Resend-Bcc: Use the Address-Selection Dialog"_s};
        QCOMPARE(names, expected);
    }

    void picture()
    {
        RedirectDialog dialog(RedirectDialog::SendLater);
        // Long names and addresses put the lines under strain before their readability is checked.
        line(dialog, u"to"_s)
            ->setText(u"\"Archer, Alice (Accounts Receivable)\" <alice.archer@accounts.example.com>, Bob Builder <bob@example.org>"_s);
        line(dialog, u"cc"_s)->setText(u"Carol Cartwright <carol.cartwright@very-long-subdomain.example.co.uk>"_s);
        line(dialog, u"bcc"_s)->setText(u"archive@example.net"_s);
        dialog.adjustSize();
        const QString dir = QStringLiteral(TRAVIK_PICTURE_DIR);
        // save() doesn't create directories and would just return false.
        QDir().mkpath(dir);
        QVERIFY(dialog.grab().save(dir + u"/redirectdialog.png"_s));
        // Comes after saving, so the picture is there to look at even when this check fails.
        TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
    }
};

TRAVIK_TEST_MAIN(RedirectDialogTest)

#include "redirectdialogtest.moc"
