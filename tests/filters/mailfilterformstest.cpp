// The stored forms of filters: configuration groups and filter files, the
// data stream and Sieve.

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "support/logcapture.h"
#include "support/messageboxrecorder.h"
#include "support/repairrecorder.h"
#include "support/sievecompiler.h"
#include "support/testenvironment.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfiggroup.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// An unreadable file gives a marker text with its path instead of empty bytes. A comparison then
// fails with the path in its message, where an empty result could pass for an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArrayLiteral("<unreadable ") + path.toUtf8() + QByteArrayLiteral(">");
    }
    return file.readAll();
}

// The checks return from this helper alone: on failure the test is marked as failed, but the
// caller goes on with the file as it is. Truncating matters for a path that already exists, such
// as an expected file being written again.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Owns the filters of a list.
struct FilterList {
    // The list owns its filters, so copying is forbidden: two lists would delete the same filters.
    // The deleted copy constructor also leaves the type without a move, so a list can be returned
    // from a function only as a freshly constructed value.
    QList<MailFilter *> filters;
    FilterList() = default;
    explicit FilterList(QList<MailFilter *> list)
        : filters(std::move(list))
    {
    }
    FilterList(const FilterList &) = delete;
    FilterList &operator=(const FilterList &) = delete;
    ~FilterList() { qDeleteAll(filters); }
};

// The dictionary's answer is used without a check, so the name has to be one the dictionary knows.
// The new action belongs to the caller, and the tests hand it on at once by appending it to a
// filter's action list.
FilterAction *makeAction(const QString &name, const QString &args)
{
    FilterAction *action = FilterManager::filterActionDict()->value(name)->create();
    action->argsFromString(args);
    return action;
}

// "name=args" pairs of a filter's actions.
QStringList actionsOf(const MailFilter &filter)
{
    QStringList result;
    for (const FilterAction *action : *filter.actions()) {
        result.append(action->name() + QLatin1Char('=') + action->argsAsString());
    }
    return result;
}

// One text per rule, as field, function number and contents: a subject containing "invoice" gives
// "Subject|0|invoice". The number comes from the enumeration, so reordering the functions there
// changes the texts expected in readValues.
QStringList rulesOf(const MailFilter &filter)
{
    QStringList result;
    for (const SearchRule::Ptr &rule : *filter.pattern()) {
        result.append(QString::fromLatin1(rule->field()) + QLatin1Char('|') + QString::number(rule->function())
                      + QLatin1Char('|') + rule->contents());
    }
    return result;
}

// Everything a filter stores, in one comparable text.
QString describe(const MailFilter &filter)
{
    // The ten digits are, in order: inbound, before outbound, outbound, explicit, all folders
    // inbound, stop here, shortcut, toolbar, auto naming, enabled. "1001010001" thus is a filter
    // for incoming and manual use that stops after a match and is enabled. The account list is not
    // part of the text; tests that care about it ask applyOnAccount.
    return QStringList{filter.identifier(),
                       filter.name(),
                       QString::number(filter.pattern()->matchOperator()),
                       rulesOf(filter).join(QLatin1Char(';')),
                       actionsOf(filter).join(QLatin1Char(';')),
                       QString::number(filter.applyOnInbound()) + QString::number(filter.applyBeforeOutbound())
                           + QString::number(filter.applyOnOutbound()) + QString::number(filter.applyOnExplicit())
                           + QString::number(filter.applyOnAllFoldersInbound()) + QString::number(filter.stopProcessingHere())
                           + QString::number(filter.configureShortcut()) + QString::number(filter.configureToolbar())
                           + QString::number(filter.isAutoNaming()) + QString::number(filter.isEnabled()),
                       QString::number(filter.applicability()),
                       filter.icon(),
                       filter.toolbarName(),
                       filter.shortcut().toString(QKeySequence::PortableText)}
        .join(QLatin1String(" / "));
}

// A filter with a rule and a status action, modified by the row's function.
std::unique_ptr<MailFilter> sampleFilter()
{
    // The result has one rule, one action and an icon, and is otherwise a new filter. The rule and
    // the action each keep it from counting as empty, so a row may remove either one and the
    // filter is still written and read.
    auto filter = std::make_unique<MailFilter>();
    filter->pattern()->setName(QStringLiteral("Sample"));
    filter->pattern()->append(SearchRule::createInstance("Subject", SearchRule::FuncContains, QStringLiteral("invoice")));
    filter->actions()->append(makeAction(QStringLiteral("set status"), QStringLiteral("R")));
    // The icon is set because a filter without one does not come back with the same text: reading
    // fills in a default. The row "no icon" covers that case.
    filter->setIcon(QStringLiteral("mail-receipt"));
    return filter;
}

using FilterChange = std::function<void(MailFilter &)>;

// goldenFiles compares these texts in full with what the boxes showed, markup included, so a
// change of wording in the reader has to be repeated here. %1 is the filter's name here; in the
// text below it is the action's name, and %2 is the filter's.
const QString kTooMany = QStringLiteral("<qt>Too many filter actions in filter rule <b>%1</b>.</qt>");
const QString kUnknown = QStringLiteral("<qt>Unknown filter action <b>%1</b><br />in filter rule <b>%2</b>.<br />Ignoring it.</qt>");
}

// Lets a test data column carry the function. The macro specializes a Qt template and so has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FilterChange)

class MailFilterFormsTest : public QObject
{
    Q_OBJECT
private:
    // One directory serves all test functions and is removed together with the test object. The
    // counter below keeps the files of different rows apart.
    QTemporaryDir mDir;
    int mFileNumber = 0;

    // Gives a path and creates nothing. The counter goes up before it is used, so the names run
    // file1.rc, file2.rc and so on, and no row meets what an earlier one left behind.
    QString newPath()
    {
        return mDir.filePath(QStringLiteral("file%1.rc").arg(++mFileNumber));
    }

    // Writes bytes into a new file and opens it as configuration.
    ZvSharedConfig::Ptr configWith(const QByteArray &bytes, QString *path = nullptr)
    {
        const QString file = newPath();
        writeFile(file, bytes);
        if (path) {
            *path = file;
        }
        return ZvSharedConfig::openConfig(file, ZvConfig::SimpleConfig);
    }

    // The bytes of a new file holding the filters.
    QByteArray written(const QList<MailFilter *> &filters, bool exportFilter = false)
    {
        const QString file = newPath();
        // The target is a path without a file, so the result depends on the filters alone and not
        // on earlier content. The bytes are read back from disk, not from the configuration
        // object.
        FilterImporterExporter::writeFiltersToConfig(filters, ZvSharedConfig::openConfig(file, ZvConfig::SimpleConfig), exportFilter);
        return readFile(file);
    }

    // Reads without interaction, so no question about accounts comes up. The names of filters left
    // out while reading are handed over only if the caller passes a list for them.
    FilterList readBack(const QByteArray &bytes, QStringList *dropped = nullptr)
    {
        QStringList names;
        FilterList list(FilterImporterExporter::readFiltersFromConfig(configWith(bytes), false, names));
        if (dropped) {
            *dropped = names;
        }
        // The filters have to leave the local list before it is destroyed, or its destructor would
        // delete what the caller receives. The exchange empties it, and the new value is built
        // directly in the caller's place, since the type can be neither copied nor moved.
        return FilterList(std::exchange(list.filters, {}));
    }

private Q_SLOTS:
    // Without the directory each later test would fail in its own way; this stops the run with one
    // plain reason.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
    }

    // Runs before each row. The store is shared by the whole process, so an account registered by
    // one row, as missingAccounts does, would otherwise still be known in the next and change
    // which accounts count as gone.
    void init()
    {
        Ombrel::Store::instance()->reset();
    }

    // Hand-written filter files read and written again, byte for byte.
    void goldenFiles_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("boxes");

        // Where input and expected name the same file, the row demands that reading and writing
        // change nothing at all. The other rows have an expected file of their own, because
        // reading drops or adds something.
        QTest::newRow("every key is written back unchanged") << u"everykey.filters"_s << u"everykey.filters"_s << QStringList();
        QTest::newRow("group without apply-on is incoming and manual, all but IMAP")
            << u"legacy.filters"_s << u"legacy.expected"_s << QStringList();
        QTest::newRow("nine actions: one box, the first eight kept")
            << u"nineactions.filters"_s << u"nineactions.expected"_s << QStringList{kTooMany.arg(u"Busy"_s)};
        QTest::newRow("ten rules are all written back")
            << u"tenrules.filters"_s << u"tenrules.filters"_s << QStringList();
        QTest::newRow("unknown action: one box, the others kept, empty ones dropped")
            << u"unknownaction.filters"_s << u"unknownaction.expected"_s
            << QStringList{kUnknown.arg(u"teleport"_s, u"Strange"_s)};
    }

    void goldenFiles()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(QStringList, boxes);

        const QByteArray inputBytes = readFile(QFINDTESTDATA(u"data/"_s + input));
        // The recorder has to exist before the file is read, as the boxes come up during reading.
        MessageBoxRecorder recorder;
        QString inputPath;
        QStringList dropped;
        FilterList list(FilterImporterExporter::readFiltersFromConfig(configWith(inputBytes, &inputPath), false, dropped));
        QStringList texts;
        for (const ZvMessageBox::Request &request : recorder.calls()) {
            QCOMPARE(request.type, ZvMessageBox::Information);
            QCOMPARE(request.parent, nullptr);
            QVERIFY(request.title.isEmpty());
            texts.append(request.text);
        }
        // Comparing the whole list checks the number of boxes, their texts and their order at
        // once. The next check tells that no filter was left out as empty, which a shorter output
        // alone would not explain.
        QCOMPARE(texts, boxes);
        QCOMPARE(dropped, QStringList());

        const QByteArray out = written(list.filters);
        // Both sides are split into lines so that a failure reports the first differing line
        // rather than two whole files.
        QCOMPARE(QString::fromUtf8(out).split(u'\n'), QString::fromUtf8(readFile(QFINDTESTDATA(u"data/"_s + expected))).split(u'\n'));
        // Reading never writes.
        QCOMPARE(readFile(inputPath), inputBytes);
    }

    // What the fixtures read as, beyond what writing them back shows.
    void readValues()
    {
        MessageBoxRecorder recorder;
        // The list stays alive for the whole test because the references taken below point into
        // it.
        const FilterList every = readBack(readFile(QFINDTESTDATA("data/everykey.filters")));
        QCOMPARE(every.filters.size(), 2);
        const MailFilter &first = *every.filters.at(0);
        // In the digits "1111101110" the two zeros are "stop here" and "enabled": the filter goes
        // on after a match and is switched off. The 2 after them is the applicability for listed
        // accounts, which is why two accounts are asked about next.
        QCOMPARE(describe(first),
                 u"AbCdEfGh01234567 / Every key / 1 / Subject|0|invoice;<size>|6|10000 / set status=R;unset status=G / "
                 "1111101110 / 2 / mail-mark-important / Invoices / Ctrl+Shift+F"_s);
        QVERIFY(first.applyOnAccount(u"ombrel_maildir_resource_1"_s));
        QVERIFY(!first.applyOnAccount(u"ombrel_maildir_resource_2"_s));
        // "apply-on" present but empty: no set at all, applicability as stored.
        const MailFilter &second = *every.filters.at(1);
        // The two blanks in a row come from the empty rule list between operator and actions, and
        // the text ends in a separator because there is no shortcut. Only "stop here" and
        // "enabled" are set in "0000010001".
        QCOMPARE(describe(second), u"Zyxwvu9876543210 / Quiet / 2 /  / set status=P / 0000010001 / 0 / mail-mark-junk / Quiet / "_s);

        // A group in the old form has no "apply-on" key. It reads as incoming and manual, digits
        // one and four of "1001010001", with applicability 1, and gets the default icon and its
        // own name as toolbar name.
        const FilterList legacy = readBack(readFile(QFINDTESTDATA("data/legacy.filters")));
        QCOMPARE(legacy.filters.size(), 1);
        // "ConfigureToolbar" without "ConfigureShortcut" reads as clear.
        QCOMPARE(describe(*legacy.filters.at(0)),
                 u"Legacy0000000001 / Old style / 0 / From|0|boss@example.org / set status=G / 1001010001 / 1 / system-run / "
                 "Old style / "_s);
    }

    // These rows also feed streamRoundTrip and sieveCompiles. A new row therefore has to survive
    // the configuration file and the data stream and give Sieve that compiles.
    void configRoundTrip_data()
    {
        QTest::addColumn<FilterChange>("change");
        // The parameter type turns each lambda into a FilterChange. Streamed directly, a lambda
        // would have a type of its own, which does not match the column.
        const auto row = [](const char *name, FilterChange change) {
            QTest::newRow(name) << change;
        };
        row("new filter", [](MailFilter &) {});
        row("every set", [](MailFilter &f) {
            f.setApplyOnInbound(true);
            f.setApplyBeforeOutbound(true);
            f.setApplyOnOutbound(true);
            f.setApplyOnExplicit(true);
            f.setApplyOnAllFoldersInbound(true);
        });
        row("no set", [](MailFilter &f) {
            f.setApplyOnInbound(false);
            f.setApplyOnExplicit(false);
        });
        row("only before sending", [](MailFilter &f) {
            f.setApplyOnInbound(false);
            f.setApplyOnExplicit(false);
            f.setApplyBeforeOutbound(true);
        });
        row("only after sending", [](MailFilter &f) {
            f.setApplyOnInbound(false);
            f.setApplyOnOutbound(true);
        });
        row("all folders", [](MailFilter &f) { f.setApplyOnAllFoldersInbound(true); });
        row("goes on after a match", [](MailFilter &f) { f.setStopProcessingHere(false); });
        // The shortcut is set while the menu entry stays off: the key sequence has to be kept even
        // where it is not in use.
        row("shortcut without menu entry", [](MailFilter &f) { f.setShortcut(QKeySequence(u"Ctrl+Alt+J"_s)); });
        row("menu entry and toolbar", [](MailFilter &f) {
            f.setConfigureShortcut(true);
            f.setConfigureToolbar(true);
            f.setShortcut(QKeySequence(u"Meta+Shift+F12"_s));
        });
        row("shortcut of two chords", [](MailFilter &f) { f.setShortcut(QKeySequence(u"Ctrl+X, Ctrl+K"_s)); });
        row("not auto naming", [](MailFilter &f) { f.setAutoNaming(false); });
        row("disabled", [](MailFilter &f) { f.setEnabled(false); });
        row("no icon", [](MailFilter &f) { f.setIcon(QString()); });
        // Comma, equals sign and brackets could be taken for syntax of the configuration file;
        // here they are plain text in a value.
        row("toolbar name", [](MailFilter &f) { f.setToolbarName(u"Bills, = [x]"_s); });
        row("all but IMAP", [](MailFilter &f) { f.setApplicability(MailFilter::AllButImapAccounts); });
        // describe leaves the accounts out, so for the configuration file this row rests on the
        // comparison of the first and the second writing.
        row("listed accounts", [](MailFilter &f) {
            f.setApplicability(MailFilter::ListedAccounts);
            f.setApplyOnAccount(u"ombrel_pop3_resource_0"_s);
            f.setApplyOnAccount(u"ombrel_imap,resource"_s);
        });
        row("operator any", [](MailFilter &f) { f.pattern()->setMatchOperator(SearchPattern::MatchAnyOf); });
        row("operator all messages", [](MailFilter &f) { f.pattern()->setMatchOperator(SearchPattern::MatchAllMessages); });
        // Unescaped, the line break would split the entry, and the second half would look like a
        // group header. In Sieve the name goes into a comment, which ends at a line break, so the
        // same row is of use there too.
        row("name with line break and brackets", [](MailFilter &f) { f.pattern()->setName(u"Line one\n[two] = three"_s); });
        row("eight actions", [](MailFilter &f) {
            // Seven actions join the one from sampleFilter, which makes eight: the highest count
            // that is read without a box. The golden row with nine actions covers the step beyond.
            for (const QString &code : {u"G"_s, u"A"_s, u"F"_s, u"W"_s, u"I"_s, u"P"_s, u"H"_s}) {
                f.actions()->append(makeAction(u"unset status"_s, code));
            }
        });
        row("no action", [](MailFilter &f) {
            // The row frees the actions itself and then clears the list at once, as the pointers
            // left in it would be dangling. The rule remains, so the filter is still not empty.
            qDeleteAll(*f.actions());
            f.actions()->clear();
        });
        row("no rule", [](MailFilter &f) { f.pattern()->clear(); });
    }

    // Write, read and write again: the same text and the same filter.
    void configRoundTrip()
    {
        QFETCH(FilterChange, change);
        auto filter = sampleFilter();
        change(*filter);

        // Covers the whole test, so that the count at the end proves that neither writing nor
        // reading brought up a box, the row with eight actions included.
        MessageBoxRecorder recorder;
        const QByteArray first = written({filter.get()});
        const FilterList back = readBack(first);
        QCOMPARE(back.filters.size(), 1);
        // Noted before the icon is replaced, because the answer is needed once more below.
        const bool noIcon = filter->icon().isEmpty();
        if (noIcon) {
            // No icon is written; reading gives the default one.
            filter->setIcon(u"system-run"_s);
        }
        QCOMPARE(describe(*back.filters.at(0)), describe(*filter));
        // Without an icon the two files differ: the second holds the default icon that reading
        // filled in and the first does not. In that case the comparison of the filters has to
        // suffice.
        if (!noIcon) {
            QCOMPARE(QString::fromUtf8(written(back.filters)).split(u'\n'), QString::fromUtf8(first).split(u'\n'));
        }
        QCOMPARE(recorder.count(), 0);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("warning");

        // Three complete groups without a [General] group. The rows put different counts in front
        // of the same text, so a difference in the result comes from the count alone.
        const QByteArray two = QByteArrayLiteral("[Filter #0]\nname=A\nidentifier=a\naction-name-0=set status\naction-args-0=R\nactions=1\n"
                                                 "[Filter #1]\nname=B\nidentifier=b\naction-name-0=set status\naction-args-0=G\nactions=1\n"
                                                 "[Filter #2]\nname=C\nidentifier=c\naction-name-0=set status\naction-args-0=A\nactions=1\n");
        QTest::newRow("no file content") << QByteArray() << QStringList() << 0 << QString();
        // The count decides whether anything is read: without a usable positive number no filter
        // is read although three groups are there, and no warning is logged.
        QTest::newRow("count missing") << two << QStringList() << 0 << QString();
        QTest::newRow("count not a number") << QByteArray("[General]\nfilters=many\n" + two) << QStringList() << 0 << QString();
        QTest::newRow("negative count") << QByteArray("[General]\nfilters=-3\n" + two) << QStringList() << 0 << QString();
        QTest::newRow("count below the groups") << QByteArray("[General]\nfilters=2\n" + two) << QStringList{u"A"_s, u"B"_s} << 0
                                                << QString();
        // The three groups are read and the warning names the rest: 2000000000 - 3 = 1999999997.
        // Trying each number up to the count would take far too long, so the work has to follow
        // the groups that exist.
        QTest::newRow("count far above the groups")
            << QByteArray("[General]\nfilters=2000000000\n" + two) << QStringList{u"A"_s, u"B"_s, u"C"_s} << 0
            << u"lacks 1999999997 of their groups"_s;
        // The number fits no integer type and is treated like text that is no number. It must not
        // wrap around to some other count.
        QTest::newRow("count beyond 64 bits") << QByteArray("[General]\nfilters=99999999999999999999\n" + two) << QStringList()
                                              << 0 << QString();
        // Reading goes on after a gap: of the numbers 0, 1 and 2 the middle one has no group, so A
        // and C are read and one group is reported as lacking.
        QTest::newRow("group missing in the middle")
            << QByteArrayLiteral("[General]\nfilters=3\n[Filter #0]\nname=A\nactions=1\naction-name-0=set status\naction-args-0=R\n"
                                 "[Filter #2]\nname=C\nactions=1\naction-name-0=set status\naction-args-0=R\n")
            << QStringList{u"A"_s, u"C"_s} << 0 << u"lacks 1 of their groups"_s;
        // Only the exact name counts: "Filter #00" is not group 0 and "Filter #1 old" is not group
        // 1. With a count of 3 just group 1 is found, so two are lacking.
        QTest::newRow("look-alike group names are not filters")
            << QByteArrayLiteral("[General]\nfilters=3\n[Filter #00]\nname=Zero\nactions=1\naction-name-0=set status\naction-args-0=R\n"
                                 "[Filter #1 old]\nname=Old\nactions=1\naction-name-0=set status\naction-args-0=R\n"
                                 "[Filter #1]\nname=One\nactions=1\naction-name-0=set status\naction-args-0=R\n")
            << QStringList{u"One"_s} << 0 << u"lacks 2 of their groups"_s;
        // The count is cut to the limit of eight before the actions are looked up. Slot 0 is
        // filled and slots 1 to 7 are not, which gives seven boxes besides the one about the
        // limit.
        QTest::newRow("huge action count")
            << QByteArrayLiteral("[General]\nfilters=1\n[Filter #0]\nname=A\nactions=2000000000\naction-name-0=set status\naction-args-0=R\n")
            << QStringList{u"A"_s} << 8 << QString(); // too many, then seven missing names
        // A negative count means no actions, even though a key for action 0 is there. The rule
        // alone keeps the filter from being dropped as empty.
        QTest::newRow("negative action count keeps the rules")
            << QByteArrayLiteral("[General]\nfilters=1\n[Filter #0]\nname=A\nrules=1\nfieldA=Subject\nfuncA=contains\ncontentsA=x\n"
                                 "actions=-4\naction-name-0=set status\naction-args-0=R\n")
            << QStringList{u"A"_s} << 0 << QString();
        // Slots 0 and 2 have no name and give a box each; slot 1 is read, so a gap does not end
        // the reading of actions.
        QTest::newRow("action keys missing below the count")
            << QByteArrayLiteral("[General]\nfilters=1\n[Filter #0]\nname=A\nactions=3\naction-name-1=set status\naction-args-1=R\n")
            << QStringList{u"A"_s} << 2 << QString();
    }

    // Damaged and hostile files: what exists is read, nothing else, quickly.
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(int, boxes);
        QFETCH(QString, warning);

        MessageBoxRecorder recorder;
        // Like the recorder, the log capture has to be in place before the reading starts.
        LogCapture log;
        const FilterList list = readBack(bytes);
        QStringList read;
        for (const MailFilter *filter : list.filters) {
            read.append(filter->name());
        }
        QCOMPARE(read, names);
        QCOMPARE(recorder.count(), boxes);
        // A row without a warning demands that no message about lacking groups appears at all; a
        // row with one demands it exactly once, not once per lacking group.
        if (warning.isEmpty()) {
            QCOMPARE(log.countContaining(QtWarningMsg, u"lacks"_s), 0);
        } else {
            QCOMPARE(log.countContaining(QtWarningMsg, warning), 1);
        }
    }

    // A shortcut whose text names no key is no shortcut (it would otherwise
    // read as an unknown key and be lost on the next write).
    void shortcutText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("readable") << QByteArray("Ctrl+Shift+F") << QKeySequence(u"Ctrl+Shift+F"_s);
        QTest::newRow("no such key") << QByteArray("Ctrl+Sfhi+tF") << QKeySequence();
        // One unreadable chord makes the whole sequence void; the readable "Ctrl+X" is not kept by
        // itself.
        QTest::newRow("second chord unreadable") << QByteArray("Ctrl+X, Bogus") << QKeySequence();
    }

    void shortcutText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QKeySequence, shortcut);
        const FilterList list = readBack("[General]\nfilters=1\n[Filter #0]\nname=Keys\nConfigureShortcut=true\nShortcut=" + text
                                         + "\nactions=1\naction-name-0=set status\naction-args-0=R\n");
        // Checked first because constFirst must not be called on an empty list.
        QCOMPARE(list.filters.size(), 1);
        QCOMPARE(list.filters.constFirst()->shortcut(), shortcut);
        // The second pass shows that the result is stable: a readable shortcut survives being
        // written, and a rejected one does not come back as something else.
        const FilterList again = readBack(written(list.filters));
        QCOMPARE(again.filters.constFirst()->shortcut(), shortcut);
    }

    void applicabilityRead_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("applicability");
        QTest::newRow("all accounts") << QByteArray("0") << int(MailFilter::AllAccounts);
        QTest::newRow("listed accounts") << QByteArray("2") << int(MailFilter::ListedAccounts);
        // Numbers outside the known values, above or below, fall back to all but IMAP accounts
        // instead of being cast into the enumeration.
        QTest::newRow("number naming none") << QByteArray("5") << int(MailFilter::AllButImapAccounts);
        QTest::newRow("negative number") << QByteArray("-1") << int(MailFilter::AllButImapAccounts);
    }

    void applicabilityRead()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, applicability);
        // Both values of the line matter. Without "apply-on" the group would count as the old form
        // with a fixed applicability. With "check-mail" instead of "manual-filtering" the row for
        // listed accounts would be dropped, since it lists none; see emptyFiltersDropped.
        const FilterList list = readBack("[General]\nfilters=1\n[Filter #0]\nname=Accounts\napply-on=manual-filtering\nApplicability=" + value
                                         + "\nactions=1\naction-name-0=set status\naction-args-0=R\n");
        QCOMPARE(list.filters.size(), 1);
        QCOMPARE(int(list.filters.constFirst()->applicability()), applicability);
    }

    void emptyFiltersDropped()
    {
        // Starts with an entry to show that reading appends to the caller's list and does not
        // clear it.
        QStringList dropped{u"earlier"_s};
        // The first filter has neither rule nor action. The second has a rule and no action, which
        // is enough to stay. The third has an action but applies only to incoming mail of listed
        // accounts and lists none, so it could not match anything and goes as well.
        const QByteArray bytes = QByteArrayLiteral(
            "[General]\nfilters=3\n[Filter #0]\nname=Nothing\nidentifier=x\n"
            "[Filter #1]\nname=Keep\nrules=1\nfieldA=Subject\nfuncA=contains\ncontentsA=x\nactions=0\n"
            "[Filter #2]\nname=No accounts\napply-on=check-mail\nApplicability=2\nactions=1\naction-name-0=set status\naction-args-0=R\n");
        LogCapture log;
        FilterList list(FilterImporterExporter::readFiltersFromConfig(configWith(bytes), false, dropped));
        QCOMPARE(dropped, (QStringList{u"earlier"_s, u"Nothing"_s, u"No accounts"_s}));
        QCOMPARE(list.filters.size(), 1);
        QCOMPARE(list.filters.at(0)->name(), u"Keep"_s);
    }

    void writeReplacesFilterGroups()
    {
        // The old file holds a count, a foreign key beside it, and groups whose names resemble
        // those of filters to different degrees. Old filter numbers run higher than the new ones,
        // so overwriting alone would leave group 6 behind.
        const QByteArray before = QByteArrayLiteral(
            "[General]\nfilters=7\nagentSetting=kept\n"
            "[Filter #6]\nname=old\n"
            "[My Filter #12 backup]\nname=old\n"
            "[Filter #x]\nname=stays\n"
            "[Agent]\nvalue=stays\n");
        QString path;
        const ZvSharedConfig::Ptr config = configWith(before, &path);

        auto first = sampleFilter();
        // An empty filter between two full ones shows whether writing leaves a gap in the numbers.
        // It lives on the stack, so the writer must not take ownership of what it is given.
        MailFilter empty;
        empty.pattern()->setName(u"empty"_s);
        auto third = sampleFilter();
        third->pattern()->setName(u"Third"_s);
        FilterImporterExporter::writeFiltersToConfig({first.get(), &empty, third.get()}, config, false);

        const ZvSharedConfig::Ptr after = ZvSharedConfig::openConfig(path, ZvConfig::SimpleConfig);
        QStringList groups = after->groupList();
        groups.sort();
        // Groups with "Filter #" and a digit in their name are gone, even where other words
        // surround it; "Filter #x" has no digit and stays. The empty filter was skipped without
        // using up a number, so "Third" became group 1 and the count is 2.
        QCOMPARE(groups, (QStringList{u"Agent"_s, u"Filter #0"_s, u"Filter #1"_s, u"Filter #x"_s, u"General"_s}));
        QCOMPARE(after->group(u"General"_s).readEntry(u"filters"_s, 0), 2);
        QCOMPARE(after->group(u"General"_s).readEntry(u"agentSetting"_s), u"kept"_s);
        QCOMPARE(after->group(u"Filter #1"_s).readEntry(u"name"_s), u"Third"_s);

        FilterImporterExporter::writeFiltersToConfig({}, after, false);
        const ZvSharedConfig::Ptr emptied = ZvSharedConfig::openConfig(path, ZvConfig::SimpleConfig);
        // The default of -1 tells a stored count of 0 from a key that is not there: writing no
        // filters still has to write the count.
        QCOMPARE(emptied->group(u"General"_s).readEntry(u"filters"_s, -1), 0);
        QVERIFY(!emptied->hasGroup(u"Filter #0"_s));
    }

    // The filter file saved again, byte for byte: by the object that read or
    // wrote it last (the filter manager keeps it open; OK after Apply), over
    // groups that are not filters, after another writer changed it, and
    // after the object changed a key twice in memory. Another writer's keys
    // outside the filter groups stay; the filter groups are written anew.
    // Set TRAVIK_WRITE_GOLDEN to write the expected files again.
    void savedAgainGolden_data()
    {
        // "before" is the file's first content and "steps" a comma-separated list of what is done
        // to it, carried out in order on one open configuration object.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");

        const QByteArray every = readFile(QFINDTESTDATA("data/everykey.filters"));
        const QByteArray others = QByteArrayLiteral(
            "[General]\nfilters=7\nagentSetting=kept\n"
            "[Filter #6]\nname=old\n"
            "[My Filter #12 backup]\nname=old\n"
            "[Filter #x]\nname=stays\n"
            "[Agent]\nvalue=stays\n");
        QTest::newRow("saved twice by the same object") << every << u"save,save"_s << u"savedtwice.expected"_s;
        QTest::newRow("saved over groups that are not filters") << others << u"save"_s << u"savedover.expected"_s;
        QTest::newRow("saved again over groups that are not filters") << others << u"save,save"_s << u"savedoveragain.expected"_s;
        QTest::newRow("another writer between two saves") << others << u"save,other,save"_s << u"otherwriter.expected"_s;
        QTest::newRow("a key written twice before the save") << every << u"twice,save"_s << u"keytwice.expected"_s;
    }
    void savedAgainGolden()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, steps);
        QFETCH(QString, expected);

        QString path;
        // This one object stays open through all steps. That is the point of the test: what it
        // remembers from its earlier reading and writing must not spoil a later save.
        const ZvSharedConfig::Ptr config = configWith(before, &path);
        // The filters being saved are the same in each row, whatever the file held before.
        const FilterList filters = readBack(readFile(QFINDTESTDATA("data/everykey.filters")));
        for (const QString &step : steps.split(u',')) {
            if (step == u"save"_s) {
                FilterImporterExporter::writeFiltersToConfig(filters.filters, config, false);
            } else if (step == u"other"_s) {
                // Plays the other writer through an object of its own. The changes to "Agent" and
                // "Other" have to survive the next save, while "extra" has to vanish because the
                // filter groups are written anew.
                const ZvSharedConfig::Ptr other = ZvSharedConfig::openConfig(path, ZvConfig::SimpleConfig);
                other->group(u"Agent"_s).writeEntry(u"value"_s, u"other"_s);
                other->group(u"Filter #0"_s).writeEntry(u"extra"_s, u"other"_s);
                other->group(u"Other"_s).writeEntry(u"key"_s, u"other"_s);
                // The changes have to be on disk before the next step, or the save would have
                // nothing to merge with.
                QVERIFY(other->sync());
            } else {
                // The key stands where its last write puts it.
                config->group(u"General"_s).writeEntry(u"agentSetting"_s, u"first"_s);
                // Stands between the two writes of "agentSetting", so the order of the keys in the
                // file shows which of the two writes decided the place.
                config->group(u"General"_s).writeEntry(u"agentOther"_s, u"mine"_s);
                config->group(u"Other"_s).writeEntry(u"key"_s, u"mine"_s);
                config->group(u"General"_s).writeEntry(u"agentSetting"_s, u"second"_s);
            }
        }
        // Built from the source directory and not looked up with QFINDTESTDATA, because an
        // expected file that is to be written for the first time does not exist yet.
        const QString golden = QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/") + expected;
        // With the variable set, the file is compared with its own copy below, so such a run
        // checks only that the object and the file agree. The new expected files have to be read
        // through by hand.
        if (qEnvironmentVariableIsSet("TRAVIK_WRITE_GOLDEN")) {
            writeFile(golden, readFile(path));
        }
        QCOMPARE(QString::fromUtf8(readFile(path)).split(u'\n'), QString::fromUtf8(readFile(golden)).split(u'\n'));
        // What the object shows is what the file holds.
        const ZvSharedConfig::Ptr read = ZvSharedConfig::openConfig(path, ZvConfig::SimpleConfig);
        // Lists and maps are compared for each group: the maps cover the values, and the key lists
        // also have to agree in order.
        QCOMPARE(config->groupList(), read->groupList());
        for (const QString &group : read->groupList()) {
            QCOMPARE(config->group(group).entryMap(), read->group(group).entryMap());
            QCOMPARE(config->group(group).keyList(), read->group(group).keyList());
        }
    }

    // Interactive reading asks about receiving accounts that are gone.
    void missingAccounts_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<bool>("needUpdate");

        // The same id that missingAccounts registers in the store; "gone" is registered nowhere.
        const QString known = u"ombrel_maildir_resource_0"_s;
        QTest::newRow("all accounts known: nothing asked") << QStringList{known} << true << 0 << QStringList{known} << false;
        // The answer replaces the stored list as a whole: the account that is still known is not
        // kept beside the chosen one. After a cancel the list stays as stored, the gone account
        // included, and nothing needs to be written.
        QTest::newRow("gone account, user chooses") << QStringList{known, u"gone"_s} << true << 1 << QStringList{u"chosen"_s} << true;
        QTest::newRow("gone account, user cancels") << QStringList{known, u"gone"_s} << false << 1 << QStringList{known, u"gone"_s}
                                                    << false;
    }

    void missingAccounts()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, choose);
        QFETCH(int, questions);
        QFETCH(QStringList, accounts);
        QFETCH(bool, needUpdate);

        Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Local"_s);
        const ZvSharedConfig::Ptr config = configWith(QByteArrayLiteral("[Filter #0]\nname=Mine\n"));
        ZvConfigGroup group = config->group(u"Filter #0"_s);
        // Written through the group instead of in the file text, so that the configuration itself
        // puts the list into its stored form.
        group.writeEntry(u"accounts-set"_s, stored);

        RepairRecorder repair;
        // Without a prepared answer the recorder acts like a user who cancels.
        if (choose) {
            repair.chooseAccounts({u"chosen"_s});
        }
        MailFilter filter;
        // The return value tells the caller whether the filter changed through an answer and
        // should be written back. A question that was cancelled does not count as a change.
        QCOMPARE(filter.readConfig(group, true), needUpdate);
        QCOMPARE(repair.count(), questions);
        // There is a last request to look at only if a question was asked. The choices offered are
        // the stored accounts, the known one among them.
        if (questions) {
            QCOMPARE(repair.last().kind, MissingResourceRepair::Accounts);
            QCOMPARE(repair.last().choices, stored);
            QCOMPARE(repair.last().filterName, u"Mine"_s);
        }
        QStringList applied;
        for (const QString &id : {u"ombrel_maildir_resource_0"_s, u"gone"_s, u"chosen"_s}) {
            // The group has no "apply-on" key and so reads as all but IMAP accounts, where the
            // answer would not come from the list. Switching to listed accounts makes
            // applyOnAccount show what was read.
            filter.setApplicability(MailFilter::ListedAccounts);
            if (filter.applyOnAccount(id)) {
                applied.append(id);
            }
        }
        QCOMPARE(applied, accounts);

        // Reading without interaction never asks.
        QCOMPARE(filter.readConfig(group, false), false);
        QCOMPARE(repair.count(), questions);
    }

    // An answer changes the filter: only the filter agent's own file is
    // written back by reading.
    void writeBackOnlyTheAgentFile_data()
    {
        QTest::addColumn<bool>("agentFile");
        QTest::newRow("agent's file is written back") << true;
        QTest::newRow("file chosen for import stays") << false;
    }

    void writeBackOnlyTheAgentFile()
    {
        QFETCH(bool, agentFile);
        Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Local"_s);
        const QByteArray bytes = QByteArrayLiteral("[General]\nfilters=1\n\n[Filter #0]\nname=Mine\nidentifier=i\napply-on=check-mail\n"
                                                   "Applicability=2\nactions=1\naction-name-0=set status\naction-args-0=R\n"
                                                   "accounts-set=gone\n");
        // The agent's file has to lie where opening it by its bare name will look for it, in the
        // generic configuration directory. The other row uses a path of its own in the temporary
        // directory.
        const QString path = agentFile ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
                + FilterImporterExporter::filterAgentConfigName()
                                       : newPath();
        // The configuration directory need not exist yet, and writing the file would fail without
        // it.
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, bytes);

        RepairRecorder repair;
        repair.chooseAccounts({u"ombrel_maildir_resource_0"_s});
        QStringList dropped;
        const ZvSharedConfig::Ptr config = agentFile
            ? ZvSharedConfig::openConfig(FilterImporterExporter::filterAgentConfigName())
            : ZvSharedConfig::openConfig(path, ZvConfig::SimpleConfig);
        const FilterList list(FilterImporterExporter::readFiltersFromConfig(config, true, dropped));
        QCOMPARE(list.filters.size(), 1);
        // Holds in both rows: the answer reaches the filter in memory in any case. What differs is
        // whether the file follows.
        QVERIFY(list.filters.at(0)->applyOnAccount(u"ombrel_maildir_resource_0"_s));
        const QByteArray after = readFile(path);
        if (agentFile) {
            // The line break in the searched text makes sure that the new account is the whole
            // value and not the start of a longer list.
            QVERIFY2(after.contains("accounts-set=ombrel_maildir_resource_0\n"), after.constData());
        } else {
            QCOMPARE(after, bytes);
        }
    }

    void streamRoundTrip_data()
    {
        configRoundTrip_data();
    }

    // The stream form carries everything but the name; reading replaces the
    // target's rules and actions.
    void streamRoundTrip()
    {
        QFETCH(FilterChange, change);
        auto filter = sampleFilter();
        // Appended before the row's change, so that a change that clears the rules removes this
        // one too.
        filter->pattern()->append(SearchRule::createInstance("<size>", SearchRule::FuncGreater, u"2000"_s));
        change(*filter);

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << *filter;
        }
        MailFilter target;
        // The target starts with a name, a rule and an action of its own. The name has to remain,
        // while the rule and the action must be gone after reading and not stand beside the new
        // ones.
        target.pattern()->setName(u"Target"_s);
        target.pattern()->append(SearchRule::createInstance("From", SearchRule::FuncContains, u"old"_s));
        target.actions()->append(makeAction(u"unset status"_s, u"W"_s));
        QDataStream in(bytes);
        in >> target;
        QCOMPARE(in.status(), QDataStream::Ok);
        // Reading has to use up exactly what was written. A field that one side handles and the
        // other does not would leave bytes over or run past the end.
        QVERIFY(in.atEnd());

        // Everything but the name travels.
        filter->pattern()->setName(u"Target"_s);
        QCOMPARE(describe(target), describe(*filter));
    }

    void streamSkipsUnknownActions()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The stream holds no type marks, so order and width have to match the reader:
            // identifier, serialized pattern, action count, a name and an argument for each
            // action, accounts, icon, toolbar name, shortcut. The argument of an unknown action
            // still has to be read, or "Mars" would be taken for the next action's name.
            out << u"id"_s << QByteArray() << qint32(3) << u"teleport"_s << u"Mars"_s << u"set status"_s << u"G"_s
                << u"unset status"_s << QString() << QStringList{u"acc"_s} << u"icon"_s << QString() << QKeySequence();
            // Nine flags of one byte each. Setting a single one shows that the reader takes them
            // in the right order: a shift by one would set the shortcut flag instead of the
            // toolbar flag.
            for (int i = 0; i < 9; ++i) {
                out << (i == 7); // the toolbar bit alone
            }
            // Applicability and the enabled flag come after the other flags; 2 stands for listed
            // accounts.
            out << qint32(2) << true;
        }
        MailFilter target;
        QDataStream in(bytes);
        in >> target;
        QCOMPARE(in.status(), QDataStream::Ok);
        // Neither the limit nor the emptiness test applies to the stream.
        QCOMPARE(actionsOf(target), (QStringList{u"set status=G"_s, u"unset status="_s}));
        QVERIFY(target.configureToolbar());
        QVERIFY(!target.configureShortcut());
        QVERIFY(target.isEnabled());
        QCOMPARE(target.applicability(), MailFilter::ListedAccounts);
    }

    void streamCutShort_data()
    {
        // A number from 0 up is how many bytes are kept; the negative numbers select the special
        // cuts made in streamCutShort. With 3 bytes the stream ends within the four-byte length
        // that comes before the identifier's text.
        QTest::addColumn<int>("keep");
        QTest::newRow("nothing") << 0;
        QTest::newRow("inside the identifier") << 3;
        QTest::newRow("after the action count") << -1;
        QTest::newRow("inside the flags") << -2;
    }

    // A stream that ends early: no crash, no hang, the status tells.
    void streamCutShort()
    {
        QFETCH(int, keep);
        auto filter = sampleFilter();
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << *filter;
        }
        QByteArray cut;
        if (keep >= 0) {
            cut = bytes.left(keep);
        } else if (keep == -1) {
            QDataStream out(&cut, QIODevice::WriteOnly);
            // The stream announces two thousand million actions and ends there. The reader has to
            // notice the end instead of counting on or reserving room for that many.
            out << filter->identifier() << filter->pattern()->serialize() << qint32(2000000000);
        } else {
            // The last four bytes are left out, so the end comes when nearly the whole filter has
            // been read.
            cut = bytes.left(bytes.size() - 4);
        }
        MailFilter target;
        QDataStream in(cut);
        in >> target;
        QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    }

    void sieveText()
    {
        auto filter = sampleFilter();
        filter->actions()->append(makeAction(u"unset status"_s, u"G"_s));
        // Starts with an extension from elsewhere: generating has to add to the list and keep what
        // is there. Two actions need "imap4flags", yet it is listed once.
        QStringList extensions{u"fileinto"_s};
        QString code;
        filter->generateSieveScript(extensions, code);
        QCOMPARE(extensions, (QStringList{u"fileinto"_s, u"imap4flags"_s}));
        // Status R becomes the flag \Seen and G becomes \Flagged. Each backslash is doubled for
        // the Sieve string and once more for the C++ literal, hence the four. The "stop" comes
        // from the filter's setting to end processing after a match.
        QCOMPARE(code,
                 u"\n#Sample\nif allof (header :contains \"Subject\" \"invoice\")\n{\n    addflag \"\\\\Seen\";\n"
                 "    removeflag \"\\\\Flagged\";\n    stop;\n}\n"_s);

        MailFilter bare;
        bare.pattern()->setName(u"Bare"_s);
        bare.setStopProcessingHere(false);
        // Generating appends to the text, so it has to be emptied to look at the second filter
        // alone.
        code.clear();
        bare.generateSieveScript(extensions, code);
        // Without rules the test becomes "true" inside the list, as the list must not be empty.
        // Without actions and without stop the block holds just a blank line.
        QCOMPARE(code, u"\n#Bare\nif allof (true)\n{\n\n}\n"_s);
    }

    void sieveCompiles_data()
    {
        QTest::addColumn<FilterChange>("change");
        configRoundTrip_data();
        // Taken over as it is, the line break would end the comment line and "discard" would
        // become a command of the script.
        QTest::newRow("name that tries to leave its comment") << FilterChange([](MailFilter &f) {
            f.pattern()->setName(u"evil\r\ndiscard; */ \"x\" \\"_s);
        });
        // Quotes and backslashes have to be escaped within a Sieve string, or the first quote in
        // the text would end it.
        QTest::newRow("contents with quotes and backslashes") << FilterChange([](MailFilter &f) {
            f.pattern()->append(SearchRule::createInstance("Subject", SearchRule::FuncEquals, u"a \"quoted\" \\ text"_s));
        });
        QTest::newRow("all messages without rules") << FilterChange([](MailFilter &f) {
            f.pattern()->clear();
            f.pattern()->setMatchOperator(SearchPattern::MatchAllMessages);
        });
        // Sieve's "anyof" needs at least one test, so an empty rule list has to be turned into
        // something else than empty parentheses.
        QTest::newRow("any of without rules") << FilterChange([](MailFilter &f) {
            f.pattern()->clear();
            f.pattern()->setMatchOperator(SearchPattern::MatchAnyOf);
        });
    }

    // Every filter's Sieve compiles, also alone in a script with its extensions.
    void sieveCompiles()
    {
        QFETCH(FilterChange, change);
        auto filter = sampleFilter();
        change(*filter);
        QStringList extensions;
        QString code;
        filter->generateSieveScript(extensions, code);
        QString script;
        // The row without actions may need no extension. Joining an empty list would then give
        // require [""], which asks for an extension without a name.
        if (!extensions.isEmpty()) {
            script = u"require [\""_s + extensions.join(u"\", \""_s) + u"\"];\n"_s;
        }
        script += code;
        const QString complaints = TravikTest::sieveCompilerComplaints(script);
        // The failure message carries the script too, since the complaints refer to its text.
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints + u"\n"_s + script));
    }

    // The Sieve of a filter does to a real message what the filter does.
    void sieveRuns_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("matching message gets the flag and stops")
            << QByteArrayLiteral("From: a@example.org\nTo: b@example.org\nSubject: Your invoice 42\n\nPay.\n")
            << u"+ add IMAP flags: \\seen"_s;
        QTest::newRow("other message is kept as it was")
            << QByteArrayLiteral("From: a@example.org\nTo: b@example.org\nSubject: Hello\n\nHi.\n") << u"folder: INBOX\n"_s;
    }

    void sieveRuns()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        auto filter = sampleFilter();
        QStringList extensions;
        QString code;
        filter->generateSieveScript(extensions, code);
        // A second filter would flag every message: stop must prevent it for
        // the matching one.
        MailFilter second;
        // The second filter matches each message and sets another flag, so "flagged" in the result
        // shows whether processing got as far as this filter.
        second.pattern()->setMatchOperator(SearchPattern::MatchAllMessages);
        second.actions()->append(makeAction(u"set status"_s, u"G"_s));
        second.generateSieveScript(extensions, code);
        // Both filters were added to the same list and the same text, so one "require" at the top
        // serves the whole script. Sieve demands it before other commands.
        const QString script = u"require [\""_s + extensions.join(u"\", \""_s) + u"\"];\n"_s + code;
        const QString result = TravikTest::sieveTestActions(script, message);
        QVERIFY2(!result.startsWith(u"error"_s), qPrintable(result));
        QVERIFY2(result.contains(expected), qPrintable(result));
        // Derived from the expected text, which names "seen" only for the matching message. For
        // that one the first filter stops and "flagged" must not appear; for the other the first
        // filter does not match, the second one runs and "flagged" must appear.
        const bool matching = expected.contains(u"seen"_s);
        QCOMPARE(result.contains(u"flagged"_s), !matching);
    }
};

TRAVIK_TEST_GUILESS_MAIN(MailFilterFormsTest)

#include "mailfilterformstest.moc"
