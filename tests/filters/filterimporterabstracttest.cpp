// The importers' common base: which filters are kept, what is reported,
// how actions and folders are created, and the bounds on foreign files.

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterimporterabstract.h"
#include "filters/filterimporterpathcache.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"

#include "support/foldertree.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QBuffer>
#include <QDomDocument>
#include <QTemporaryFile>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The base with its importer-side operations open to the test.
class Importer : public FilterImporterAbstract
{
public:
    explicit Importer(bool interactive = false)
        : FilterImporterAbstract(interactive)
    {
    }
    using FilterImporterAbstract::actionNotConverted;
    using FilterImporterAbstract::appendFilter;
    using FilterImporterAbstract::appendRule;
    using FilterImporterAbstract::conditionNotConverted;
    using FilterImporterAbstract::createFilterAction;
    using FilterImporterAbstract::disableFilter;
    using FilterImporterAbstract::loadDomElement;
    using FilterImporterAbstract::readText;
    using FilterImporterAbstract::rejectFilter;
};

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new outcome. A value outside the three gives an empty string, which matches no word in the data
// tables.
QString outcomeName(FilterImporterAbstract::Outcome outcome)
{
    switch (outcome) {
    case FilterImporterAbstract::NotImported:
        return u"not imported"_s;
    case FilterImporterAbstract::ImportedDisabled:
        return u"disabled"_s;
    case FilterImporterAbstract::ImportedIncomplete:
        return u"incomplete"_s;
    }
    return QString();
}

// Joins the outcomes in report order, so a filter with two entries gives "incomplete,disabled" and
// an empty report gives an empty string. The tables compare against this text, which checks
// number, order and kind of entries at once.
QString outcomes(const FilterImporterAbstract &importer)
{
    QStringList names;
    for (const FilterImporterAbstract::ReportEntry &entry : importer.report()) {
        names.append(outcomeName(entry.outcome));
    }
    return names.join(u',');
}

// Notes an importer takes about a filter, as letters: c a condition lost,
// a an action lost, d imported disabled, r rejected.
void takeNotes(Importer &importer, MailFilter *filter, const QString &notes)
{
    // The notes are taken in the fixed order c, a, d, r, whatever the order of the letters in the
    // string.
    if (notes.contains(u'c')) {
        importer.conditionNotConverted(filter, u"lost condition"_s);
    }
    if (notes.contains(u'a')) {
        importer.actionNotConverted(filter, u"lost action"_s);
    }
    if (notes.contains(u'd')) {
        importer.disableFilter(filter, u"check it"_s);
    }
    if (notes.contains(u'r')) {
        importer.rejectFilter(filter, u"rejected"_s);
    }
}

// Returns a pointer to the caller's own object, so the result is valid only as long as that file
// lives and must not be deleted. Null means the file could not be opened.
QFile *openTemporary(QTemporaryFile &file, const QByteArray &bytes)
{
    if (!file.open()) {
        return nullptr;
    }
    file.write(bytes);
    // Writing leaves the position at the end; without going back, the reader would start there and
    // find no bytes.
    file.seek(0);
    return &file;
}
}

class FilterImporterAbstractTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TravikTest::TestHost> mHost;
    // Keyed by folder path, except for "digits", which is a label used by this test: that folder's
    // real name is the number made in init().
    QHash<QString, Ombrel::Collection> mFolders;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the folders or host of an earlier one.
    void init()
    {
        // The tree has to exist first, because the next step needs the id that Work/Sub was given.
        mFolders = TravikTest::seedFolderTree();
        // A top folder whose name is all digits: the id of another folder.
        const QString digits = QString::number(mFolders.value(u"Work/Sub"_s).id());
        mFolders.insert(u"digits"_s, Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_9"_s, digits));
        mHost = std::make_unique<TravikTest::TestHost>();
        // The cache is one shared object, and rows reuse the same folder text with different
        // answers, such as "123456" cancelled in one row and chosen in the next. Each row
        // therefore starts with an empty cache.
        FilterImporterPathCache::self()->clear();
    }

    void cleanup()
    {
        // Destroys the host before init() runs again. Otherwise the assignment there would build
        // the new host while the old one still existed.
        mHost.reset();
    }

    // A filter is described by letters:
    //   rules:   s a valid subject rule, e a rule left without contents,
    //            n a rule without comparison
    //   notes:   c a condition lost, a an action lost, d imported disabled,
    //            r rejected
    void appendFilter_data()
    {
        // The operator travels through the table as a plain int and is cast back in
        // appendFilter().
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("result"); // kept, disabled, empty, dropped
        // The outcomes as joined by outcomes(), empty when nothing may be reported.
        QTest::addColumn<QString>("report");

        const int all = SearchPattern::MatchAllOf;
        const int any = SearchPattern::MatchAnyOf;
        const int every = SearchPattern::MatchAllMessages;

        QTest::newRow("rules and actions") << all << u"ss"_s << 1 << QString() << u"kept"_s << QString();
        QTest::newRow("rules without actions are kept") << all << u"s"_s << 0 << QString() << u"kept"_s << QString();
        // Both rules lack contents and there is no action, so nothing is lost by leaving the
        // filter out: it is listed by emptyFilter() and gets no report entry.
        QTest::newRow("only empty rules, no actions") << all << u"ee"_s << 0 << QString() << u"empty"_s << QString();
        QTest::newRow("nothing at all") << any << QString() << 0 << QString() << u"empty"_s << QString();
        QTest::newRow("actions without rules would act on every message")
            << all << QString() << 1 << QString() << u"dropped"_s << u"not imported"_s;
        // Same content as the row before, one action and no rule, but here the operator itself
        // says that every message is meant, so the filter is kept.
        QTest::newRow("actions on every message when the source says so") << every << QString() << 1 << QString() << u"kept"_s << QString();
        // With all conditions required, losing one widens the match: "subject has offer and X"
        // would become "subject has offer" and delete mail the user never meant. The whole filter
        // is dropped instead.
        QTest::newRow("lost condition under all of") << all << u"s"_s << 1 << u"c"_s << u"dropped"_s << u"not imported"_s;
        QTest::newRow("lost condition under all messages") << every << QString() << 1 << u"c"_s << u"dropped"_s << u"not imported"_s;
        // With alternatives, losing one only narrows the match. What is left still hits only mail
        // the source filter would hit, so the filter is kept and marked incomplete.
        QTest::newRow("lost condition under any of, one left") << any << u"s"_s << 1 << u"c"_s << u"kept"_s << u"incomplete"_s;
        QTest::newRow("lost condition under any of, none left") << any << QString() << 1 << u"c"_s << u"dropped"_s << u"not imported"_s;
        // With an action present, a rule without contents counts like the note c, so this ends as
        // the lost condition under all of does. Without actions, as in the row with only empty
        // rules, it is merely an empty filter.
        QTest::newRow("empty rule under all of is a lost condition") << all << u"se"_s << 1 << QString() << u"dropped"_s << u"not imported"_s;
        QTest::newRow("rule without comparison under all of") << all << u"sn"_s << 1 << QString() << u"dropped"_s << u"not imported"_s;
        QTest::newRow("rule without comparison under any of") << any << u"sn"_s << 1 << QString() << u"kept"_s << u"incomplete"_s;
        // Neither rule is usable, so no alternative remains and the action would have no condition
        // to limit it.
        QTest::newRow("only unreadable rules under any of") << any << u"en"_s << 1 << QString() << u"dropped"_s << u"not imported"_s;
        QTest::newRow("eight rules") << all << u"ssssssss"_s << 1 << QString() << u"kept"_s << QString();
        // Nine is one over the limit of eight. The filter is refused whole even under any of,
        // where leaving out a rule would only narrow it.
        QTest::newRow("nine rules are not cut") << any << u"sssssssss"_s << 1 << QString() << u"dropped"_s << u"not imported"_s;
        QTest::newRow("eight actions") << all << u"s"_s << 8 << QString() << u"kept"_s << QString();
        QTest::newRow("nine actions are not cut") << all << u"s"_s << 9 << QString() << u"dropped"_s << u"not imported"_s;
        QTest::newRow("lost action, another left") << all << u"s"_s << 1 << u"a"_s << u"kept"_s << u"incomplete"_s;
        // Differs from the row that keeps rules without actions: there the source had none, here
        // the only one was lost, so the filter could no longer do what it was for.
        QTest::newRow("lost action, none left") << all << u"s"_s << 0 << u"a"_s << u"dropped"_s << u"not imported"_s;
        QTest::newRow("disabled") << all << u"s"_s << 1 << u"d"_s << u"disabled"_s << u"disabled"_s;
        // One filter may have several entries: the lost action and the disabling are reported
        // separately.
        QTest::newRow("lost action and disabled") << all << u"s"_s << 1 << u"ad"_s << u"disabled"_s << u"incomplete,disabled"_s;
        QTest::newRow("rejected") << all << u"s"_s << 1 << u"r"_s << u"dropped"_s << u"not imported"_s;
        // A rejection takes precedence over being empty. Without the note r this filter would be
        // listed by emptyFilter() and not reported.
        QTest::newRow("rejected without anything") << all << QString() << 0 << u"r"_s << u"dropped"_s << u"not imported"_s;
    }

    void appendFilter()
    {
        QFETCH(int, op);
        QFETCH(QString, rules);
        QFETCH(int, actions);
        QFETCH(QString, notes);
        QFETCH(QString, result);
        QFETCH(QString, report);

        Importer importer;
        // Handed over to appendFilter() below and not touched through this pointer afterwards; a
        // kept filter is fetched again from importFilter().
        auto *filter = new MailFilter;
        filter->pattern()->setName(u"F"_s);
        filter->pattern()->setMatchOperator(SearchPattern::Operator(op));
        for (const QChar letter : rules) {
            if (letter == u's') {
                importer.appendRule(filter, "subject", SearchRule::FuncContains, u"offer"_s);
            } else if (letter == u'e') {
                importer.appendRule(filter, "subject", SearchRule::FuncContains, QString());
            } else {
                // The contents are filled in, so the missing comparison is the only thing wrong
                // with this rule.
                importer.appendRule(filter, "subject", SearchRule::FuncNone, u"offer"_s);
            }
        }
        // The delete action takes no value, so no folder lookup interferes. All nine calls succeed
        // in the row with nine actions: the limit is applied by appendFilter(), not here.
        for (int i = 0; i < actions; ++i) {
            QVERIFY(importer.createFilterAction(filter, u"delete"_s, QString()));
        }
        // The notes must come before appendFilter(), which decides the fate of the filter from
        // them.
        takeNotes(importer, filter, notes);
        importer.appendFilter(filter);

        // A disabled filter is still handed out by importFilter(); only "empty" and "dropped"
        // leave the list without it.
        const bool kept = result == u"kept"_s || result == u"disabled"_s;
        QCOMPARE(importer.importFilter().size(), kept ? 1 : 0);
        QCOMPARE(importer.emptyFilter(), result == u"empty"_s ? QStringList{u"F"_s} : QStringList());
        QCOMPARE(outcomes(importer), report);
        if (kept) {
            // Owns the filter from here on, so it is freed even when a failing check below returns
            // early.
            std::unique_ptr<MailFilter> taken(importer.importFilter().constFirst());
            QCOMPARE(taken->isEnabled(), result == u"kept"_s);
            // Whatever was dropped or reported, a filter that is handed out holds no rule without
            // contents or comparison.
            for (const SearchRule::Ptr &rule : std::as_const(*taken->pattern())) {
                QVERIFY(!rule->isEmpty());
                QVERIFY(rule->function() != SearchRule::FuncNone);
            }
        }
        for (const FilterImporterAbstract::ReportEntry &entry : importer.report()) {
            QCOMPARE(entry.filterName, u"F"_s);
            QVERIFY(!entry.reason.isEmpty());
        }
        QCOMPARE(importer.reportLines().size(), importer.report().size());
    }

    // A filter without a name is reported, kept and listed as empty under a
    // name that tells its place: an entry without a name speaks of the file.
    void unnamedFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withRule");
        QTest::addColumn<QString>("notes"); // as for appendFilter
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QStringList>("report");

        // The place counts from one and includes filters with a name: "A" is appended first, so
        // the filter under test is number 2.
        const QString second = u"Unnamed filter 2"_s;
        QTest::newRow("empty name, left out") << QString() << true << u"r"_s << QStringList{u"A"_s} << QStringList()
                                              << QStringList{second + u": not imported"_s};
        // Two spaces count as no name. The made-up name is set on the filter itself, since it
        // shows up in the kept list as well as in the report.
        QTest::newRow("blank name, disabled") << u"  "_s << true << u"d"_s << QStringList{u"A"_s, second} << QStringList()
                                              << QStringList{second + u": disabled"_s};
        QTest::newRow("empty name, nothing in it") << QString() << false << QString() << QStringList{u"A"_s} << QStringList{second}
                                                   << QStringList();
        QTest::newRow("a name is kept") << u"Mine"_s << true << u"r"_s << QStringList{u"A"_s} << QStringList()
                                        << QStringList{u"Mine: not imported"_s};
    }

    void unnamedFilter()
    {
        QFETCH(QString, name);
        QFETCH(bool, withRule);
        QFETCH(QString, notes);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, empty);
        QFETCH(QStringList, report);

        Importer importer;
        auto *first = new MailFilter;
        first->pattern()->setName(u"A"_s);
        importer.appendRule(first, "from", SearchRule::FuncContains, u"x"_s);
        importer.appendFilter(first);

        auto *filter = new MailFilter;
        filter->pattern()->setName(name);
        if (withRule) {
            importer.appendRule(filter, "from", SearchRule::FuncContains, u"x"_s);
        }
        takeNotes(importer, filter, notes);
        importer.appendFilter(filter);

        const QList<MailFilter *> filters = importer.importFilter();
        QStringList names;
        for (const MailFilter *taken : filters) {
            names.append(taken->name());
        }
        // The names have been copied out, so the filters can go before the checks, any of which
        // may return early on failure.
        qDeleteAll(filters);
        QCOMPARE(names, kept);
        QCOMPARE(importer.emptyFilter(), empty);
        QStringList entries;
        for (const FilterImporterAbstract::ReportEntry &entry : importer.report()) {
            entries.append(entry.filterName + u": "_s + outcomeName(entry.outcome));
        }
        QCOMPARE(entries, report);
    }

    void appendFilterKeepsOrderAndNames()
    {
        Importer importer;
        // A null filter is ignored: it is neither kept, listed as empty nor reported.
        importer.appendFilter(nullptr);
        QVERIFY(importer.importFilter().isEmpty());
        QVERIFY(importer.emptyFilter().isEmpty());
        QVERIFY(importer.report().isEmpty());

        const auto add = [&importer](const QString &name, bool withRule) {
            auto *filter = new MailFilter;
            filter->pattern()->setName(name);
            if (withRule) {
                importer.appendRule(filter, "from", SearchRule::FuncContains, u"x"_s);
            }
            importer.appendFilter(filter);
        };
        // Empty and kept filters are interleaved and share names, to show that each list is filled
        // on its own and that equal names are not merged.
        add(u"Same"_s, false);
        add(u"Kept"_s, true);
        add(u"Same"_s, false);
        add(u"Kept"_s, true);
        QCOMPARE(importer.emptyFilter(), (QStringList{u"Same"_s, u"Same"_s}));
        QList<MailFilter *> filters = importer.importFilter();
        QCOMPARE(filters.size(), 2);
        {
            // The filters outlive their importer.
            Importer gone;
            auto *filter = new MailFilter;
            gone.appendRule(filter, "from", SearchRule::FuncContains, u"y"_s);
            gone.appendFilter(filter);
            filters.append(gone.importFilter());
        }
        QCOMPARE(filters.size(), 3);
        // Read after the importer in the block above was destroyed. The rule must still be intact,
        // so the caller owns the filters and has to delete them.
        QCOMPARE(filters.last()->pattern()->constFirst()->contents(), u"y"_s);
        qDeleteAll(filters);
    }

    void filterCountIsBounded()
    {
        Importer importer;
        const int surplus = 3;
        // Goes three filters past the limit. All are alike and usable, so only the count can keep
        // the last three out.
        for (int i = 0; i < FilterImporterAbstract::maximumFilterCount() + surplus; ++i) {
            auto *filter = new MailFilter;
            importer.appendRule(filter, "from", SearchRule::FuncContains, u"x"_s);
            importer.appendFilter(filter);
        }
        const QList<MailFilter *> filters = importer.importFilter();
        QCOMPARE(filters.size(), FilterImporterAbstract::maximumFilterCount());
        qDeleteAll(filters);
        // The three surplus filters share a single entry instead of adding one each, so a huge
        // file cannot flood the report. Its filter name is empty because it concerns the whole
        // file, and its line gives the number left out.
        QCOMPARE(importer.report().size(), 1);
        QVERIFY(importer.report().constFirst().filterName.isEmpty());
        QVERIFY(importer.reportLines().constFirst().contains(QString::number(surplus)));
    }

    // Actions are found by internal name only; a folder value is a path.
    // Values: "@path" stands for that folder's id; answer "@path" chooses it,
    // "cancel" cancels, "" expects no question. A folder left unresolved
    // switches the filter off, with a report line, whatever else it does.
    void createFilterAction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("disabled");

        QTest::newRow("empty name") << QString() << u"x"_s << true << QString() << false << QString() << false;
        QTest::newRow("unknown name") << u"forward"_s << u"x"_s << true << QString() << false << QString() << false;
        // The prefix is only a marker for this test: the test function replaces the text by the
        // label the action dictionary holds for "delete".
        QTest::newRow("label is not a name") << u"label:delete"_s << QString() << true << QString() << false << QString() << false;
        QTest::newRow("delete needs no value") << u"delete"_s << QString() << false << QString() << true << QString() << false;
        // An empty value names no folder to look for, so the action is just not created. The
        // filter stays enabled, unlike with a folder that was named but not found.
        QTest::newRow("move without folder") << u"transfer"_s << QString() << false << QString() << false << QString() << false;
        // The path is stored as the id of the folder it leads to, which is why the expected value
        // starts with "@".
        QTest::newRow("move to an existing path")
            << u"transfer"_s << u"Home/Inbox/Sub"_s << false << QString() << true << u"@Home/Inbox/Sub"_s << false;
        // The folder's name equals the id of Work/Sub. Reading the text as an id would store
        // Work/Sub; the expected result is the id of the folder that bears the name.
        QTest::newRow("folder named by digits is that folder, not an id")
            << u"copy"_s << u"digits"_s << false << QString() << true << u"@digits"_s << false;
        // Stored folders are ids, which are digits too. Keeping "123456" as text would make it
        // look like an id later, so the action is left out and the filter is disabled.
        QTest::newRow("digits naming no folder are never an id")
            << u"transfer"_s << u"123456"_s << false << QString() << false << QString() << true;
        QTest::newRow("digits naming no folder, user cancels")
            << u"transfer"_s << u"123456"_s << true << u"cancel"_s << false << QString() << true;
        QTest::newRow("digits naming no folder, user chooses")
            << u"transfer"_s << u"123456"_s << true << u"@Home/Inbox"_s << true << u"@Home/Inbox"_s << false;
        // A path cannot be mistaken for an id, so the action keeps the text as it was, and the
        // filter is disabled until the folder is settled.
        QTest::newRow("gone path kept, not interactive")
            << u"transfer"_s << u"Old/Gone"_s << false << QString() << true << u"Old/Gone"_s << true;
        QTest::newRow("gone path kept, user cancels") << u"copy"_s << u"Old/Gone"_s << true << u"cancel"_s << true << u"Old/Gone"_s << true;
        QTest::newRow("gone path, user chooses")
            << u"transfer"_s << u"Old/Gone"_s << true << u"@Work/Sub"_s << true << u"@Work/Sub"_s << false;
        // A value that is not a folder is stored unchanged, and no question is asked even though
        // the importer is interactive.
        QTest::newRow("status value") << u"set status"_s << u"R"_s << true << QString() << true << u"R"_s << false;
    }

    void createFilterAction()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, interactive);
        QFETCH(QString, answer);
        QFETCH(bool, added);
        QFETCH(QString, stored);
        QFETCH(bool, disabled);

        // Turns table text into real values once the ids are known: "digits" gives that folder's
        // name, "@digits" gives its own id, "@Work/Sub" the id of Work/Sub, and other text stays
        // as it is.
        const auto resolve = [this](const QString &text) {
            if (text == u"digits"_s) {
                return mFolders.value(u"digits"_s).name();
            }
            return text.startsWith(u'@') ? QString::number(mFolders.value(text.mid(1)).id()) : text;
        };
        if (name.startsWith(u"label:"_s)) {
            const QString internal = name.mid(6);
            for (const FilterActionDesc *desc : FilterManager::filterActionDict()->list()) {
                if (desc->name == internal) {
                    name = desc->label;
                }
            }
            // Fails if no label was found or if it equals the internal name, since the row would
            // then prove nothing.
            QVERIFY(name != internal);
        }
        // Set up with its answer before the importer is used, so that a question during
        // createFilterAction() meets the recorder.
        RepairRecorder repair;
        if (answer == u"cancel"_s) {
            repair.cancel();
        } else if (!answer.isEmpty()) {
            repair.chooseFolder(mFolders.value(answer.mid(1)));
        }

        Importer importer(interactive);
        auto *filter = new MailFilter;
        filter->pattern()->setName(u"Lists"_s);
        QCOMPARE(importer.createFilterAction(filter, name, resolve(value)), added);
        QCOMPARE(filter->actions()->size(), added ? 1 : 0);
        // Exactly one question where an answer is given, and none in the other rows, including the
        // interactive ones.
        QCOMPARE(repair.count(), answer.isEmpty() ? 0 : 1);
        if (added) {
            QCOMPARE(filter->actions()->constFirst()->argsAsString(), resolve(stored));
        }

        // The rest of the filter: "move to Lists and mark read".
        importer.appendRule(filter, "subject", SearchRule::FuncContains, u"[list]"_s);
        // Gives the filter an action even in rows where the first was not added, so it is imported
        // in each row and its enabled state can be checked.
        QVERIFY(importer.createFilterAction(filter, u"set status"_s, u"R"_s));
        importer.appendFilter(filter);
        const QList<MailFilter *> imported = importer.importFilter();
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.constFirst()->isEnabled(), !disabled);
        // Where the action was refused without disabling the filter, as for an unknown name, the
        // report stays empty: the returned false is the only sign.
        QCOMPARE(outcomes(importer), disabled ? u"disabled"_s : QString());
        if (disabled) {
            // The line quotes the folder text as the source had it, so the user can recognise it.
            QCOMPARE(importer.reportLines(), QStringList{u"Filter \"Lists\" was imported disabled: the folder \"%1\" was not found"_s.arg(value)});
        }
        qDeleteAll(imported);
    }

    void readText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("utf-8") << "name=\"Caf\xc3\xa9\"\n"_ba << u"name=\"Café\"\n"_s;
        QTest::newRow("byte order mark") << "\xef\xbb\xbfversion=\"9\"\n"_ba << u"version=\"9\"\n"_s;
        QTest::newRow("crlf") << "a\r\nb\r\n"_ba << u"a\nb\n"_s;
        QTest::newRow("lone cr") << "a\rb"_ba << u"a\nb"_s;
        // A lone 0xE9 before a quote is not valid UTF-8, so the text is read as Latin-1, where
        // that byte is é.
        QTest::newRow("latin-1 when not utf-8") << "name=\"Caf\xe9\"\n"_ba << u"name=\"Café\"\n"_s;
        // The sequence starts with 0xC3 and breaks off. The byte comes out as U+00C3 by the
        // Latin-1 reading, not as a replacement character.
        QTest::newRow("truncated utf-8 sequence") << "x\xc3"_ba << u"x\u00c3"_s;
    }

    void readText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);

        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Importer importer;
        QString read;
        QVERIFY(importer.readText(&buffer, read));
        QCOMPARE(read, text);
        QVERIFY(importer.report().isEmpty());
    }

    void readTextRefusesHugeAndUnreadable()
    {
        // One byte over the limit, the smallest size that must be refused.
        QByteArray huge(FilterImporterAbstract::maximumFileSize() + 1, 'a');
        QBuffer buffer(&huge);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Importer importer;
        QString read;
        QVERIFY(!importer.readText(&buffer, read));
        // A refused file leaves no partial text behind for a caller to parse.
        QVERIFY(read.isEmpty());
        QCOMPARE(outcomes(importer), u"not imported"_s);

        // A device that was never opened fails too, and leaves an entry instead of passing for an
        // empty file.
        QBuffer closed;
        Importer second;
        QVERIFY(!second.readText(&closed, read));
        QCOMPARE(second.report().size(), 1);
    }

    void loadDomElement_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loaded");

        QTest::newRow("well formed") << "<?xml version=\"1.0\"?><filteroptions><ruleset/></filteroptions>"_ba << true;
        QTest::newRow("not well formed") << "<filteroptions><ruleset></filteroptions>"_ba << false;
        QTest::newRow("truncated") << "<filteroptions><ruleset><rule grouping=\"a"_ba << false;
        // An empty file counts as a failure and is reported, since it has no root element.
        QTest::newRow("empty") << QByteArray() << false;
        // The limit itself is still allowed: as many nested elements as maximumXmlDepth() gives.
        QTest::newRow("nested at the limit") << QByteArray("<a>").repeated(FilterImporterAbstract::maximumXmlDepth())
                + QByteArray("</a>").repeated(FilterImporterAbstract::maximumXmlDepth())
                                             << true;
        // Each tag is closed, so the form is no reason to refuse it; the nesting is.
        QTest::newRow("nested too deep") << QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) << false;
        // The spaces alone fill the limit and the two tags add seven bytes, so this well-formed
        // document is too large.
        QTest::newRow("too large") << "<a>"_ba + QByteArray(FilterImporterAbstract::maximumFileSize(), ' ') + "</a>"_ba << false;
    }

    void loadDomElement()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loaded);

        QTemporaryFile file;
        QFile *device = openTemporary(file, bytes);
        QVERIFY(device);
        Importer importer;
        QDomDocument doc;
        QCOMPARE(importer.loadDomElement(doc, device), loaded);
        // A failure gives one entry and a success none, so callers need not report it again.
        QCOMPARE(importer.report().size(), loaded ? 0 : 1);
        QVERIFY(importer.importFilter().isEmpty());
        QVERIFY(importer.emptyFilter().isEmpty());
    }
};

TRAVIK_TEST_MAIN(FilterImporterAbstractTest)
#include "filterimporterabstracttest.moc"
