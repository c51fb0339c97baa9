/*
 * Tests the filter action that turns the addresses in a message header into contacts of an address
 * book: how it reads and writes its stored arguments, what a run adds to the store, and how its
 * editor shows and returns the settings. Before each test init() rebuilds the shared store with
 * two writable books and one read-only book, whose ids the tests put into the arguments. A run
 * leads from makeItem() and makeAction() through process() to the store, where describe() flattens
 * each contact into one string to compare. The contacts are added by jobs that go on after
 * process() returns, so the store has to be polled before it is read.
 */
#include "filters/filteractionaddtoaddressbook.h"
#include "filters/itemcontext.h"
#include "support/testenvironment.h"

#include "ombrel/item.h"
#include "ombrel/store.h"
#include "ombrelwidgets/collectioncombobox.h"
#include "ombrelwidgets/tagwidget.h"
#include "zvcontacts/addressee.h"
#include "zvmime/message.h"
#include "zvwidgets/zvcombobox.h"

#include <QLabel>
#include <QSignalSpy>

#include <memory>

using namespace Travik;

namespace
{
// The header lines passed in end with a newline of their own, so the one put before "body" makes
// the blank line that separates headers from body.
Ombrel::Item makeItem(const QByteArray &headers)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent(headers + "\nbody\n");
    message->parse();
    Ombrel::Item item(ZvMime::Message::mimeType());
    item.setId(7);
    item.setMessagePayload(message);
    return item;
}

// Sets the action up through argsFromString(), so the tests of a run and of the editor also depend
// on the reading that storedForms() checks.
std::unique_ptr<FilterActionAddToAddressBook> makeAction(const QString &args)
{
    auto action = std::make_unique<FilterActionAddToAddressBook>();
    action->argsFromString(args);
    return action;
}

QString describe(const ZvContacts::Addressee &contact)
{
    QStringList mails;
    for (const ZvContacts::Email &email : contact.emailList()) {
        mails.append(email.mail() + (email.isPreferred() ? QStringLiteral("*") : QString()));
    }
    return contact.name() + QLatin1Char('|') + mails.join(QLatin1Char(',')) + QLatin1Char('|') + contact.categories().join(QLatin1Char(';'));
}
}

class FilterActionAddToAddressBookTest : public QObject
{
    Q_OBJECT
private:
    // Qt Test calls a _data() function before init(), so the rows cannot know these ids; they hold
    // %1 or a fixed number, and the test function fills in the real id.
    Ombrel::Collection mBook;
    Ombrel::Collection mOtherBook;

private Q_SLOTS:
    void init()
    {
        auto *store = Ombrel::Store::instance();
        store->reset();
        const Ombrel::Collection top = store->addResource(QStringLiteral("ombrel_contacts_resource_0"), QStringLiteral("Contacts"));
        mBook = store->addCollection(top, QStringLiteral("Friends"), Ombrel::Collection::AllRights, {ZvContacts::Addressee::mimeType()});
        mOtherBook = store->addCollection(top, QStringLiteral("Work"), Ombrel::Collection::AllRights, {ZvContacts::Addressee::mimeType()});
        // Has no rights at all, so the editor must leave it out: editor() expects two books
        // although three exist here.
        store->addCollection(top, QStringLiteral("Read only"), Ombrel::Collection::Rights(), {ZvContacts::Addressee::mimeType()});
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("first"); // read before stored, empty for none
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expectedArgs");
        QTest::addColumn<bool>("expectedEmpty");
        QTest::addColumn<QString>("expectedInfo");

        const QString unknown = QStringLiteral("Header type selected is unknown.");
        const QString noBook = QStringLiteral("No addressbook selected.");
        QTest::newRow("all three fields") << "" << "From\t12\tFriends;Family" << "From\t12\tFriends;Family" << false << "";
        QTest::newRow("no category field clears it") << "" << "To\t12" << "To\t12\t" << false << "";
        // A field that is left out is not treated alike for book and category. After "From\t7\tX",
        // reading "CC" keeps book 7 but drops category X, which gives "CC\t7\t".
        QTest::newRow("header word alone keeps the book") << "From\t7\tX" << "CC" << "CC\t7\t" << false << "";
        QTest::newRow("BCC") << "" << "BCC\t3\t" << "BCC\t3\t" << false << "";
        // The header word is matched with its case. An unknown one is stored as an empty field,
        // while the book and the category survive.
        QTest::newRow("lower-case header word is unknown") << "" << "from\t12\tX" << "\t12\tX" << true << unknown;
        QTest::newRow("garbled id means no book") << "" << "From\tabc\tX" << "From\t-1\tX" << true << noBook;
        QTest::newRow("empty id means no book") << "" << "To\t\tX" << "To\t-1\tX" << true << noBook;
        QTest::newRow("id with blanks reads as the number") << "" << "To\t 12 \tX" << "To\t12\tX" << false << "";
        QTest::newRow("negative id means no book") << "" << "To\t-5\tX" << "To\t-1\tX" << true << noBook;
        // The largest signed 64-bit number: the id must not pass through a narrower integer on its
        // way in or out.
        QTest::newRow("largest id") << "" << "To\t9223372036854775807\tX" << "To\t9223372036854775807\tX" << false << "";
        QTest::newRow("nothing known") << "" << "x\t-1" << "\t-1\t" << true << unknown + QLatin1Char('\n') + noBook;
        QTest::newRow("extra fields are dropped") << "" << "From\t1\tA\tB" << "From\t1\tA" << false << "";
    }
    void storedForms()
    {
        QFETCH(QString, first);
        QFETCH(QString, stored);
        FilterActionAddToAddressBook action;
        // An empty string is itself a form that could be read, so it is skipped here to leave the
        // action fresh.
        if (!first.isEmpty()) {
            action.argsFromString(first);
        }
        action.argsFromString(stored);
        QTEST(action.argsAsString(), "expectedArgs");
        QTEST(action.argsAsStringReal(), "expectedArgs");
        QTEST(action.isEmpty(), "expectedEmpty");
        QTEST(action.informationAboutNotValidAction(), "expectedInfo");
    }

    void freshAction()
    {
        FilterActionAddToAddressBook action;
        QCOMPARE(action.name(), QStringLiteral("add to address book"));
        QCOMPARE(action.label(), QStringLiteral("Add to Address Book"));
        QVERIFY(action.isEmpty());
        QCOMPARE(action.informationAboutNotValidAction(), QStringLiteral("Header type selected is unknown.\nNo addressbook selected."));
        // A fresh action carries a default category. Reading arguments replaces it even when they
        // name none, as the "To\t12" row shows.
        QCOMPARE(action.argsAsString(), QStringLiteral("\t-1\tQuelby Filter"));
        QCOMPARE(action.requiredPart(), SearchRule::EnvelopePart);
        action.argsFromString(QStringLiteral("From\t4\t<b>&"));
        QCOMPARE(action.displayString(), QStringLiteral("Add to Address Book \"From\t4\t&lt;b&gt;&amp;\""));
    }

    void process_data()
    {
        QTest::addColumn<QString>("args"); // %1: the address book
        QTest::addColumn<QByteArray>("headers");
        // The return code as a number: 2 in the rows where the header and the book are usable,
        // even if no contact is added, and 4 where one of them is missing.
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<QStringList>("expectedContacts");

        const QByteArray headers = "From: Ann Smith <ann@example.org>\n"
                                   "To: \"Bob, Jr.\" <bob@example.org>, carl@example.org\n"
                                   "Cc: Dora <dora@example.org>\n"
                                   "Subject: hi\n";
        QTest::newRow("sender") << "From\t%1\tFriends" << headers << 2 << QStringList{QStringLiteral("Ann Smith|ann@example.org*|Friends")};
        QTest::newRow("two recipients") << "To\t%1\t" << headers << 2
                                        << QStringList{QStringLiteral("Bob, Jr.|bob@example.org*|"), QStringLiteral("|carl@example.org*|")};
        QTest::newRow("empty category between two") << "CC\t%1\tA;;B" << headers << 2 << QStringList{QStringLiteral("Dora|dora@example.org*|A;;B")};
        QTest::newRow("missing header") << "BCC\t%1\tX" << headers << 4 << QStringList();
        QTest::newRow("unknown header type") << "Sender\t%1\tX" << headers << 4 << QStringList();
        QTest::newRow("no address book") << "From\t-1\tX" << headers << 4 << QStringList();
        // The known contact sits in the other book and is written in lower case, so the lookup has
        // to cover more than the target book and ignore case.
        QTest::newRow("address already known") << "From\t%1\t" << QByteArray("From: Known <KNOWN@example.org>\n") << 2 << QStringList();
        // Both mentions belong to one run. The first wins, so the contact has no name although the
        // second mention gives one.
        QTest::newRow("same address twice") << "To\t%1\t" << QByteArray("To: eve@example.org, Eve <eve@example.org>\n") << 2
                                            << QStringList{QStringLiteral("|eve@example.org*|")};
    }
    void process()
    {
        QFETCH(QString, args);
        QFETCH(QByteArray, headers);
        QFETCH(QStringList, expectedContacts);
        auto *store = Ombrel::Store::instance();
        ZvContacts::Addressee known;
        known.setNameFromString(QStringLiteral("Known"));
        known.insertEmail(QStringLiteral("known@example.org"), true);
        store->addContact(known, mOtherBook.id());

        // The row with the fixed id -1 holds no %1, and arg() leaves its text unchanged.
        const auto action = makeAction(args.arg(mBook.id()));
        ItemContext context(makeItem(headers), false);
        QTEST(static_cast<int>(action->process(context, false)), "expectedResult");
        // The run changes the address book and not the mail, so nothing has to be written back to
        // the item.
        QVERIFY(!context.needsPayloadStore());
        QVERIFY(!context.needsFlagStore());

        // The jobs run on after process(); let every one of them finish.
        QTest::qWait(0);
        // A row that expects no contact passes this at the first try, so the wait before it is
        // what gives an unwanted contact time to show up.
        QTRY_COMPARE(store->contacts(mBook.id()).size(), expectedContacts.size());
        QStringList described;
        for (const ZvContacts::Addressee &contact : store->contacts(mBook.id())) {
            described.append(describe(contact));
        }
        QCOMPARE(described, expectedContacts);
        // The extra one is the known contact in the other book; a higher count would mean that a
        // contact went to a wrong book.
        QCOMPARE(store->contacts().size(), expectedContacts.size() + 1);
    }

    void editor()
    {
        const auto action = makeAction(QStringLiteral("To\t%1\tFriends;Family").arg(mOtherBook.id()));
        QWidget parent;
        QWidget *editor = action->createParamWidget(&parent);
        auto *header = editor->findChild<ZvComboBox *>(QStringLiteral("HeaderComboBox"));
        auto *category = editor->findChild<Ombrel::TagWidget *>(QStringLiteral("CategoryEdit"));
        auto *books = editor->findChild<Ombrel::CollectionComboBox *>(QStringLiteral("AddressBookComboBox"));
        QVERIFY(header && category && books);
        editor->resize(600, 70);
        QVERIFY(editor->grab().save(QStringLiteral("addtoaddressbookeditor.png")));
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("label_with_category"))->text(), QStringLiteral("with category"));
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("label_in_addressbook"))->text(), QStringLiteral("in address book"));

        QCOMPARE(header->count(), 4);
        QCOMPARE(header->currentText(), QStringLiteral("To"));
        QCOMPARE(category->selection().size(), 2);
        // Only address books that take new contacts are offered.
        QCOMPARE(books->count(), 2);
        QCOMPARE(books->currentCollection().id(), mOtherBook.id());
        QCOMPARE(books->property("collectionId").toLongLong(), mOtherBook.id());

        QSignalSpy modified(action.get(), &FilterAction::filterActionModified);
        header->setCurrentIndex(3);
        QCOMPARE(modified.count(), 1);
        // Book and category both change here, yet the count rises by one, from 1 to 2: just one of
        // these two changes made by code is signalled.
        books->setCurrentIndex(books->findData(mBook.id()));
        category->setSelection({Ombrel::Tag(QStringLiteral("Work"))});
        QCOMPARE(modified.count(), 2);

        // A second action reads the editor, so the values must come from the widgets and not from
        // the action that created them.
        FilterActionAddToAddressBook other;
        other.applyParamWidgetValue(editor);
        QCOMPARE(other.argsAsString(), QStringLiteral("BCC\t%1\tWork").arg(mBook.id()));

        // A book that is not offered any more is kept from the property.
        const auto unlisted = makeAction(QStringLiteral("From\t999\tX"));
        unlisted->setParamWidgetValue(editor);
        // Book 999 has no row in the box, so no row is current. Applying the editor must still
        // return 999, or opening a filter and saving it would lose its book.
        QCOMPARE(books->currentIndex(), -1);
        other.applyParamWidgetValue(editor);
        QCOMPARE(other.argsAsString(), QStringLiteral("From\t999\tX"));

        unlisted->clearParamWidget(editor);
        QCOMPARE(header->currentText(), QStringLiteral("From"));
    }
};

TRAVIK_TEST_MAIN(FilterActionAddToAddressBookTest)

#include "filteractionaddtoaddressbooktest.moc"
