// The add-tag action: its stored reference, tagging a stored message, the
// question about a vanished tag, and its editor following the tag listing.

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"
#include "filters/itemcontext.h"
#include "filters/mailfilter.h"
#include "support/filecontent.h"
#include "support/repairrecorder.h"
#include "support/sievecompiler.h"
#include "support/testenvironment.h"

#include "ombrel/store.h"
#include "ombrel/tagjobs.h"
#include "zvconfig/zvconfiggroup.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Takes the action from the dictionary of registered actions and reads the reference quietly. With
// the default argument the action has no tag set. The caller owns the result.
std::unique_ptr<FilterAction> addTag(const QString &args = QString())
{
    std::unique_ptr<FilterAction> action(FilterManager::filterActionDict()->value(u"add tag"_s)->create());
    action->argsFromString(args);
    return action;
}

// How far the filter manager's tag listing got when the action is used.
enum class Listing {
    NotYet, // the manager exists, its first listing has not arrived
    Arrived,
    // The fetch ended with an error. The manager still reports the listing as finished, but the
    // tags stay unknown.
    Failed,
};

const QByteArray kMessage = "From: alice@example.com\nSubject: invoice\n\nBody.\n";

// init() creates two tags, with the ids 1 and 2, so 99 names none. The reference is well formed
// all the same.
QString vanished()
{
    return u"ombrel:?tag=99"_s;
}

// Gives the entries in the order shown, so comparisons cover the order too.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts.append(combo->itemText(i));
    }
    return texts;
}
}

// Lets Listing be stored in a QVariant, as the columns of test data are. The macro has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Listing)

class FilterActionAddTagTest : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole test object, shared by all rows, so files of an earlier row are
    // still there when a later one runs.
    QTemporaryDir mDir;
    Ombrel::Collection mFolder;
    // Seeded in this order, so that names and URLs sort differently.
    Ombrel::Tag mZeta;
    // Zeta becomes "ombrel:?tag=1" and Alpha "ombrel:?tag=2"; the next tag a test adds gets 3.
    // Several tests spell these URLs out and depend on that order.
    Ombrel::Tag mAlpha;

    // The manager, with its tag listing as far as asked.
    FilterManager *manager(Listing listing)
    {
        // The failure has to be armed before instance() creates the manager, because the new
        // manager's first tag fetch is the job meant to fail.
        if (listing == Listing::Failed) {
            Ombrel::Store::instance()->failNextJob("TagFetchJob", 103, u"no tags today"_s);
        }
        FilterManager *manager = FilterManager::instance();
        if (listing != Listing::NotYet) {
            // The listing arrives through the event loop, so a spy set up after the manager was
            // created is still in time. For NotYet no events are processed here, and the listing
            // stays outstanding until a test waits for something.
            QSignalSpy listed(manager, &FilterManager::tagListingFinished);
            if (!listed.wait()) {
                // Null after a timeout makes the QVERIFY around the call fail in the test itself.
                return nullptr;
            }
        }
        return manager;
    }

    // Alpha's reference, "ombrel:?tag=2". It is built from the seeded tag and needs no manager.
    QString known() const
    {
        return mAlpha.url().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
    }

    void init()
    {
        // The manager goes before the store is emptied, so each test gets a new one that lists the
        // tags seeded below.
        resetFilterManagerForTests();
        Ombrel::Store *store = Ombrel::Store::instance();
        store->reset();
        mFolder = store->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        mZeta = store->addTag(u"Zeta"_s);
        mAlpha = store->addTag(u"Alpha"_s);
    }

    void cleanup()
    {
        resetFilterManagerForTests();
    }

    // The stored reference is kept as it was written, whatever the listing
    // says about it; only an interactive reading may replace it.
    void storedForm_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("empty");
        QTest::newRow("known tag") << Listing::Arrived << u"ombrel:?tag=2"_s << false;
        QTest::newRow("vanished tag after the listing") << Listing::Arrived << vanished() << false;
        QTest::newRow("any tag before the listing") << Listing::NotYet << vanished() << false;
        // Text that is not a tag URL still counts as a set reference: the action is not empty, and
        // the text is handed back unchanged.
        QTest::newRow("a name from an older file") << Listing::Arrived << u"Old name"_s << false;
        QTest::newRow("unset") << Listing::Arrived << QString() << true;
    }

    void storedForm()
    {
        QFETCH(Listing, listing);
        QFETCH(QString, args);
        QFETCH(bool, empty);
        QVERIFY(manager(listing));
        const auto action = addTag(args);
        // Checked for known, vanished and unlisted tags alike: a quiet reading never alters the
        // text, so writing the filter again loses nothing.
        QCOMPARE(action->argsAsString(), args);
        QCOMPARE(action->argsAsStringReal(), args);
        QCOMPARE(action->isEmpty(), empty);
        QCOMPARE(action->informationAboutNotValidAction(), u"add tag\nNo tag selected."_s);
    }

    // A filter file read and written again, before and after the listing,
    // quietly and interactively with the question cancelled: the same bytes.
    void filterFile_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<bool>("interactive");
        // The number of repair questions expected while the file is read.
        QTest::addColumn<int>("questions");
        QTest::newRow("quiet, before the listing") << Listing::NotYet << false << 0;
        QTest::newRow("quiet, after the listing") << Listing::Arrived << false << 0;
        // Until a listing is complete, an unknown tag cannot be told from one not yet listed, so
        // nothing is asked. The same holds for the failed listing in the next row.
        QTest::newRow("interactive, before the listing") << Listing::NotYet << true << 0;
        QTest::newRow("interactive, listing failed") << Listing::Failed << true << 0;
        // The vanished URL and the old name are both asked about.
        QTest::newRow("interactive, after the listing, cancelled") << Listing::Arrived << true << 2;
    }

    void filterFile()
    {
        QFETCH(Listing, listing);
        QFETCH(bool, interactive);
        QFETCH(int, questions);
        QVERIFY(manager(listing));
        const QByteArray fixture = fileContent(QFINDTESTDATA("data/addtag.filters"));
        QVERIFY(!fixture.isEmpty());
        const QString input = mDir.filePath(u"in.filters"_s);
        const QString output = mDir.filePath(u"out.filters"_s);
        // The output of the previous row may still lie there. Opened as a configuration, it could
        // leave old entries among the new ones.
        QFile::remove(output);
        setFileContent(input, fixture);

        // Set up before the reading, since the questions are asked while the filters are read.
        RepairRecorder repair;
        QStringList dropped;
        const QList<MailFilter *> filters =
            FilterImporterExporter::readFiltersFromConfig(ZvSharedConfig::openConfig(input, ZvConfig::SimpleConfig), interactive, dropped);
        QCOMPARE(repair.count(), questions);
        QCOMPARE(filters.size(), 1);
        FilterImporterExporter::writeFiltersToConfig(filters, ZvSharedConfig::openConfig(output, ZvConfig::SimpleConfig), false);
        // The filters read belong to the caller, and they must live until they have been written.
        qDeleteAll(filters);
        // Compared line by line, so a failure names the first line that differs instead of showing
        // two whole files.
        QCOMPARE(QString::fromUtf8(fileContent(output)).split(u'\n'), QString::fromUtf8(fixture).split(u'\n'));
    }

    // Tagging a stored message: against the manager's current list, or the
    // stored reference while no complete listing is known.
    void process_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("result");
        // The id of the tag the message must carry afterwards, or -1 if it must stay without one.
        QTest::addColumn<qint64>("tagged");
        QTest::newRow("known tag") << Listing::Arrived << u"ombrel:?tag=2"_s << int(FilterAction::Proceed) << qint64(2);
        QTest::newRow("vanished tag") << Listing::Arrived << vanished() << int(FilterAction::FailedProceed) << qint64(-1);
        // With no complete listing the reference itself is trusted to name a tag, so the message
        // is tagged with id 2 although the manager has not yet listed it.
        QTest::newRow("before the listing") << Listing::NotYet << u"ombrel:?tag=2"_s << int(FilterAction::Proceed) << qint64(2);
        QTest::newRow("listing failed") << Listing::Failed << u"ombrel:?tag=1"_s << int(FilterAction::Proceed) << qint64(1);
        QTest::newRow("a name is no tag") << Listing::Arrived << u"Zeta"_s << int(FilterAction::FailedProceed) << qint64(-1);
        // Using the reference unchecked goes no further than tag URLs: a plain name fails here as
        // well, although a tag called Zeta exists.
        QTest::newRow("a name is no tag before the listing") << Listing::NotYet << u"Zeta"_s << int(FilterAction::FailedProceed)
                                                             << qint64(-1);
        QTest::newRow("unset") << Listing::Arrived << QString() << int(FilterAction::FailedProceed) << qint64(-1);
        // The query "tag=1" alone is not enough; the URL must have the scheme of the store.
        QTest::newRow("another scheme") << Listing::NotYet << u"https://example.com/?tag=1"_s << int(FilterAction::FailedProceed)
                                        << qint64(-1);
    }

    void process()
    {
        QFETCH(Listing, listing);
        QFETCH(QString, args);
        QFETCH(int, result);
        QFETCH(qint64, tagged);
        QVERIFY(manager(listing));
        // A newly stored message has no tags, so the count checked below comes from the action
        // alone.
        const Ombrel::Item stored = Ombrel::Store::instance()->addItem(mFolder, kMessage);
        ItemContext context(stored, false);
        const auto action = addTag(args);
        QCOMPARE(int(action->process(context, false)), result);
        // A tag is stored with the flags and leaves the content alone. A successful run therefore
        // asks for the flags to be stored, a failed one for nothing, and the payload is never
        // written.
        QCOMPARE(context.needsFlagStore(), tagged >= 0);
        QCOMPARE(context.item().hasTag(Ombrel::Tag(tagged)), tagged >= 0);
        QCOMPARE(context.item().tags().size(), tagged >= 0 ? 1 : 0);
        QVERIFY(!context.needsPayloadStore());
        QVERIFY(!context.deleteItem());
        QCOMPARE(action->requiredPart(), SearchRule::EnvelopePart);
    }

    // An action read before the listing tags by the list it finds when it
    // runs, also for a tag added after it was read.
    void listingArrivesLater()
    {
        // The local variable hides the method of the same name, hence the explicit this.
        FilterManager *manager = this->manager(Listing::NotYet);
        RepairRecorder repair;
        const auto action = addTag();
        // False means there is nothing to write back. Tag 3 does not exist yet, but without a
        // listing the action can neither know that nor ask about it.
        QVERIFY(!action->argsFromStringInteractive(u"ombrel:?tag=3"_s, u"Later"_s));
        QCOMPARE(repair.count(), 0);

        QSignalSpy listed(manager, &FilterManager::tagListingFinished);
        QVERIFY(listed.wait());
        ItemContext before(Ombrel::Store::instance()->addItem(mFolder, kMessage), false);
        // The listing is now complete and lacks tag 3, so the reference no longer passes as it
        // would have before.
        QCOMPARE(action->process(before, false), FilterAction::FailedProceed);

        const Ombrel::Tag late = Ombrel::Store::instance()->addTag(u"Late"_s);
        QCOMPARE(late.url().toString(), u"ombrel:?tag=3"_s);
        // The manager learns of the new tag by itself, but later, so the test waits until its list
        // has it.
        QTRY_VERIFY(manager->tagList().contains(late.url()));
        ItemContext after(Ombrel::Store::instance()->addItem(mFolder, kMessage), false);
        // The same action object as before, without its arguments read again: it looks the tag up
        // at each run and keeps no verdict from its reading.
        QCOMPARE(action->process(after, false), FilterAction::Proceed);
        QVERIFY(after.item().hasTag(late));
        QCOMPARE(action->argsAsString(), u"ombrel:?tag=3"_s);
    }

    // The question about a vanished tag, once the listing is complete.
    void interactive_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("answer"); // "cancel", or the chosen URL
        QTest::addColumn<bool>("asked");
        // The return value expected from argsFromStringInteractive(): true if the stored reference
        // was replaced and the filter has to be saved.
        QTest::addColumn<bool>("writeBack");
        QTest::addColumn<QString>("stored");
        QTest::newRow("known tag: nothing asked") << u"ombrel:?tag=1"_s << u"cancel"_s << false << false << u"ombrel:?tag=1"_s;
        QTest::newRow("vanished tag replaced") << vanished() << u"ombrel:?tag=2"_s << true << true << u"ombrel:?tag=2"_s;
        QTest::newRow("vanished tag, cancelled") << vanished() << u"cancel"_s << true << false << vanished();
        // Accepting with nothing chosen counts like cancelling: the old reference stays and
        // nothing is written back.
        QTest::newRow("vanished tag, accepted without a choice") << vanished() << QString() << true << false << vanished();
        QTest::newRow("old name replaced") << u"Zeta"_s << u"ombrel:?tag=1"_s << true << true << u"ombrel:?tag=1"_s;
    }

    void interactive()
    {
        QFETCH(QString, args);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, writeBack);
        QFETCH(QString, stored);
        QVERIFY(manager(Listing::Arrived));
        RepairRecorder repair;
        // The answer is laid down in advance, because the question comes up inside
        // argsFromStringInteractive() and has to be answered there.
        if (answer == u"cancel"_s) {
            repair.cancel();
        } else {
            repair.chooseText(answer);
        }
        const auto action = addTag();
        QCOMPARE(action->argsFromStringInteractive(args, u"Invoices"_s), writeBack);
        QCOMPARE(action->argsAsString(), stored);
        QCOMPARE(repair.count(), asked ? 1 : 0);
        if (asked) {
            const MissingResourceRepair::Request request = repair.last();
            QCOMPARE(request.kind, MissingResourceRepair::Tag);
            QCOMPARE(request.filterName, u"Invoices"_s);
            QCOMPARE(request.oldArgument, args);
            // The question offers every listed tag, with its URL as key. The extra parentheses
            // keep the commas of the initializer from splitting the macro's arguments.
            QCOMPARE(request.tags, (QMap<QUrl, QString>{{mZeta.url(), u"Zeta"_s}, {mAlpha.url(), u"Alpha"_s}}));
        }
    }

    // The editor lists the tags in URL order, shows a reference it cannot
    // resolve as an entry of its own, and gives back what it was given.
    void editor_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("applied");
        QTest::newRow("known tag") << Listing::Arrived << u"ombrel:?tag=2"_s << QStringList{u"Zeta"_s, u"Alpha"_s} << 1
                                   << u"ombrel:?tag=2"_s;
        // The editor has no entry for "unset". It shows the first tag, and applying it stores that
        // tag although the user chose nothing.
        QTest::newRow("unset shows the first tag") << Listing::Arrived << QString() << QStringList{u"Zeta"_s, u"Alpha"_s} << 0
                                                   << u"ombrel:?tag=1"_s;
        // The unresolved reference comes after the two listed tags, so its index is 2, and its
        // text is the reference itself.
        QTest::newRow("vanished tag kept") << Listing::Arrived << vanished() << QStringList{u"Zeta"_s, u"Alpha"_s, vanished()} << 2
                                           << vanished();
        QTest::newRow("before the listing") << Listing::NotYet << u"ombrel:?tag=2"_s << QStringList{u"ombrel:?tag=2"_s} << 0
                                            << u"ombrel:?tag=2"_s;
        // Without tags and without a reference the combo box is empty. Its index is then -1, and
        // applying it stores an empty reference.
        QTest::newRow("no tags, unset") << Listing::NotYet << QString() << QStringList() << -1 << QString();
    }

    void editor()
    {
        QFETCH(Listing, listing);
        QFETCH(QString, args);
        QFETCH(QStringList, texts);
        QFETCH(int, current);
        QFETCH(QString, applied);
        QVERIFY(manager(listing));
        // Declared before the action, so it is destroyed after it; as the parent it also deletes
        // the combo box.
        QWidget parent;
        const auto action = addTag(args);
        QSignalSpy modified(action.get(), &FilterAction::filterActionModified);
        auto *combo = qobject_cast<QComboBox *>(action->createParamWidget(&parent));
        QVERIFY(combo);
        QCOMPARE(combo->parentWidget(), &parent);
        QVERIFY(!combo->isEditable());
        QCOMPARE(comboTexts(combo), texts);
        QCOMPARE(combo->currentIndex(), current);
        // Filling the combo box and selecting the entry must not look like an edit by the user.
        QCOMPARE(modified.count(), 0);

        // Another instance applies exactly what this one stored.
        const auto other = addTag(u"ombrel:?tag=1"_s);
        // The other action starts with tag 1, so rows that expect a different reference, or none,
        // show that applying overwrites what was there.
        other->applyParamWidgetValue(combo);
        QCOMPARE(other->argsAsString(), applied);
        QCOMPARE(other->isEmpty(), applied.isEmpty());

        // Clearing shows the first tag and forgets the unresolved entry.
        action->clearParamWidget(combo);
        // The two listed tags remain once the listing has arrived. Without it the entry for the
        // reference was the only one, and nothing is left.
        QCOMPARE(combo->count(), listing == Listing::Arrived ? 2 : 0);
        action->applyParamWidgetValue(combo);
        QCOMPARE(action->argsAsString(), listing == Listing::Arrived ? mZeta.url().toString() : QString());
    }

    // A listing that arrives while the editor is open keeps what the editor
    // shows and reports no edit; a choice of the user survives it too.
    void editorFollowsListing()
    {
        FilterManager *manager = this->manager(Listing::NotYet);
        QWidget parent;
        const auto action = addTag(u"ombrel:?tag=2"_s);
        QSignalSpy modified(action.get(), &FilterAction::filterActionModified);
        auto *combo = qobject_cast<QComboBox *>(action->createParamWidget(&parent));
        QVERIFY(combo);
        QCOMPARE(comboTexts(combo), QStringList{u"ombrel:?tag=2"_s});

        QSignalSpy listed(manager, &FilterManager::tagListingFinished);
        QVERIFY(listed.wait());
        // The entry that showed the bare reference is gone: tag 2 is now known as Alpha, and the
        // selection has moved to that entry.
        QCOMPARE(comboTexts(combo), (QStringList{u"Zeta"_s, u"Alpha"_s}));
        QCOMPARE(combo->currentText(), u"Alpha"_s);
        QCOMPARE(modified.count(), 0);
        parent.resize(200, 40);
        // Writes a picture of the editor into the working directory; the check covers just that it
        // could be saved.
        QVERIFY(parent.grab().save(u"addtagcombo.png"_s));

        // The user picks Zeta without applying; a new tag arrives.
        combo->setCurrentIndex(0);
        QCOMPARE(modified.count(), 1);
        const Ombrel::Tag early = Ombrel::Store::instance()->addTag(u"Early"_s);
        QTRY_COMPARE(combo->count(), 3);
        QCOMPARE(comboTexts(combo), (QStringList{u"Zeta"_s, u"Alpha"_s, u"Early"_s}));
        QCOMPARE(combo->currentText(), u"Zeta"_s);
        // Still the one signal from the user's choice: rebuilding the list around the selection
        // reports nothing.
        QCOMPARE(modified.count(), 1);
        // The choice lives in the editor alone until it is applied; the action still has the
        // reference it was created with.
        QCOMPARE(action->argsAsString(), u"ombrel:?tag=2"_s);

        // The tag shown vanishes: the editor keeps showing its reference.
        auto *remove = new Ombrel::TagDeleteJob(mZeta);
        QVERIFY(remove->exec());
        QTRY_COMPARE(manager->tagList().size(), 2);
        // Zeta moves from first place to the end and changes from a name to its URL, because it is
        // now an unresolved reference. The listed tags keep their URL order, 2 before 3.
        QTRY_COMPARE(comboTexts(combo), (QStringList{u"Alpha"_s, u"Early"_s, mZeta.url().toString()}));
        QCOMPARE(combo->currentIndex(), 2);
        action->applyParamWidgetValue(combo);
        // Applying stores the vanished tag's reference rather than falling back to a listed one.
        QCOMPARE(action->argsAsString(), mZeta.url().toString());

        // A listing after the editor is gone changes nothing.
        delete combo;
        Ombrel::Store::instance()->addTag(u"After"_s);
        // Alpha, Early and After. Waiting for the third makes sure that the listing has reached
        // the manager while no editor exists.
        QTRY_COMPARE(manager->tagList().size(), 3);
        QCOMPARE(action->argsAsString(), mZeta.url().toString());
    }

    // No Sieve equivalent: the unsupported-action comment, which compiles;
    // the log line escapes the reference.
    void texts()
    {
        // Holds the characters that have a meaning in HTML, to be found escaped in the display
        // string.
        const auto action = addTag(u"<b>\"x\"</b>"_s);
        QCOMPARE(action->sieveRequires(), QStringList());
        QCOMPARE(action->sieveCode(), u"### \"action 'add tag' not supported\""_s);
        // The code is a mere comment, so a "keep" is added to give the compiler a command to work
        // on.
        QCOMPARE(TravikTest::sieveCompilerComplaints(action->sieveCode() + u"\nkeep;\n"_s), QString());
        QCOMPARE(action->displayString(), u"Add Tag \"&lt;b&gt;&quot;x&quot;&lt;/b&gt;\""_s);
        QCOMPARE(action->label(), u"Add Tag"_s);
        // Building the action needs no filter manager.
        resetFilterManagerForTests();
        // The manager has just been taken down, and the quiet reading still keeps the reference,
        // since it does not look the tag up.
        const auto quiet = addTag(known());
        QCOMPARE(quiet->argsAsString(), known());
    }
};

// As the test class is defined in this source file, its meta-object code has to be included below.
TRAVIK_TEST_MAIN(FilterActionAddTagTest)

#include "filteractionaddtagtest.moc"
