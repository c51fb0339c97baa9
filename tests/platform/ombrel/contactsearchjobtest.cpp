/*
 * Runs contact searches, contact additions and address parsing, with a shared Store that is reset
 * and given the same three contacts before each test. The helpers build a contact and run a search
 * job to its end, returning what it found. Tables of criteria and expected names cover the
 * matching rules; the other tests cover categories, when the result signal comes, refusal of a
 * duplicate address and a failure ordered from the store.
 */
#include "ombrel/contactsearchjob.h"
#include "ombrel/store.h"

#include "support/testenvironment.h"

#include <QSignalSpy>

using namespace Ombrel;

namespace
{
ZvContacts::Addressee contact(const QString &name, const QStringList &emails, const QStringList &categories = {})
{
    ZvContacts::Addressee addressee;
    addressee.setNameFromString(name);
    for (const QString &email : emails) {
        addressee.insertEmail(email);
    }
    addressee.setCategories(categories);
    return addressee;
}

ZvContacts::Addressee::List search(ContactSearchJob::Criterion criterion, const QString &value,
                                   ContactSearchJob::Match match, int limit = -1)
{
    auto *job = new ContactSearchJob;
    job->setQuery(criterion, value, match);
    job->setLimit(limit);
    ZvContacts::Addressee::List found;
    // The contacts are taken out while the result signal is being handled, as a job deletes itself
    // after finishing unless setAutoDelete(false) was called. The caller is not told of an error.
    QObject::connect(job, &ZvJob::result, [&found](ZvJob *j) {
        found = static_cast<ContactSearchJob *>(j)->contacts();
    });
    job->exec();
    return found;
}
} // namespace

class ContactSearchJobTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Store::instance()->reset();
        // The order of adding matters: the table lists "Anna Berg" before "Anna Holm", and with a
        // limit of 1 only the first is expected.
        Store::instance()->addContact(contact(QStringLiteral("Anna Berg"), {QStringLiteral("anna@example.org")}, {QStringLiteral("Work")}));
        Store::instance()->addContact(contact(QStringLiteral("Bo Lund"), {QStringLiteral("bo@example.org"), QStringLiteral("bo@home.example")}));
        Store::instance()->addContact(contact(QStringLiteral("Anna Holm"), {QStringLiteral("holm@example.net")}));
    }

    void search_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("match");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("names");
        // The match numbers are cast to Match in search(): the rows use 0 for the whole value, 1
        // for its start and 2 for any part. Email ignores case here, whereas the exact name
        // further down does not.
        QTest::newRow("email exact, other case") << int(ContactSearchJob::Email) << "ANNA@example.org" << 0 << -1 << QStringList{QStringLiteral("Anna Berg")};
        QTest::newRow("second address") << int(ContactSearchJob::Email) << "bo@home.example" << 0 << 1 << QStringList{QStringLiteral("Bo Lund")};
        QTest::newRow("email partial is no exact match") << int(ContactSearchJob::Email) << "anna@" << 0 << -1 << QStringList{};
        QTest::newRow("email starts with") << int(ContactSearchJob::Email) << "anna@" << 1 << -1 << QStringList{QStringLiteral("Anna Berg")};
        QTest::newRow("name contains") << int(ContactSearchJob::Name) << "Anna" << 2 << -1 << QStringList{QStringLiteral("Anna Berg"), QStringLiteral("Anna Holm")};
        QTest::newRow("limit") << int(ContactSearchJob::Name) << "Anna" << 2 << 1 << QStringList{QStringLiteral("Anna Berg")};
        QTest::newRow("name exact is case-sensitive") << int(ContactSearchJob::Name) << "anna berg" << 0 << -1 << QStringList{};
        // An empty string is part of every name, so without a rule of its own this row would list
        // all three contacts.
        QTest::newRow("empty value finds nothing") << int(ContactSearchJob::NameOrEmail) << "" << 2 << -1 << QStringList{};
    }
    void search()
    {
        QFETCH(int, criterion);
        QFETCH(QString, value);
        QFETCH(int, match);
        QFETCH(int, limit);
        QFETCH(QStringList, names);
        QStringList found;
        // The leading :: picks the helper above, since inside the class the slot search() hides
        // it.
        for (const auto &c : ::search(ContactSearchJob::Criterion(criterion), value, ContactSearchJob::Match(match), limit)) {
            found << c.name();
        }
        QCOMPARE(found, names);
    }

    void categories()
    {
        const auto found = ::search(ContactSearchJob::Email, QStringLiteral("anna@example.org"), ContactSearchJob::ExactMatch);
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first().hasCategory(QStringLiteral("Work")));
        QVERIFY(!found.first().hasCategory(QStringLiteral("work")));
    }

    // The job reports on a later turn of the event loop, not inside start().
    void resultIsAsynchronous()
    {
        auto *job = new ContactSearchJob;
        job->setQuery(ContactSearchJob::Email, QStringLiteral("bo@example.org"));
        QSignalSpy spy(job, &ZvJob::result);
        job->start();
        // The spy is connected before start(), so a signal sent too early would show up here as a
        // count of 1.
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait());
    }

    void addContact()
    {
        ZvContacts::Addressee added;
        added.setNameFromString(QStringLiteral("\"Cleo Dahl\""));
        added.insertEmail(QStringLiteral("cleo@example.org"), true);
        // No collection with id 999 is added here, yet the job is expected to succeed.
        auto *job = new AddContactJob(added, Collection(999));
        job->showMessageBox(false);
        QVERIFY(job->exec());
        QCOMPARE(::search(ContactSearchJob::Email, QStringLiteral("cleo@example.org"), ContactSearchJob::ExactMatch).first().name(),
                 QStringLiteral("Cleo Dahl"));
        // The same address again is refused.
        auto *again = new AddContactJob(added, Collection());
        QVERIFY(!again->exec());
    }

    void failOnDemand()
    {
        Store::instance()->failNextJob("ContactSearchJob", Job::ConnectionFailed, QStringLiteral("down"));
        auto *job = new ContactSearchJob;
        job->setQuery(ContactSearchJob::Email, QStringLiteral("bo@example.org"));
        // The error and the contacts are read after exec() has returned, when the job has
        // finished, so it must stay alive and be deleted by hand.
        job->setAutoDelete(false);
        QVERIFY(!job->exec());
        QCOMPARE(job->error(), int(Job::ConnectionFailed));
        QCOMPARE(job->errorString(), QStringLiteral("down"));
        QVERIFY(job->contacts().isEmpty());
        delete job;
        // The ordered failure is used up by one job; the same search now finds its contact.
        QCOMPARE(::search(ContactSearchJob::Email, QStringLiteral("bo@example.org"), ContactSearchJob::ExactMatch).size(), 1);
    }

    void parseEmailAddress_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::newRow("angle") << "Anna Berg <anna@example.org>" << "Anna Berg" << "anna@example.org";
        // The comma inside the quotes belongs to the name, and the quotes themselves are dropped.
        QTest::newRow("quoted") << "\"Berg, Anna\" <anna@example.org>" << "Berg, Anna" << "anna@example.org";
        QTest::newRow("bare") << "anna@example.org" << "" << "anna@example.org";
        // With no angle brackets the text in parentheses serves as the name.
        QTest::newRow("comment") << "anna@example.org (Anna)" << "Anna" << "anna@example.org";
    }
    void parseEmailAddress()
    {
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QString parsedName;
        QString parsedEmail;
        ZvContacts::Addressee::parseEmailAddress(raw, parsedName, parsedEmail);
        QCOMPARE(parsedName, name);
        QCOMPARE(parsedEmail, email);
    }
};

TRAVIK_TEST_GUILESS_MAIN(ContactSearchJobTest)
#include "contactsearchjobtest.moc"
