/*
 * Tests the filter log through its single shared instance: switching it on and off, filtering by
 * content type, keeping it under a size limit, saving it as HTML and dumping it to the debug
 * output. The instance outlives each test, so init() puts it back to its defaults and switches
 * logging on before a test adds entries. Results are read back from logEntries(), from signal
 * spies set up just before the step under test, and from files in temporary directories.
 */
#include "kernel/filterlog.h"
#include "kernel/filterlog_p.h"
#include "kernel/travik_debug.h"
#include "support/filecontent.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;
using Travik::FilterLog;

namespace
{
// Filled by collectMessage(). A Qt message handler is a plain function pointer that can carry no
// state, so the list has to be global.
QStringList g_messages;
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// Byte for byte what saveToFile() writes for a log without entries. savesHtml() builds its second
// expectation from it by inserting a paragraph before the closing body tag.
const QByteArray EmptyHtml = "<html>\n<body>\n<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n"
                             "</body>\n</html>\n";
}

class FilterLogTest : public QObject
{
    Q_OBJECT
private:
    FilterLog *log = FilterLog::instance();

    // SeparatorLines entries are stored without a time prefix, so each adds exactly length
    // characters and the size tests can count on round numbers. The letter changes with the index,
    // which tells entries apart: the eleventh consists of the letter k.
    void addSeparatorLines(int count, int length)
    {
        for (int i = 0; i < count; ++i) {
            log->add(QString(length, QChar(u'a' + i % 26)), FilterLog::SeparatorLines);
        }
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The reset leaves logging off,
    // so it has to be switched on afterwards.
    void init()
    {
        Travik::resetFilterLogForTests();
        log->setLogging(true);
    }

    void startsSwitchedOffWithDefaults()
    {
        Travik::resetFilterLogForTests();
        QVERIFY(!log->isLogging());
        QCOMPARE(log->maxLogSize(), 524288L);
        for (auto type : {FilterLog::SeparatorLines, FilterLog::CallerKindTwo, FilterLog::RuleMatches,
                          FilterLog::CallerKindEight, FilterLog::ActionSteps}) {
            QVERIFY(log->isContentTypeEnabled(type));
        }
        QCOMPARE(FilterLog::instance(), log);
    }

    void maxLogSizeIsClamped_data()
    {
        QTest::addColumn<long>("requested");
        QTest::addColumn<long>("stored");
        QTest::newRow("zero") << 0L << 1024L;
        QTest::newRow("below the floor") << 1000L << 1024L;
        QTest::newRow("the floor") << 1024L << 1024L;
        QTest::newRow("above the floor") << 1025L << 1025L;
        QTest::newRow("negative") << -5L << -1L;
    }
    void maxLogSizeIsClamped()
    {
        QFETCH(long, requested);
        QFETCH(long, stored);
        // The signal is expected once in each row, also where the stored value differs from the
        // requested one.
        QSignalSpy stateChanged(log, &FilterLog::logStateChanged);
        log->setMaxLogSize(requested);
        QCOMPARE(log->maxLogSize(), stored);
        QCOMPARE(stateChanged.count(), 1);
    }

    void noLimitKeepsEverything()
    {
        // Stored as -1, which means no limit. The 20 entries make 2000000 characters, well over
        // the default of 524288, so the default limit would have trimmed them.
        log->setMaxLogSize(-5);
        addSeparatorLines(20, 100000);
        QCOMPARE(log->logEntries().size(), 20);
    }

    void switchedOffRecordsNothing()
    {
        log->setLogging(false);
        QSignalSpy added(log, &FilterLog::logEntryAdded);
        log->add(u"x"_s, FilterLog::RuleMatches);
        log->addSeparator();
        QVERIFY(log->logEntries().isEmpty());
        QCOMPARE(added.count(), 0);
    }

    void disabledContentTypeIsDropped()
    {
        QSignalSpy stateChanged(log, &FilterLog::logStateChanged);
        log->setContentTypeEnabled(FilterLog::ActionSteps, false);
        QCOMPARE(stateChanged.count(), 1);
        QVERIFY(!log->isContentTypeEnabled(FilterLog::ActionSteps));
        log->add(u"action"_s, FilterLog::ActionSteps);
        log->add(u"rule"_s, FilterLog::RuleMatches);
        QCOMPARE(log->logEntries().size(), 1);
        QVERIFY(log->logEntries().constFirst().endsWith(u"] rule"_s));
        // Switching the type back on does not bring back the entry dropped before: the log grows
        // from one entry to two, not three.
        log->setContentTypeEnabled(FilterLog::ActionSteps, true);
        log->add(u"action"_s, FilterLog::ActionSteps);
        QCOMPARE(log->logEntries().size(), 2);
    }

    void entriesGetATimePrefixExceptSeparators()
    {
        QSignalSpy added(log, &FilterLog::logEntryAdded);
        log->addSeparator();
        log->add(u"abc"_s, FilterLog::RuleMatches);
        const QStringList entries = log->logEntries();
        QCOMPARE(entries.at(0), u"------------------------------"_s);
        QVERIFY2(QRegularExpression(u"^\\[\\d\\d:\\d\\d:\\d\\d\\] abc$"_s).match(entries.at(1)).hasMatch(), qPrintable(entries.at(1)));
        // Eleven characters of prefix, brackets, time and space, plus the three of the text.
        QCOMPARE(entries.at(1).size(), 14);
        QCOMPARE(added.count(), 2);
        // The signal carries the entry as stored, prefix included. Index 1 is used because the
        // separator was announced first.
        QCOMPARE(added.at(1).at(0).toString(), entries.at(1));
    }

    void growingPastTheLimitTrimsToNinetyPercent_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("shrinks");
        // 11 x 100 = 1100 > 1024: the oldest go until at most 921 remain.
        QTest::newRow("past the limit") << 11 << 100 << 9 << 1;
        // 8 x 128 = 1024: equal to the limit, nothing happens.
        QTest::newRow("exactly at the limit") << 8 << 128 << 8 << 0;
        // One entry longer than the limit is dropped itself.
        QTest::newRow("one huge entry") << 1 << 1025 << 0 << 1;
    }
    void growingPastTheLimitTrimsToNinetyPercent()
    {
        QFETCH(int, entries);
        QFETCH(int, length);
        QFETCH(int, kept);
        QFETCH(int, shrinks);
        log->setMaxLogSize(1024);
        QSignalSpy shrinked(log, &FilterLog::logShrinked);
        addSeparatorLines(entries, length);
        const QStringList held = log->logEntries();
        QCOMPARE(held.size(), kept);
        // The signal comes once per trim, not per entry removed. The eleventh entry brings 1000 to
        // 1100 characters; two entries go, 1000 still being above 921 and 900 below it, with one
        // signal.
        QCOMPARE(shrinked.count(), shrinks);
        if (kept > 0) {
            // The newest entry must survive, which shows that trimming starts at the oldest. The
            // guard is needed because constLast() must not be called on an empty list.
            QCOMPARE(held.constLast(), QString(length, QChar(u'a' + (entries - 1) % 26)));
        }
    }

    void loweringTheLimitTrims()
    {
        addSeparatorLines(30, 100);
        QSignalSpy shrinked(log, &FilterLog::logShrinked);
        log->setMaxLogSize(2000);
        // The 3000 characters exceed the new limit at once, without another add(). Trimming stops
        // at 90 percent of 2000, so 1800 characters or 18 entries stay.
        QCOMPARE(log->logEntries().size(), 18);
        QCOMPARE(shrinked.count(), 1);
    }

    void clearKeepsTheSettings()
    {
        log->setMaxLogSize(5000);
        log->setContentTypeEnabled(FilterLog::CallerKindTwo, false);
        addSeparatorLines(3, 10);
        QSignalSpy stateChanged(log, &FilterLog::logStateChanged);
        QSignalSpy shrinked(log, &FilterLog::logShrinked);
        log->clear();
        QVERIFY(log->logEntries().isEmpty());
        QCOMPARE(log->maxLogSize(), 5000L);
        QVERIFY(!log->isContentTypeEnabled(FilterLog::CallerKindTwo));
        QVERIFY(log->isLogging());
        // Clearing counts neither as a change of state nor as shrinking, so neither signal is
        // sent.
        QCOMPARE(stateChanged.count() + shrinked.count(), 0);
        // The running size starts from zero again.
        addSeparatorLines(45, 100);
        QCOMPARE(log->logEntries().size(), 45);
    }

    void savesHtml()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"log.html"_s);
        QVERIFY(log->saveToFile(file));
        QCOMPARE(fileContent(file), EmptyHtml);

        // The tags come out in the file unescaped: entries are written as markup, and escaping is
        // left to recode().
        log->add(u"<b>Grüße</b>"_s, FilterLog::SeparatorLines);
        QVERIFY(log->saveToFile(file));
        QCOMPARE(fileContent(file), QByteArray(EmptyHtml).replace("</body>", "<p><b>Grüße</b></p>\n</body>"));

        const QString missing = dir.filePath(u"missing/log.html"_s);
        QVERIFY(!log->saveToFile(missing));
        QVERIFY(!QFile::exists(missing));
        // Saving must not create the parent directory on its own.
        QVERIFY(!QFile::exists(dir.filePath(u"missing"_s)));
    }

    void failedWriteReportsFalseAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"log.html"_s);
        QVERIFY(log->saveToFile(file));
        log->add(QString(8192, u'x'), FilterLog::SeparatorLines);

        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error that saveToFile() can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        // Just the soft limit is lowered, so the old value can be restored without privileges. The
        // 8192 character entry cannot fit into 1024 bytes.
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = log->saveToFile(file);
        // The limit holds for the whole process, so it is lifted before the checks, which leave
        // the function when they fail.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(fileContent(file), EmptyHtml);
    }

    void recodeEscapesHtml()
    {
        QCOMPARE(FilterLog::recode(u"<a & \"b\" 'c'>"_s), u"&lt;a &amp; &quot;b&quot; 'c'&gt;"_s);
    }

    void dumpWritesOnlyWithDebugOutputOn()
    {
        log->add(u"entry"_s, FilterLog::SeparatorLines);
        g_messages.clear();
        const auto previous = qInstallMessageHandler(collectMessage);
        log->dump();
        QVERIFY(g_messages.isEmpty());
        QLoggingCategory::setFilterRules(u"org.zarvo.pim.travik.debug=true"_s);
        log->dump();
        // Drops the rule again, as loggingCategoryDefaults() expects debug output to be off.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        // The entry appears in quotes, as QDebug prints a QString, while the two marker lines have
        // none.
        QCOMPARE(g_messages,
                 (QStringList{u"----- starting filter log -----"_s, u"\"entry\""_s, u"------ end of filter log ------"_s}));
    }

    void loggingCategoryDefaults()
    {
        QCOMPARE(QString::fromUtf8(TRAVIK_LOG().categoryName()), u"org.zarvo.pim.travik"_s);
        QVERIFY(!TRAVIK_LOG().isDebugEnabled());
        QVERIFY(TRAVIK_LOG().isInfoEnabled());
        QVERIFY(TRAVIK_LOG().isWarningEnabled());
        // Compares addresses: both accessors must return the same category object, not two with
        // the same name.
        QCOMPARE(&travikLogCategory(), &TRAVIK_LOG());
    }
};

TRAVIK_TEST_GUILESS_MAIN(FilterLogTest)

#include "filterlogtest.moc"
