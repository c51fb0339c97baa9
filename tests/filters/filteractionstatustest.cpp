/*
 * Checks the two mail filter actions that set or unset a message status, mostly through their
 * common base FilterActionStatus. A one-letter code goes in through argsFromString(), and the
 * tests look at what comes out: the stored code, the shown name, the combo box choice, the changed
 * flags of an item and the Sieve statement. Most tests are tables that run the same steps for both
 * kinds of action. The process() test also plays the caller's part, writing changed flags back to
 * the store, which init() empties beforehand so that rows don't see each other's items.
 */
#include "filters/filteractiondict.h"
#include "filters/filteractionsetstatus.h"
#include "filters/filteractionunsetstatus.h"
#include "filters/filtermanager.h"
#include "filters/itemcontext.h"
#include "support/sievecompiler.h"
#include "support/testenvironment.h"

#include "ombrel/itemjobs.h"
#include "ombrel/store.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTranslator>

#include <algorithm>
#include <memory>

using namespace Travik;

namespace
{
// Builds an action and feeds it the code the way a stored filter would. Any kind other than "set"
// gives the unset action, so a mistyped kind in a table row would not fail here but quietly test
// the wrong class.
std::unique_ptr<FilterActionStatus> makeStatusAction(const QString &kind, const QString &code)
{
    std::unique_ptr<FilterActionStatus> action;
    if (kind == QLatin1String("set")) {
        action = std::make_unique<FilterActionSetStatus>();
    } else {
        action = std::make_unique<FilterActionUnsetStatus>();
    }
    action->argsFromString(code);
    return action;
}

// Gives the status names in capitals, as a language of its own would.
class CapitalsTranslator : public QTranslator
{
public:
    // A plain QTranslator with no file loaded counts as empty, and installTranslator() then
    // returns false and sends no LanguageChange event. Answering false here makes the installation
    // take full effect.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *disambiguation, int) const override
    {
        // Only texts whose disambiguation is "msg status" are changed, so "Read" becomes "READ"
        // while the action's label stays as it was. The null QString for other texts lets Qt go on
        // to the next translator or the source text. qstrcmp() copes with a null disambiguation,
        // which plain strcmp() would not.
        return qstrcmp(disambiguation, "msg status") == 0 ? QString::fromUtf8(sourceText).toUpper() : QString();
    }
};

// A QSet has no fixed order, so flags are compared as sorted lists. The overload below takes its
// list by value and sorts that copy, which leaves the table's own list as it was.
QByteArrayList sorted(const QSet<QByteArray> &flags)
{
    QByteArrayList list(flags.cbegin(), flags.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QByteArrayList sorted(QByteArrayList list)
{
    std::sort(list.begin(), list.end());
    return list;
}
}

class FilterActionStatusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts on a freshly reset store.
    void init()
    {
        Ombrel::Store::instance()->reset();
    }

    void choices()
    {
        // A new action has no state yet, so its editor must open on the blank first entry, and the
        // action must count as empty with nothing to store. The list pins the order of the entries
        // as well as their names.
        const FilterActionSetStatus action;
        QWidget parent;
        auto *combo = qobject_cast<QComboBox *>(action.createParamWidget(&parent));
        QVERIFY(combo);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) {
            shown.append(combo->itemText(i));
        }
        QCOMPARE(shown,
                 (QStringList{QString(), QStringLiteral("Important"), QStringLiteral("Read"), QStringLiteral("Unread"),
                              QStringLiteral("Replied"), QStringLiteral("Forwarded"), QStringLiteral("Watched"),
                              QStringLiteral("Ignored"), QStringLiteral("Spam"), QStringLiteral("Ham"), QStringLiteral("Action Item")}));
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(action.isEmpty());
        QCOMPARE(action.argsAsString(), QString());
    }

    // An empty expectedName marks a code that must be refused. Codes are a single capital letter
    // from a fixed set: "RU" is not read as two states, "r" does not match "R", and "D" is refused
    // like any unknown letter.
    void statusCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("important") << QStringLiteral("G") << QStringLiteral("Important");
        QTest::newRow("read") << QStringLiteral("R") << QStringLiteral("Read");
        QTest::newRow("unread") << QStringLiteral("U") << QStringLiteral("Unread");
        QTest::newRow("replied") << QStringLiteral("A") << QStringLiteral("Replied");
        QTest::newRow("forwarded") << QStringLiteral("F") << QStringLiteral("Forwarded");
        QTest::newRow("watched") << QStringLiteral("W") << QStringLiteral("Watched");
        QTest::newRow("ignored") << QStringLiteral("I") << QStringLiteral("Ignored");
        QTest::newRow("spam") << QStringLiteral("P") << QStringLiteral("Spam");
        QTest::newRow("ham") << QStringLiteral("H") << QStringLiteral("Ham");
        QTest::newRow("action item") << QStringLiteral("K") << QStringLiteral("Action Item");
        QTest::newRow("two letters") << QStringLiteral("RU") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unknown letter") << QStringLiteral("x") << QString();
        QTest::newRow("lower case") << QStringLiteral("r") << QString();
        QTest::newRow("state without action") << QStringLiteral("D") << QString();
    }
    void statusCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, expectedName);
        for (const QString &kind : {QStringLiteral("set"), QStringLiteral("unset")}) {
            const auto action = makeStatusAction(kind, code);
            const bool known = !expectedName.isEmpty();
            // A refused code is dropped and not kept as text: for "x" the action gives back an
            // empty string and counts as empty, just as if nothing had been stored.
            QCOMPARE(action->argsAsString(), known ? code : QString());
            QCOMPARE(action->isEmpty(), !known);
            // With no known state the name part is empty, so the text ends in a pair of quotes
            // with nothing between them.
            QCOMPARE(action->displayString(), action->label() + QStringLiteral(" \"") + expectedName + QLatin1Char('"'));
            QCOMPARE(action->requiredPart(), SearchRule::EnvelopePart);
            // An unknown code is not added as a choice.
            QWidget parent;
            auto *combo = qobject_cast<QComboBox *>(action->createParamWidget(&parent));
            // The blank entry plus ten states make 11. The count stays the same for a refused
            // code, and the blank entry is then the current one.
            QCOMPARE(combo->count(), 11);
            QCOMPARE(combo->currentText(), expectedName);
        }
    }

    // The names are made once for all actions and made again when the
    // application's translators change: an action made after a change shows
    // the new names, one made before keeps its own.
    void namesFollowTheLanguage()
    {
        // Made before the translator is installed, so that the names in the source language
        // already exist and the next step has to replace them.
        const auto before = makeStatusAction(QStringLiteral("set"), QStringLiteral("R"));
        QCOMPARE(before->displayString(), before->label() + QStringLiteral(" \"Read\""));
        {
            CapitalsTranslator capitals;
            // Installing sends the application a LanguageChange event. The application keeps only
            // a pointer to the translator, so it is removed again before the inner scope destroys
            // it.
            QVERIFY(QCoreApplication::installTranslator(&capitals));
            for (const QString &kind : {QStringLiteral("set"), QStringLiteral("unset")}) {
                const auto during = makeStatusAction(kind, QStringLiteral("R"));
                QCOMPARE(during->displayString(), during->label() + QStringLiteral(" \"READ\""));
                // Only the shown name follows the language. The stored code must not, or a filter
                // saved in one language could not be read in another.
                QCOMPARE(during->argsAsString(), QStringLiteral("R"));
            }
            QCOMPARE(before->displayString(), before->label() + QStringLiteral(" \"Read\""));
            QVERIFY(QCoreApplication::removeTranslator(&capitals));
        }
        // With the translator gone the names must be made once more; leftover capitals would show
        // here as "ACTION ITEM".
        const auto after = makeStatusAction(QStringLiteral("set"), QStringLiteral("K"));
        QCOMPARE(after->displayString(), after->label() + QStringLiteral(" \"Action Item\""));
        QCOMPARE(after->argsAsString(), QStringLiteral("K"));
    }

    void invalidActionTexts()
    {
        // The two classes word this message differently, so each text is checked on its own.
        QCOMPARE(FilterActionSetStatus().informationAboutNotValidAction(), QStringLiteral("Status not specified."));
        QCOMPARE(FilterActionUnsetStatus().informationAboutNotValidAction(), QStringLiteral("Status not defined."));
    }

    void process_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArrayList>("flags");
        // The return code is held as its number: 2 in the rows where the action has a state to
        // work with, 4 in the rows where it has none.
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<QByteArrayList>("expectedFlags");
        QTest::addColumn<bool>("expectedFlagStore");

        const QByteArray seen("\\SEEN");
        const QByteArray flagged("\\FLAGGED");
        const QByteArray custom("$CUSTOM");
        QTest::newRow("set read on unread") << "set" << "R" << QByteArrayList() << 2 << QByteArrayList{seen} << true;
        // An action that finds nothing to change still succeeds, but must not ask for the flags to
        // be stored. This row gives 2 and false, where the one above gives 2 and true.
        QTest::newRow("set read on read") << "set" << "R" << QByteArrayList{seen} << 2 << QByteArrayList{seen} << false;
        // Unread has no flag of its own: setting it takes away "\SEEN" and leaves the rest alone.
        QTest::newRow("set unread keeps other states and keywords")
            << "set" << "U" << QByteArrayList{seen, flagged, custom} << 2 << QByteArrayList{flagged, custom} << true;
        // The item carries "\Seen" and not "\SEEN". The flag has to be found regardless of case,
        // or the message would stay read.
        QTest::newRow("set unread whatever the letter case")
            << "set" << "U" << QByteArrayList{"\\Seen", custom} << 2 << QByteArrayList{custom} << true;
        // Spam and ham exclude each other, so setting one must also remove the other's flag. From
        // $NOTJUNK and \SEEN the item ends with $JUNK and \SEEN.
        QTest::newRow("set spam replaces ham")
            << "set" << "P" << QByteArrayList{"$NOTJUNK", seen} << 2 << QByteArrayList{"$JUNK", seen} << true;
        QTest::newRow("set important") << "set" << "G" << QByteArrayList{custom} << 2 << QByteArrayList{flagged, custom} << true;
        QTest::newRow("set without state") << "set" << "" << QByteArrayList{custom} << 4 << QByteArrayList{custom} << false;
        // The reverse of setting unread: taking the unread state away adds "\SEEN".
        QTest::newRow("unset unread marks read, keeps important")
            << "unset" << "U" << QByteArrayList{flagged} << 2 << QByteArrayList{flagged, seen} << true;
        QTest::newRow("unset unread on read") << "unset" << "U" << QByteArrayList{seen} << 2 << QByteArrayList{seen} << false;
        QTest::newRow("unset important that is not set") << "unset" << "G" << QByteArrayList{seen} << 2 << QByteArrayList{seen}
                                                         << false;
        QTest::newRow("unset important")
            << "unset" << "G" << QByteArrayList{flagged, seen, custom} << 2 << QByteArrayList{seen, custom} << true;
        QTest::newRow("unset read whatever the letter case") << "unset" << "R" << QByteArrayList{"\\Seen"} << 2 << QByteArrayList()
                                                             << true;
        // The unknown code "x" leaves the action without a state, so this row ends as the one with
        // the empty code does: result 4, flags untouched.
        QTest::newRow("unset without state") << "unset" << "x" << QByteArrayList{seen} << 4 << QByteArrayList{seen} << false;
    }
    // On real items of the store: the action changes the context's item, the
    // caller stores the flags, and the store then holds the expected ones.
    void process()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QByteArrayList, flags);
        QFETCH(int, expectedResult);
        QFETCH(QByteArrayList, expectedFlags);
        QFETCH(bool, expectedFlagStore);

        Ombrel::Store *store = Ombrel::Store::instance();
        const Ombrel::Collection inbox = store->addResource(QStringLiteral("ombrel_maildir_resource_0"), QStringLiteral("Local"));
        Ombrel::Item seed(Ombrel::Store::mailMimeType());
        seed.setParentCollection(inbox);
        seed.setFlags(Ombrel::Item::Flags(flags.cbegin(), flags.cend()));
        const Ombrel::Item stored = store->addItem(seed);
        QVERIFY(stored.isValid());

        const auto action = makeStatusAction(kind, code);
        // The item is read back from the store, so the action works on what was really saved. The
        // false says that no full payload is needed.
        ItemContext context(store->item(stored.id()), false);
        QCOMPARE(int(action->process(context, false)), expectedResult);
        QCOMPARE(sorted(context.item().flags()), sorted(expectedFlags));
        QCOMPARE(context.needsFlagStore(), expectedFlagStore);
        // A status change concerns flags alone, so the context must ask neither for storing the
        // payload nor for deletion.
        QVERIFY(!context.needsPayloadStore());
        QVERIFY(!context.deleteItem());

        // The action itself never writes to the store; it only marks the context. Storing is left
        // to the caller, which here sends the flags without the payload.
        if (context.needsFlagStore()) {
            auto *job = new Ombrel::ItemModifyJob(context.item());
            job->setIgnorePayload(true);
            QVERIFY2(job->exec(), qPrintable(job->errorString()));
        }
        // Read from the store once more. In the rows that need no storing, this shows that the
        // stored flags are still the ones the item began with.
        QCOMPARE(sorted(store->item(stored.id()).flags()), sorted(expectedFlags));
    }

    void sieve_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // The backslash is escaped twice, once for C++ and once for Sieve. The literal stands for
        // the script text addflag "\\Seen"; which Sieve reads as the flag \Seen.
        QTest::newRow("set read") << "set" << "R" << "addflag \"\\\\Seen\";";
        // Unread is again the absence of \Seen, so set and unset swap their statements: setting
        // gives removeflag, unsetting further down gives addflag.
        QTest::newRow("set unread") << "set" << "U" << "removeflag \"\\\\Seen\";";
        QTest::newRow("set replied") << "set" << "A" << "addflag \"\\\\Answered\";";
        QTest::newRow("set important") << "set" << "G" << "addflag \"\\\\Flagged\";";
        QTest::newRow("set forwarded") << "set" << "F" << "addflag \"$Forwarded\";";
        QTest::newRow("set watched") << "set" << "W" << "addflag \"$Watched\";";
        QTest::newRow("set ignored") << "set" << "I" << "addflag \"$Ignored\";";
        QTest::newRow("set spam") << "set" << "P" << "addflag \"$Junk\";";
        QTest::newRow("set ham") << "set" << "H" << "addflag \"$NotJunk\";";
        QTest::newRow("set action item") << "set" << "K" << "addflag \"$ToDo\";";
        QTest::newRow("unset read") << "unset" << "R" << "removeflag \"\\\\Seen\";";
        QTest::newRow("unset unread") << "unset" << "U" << "addflag \"\\\\Seen\";";
        QTest::newRow("unset replied") << "unset" << "A" << "removeflag \"\\\\Answered\";";
        QTest::newRow("unset spam") << "unset" << "P" << "removeflag \"$Junk\";";
    }
    void sieve()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const auto action = makeStatusAction(kind, code);
        // addflag and removeflag belong to the imap4flags extension, which a script has to name in
        // its require line before using them.
        QCOMPARE(action->sieveRequires(), QStringList{QStringLiteral("imap4flags")});
        QCOMPARE(action->sieveCode(), expected);
    }

    // Every state, set and unset, in one script that the Sieve compiler
    // accepts.
    void sieveCompiles()
    {
        // Sieve wants require ahead of the other commands, so it is written once at the top. The
        // ten codes for two kinds then give 20 statements within one block.
        QString script = QStringLiteral("require [\"imap4flags\"];\nif true {\n");
        for (const QString &kind : {QStringLiteral("set"), QStringLiteral("unset")}) {
            for (const QString &code : {QStringLiteral("G"), QStringLiteral("R"), QStringLiteral("U"), QStringLiteral("A"),
                                        QStringLiteral("F"), QStringLiteral("W"), QStringLiteral("I"), QStringLiteral("P"),
                                        QStringLiteral("H"), QStringLiteral("K")}) {
                script += QStringLiteral("    ") + makeStatusAction(kind, code)->sieveCode() + QLatin1Char('\n');
            }
        }
        script += QStringLiteral("}\n");
        const QString complaints = TravikTest::sieveCompilerComplaints(script);
        // The script is added to the failure message, since the compiler's complaints are hard to
        // place without the text they refer to.
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints + QStringLiteral("\n") + script));
    }

    void editorStoresTheChosenCode()
    {
        // The editor is built by one action and read by another, so the choice has to live in the
        // widget and not in the action that made it.
        FilterActionSetStatus prototype;
        QWidget parent;
        QWidget *editor = prototype.createParamWidget(&parent);
        QSignalSpy modified(&prototype, &FilterAction::filterActionModified);
        auto *combo = qobject_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Spam")));
        // Moving from the blank entry to Spam is one change and must be reported once, by the
        // action that built the editor.
        QCOMPARE(modified.count(), 1);

        FilterActionSetStatus other;
        other.applyParamWidgetValue(editor);
        QCOMPARE(other.argsAsString(), QStringLiteral("P"));
        // Choosing in the editor only sends the signal. The action that made it stays empty until
        // applyParamWidgetValue() is called on it.
        QVERIFY(prototype.isEmpty());

        // An unset action fills an editor made by a set action, which works because both offer the
        // same entries.
        const auto replied = makeStatusAction(QStringLiteral("unset"), QStringLiteral("A"));
        replied->setParamWidgetValue(editor);
        QCOMPARE(combo->currentText(), QStringLiteral("Replied"));
        replied->clearParamWidget(editor);
        QCOMPARE(combo->currentIndex(), 0);
    }

    void createdThroughTheRegistry()
    {
        for (const QString &name : {QStringLiteral("set status"), QStringLiteral("unset status")}) {
            const FilterActionDesc *desc = FilterManager::filterActionDict()->value(name);
            QVERIFY(desc);
            // create() hands over a new object, which the unique_ptr deletes at the end of each
            // round.
            const std::unique_ptr<FilterAction> action(desc->create());
            QVERIFY(qobject_cast<FilterActionStatus *>(action.get()));
            QCOMPARE(action->name(), name);
        }
    }
};

// The .moc include that follows is needed because the test class, with its Q_OBJECT, is declared
// in a .cpp file.
TRAVIK_TEST_MAIN(FilterActionStatusTest)
#include "filteractionstatustest.moc"
