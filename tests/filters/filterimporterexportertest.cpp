// The import and export flow: each source through the flow with the
// selection answered by the test, export and re-import, and what the user is
// told and asked on the way.
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filterimporterexporter.h"
#include "filters/filtermanager.h"
#include "filters/filterselectiondialog.h"
#include "filters/mailfilter.h"

#include "support/dialogrunner.h"
#include "support/filecontent.h"
#include "support/messageboxrecorder.h"
#include "support/repairrecorder.h"
#include "support/testenvironment.h"

#include "testactions.h"

#include "filters/selectthunderbirdfilterfilesdialog.h"

#include "brekko/mailerlocations.h"
#include "zviowidgets/zvurlrequester.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvwidgets/zvfiledialog.h"
#include "zvwidgets/zvinputdialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Allocates the filter on the heap and leaves it to the caller to delete. An empty subject gives a
// pattern without rules and an empty action name gives no action; exportSaveAll() passes both
// empty to get a filter that the export leaves out.
MailFilter *makeFilter(const QString &name, const QString &subject, const QString &actionName, const QString &args)
{
    auto *filter = new MailFilter;
    filter->pattern()->setName(name);
    // As every filter read from a file has one.
    filter->setIcon(u"mail-folder-inbox"_s);
    if (!subject.isEmpty()) {
        filter->pattern()->append(SearchRule::createInstance("Subject", SearchRule::FuncContains, subject));
    }
    if (!actionName.isEmpty()) {
        filter->actions()->append(makeAction(actionName, args));
    }
    return filter;
}

// A small set of filters as the user could have them, one with a command.
QList<MailFilter *> sampleFilters()
{
    // The order is relied on: tests reach these filters by index (2 is the command filter) and by
    // the position of a letter in a check string, so "x-x" means Invoices and Archive. Adding or
    // moving a filter here changes the expected names, the row numbers and the golden export file.
    QList<MailFilter *> filters;
    filters.append(makeFilter(u"Invoices"_s, u"invoice"_s, u"set status"_s, u"R"_s));
    filters.append(makeFilter(u"Spam"_s, u"[SPAM]"_s, u"delete"_s, QString()));
    filters.append(makeFilter(u"Archive"_s, u"archive"_s, u"execute"_s, u"archive-mail"_s));
    // last() is Archive because it was appended just above, so this has to stay behind that
    // append.
    filters.last()->setStopProcessingHere(false);
    return filters;
}

// Keeps the order of the list, so a comparison with expected names checks the order as well as the
// selection.
QStringList namesOf(const QList<MailFilter *> &filters)
{
    QStringList names;
    for (const MailFilter *filter : filters) {
        names.append(filter->name());
    }
    return names;
}

// Answers the file dialogs from a queue of paths (an empty path cancels) and
// records what was asked.
class FileAnswers
{
public:
    // Installs itself as the handler of file dialogs for as long as the object lives. The handler
    // captures this, so the object has to stay where it was created, and nested instances have to
    // end in reverse order to put the right handler back.
    explicit FileAnswers(const QStringList &paths)
        : m_paths(paths)
    {
        // setHandler() hands back the handler that was in place, which the destructor needs to
        // restore it.
        m_previous = ZvFileDialog::setHandler([this](const ZvFileDialog::Request &request) {
            requests.append(request);
            // A queue that has run out answers like an empty path, as a cancel. A flow that asks
            // more often than planned therefore goes on, and the extra question shows in the size
            // of requests.
            const QString path = m_paths.isEmpty() ? QString() : m_paths.takeFirst();
            return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
        });
    }
    ~FileAnswers() { ZvFileDialog::setHandler(m_previous); }
    QList<ZvFileDialog::Request> requests;

private:
    QStringList m_paths;
    ZvFileDialog::Handler m_previous;
};

// Answers the selection dialog: checks rows by a letter string ("x" checked,
// "-" not; empty keeps the rows as they are) and accepts, or rejects; records
// the row texts it saw.
class SelectionAnswer
{
public:
    // The work is done in the handler given to the runner, which the flow reaches when it opens a
    // dialog. The handler writes to runs and rows through this, so the object has to outlive the
    // import or export it answers.
    SelectionAnswer(bool accept, const QString &checks = QString())
        : m_runner([this, accept, checks](QDialog *dialog) {
            // Another kind of dialog is rejected and not counted, so runs speaks of selection
            // dialogs alone. A test that has to answer a second kind of dialog needs a runner of
            // its own, as thunderbirdChooser() has.
            auto *selection = qobject_cast<FilterSelectionDialog *>(dialog);
            if (!selection) {
                // The cast to int gives this return the same type as the one at the end; the
                // lambda's return type is deduced and both have to agree.
                return int(QDialog::Rejected);
            }
            ++runs;
            QListWidget *list = selection->findChild<QListWidget *>();
            // rows holds the texts of the latest dialog, while runs goes on counting.
            rows.clear();
            for (int row = 0; row < list->count(); ++row) {
                rows.append(list->item(row)->text());
                if (!checks.isEmpty()) {
                    // A check string that isn't empty needs one letter per row, since at() must
                    // stay inside the string. With "x--" and three rows, row 0 is checked and rows
                    // 1 and 2 are unchecked, whatever state the dialog gave them.
                    list->item(row)->setCheckState(checks.at(row) == u'x' ? Qt::Checked : Qt::Unchecked);
                }
            }
            if (accept) {
                selection->accept();
            } else {
                selection->reject();
            }
            return selection->result();
        })
    {
    }
    int runs = 0;
    QStringList rows;

private:
    // Declared last so that runs and rows are initialised before the runner exists and are still
    // there while it is being destroyed.
    DialogRunner m_runner;
};

// Owns filters handed back by the flow.
struct Owned {
    QList<MailFilter *> filters;
    // Runs also when a failing QCOMPARE or QVERIFY returns from the test early, so the filters are
    // freed on that path too.
    ~Owned() { qDeleteAll(filters); }
};
}

// Drives FilterImporterExporter from outside: a test sets up recorders that answer the dialogs and
// boxes, calls importFilters() or exportFilters(), then checks the resulting filters or file and
// what the recorders saw. The recorders have to be in place before the call, because the questions
// come up during it. Import tests mostly start from a file that exportedFile() wrote or from a
// fixture; export tests read the written file back.
class FilterImporterExporterTest : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole run, so a file written by one test or data row is still there
    // for the next. Tests that need a fresh target remove it or overwrite it first.
    QTemporaryDir m_dir;

    // Takes over the filters and deletes them after the export, since an export with saveAll set
    // leaves them to its caller. That flag also keeps the selection dialog away, so no answer has
    // to be prepared for this call.
    QString exportedFile(const QString &name, QList<MailFilter *> filters)
    {
        const QString path = m_dir.filePath(name);
        // An export into an existing file leaves foreign groups in it, as exportThroughSelection()
        // shows, so a file left from an earlier row could otherwise mix into this one.
        QFile::remove(path);
        FilterImporterExporter flow;
        flow.exportFilters(filters, QUrl::fromLocalFile(path), true);
        qDeleteAll(filters);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        // Answers kept from "don't ask again" boxes of earlier cases.
        ZvSharedConfig::openConfig()->deleteGroup(u"Notification Messages"_s);
        // droppedFilters() stores a "don't ask again" answer for the list of empty filters. If
        // that were kept, importEachSource() would no longer see the list and its rows with
        // dropped names would fail.
        ZvSharedConfig::openConfig()->sync();
    }

    // Native files through the flow: the user's pick is what comes back.
    void importNative_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<QStringList>("names");
        // Tells the last two rows apart: both bring in nothing, but accepting with no row checked
        // is a valid choice and rejecting the dialog is a cancel.
        QTest::addColumn<bool>("canceled");
        QTest::newRow("all taken") << true << QString() << QStringList{u"Invoices"_s, u"Spam"_s, u"Archive"_s} << false;
        QTest::newRow("some taken") << true << u"x--"_s << QStringList{u"Invoices"_s} << false;
        QTest::newRow("none taken is not a cancel") << true << u"---"_s << QStringList{} << false;
        QTest::newRow("selection rejected") << false << QString() << QStringList{} << true;
    }

    // No file name goes into the call, so the path has to come through the file dialog, which is
    // why one request is expected and its caption and start folder can be checked.
    void importNative()
    {
        QFETCH(bool, accept);
        QFETCH(QString, checks);
        QFETCH(QStringList, names);
        QFETCH(bool, canceled);
        const QString path = exportedFile(u"native.filters"_s, sampleFilters());
        const QByteArray before = fileContent(path);
        MessageBoxRecorder boxes;
        SelectionAnswer selection(accept, checks);
        FileAnswers files({path});
        // Starts as false so that the rejected row passes only if the flow sets it.
        bool wasCanceled = false;
        FilterImporterExporter flow;
        // The result goes straight into Owned, ahead of the first check that could leave the
        // function.
        Owned imported{flow.importFilters(wasCanceled, FilterImporterExporter::NativeFilters)};
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.first().caption, u"Import Quelby Filters"_s);
        QCOMPARE(files.requests.first().directory, QUrl::fromLocalFile(QDir::homePath()));
        QCOMPARE(selection.runs, 1);
        QCOMPARE(namesOf(imported.filters), names);
        QCOMPARE(wasCanceled, canceled);
        // Holds for the row with everything taken too, although Archive comes in disabled there: a
        // filter disabled for its command is marked in the selection and raises no box.
        QCOMPARE(boxes.count(), 0);
        // Reading never writes the chosen file.
        QCOMPARE(fileContent(path), before);
    }

    // Each source's file through the flow, the selection accepted as shown:
    // the filters taken, the names dropped as empty, what the report says and
    // which filters arrive disabled.
    void importEachSource_data()
    {
        // The enum travels as an int and is cast back in the test, so the column needs no meta
        // type for it.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("reported"); // names the report speaks of
        // An empty fixture name tells the test to export the sample filters itself and import that
        // file.
        QTest::newRow("own format") << int(FilterImporterExporter::NativeFilters) << QString() << QStringList{u"Invoices"_s, u"Spam"_s, u"Archive"_s}
                                    << QStringList{} << QStringList{u"Archive"_s} << QStringList{};
        // The three sources share one fixture and one expected result. The number goes into the
        // row name to keep the names distinct, so a failure shows which source it was.
        for (const int type : {int(FilterImporterExporter::ThunderbirdFilters), int(FilterImporterExporter::IcedoveFilters),
                               int(FilterImporterExporter::SeaMonkeyFilters)}) {
            QTest::addRow("thunderbird family, source %d", type) << type << u"msgFilterRules.dat"_s << QStringList{u"Invoices"_s, u"Junk"_s}
                                                                 << QStringList{u"Nothing left"_s} << QStringList{} << QStringList{};
        }
        QTest::newRow("evolution") << int(FilterImporterExporter::EvolutionFilters) << u"filters.xml"_s << QStringList{u"Invoices"_s}
                                   << QStringList{u"Nothing left"_s} << QStringList{} << QStringList{};
        QTest::newRow("sylpheed") << int(FilterImporterExporter::SylpheedFilters) << u"filter.xml"_s << QStringList{u"Invoices"_s, u"Backup"_s}
                                  << QStringList{} << QStringList{u"Backup"_s} << QStringList{};
        // The expected names are generated and numbered from 1, and the second filter is the one
        // that arrives disabled.
        QTest::newRow("procmail") << int(FilterImporterExporter::ProcmailFilters) << u"procmailrc"_s
                                  << QStringList{u"Procmail filter 1"_s, u"Procmail filter 2"_s} << QStringList{}
                                  << QStringList{u"Procmail filter 2"_s} << QStringList{};
        // The report may name more than what comes in: Play is imported disabled and reported,
        // while "Nothing left" is reported without being among the imported filters.
        QTest::newRow("balsa") << int(FilterImporterExporter::BalsaFilters) << u"balsa-config"_s << QStringList{u"Play"_s}
                               << QStringList{} << QStringList{u"Play"_s} << QStringList{u"Play"_s, u"Nothing left"_s};
        // Nothing is imported here, yet the selection still opens once and accepting it is no
        // cancel. The report is the one place where the two rules turn up.
        QTest::newRow("claws mail") << int(FilterImporterExporter::ClawsMailFilters) << u"matcherrc"_s << QStringList{}
                                    << QStringList{} << QStringList{} << QStringList{u"Invoices"_s, u"Junk"_s};
        QTest::newRow("gmail") << int(FilterImporterExporter::GmailFilters) << u"mailFilters.xml"_s << QStringList{}
                               << QStringList{} << QStringList{} << QStringList{u"Gmail filter 1"_s, u"Gmail filter 2"_s};
    }

    void importEachSource()
    {
        QFETCH(int, type);
        QFETCH(QString, fixture);
        QFETCH(QStringList, names);
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, reported);
        // QFINDTESTDATA gives an empty string when the fixture can't be found, and the check below
        // then stops the test before the flow is handed an empty path, which would make it ask for
        // a file.
        const QString path = fixture.isEmpty() ? exportedFile(u"own.filters"_s, sampleFilters()) : QFINDTESTDATA(u"data/flow/"_s + fixture);
        QVERIFY(!path.isEmpty());
        const QByteArray before = fileContent(path);
        // Whatever a file names but this computer lacks (a sound, a folder)
        // is asked for; the question is cancelled.
        RepairRecorder repair;
        MessageBoxRecorder boxes;
        // Without a check string the rows stay as the dialog offers them, so names also tests
        // which rows are checked by default.
        SelectionAnswer selection(true);
        bool canceled = false;
        FilterImporterExporter flow;
        // The path is given, so no file dialog comes up and no FileAnswers is needed.
        Owned imported{flow.importFilters(canceled, FilterImporterExporter::FilterType(type), path)};
        QVERIFY(!canceled);
        QCOMPARE(selection.runs, 1);
        QCOMPARE(namesOf(imported.filters), names);
        QStringList disabledNow;
        for (const MailFilter *filter : std::as_const(imported.filters)) {
            if (!filter->isEnabled()) {
                disabledNow.append(filter->name());
            }
        }
        QCOMPARE(disabledNow, disabled);
        QStringList droppedShown;
        QStringList reportShown;
        for (const ZvMessageBox::Request &request : boxes.calls()) {
            QCOMPARE(request.type, ZvMessageBox::InformationList);
            // Two lists can be shown, told apart by the name of their "don't ask again" entry: the
            // one for empty filters has this name, and another list is taken as the report.
            if (request.dontAskAgainName == u"ShowInvalidFilterWarning"_s) {
                droppedShown = request.list;
            } else {
                reportShown = request.list;
            }
        }
        QCOMPARE(droppedShown, dropped);
        // First only whether there is a report at all. The loop then asks that some line contains
        // the name, so the wording of the lines is left open here.
        QCOMPARE(reportShown.isEmpty(), reported.isEmpty());
        for (const QString &name : std::as_const(reported)) {
            QVERIFY2(!reportShown.filter(name).isEmpty(), qPrintable(name + u" not in: "_s + reportShown.join(u" | "_s)));
        }
        // The foreign file is read, never written.
        QCOMPARE(fileContent(path), before);
    }

    // Without a file name the Thunderbird family goes through the chooser of
    // filter files, started at the program's own settings folder.
    void thunderbirdChooser_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("startPath");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("canceled");
        // With the chooser cancelled the flow has to report a cancel and must not go on to the
        // selection.
        QTest::newRow("seamonkey, chooser cancelled") << int(FilterImporterExporter::SeaMonkeyFilters)
                                                      << Brekko::FilterSeaMonkey::defaultSettingsPath() << false << QStringList{} << true;
        QTest::newRow("icedove, file chosen") << int(FilterImporterExporter::IcedoveFilters) << Brekko::FilterIcedove::defaultSettingsPath()
                                              << true << QStringList{u"Invoices"_s, u"Junk"_s} << false;
        QTest::newRow("thunderbird, file chosen") << int(FilterImporterExporter::ThunderbirdFilters)
                                                  << Brekko::FilterThunderbird::defaultSettingsPath() << true
                                                  << QStringList{u"Invoices"_s, u"Junk"_s} << false;
    }

    void thunderbirdChooser()
    {
        QFETCH(int, type);
        QFETCH(QString, startPath);
        QFETCH(bool, choose);
        QFETCH(QStringList, names);
        QFETCH(bool, canceled);
        const QString fixture = QFINDTESTDATA("data/flow/msgFilterRules.dat");
        RepairRecorder repair;
        MessageBoxRecorder boxes;
        // These three are filled by the handler through references, so they are declared ahead of
        // the runner and outlive it.
        QUrl startFolder;
        QStringList chosen;
        int selections = 0;
        // One handler has to answer two dialogs in turn, first the chooser and then the selection.
        // SelectionAnswer can't be used here because it rejects any dialog that isn't the
        // selection.
        DialogRunner runner([&](QDialog *dialog) {
            if (auto *chooser = qobject_cast<SelectThunderbirdFilterFilesDialog *>(dialog)) {
                // Read before setUrl() below, so that it is the folder the flow chose and not one
                // affected by the test's own input.
                startFolder = dialog->findChild<ZvUrlRequester *>()->startDir();
                if (!choose) {
                    dialog->reject();
                    return dialog->result();
                }
                dialog->findChild<ZvUrlRequester *>()->setUrl(QUrl::fromLocalFile(fixture));
                // Asked while the dialog is still open, since the flow owns it and the test can't
                // count on it afterwards.
                chosen = chooser->chosenFiles();
                dialog->accept();
                return dialog->result();
            }
            // Whatever isn't the chooser is counted as the selection and accepted with its rows
            // unchanged.
            ++selections;
            dialog->accept();
            return dialog->result();
        });
        bool wasCanceled = false;
        FilterImporterExporter flow;
        Owned imported{flow.importFilters(wasCanceled, FilterImporterExporter::FilterType(type))};
        QCOMPARE(startFolder, QUrl::fromLocalFile(startPath));
        // When the chooser is cancelled the handler returns before it fills chosen, so the list
        // stays empty.
        QCOMPARE(chosen, choose ? QStringList{fixture} : QStringList{});
        QCOMPARE(wasCanceled, canceled);
        QCOMPARE(selections, choose ? 1 : 0);
        QCOMPARE(namesOf(imported.filters), names);
    }

    // A filter that runs a program is marked in the selection and comes in
    // disabled; the others keep their state.
    void commandFiltersComeInDisabled()
    {
        const QString path = exportedFile(u"commands.filters"_s, sampleFilters());
        SelectionAnswer selection(true);
        bool canceled = false;
        FilterImporterExporter flow;
        Owned imported{flow.importFilters(canceled, FilterImporterExporter::NativeFilters, path)};
        QCOMPARE(imported.filters.size(), 3);
        // An exact match: a filter without a command shows its bare name, so the mark checked
        // below is an addition to the row of the command filter alone.
        QCOMPARE(selection.rows.at(0), u"Invoices"_s);
        QVERIFY2(selection.rows.at(2).contains(u"runs a program: archive-mail"_s), qPrintable(selection.rows.at(2)));
        QVERIFY(imported.filters.at(0)->isEnabled());
        QVERIFY(imported.filters.at(1)->isEnabled());
        QVERIFY(!imported.filters.at(2)->isEnabled());
    }

    // An own-format file whose move names a folder that is not found: when
    // the folder question is cancelled the filter comes in disabled, its move
    // kept as written, and the report says so.
    void folderNotFoundComesInDisabled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("folder question cancelled") << true;
        QTest::newRow("folder chosen") << false;
    }

    void folderNotFoundComesInDisabled()
    {
        QFETCH(bool, cancel);
        const QString path = m_dir.filePath(u"gone.filters"_s);
        // filters holds the number of filters while the groups count from 0, so one filter means
        // [Filter #0]; actions and action-name-0 work the same way. The second action has nothing
        // to do with the folder and shows that the rest of the filter survives when the move can't
        // be resolved.
        setFileContent(path,
                       "[General]\nfilters=1\n\n[Filter #0]\nname=Lists\noperator=and\nfieldA=Subject\nfuncA=contains\ncontentsA=[list]\n"
                       "rules=1\naction-name-0=transfer\naction-args-0=Gone/Lists\naction-name-1=set status\naction-args-1=R\nactions=2\n");
        RepairRecorder repair;
        if (cancel) {
            repair.cancel();
        } else {
            // The chosen folder's number replaces the written path in the move: "Gone/Lists"
            // becomes "77", as checked below.
            repair.chooseFolder(Ombrel::Collection(77));
        }
        MessageBoxRecorder boxes;
        SelectionAnswer selection(true);
        bool canceled = false;
        FilterImporterExporter flow;
        Owned imported{flow.importFilters(canceled, FilterImporterExporter::NativeFilters, path)};
        // The question comes once in both rows; what differs is the answer.
        QCOMPARE(repair.count(), 1);
        QCOMPARE(namesOf(imported.filters), QStringList{u"Lists"_s});
        // The comparison above has already returned if the list doesn't hold exactly one filter,
        // so there is a first element here.
        const MailFilter *filter = imported.filters.constFirst();
        QCOMPARE(filter->actions()->size(), 2);
        QCOMPARE(filter->actions()->constFirst()->argsAsString(), cancel ? u"Gone/Lists"_s : u"77"_s);
        QCOMPARE(filter->isEnabled(), !cancel);
        // A folder that was chosen leaves nothing to report; a cancelled question gives one list
        // with one line.
        QCOMPARE(boxes.count(), cancel ? 1 : 0);
        if (cancel) {
            QCOMPARE(boxes.last().type, ZvMessageBox::InformationList);
            QCOMPARE(boxes.last().list, QStringList{u"Filter \"Lists\" was imported disabled: the folder \"Gone/Lists\" was not found"_s});
        }
    }

    void importFailures_data()
    {
        // An empty value here makes the flow ask through the file dialog, and an empty value in
        // the next column dismisses that dialog.
        QTest::addColumn<QString>("given");    // file name given to the call
        QTest::addColumn<QString>("answered"); // answer of the file dialog
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<QString>("errorBox");
        const QString unreadable = u"The selected file is not readable. Your file access permissions might be insufficient."_s;
        // Dismissing the dialog is a cancel without a message. A missing file, in the two rows
        // below, is an error with a message and does not count as a cancel.
        QTest::newRow("file dialog dismissed") << QString() << QString() << true << QString();
        QTest::newRow("given file missing") << u"missing.filters"_s << QString() << false << unreadable;
        QTest::newRow("chosen file missing") << QString() << u"missing.filters"_s << false << unreadable;
    }

    void importFailures()
    {
        QFETCH(QString, given);
        QFETCH(QString, answered);
        QFETCH(bool, canceled);
        QFETCH(QString, errorBox);
        MessageBoxRecorder boxes;
        SelectionAnswer selection(true);
        // Holds a single answer. An empty string in the list is still an entry and cancels the
        // dialog.
        FileAnswers files({answered.isEmpty() ? QString() : m_dir.filePath(answered)});
        bool wasCanceled = false;
        FilterImporterExporter flow;
        const QList<MailFilter *> imported =
            flow.importFilters(wasCanceled, FilterImporterExporter::NativeFilters, given.isEmpty() ? QString() : m_dir.filePath(given));
        QVERIFY(imported.isEmpty());
        QCOMPARE(wasCanceled, canceled);
        // The flow has to give up before the selection opens, in the error rows as well as in the
        // cancelled one.
        QCOMPARE(selection.runs, 0);
        QCOMPARE(boxes.count(), errorBox.isEmpty() ? 0 : 1);
        if (!errorBox.isEmpty()) {
            QCOMPARE(boxes.last().type, ZvMessageBox::Error);
            QCOMPARE(boxes.last().text, errorBox);
        }
    }

    // Filters that read as empty are named to the user, then the selection
    // opens empty and only Cancel is left; a ticked "don't show again" keeps
    // the list away next time.
    void droppedFilters()
    {
        const QString path = m_dir.filePath(u"empty.filters"_s);
        setFileContent(path, "[General]\nfilters=2\n\n[Filter #0]\nname=First empty\n\n[Filter #1]\nname=Second empty\n");
        // Both rounds read the same file, and the answer ticked in the first is what keeps the box
        // away in the second. init() doesn't run between them, so the stored answer survives.
        for (int round = 0; round < 2; ++round) {
            // The second argument ticks "don't show again". A new recorder in each round starts
            // its count at zero.
            MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::Ok, true)});
            // Starts as true, so the check after the import passes only if the dialog really
            // opened and had its OK button disabled.
            bool okEnabled = true;
            bool canceled = false;
            {
                DialogRunner runner([&okEnabled](QDialog *dialog) {
                    okEnabled = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
                    dialog->reject();
                    return dialog->result();
                });
                FilterImporterExporter flow;
                QVERIFY(flow.importFilters(canceled, FilterImporterExporter::NativeFilters, path).isEmpty());
            }
            QVERIFY(canceled);
            QVERIFY(!okEnabled);
            if (round == 0) {
                QCOMPARE(boxes.count(), 1);
                QCOMPARE(boxes.last().type, ZvMessageBox::InformationList);
                // The extra parentheses keep the commas inside the braces from being read as
                // further macro arguments.
                QCOMPARE(boxes.last().list, (QStringList{u"First empty"_s, u"Second empty"_s}));
                QCOMPARE(boxes.last().dontAskAgainName, u"ShowInvalidFilterWarning"_s);
            } else {
                QCOMPARE(boxes.count(), 0);
            }
        }
    }

    // Exported files byte for byte, and read back into the same filters.
    void exportGoldenAndReimport()
    {
        const QString first = exportedFile(u"first.filters"_s, sampleFilters());
        const QString golden = QFINDTESTDATA("data/exported.filters");
        // Identifiers are random: the golden file holds placeholders.
        const QByteArray written = fileContent(first);
        // Matches up to the end of the line and leaves the line break, so the number of lines
        // stays the same.
        static const QRegularExpression identifier(u"identifier=[^\n]*"_s);
        const QByteArray comparable = QString::fromUtf8(written).replace(identifier, u"identifier=ID"_s).toUtf8();
        // With this variable set the golden file is rewritten from the current output, and the
        // comparison below is then against what was just written. The change to the file has to be
        // looked at by hand.
        if (qEnvironmentVariableIsSet("TRAVIK_WRITE_GOLDEN")) {
            setFileContent(golden, comparable);
        }
        QCOMPARE(comparable, fileContent(golden));

        SelectionAnswer selection(true);
        bool canceled = false;
        FilterImporterExporter flow;
        Owned again{flow.importFilters(canceled, FilterImporterExporter::NativeFilters, first)};
        QCOMPARE(again.filters.size(), 3);
        // Re-exported (the command filter switched back on as the user would),
        // the file is the same.
        again.filters.at(2)->setEnabled(true);
        const QString second = m_dir.filePath(u"second.filters"_s);
        QFile::remove(second);
        // saveAll leaves the filters with Owned, which deletes them at the end of the test.
        flow.exportFilters(again.filters, QUrl::fromLocalFile(second), true);
        const QList<QByteArray> secondLines = fileContent(second).split('\n');
        // Taken from the file as first written, not from the copy with placeholders. The
        // identifiers therefore have to come through import and export unchanged, or their lines
        // differ here.
        const QList<QByteArray> firstLines = written.split('\n');
        // Comparing line by line makes a failure show the first line that differs. The loop stops
        // at the shorter file, and the size check after it catches lines added or lost at the end.
        for (qsizetype i = 0; i < qMin(firstLines.size(), secondLines.size()); ++i) {
            QCOMPARE(secondLines.at(i), firstLines.at(i));
        }
        QCOMPARE(secondLines.size(), firstLines.size());
    }

    void exportThroughSelection_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("checks");
        // The names read back from the target afterwards. A rejected selection leaves the old
        // filter there, while accepting with nothing checked replaces it by an empty set.
        QTest::addColumn<QStringList>("written");
        QTest::newRow("two checked") << true << u"x-x"_s << QStringList{u"Invoices"_s, u"Archive"_s};
        QTest::newRow("none checked writes an empty set") << true << u"---"_s << QStringList{};
        QTest::newRow("rejected writes nothing") << false << u"xxx"_s << QStringList{u"Old"_s};
    }

    void exportThroughSelection()
    {
        QFETCH(bool, accept);
        QFETCH(QString, checks);
        QFETCH(QStringList, written);
        // The target holds a filter and a group of its own before.
        const QString path = exportedFile(u"target.filters"_s, {makeFilter(u"Old"_s, u"old"_s, u"delete"_s, QString())});
        {
            ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(path);
            config->group(u"Other"_s).writeEntry(u"kept"_s, true);
            // Writes the extra group out before the export opens the same file, so the last check
            // can tell whether it survived.
            config->sync();
        }
        QList<MailFilter *> filters = sampleFilters();
        // Guarded pointers to an action of each filter turn null when that action is deleted,
        // which lets the test see the filters being freed without touching them.
        QList<QPointer<FilterAction>> probes;
        for (MailFilter *filter : filters) {
            probes.append(filter->actions()->first());
        }
        SelectionAnswer selection(accept, checks);
        FilterImporterExporter flow;
        // Without saveAll the flow takes the filters over, so the pointers in this list must not
        // be used after the call.
        flow.exportFilters(filters, QUrl::fromLocalFile(path));
        QCOMPARE(selection.runs, 1);
        // Filters left unchecked and those of a rejected selection are freed as well.
        for (const QPointer<FilterAction> &probe : probes) {
            QVERIFY(probe.isNull());
        }
        QStringList dropped;
        const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(path);
        // Reads the groups directly, without a selection dialog, so the selection under test stays
        // the one that was counted above.
        Owned read{FilterImporterExporter::readFiltersFromConfig(config, false, dropped)};
        QCOMPARE(namesOf(read.filters), written);
        // The default is false, so this passes only if the entry is still in the file.
        QVERIFY(config->group(u"Other"_s).readEntry(u"kept"_s, false));
    }

    // The target asked for in a dialog: an existing file needs a yes first.
    void exportAsksBeforeOverwriting_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        // The prepared answer is Cancel on purpose: if the flow did ask about a new file, it would
        // be declined and the row would fail.
        QTest::newRow("new file, no question") << false << int(ZvMessageBox::Cancel) << true;
        QTest::newRow("existing file, overwrite") << true << int(ZvMessageBox::Continue) << true;
        QTest::newRow("existing file, declined") << true << int(ZvMessageBox::Cancel) << false;
    }

    void exportAsksBeforeOverwriting()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, written);
        const QString path = m_dir.filePath(u"asked.filters"_s);
        QFile::remove(path);
        if (exists) {
            setFileContent(path, "keep me\n");
        }
        MessageBoxRecorder boxes({ZvMessageBox::Reply(ZvMessageBox::ButtonCode(answer))});
        FileAnswers files({path});
        QList<MailFilter *> filters = sampleFilters();
        QPointer<FilterAction> probe = filters.first()->actions()->first();
        SelectionAnswer selection(true);
        FilterImporterExporter flow;
        // With neither a URL nor saveAll the flow asks for the target, then about overwriting,
        // then for the selection.
        flow.exportFilters(filters);
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.first().mode, ZvFileDialog::SaveFile);
        QCOMPARE(files.requests.first().caption, u"Export Filters"_s);
        // The file dialog must not ask about overwriting itself, because the flow asks in a box of
        // its own and the user would get the question twice.
        QVERIFY(files.requests.first().options.testFlag(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(boxes.count(), exists ? 1 : 0);
        // The overwrite question comes ahead of the selection, so declining it means the selection
        // never opens.
        QCOMPARE(selection.runs, written ? 1 : 0);
        // The filters are freed when the user declines, too.
        QVERIFY(probe.isNull());
        // The old content may remain in just one case, an existing file whose overwriting was
        // declined.
        QCOMPARE(fileContent(path) == "keep me\n", exists && !written);
    }

    // With saveAll and a URL: all non-empty filters, no question, and the
    // filters stay the caller's.
    void exportSaveAll()
    {
        const QString path = m_dir.filePath(u"all.filters"_s);
        QFile::remove(path);
        MessageBoxRecorder boxes;
        SelectionAnswer selection(true);
        // Owned deletes the filters here because with saveAll the flow doesn't; the same wrapper
        // in an export without saveAll would delete them twice.
        Owned filters{sampleFilters()};
        filters.filters.append(makeFilter(u"Empty"_s, QString(), QString(), QString()));
        FilterImporterExporter flow;
        flow.exportFilters(filters.filters, QUrl::fromLocalFile(path), true);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(selection.runs, 0);
        // Reaches into a filter after the export, which needs it to be still alive and to have
        // kept its action.
        QCOMPARE(filters.filters.first()->actions()->size(), 1);
        QStringList dropped;
        Owned read{FilterImporterExporter::readFiltersFromConfig(ZvSharedConfig::openConfig(path), false, dropped)};
        QCOMPARE(namesOf(read.filters), (QStringList{u"Invoices"_s, u"Spam"_s, u"Archive"_s}));
    }

    // A target that isn't a local file ends the export before the selection opens. The filters are
    // still taken over and freed, as in the other exports without saveAll.
    void exportToRemoteUrlWritesNothing()
    {
        QList<MailFilter *> filters = sampleFilters();
        QPointer<FilterAction> probe = filters.first()->actions()->first();
        SelectionAnswer selection(true);
        FilterImporterExporter flow;
        flow.exportFilters(filters, QUrl(u"https://example.org/filters"_s));
        QCOMPARE(selection.runs, 0);
        QVERIFY(probe.isNull());
    }
};

TRAVIK_TEST_MAIN(FilterImporterExporterTest)

#include "filterimporterexportertest.moc"
