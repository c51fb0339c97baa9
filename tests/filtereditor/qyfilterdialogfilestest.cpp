// The filter dialog's import, export and Sieve conversion, with the file
// dialogs, the selection dialog and the result dialog answered by the test.

#include "filtereditor/qyfilterdialog.h"
#include "filtereditor/qyfilterlistbox.h"
#include "filters/filtermanager.h"
#include "filters/filtermanager_p.h"
#include "filters/mailfilter.h"
#include "filtereditortestutil.h"
#include "support/messageboxrecorder.h"
#include "support/sievecompiler.h"
#include "support/testenvironment.h"
#include "support/testhost.h"
#include "testfilteragent.h"

#include "ombrel/store.h"
#include "zvwidgets/zvfiledialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;
using namespace FilterEditorTest;

namespace
{
// Answers every file dialog with one path (empty: cancelled).
class FileAnswer
{
public:
    // The handler captures this object, so the object must live as long as the handler is
    // installed. The one it replaces is kept and put back by the destructor, so nested instances
    // have to end in reverse order, as local variables do.
    explicit FileAnswer(const QString &path)
    {
        m_previous = ZvFileDialog::setHandler([this, path](const ZvFileDialog::Request &) {
            ++count;
            return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
        });
    }
    ~FileAnswer() { ZvFileDialog::setHandler(m_previous); }
    // A copy would restore the previous handler a second time, and the installed handler would go
    // on counting in the first object.
    FileAnswer(const FileAnswer &) = delete;
    FileAnswer &operator=(const FileAnswer &) = delete;
    // How often a file dialog was asked for. Tests use 0 to show that an operation stopped before
    // that point.
    int count = 0;

private:
    ZvFileDialog::Handler m_previous;
};

// Accepts every modal dialog and keeps the text of a Sieve result dialog.
class AcceptAll
{
public:
    // Runs for each dialog the runner is given. A dialog with a child named "editor" has its text
    // copied before it is accepted; others, such as the selection dialog, leave the script as it
    // was.
    AcceptAll()
        : m_runner([this](QDialog *dialog) {
            ++count;
            if (auto *editor = dialog->findChild<QWidget *>(u"editor"_s)) {
                script = editor->findChild<QPlainTextEdit *>()->toPlainText();
            }
            return int(QDialog::Accepted);
        })
    {
    }
    int count = 0;
    QString script;

private:
    // Declared last on purpose: its callback writes to count and script, which are therefore set
    // up before the runner and destroyed after it.
    DialogRunner m_runner;
};

QPushButton *dialogButton(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>()->button(which);
}

// Finds buttons that have no standard role by their exact shown text, including the "…" character.
// Gives null when no text matches, and the callers do not check for that.
QPushButton *boxButton(QDialog &dialog, const QString &text)
{
    const auto buttons = dialog.findChild<QDialogButtonBox *>()->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text) {
            return qobject_cast<QPushButton *>(button);
        }
    }
    return nullptr;
}

// Expects the button to exist and to own a menu; null means that the menu has no entry with
// exactly this text.
QAction *menuEntry(QDialog &dialog, const QString &button, const QString &entry)
{
    const auto actions = boxButton(dialog, button)->menu()->actions();
    for (QAction *action : actions) {
        if (action->text() == entry) {
            return action;
        }
    }
    return nullptr;
}

QListWidget *filterList(QDialog &dialog)
{
    return dialog.findChild<QyFilterListBox *>()->listWidget();
}

// Two filters for the merge test. "id0" is also the identifier of the first filter from
// filterFile(), so it has to be renewed on import; "fresh1" is free and has to survive.
QByteArray importFile()
{
    return "[General]\nfilters=2\n"
           "[Filter #0]\nname=Clash\nidentifier=id0\nrules=1\nfieldA=Subject\nfuncA=contains\ncontentsA=x\nactions=1\naction-name-0=set status\naction-args-0=R\n"
           "[Filter #1]\nname=Fresh\nidentifier=fresh1\nrules=1\nfieldA=Subject\nfuncA=contains\ncontentsA=y\nactions=1\naction-name-0=set status\naction-args-0=G\n";
}
}

// Drives the dialog through its own buttons and menus while helper objects on the stack answer
// whatever modal dialog comes up. A helper has to exist before the click or trigger that needs it,
// because that call returns only after the dialogs were answered. The agent serves the whole run;
// store, host, filter manager and dialogs are renewed for each test.
class QyFilterDialogFilesTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestFilterAgent> mAgent;
    std::unique_ptr<TravikTest::TestHost> mHost;
    QTemporaryDir mDir;

    // The order matters: the file is written before the manager reads it, and the manager has its
    // filters before the dialog opens. The QPointer turns null once the dialog is deleted.
    QPointer<QyFilterDialog> openDialog(const QByteArray &file)
    {
        writeAgentFile(file);
        loadedManager();
        auto *dialog = new QyFilterDialog({}, nullptr, false);
        dialog->show();
        return dialog;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(mDir.filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        // The path is copied out before the local file object is destroyed, which flushes and
        // closes it, so the caller can hand the path on at once.
        return file.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        mAgent = std::make_unique<TestFilterAgent>();
        QVERIFY(mAgent->isRegistered());
        QVERIFY(mDir.isValid());
    }

    void init()
    {
        Ombrel::Store::instance()->reset();
        Ombrel::Store::instance()->addResource(u"ombrel_maildir_resource_0"_s, u"Mail"_s);
        mHost = std::make_unique<TravikTest::TestHost>();
        // Removes what the previous test stored, so that a test starts with no filters but those
        // it writes itself.
        QFile::remove(agentFilePath());
    }

    void cleanup()
    {
        // Dialogs go first, then the manager whose filters they show, and the host last.
        deleteFilterDialogs();
        resetFilterManagerForTests();
        mHost.reset();
    }

    void importMenuEntries()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(1));
        QStringList entries;
        for (const QAction *action : boxButton(*dialog, u"Import…"_s)->menu()->actions()) {
            // Joins text and number, so "Gmail filters=8" checks the label, its place in the menu
            // and the type the entry stands for in one comparison.
            entries.append(action->text() + u'=' + QString::number(action->data().value<FilterImporterExporter::FilterType>()));
        }
        QCOMPARE(entries,
                 (QStringList{u"Quelby filters=0"_s, u"Thunderbird filters=1"_s, u"Evolution filters=2"_s, u"Sylpheed filters=3"_s,
                              u"Procmail filters=4"_s, u"Balsa filters=5"_s, u"Claws Mail filters=6"_s, u"Icedove Mail filters=7"_s,
                              u"Gmail filters=8"_s}));
        QVERIFY(menuEntry(*dialog, u"Convert to…"_s, u"Sieve script"_s));
    }

    void import_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QStringList>("rows");
        // An empty message means that no message box may appear; "listed" is the list shown inside
        // the box.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("appended; a clashing identifier is renewed") << importFile() << true
                                                                   << QStringList{u"F0"_s, u"F1"_s, u"Clash"_s, u"Fresh"_s}
                                                                   << u"Filters which were imported:"_s << QStringList{u"Clash"_s, u"Fresh"_s};
        QTest::newRow("file dialog cancelled") << importFile() << false << QStringList{u"F0"_s, u"F1"_s} << QString() << QStringList();
        QTest::newRow("file without filters") << QByteArray("[General]\nfilters=0\n") << true << QStringList{u"F0"_s, u"F1"_s}
                                              << u"No filter was imported."_s << QStringList();
    }

    void import()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, chosen);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        QFETCH(QStringList, listed);
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2));
        const QString path = writeFile(u"import.filters"_s, file);
        // An empty path makes the helper answer as if the user had cancelled.
        FileAnswer files(chosen ? path : QString());
        AcceptAll dialogs;
        MessageBoxRecorder boxes;
        menuEntry(*dialog, u"Import…"_s, u"Quelby filters"_s)->trigger();
        // Checked directly after trigger(), so the import has to be finished when that call
        // returns.
        QCOMPARE(files.count, 1);
        QStringList names;
        for (int i = 0; i < filterList(*dialog)->count(); ++i) {
            names.append(filterList(*dialog)->item(i)->text());
        }
        QCOMPARE(names, rows);
        // The cancelled case: the rows are unchanged, nothing was reported and there is nothing to
        // apply.
        if (message.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            QVERIFY(!dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled());
            return;
        }
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(boxes.last().list, listed);
        // Apply lights up only if something was imported; a file without filters leaves it off
        // although a message is shown.
        QCOMPARE(dialogButton(*dialog, QDialogButtonBox::Apply)->isEnabled(), !listed.isEmpty());
        if (listed.isEmpty()) {
            return;
        }
        // Nothing stored before Apply; then the imported filters keep their
        // own identifier unless it was taken.
        QCOMPARE(FilterManager::instance()->filters().size(), 2);
        dialogButton(*dialog, QDialogButtonBox::Apply)->click();
        QStringList ids;
        for (const MailFilter *filter : FilterManager::instance()->filters()) {
            ids.append(filter->identifier());
        }
        QCOMPARE(ids.size(), 4);
        QCOMPARE(ids.mid(0, 2), (QStringList{u"id0"_s, u"id1"_s}));
        // The new identifier itself is not fixed; it just may not be the "id0" that the first
        // filter already has.
        QVERIFY(ids.at(2) != u"id0"_s);
        QCOMPARE(ids.at(3), u"fresh1"_s);
    }

    void exportWritesTheEditedFilters()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2));
        // An edit not yet applied is exported too.
        checkBoxClick(*dialog);
        const QString path = mDir.filePath(u"export.filters"_s);
        QFile::remove(path);
        FileAnswer files(path);
        AcceptAll dialogs;
        MessageBoxRecorder boxes;
        boxButton(*dialog, u"Export…"_s)->click();
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.contains("name=F0"));
        QVERIFY(bytes.contains("name=F1"));
        // The filters in the file start with this option on, so "false" can only come from the
        // click that was not yet applied.
        QVERIFY(bytes.contains("StopProcessingHere=false"));
    }

    void exportStoppedInTheReport()
    {
        // The 1 in braces makes the filter at index 1 invalid, which brings up the report.
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2, {1}));
        const QString path = mDir.filePath(u"stopped.filters"_s);
        QFile::remove(path);
        FileAnswer files(path);
        DialogAnswer report(QDialog::Rejected);
        boxButton(*dialog, u"Export…"_s)->click();
        QCOMPARE(report.count, 1);
        // The report comes before the file dialog, so rejecting it means that no file name is ever
        // asked for.
        QCOMPARE(files.count, 0);
        QVERIFY(!QFile::exists(path));
        QVERIFY(dialog->isVisible());
    }

    void convertRefusesUnsavedEdits()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2));
        checkBoxClick(*dialog);
        AcceptAll dialogs;
        MessageBoxRecorder boxes;
        menuEntry(*dialog, u"Convert to…"_s, u"Sieve script"_s)->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, u"Filters changed."_s);
        // The refusal is a message box, which goes to the recorder; the selection dialog must not
        // have opened.
        QCOMPARE(dialogs.count, 0);
    }

    void convertShowsACompilingScript()
    {
        QPointer<QyFilterDialog> dialog = openDialog(filterFile(2));
        AcceptAll dialogs;
        MessageBoxRecorder boxes;
        menuEntry(*dialog, u"Convert to…"_s, u"Sieve script"_s)->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, u"Convert Quelby filters to sieve scripts"_s);
        QCOMPARE(dialogs.count, 2); // the selection, then the result
        QVERIFY(dialogs.script.contains(u"List-Id"_s));
        // An empty string means that the compiler had no complaint. The comparison prints the
        // complaints if there are some.
        QCOMPARE(TravikTest::sieveCompilerComplaints(dialogs.script), QString());
    }

private:
    // Flips the option for the current filter and makes sure that the dialog noticed. The "&" is
    // part of the text as the widget stores it, so it has to be written here as well.
    void checkBoxClick(QDialog &dialog)
    {
        const auto boxes = dialog.findChildren<QCheckBox *>();
        for (QCheckBox *box : boxes) {
            if (box->text() == u"If this filter &matches, stop processing here"_s) {
                box->click();
            }
        }
        // A failing QVERIFY leaves just this helper. The test is marked as failed, but the caller
        // carries on with its next line.
        QVERIFY(dialogButton(dialog, QDialogButtonBox::Apply)->isEnabled());
    }
};

TRAVIK_TEST_MAIN(QyFilterDialogFilesTest)

#include "qyfilterdialogfilestest.moc"
