/*
 * Tests the two filter actions that hand a mail to a shell command: one runs the command for its
 * effect, the other replaces the mail with the command's output. Many tests build an action from
 * command text and an item from raw mail bytes, call process(), and then look at the file the
 * command wrote or at a marker file that shows whether it ran. TMPDIR points into mTmp during the
 * tests, so cleanup() can check for files left behind, while the commands write into mOut. The
 * rest covers the values that placeholders bring in, the limits on their size, and the notice the
 * editor shows for a refused command. Filter log, command shell and environment belong to the
 * whole process, so a test that changes them has to put them back.
 */
#include "filters/filteractionexec.h"
#include "filters/filteractionpipethrough.h"
#include "filters/filteractionwithcommand_p.h"
#include "filters/itemcontext.h"
#include "filters/mailfilter.h"
#include "filters/shellplaceholders_p.h"
#include "kernel/filterlog.h"
#include "kernel/filterlog_p.h"
#include "search/searchpattern.h"
#include "support/hostilecommands.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include "ombrel/item.h"
#include "zviowidgets/zvurlrequester.h"
#include "zvmime/message.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

// POSIX defines environ but leaves its declaration to the program.
extern char **environ;

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// The encoded body tells two views of the mail apart: standard input carries the text "=C3=A9", a
// part file the two decoded bytes C3 A9. X-UID is there for the pipeThrough() rows, which check
// that its value outlives the command.
const QByteArray kPlainMessage =
    "From: Ann <ann@example.org>\n"
    "To: bob@example.org\n"
    "Subject: Hello there\n"
    "X-UID: 17\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Caf=C3=A9 body\n";

// Two parts below the message: numbers 0 (message), 1 and 2.
const QByteArray kTwoPartMessage =
    "From: ann@example.org\n"
    "Subject: Parts\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "first part\n"
    "--b\n"
    "Content-Type: application/octet-stream\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "c2Vjb25kIHBhcnQ=\n"
    "--b--\n";

std::shared_ptr<ZvMime::Message> makeMessage(const QByteArray &bytes)
{
    auto message = std::make_shared<ZvMime::Message>();
    message->setContent(bytes);
    message->parse();
    return message;
}

// A null array gives an item without a message, which withoutMessage() relies on; an empty array
// that is not null would still get one. The id 42 is what the rows for %{itemid} and %{itemurl}
// expect.
Ombrel::Item makeItem(const QByteArray &bytes)
{
    Ombrel::Item item(ZvMime::Message::mimeType());
    item.setId(42);
    if (!bytes.isNull()) {
        item.setMessagePayload(makeMessage(bytes));
    }
    return item;
}

// Any kind other than "exec" gives the pipe action, so a row has to spell "exec" exactly. The text
// goes in through argsFromString(), the way a stored filter is read.
std::unique_ptr<FilterActionWithCommand> makeAction(const QString &kind, const QString &command)
{
    std::unique_ptr<FilterActionWithCommand> action;
    if (kind == QLatin1String("exec")) {
        action = std::make_unique<FilterActionExec>();
    } else {
        action = std::make_unique<FilterActionPipeThrough>();
    }
    action->argsFromString(command);
    return action;
}

// Runs the action on the message with the filter log on: what it answered
// and what it logged.
std::pair<FilterAction::ReturnCode, QStringList> processLogged(const FilterActionWithCommand &action, const QByteArray &message)
{
    // The log is one object for the whole process. It is reset first so that the entries counted
    // are those of this run, and reset again only after they have been copied out.
    resetFilterLogForTests();
    FilterLog::instance()->setLogging(true);
    ItemContext context(makeItem(message), true);
    const FilterAction::ReturnCode result = action.process(context, false);
    const QStringList entries = FilterLog::instance()->logEntries();
    resetFilterLogForTests();
    return {result, entries};
}

// The shells the action is run with: /bin/sh as installed (dash on
// Debian), and bash in its POSIX mode, as /bin/sh is elsewhere.
QList<QStringList> posixShells()
{
    // An empty list stands for the default shell and is what setCommandShellForTests() gets to
    // return to it. It is in the result even without bash, so loops over the shells run at least
    // once.
    QList<QStringList> shells{QStringList()};
    if (!QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty()) {
        shells.append({QStringLiteral("bash"), QStringLiteral("--posix")});
    }
    return shells;
}

// The text "<missing>" keeps a file that was not created apart from an empty one. Rows rely on
// both: "/nonexistent/program" leaves no file, while ": > @OUT@" leaves an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return file.readAll();
}
}

class FilterActionCommandTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir mTmp; // what the actions see as the temporary folder
    QTemporaryDir mOut; // where the test commands write
    QByteArray mPreviousTmp;

    QString outFile() const
    {
        return mOut.filePath(QStringLiteral("out"));
    }
    QString markerFile() const
    {
        return mOut.filePath(QStringLiteral("marker"));
    }
    // The command with @OUT@ and @MARK@ replaced by the (blank-free) paths.
    QString command(QString text) const
    {
        // The paths go into the shell text without quotes, so a blank in one would split it into
        // two words.
        return text.replace(QLatin1String("@OUT@"), outFile()).replace(QLatin1String("@MARK@"), markerFile());
    }
    // The command did not run, and the one entry of the log says why.
    void verifyNotRun(FilterAction::ReturnCode result, const QStringList &entries, const QString &why) const
    {
        // The marker proves something only if the command would create it, so the commands checked
        // here start with "touch @MARK@". A failed check leaves just this helper: the test counts
        // as failed, but its caller goes on.
        QCOMPARE(result, FilterAction::FailedProceed);
        QVERIFY2(!QFile::exists(markerFile()), "the command ran");
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first().contains(why), qPrintable(entries.first()));
    }
    QStringList leftoverTemporaryFiles() const
    {
        // Hidden entries and folders count too, so a dot file or an empty folder left behind is
        // also found.
        return QDir(mTmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both folders were made together with the test object, before TMPDIR changes below. So
        // mOut does not lie inside mTmp, and what the commands write there is not taken for a
        // leftover.
        QVERIFY(mTmp.isValid());
        QVERIFY(mOut.isValid());
        mPreviousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(mTmp.path()));
        // Confirms that Qt has taken up the new TMPDIR; without that the check in cleanup() would
        // look into a folder nobody uses.
        QCOMPARE(QDir::tempPath(), QDir(mTmp.path()).canonicalPath());
    }

    void cleanupTestCase()
    {
        qputenv("TMPDIR", mPreviousTmp);
    }

    void init()
    {
        // The two paths stay the same for the whole run, so a file from the row before would pass
        // for the result of this one.
        QFile::remove(outFile());
        QFile::remove(markerFile());
    }

    void cleanup()
    {
        // Whatever the outcome, no temporary file outlives a run.
        QCOMPARE(leftoverTemporaryFiles(), QStringList());
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expectedEmpty");
        QTest::addColumn<QString>("expectedDisplay");

        QTest::newRow("execute") << "exec" << "notify-send %{subject}" << false << "Execute Command \"notify-send %{subject}\"";
        QTest::newRow("pipe through") << "pipe" << "sed -e 's/a/b/'" << false << "Pipe Through \"sed -e 's/a/b/'\"";
        // Being empty is judged without the blanks, but the text is stored as typed: isEmpty() is
        // true while argsAsString() still returns the three blanks.
        QTest::newRow("blanks are empty but kept") << "exec" << "   " << true << "Execute Command \"   \"";
        QTest::newRow("no command") << "pipe" << "" << true << "Pipe Through \"\"";
        QTest::newRow("escaped in the log") << "exec" << "a <b> & \"c\"" << false
                                            << "Execute Command \"a &lt;b&gt; &amp; &quot;c&quot;\"";
    }
    void storedForms()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        const auto action = makeAction(kind, stored);
        QCOMPARE(action->argsAsString(), stored);
        QCOMPARE(action->argsAsStringReal(), stored);
        QTEST(action->isEmpty(), "expectedEmpty");
        QTEST(action->displayString(), "expectedDisplay");
    }

    void descriptions()
    {
        FilterActionExec exec;
        FilterActionPipeThrough pipe;
        QCOMPARE(exec.name(), QStringLiteral("execute"));
        QCOMPARE(pipe.name(), QStringLiteral("filter app"));
        QCOMPARE(exec.informationAboutNotValidAction(), QStringLiteral("Missing command."));
        QCOMPARE(pipe.informationAboutNotValidAction(), QStringLiteral("No action defined."));
        // The command gets the whole mail on standard input, so the headers alone would not do for
        // either action.
        QCOMPARE(exec.requiredPart(), SearchRule::CompleteMessagePart);
        QCOMPARE(pipe.requiredPart(), SearchRule::CompleteMessagePart);
        QCOMPARE(exec.sieveCode(), QStringLiteral("### \"action 'execute' not supported\""));
        QVERIFY(exec.sieveRequires().isEmpty());
    }

    void editor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("plain") << "cat";
        QTest::newRow("placeholders and quotes") << "printf '%s' \"%{subject}\" %1 %-1 # note";
        // The field is made for URLs, and these characters have a meaning there: '?' and '#' split
        // a URL, %20 is a blank and "/x/.." would fold away. The command must come back as plain
        // text.
        QTest::newRow("url-like characters") << "echo a?b#c%20d /x/../y";
        QTest::newRow("leading and trailing blanks") << "  sort -u  ";
        QTest::newRow("nothing") << "";
    }
    void editor()
    {
        QFETCH(QString, command);
        FilterActionExec action;
        action.argsFromString(command);
        QWidget parent;
        QWidget *editor = action.createParamWidget(&parent);
        auto *requester = editor->findChild<ZvUrlRequester *>(QStringLiteral("requester"));
        QVERIFY(requester);
        auto *help = editor->findChild<QToolButton *>(QStringLiteral("helpbutton"));
        QVERIFY(help);
        QCOMPARE(help->toolTip(), QStringLiteral("Help"));
        QCOMPARE(requester->text(), command);
        // One row is enough for the picture; the others would write over the same file.
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("placeholders and quotes")) {
            editor->resize(500, 30);
            QVERIFY(editor->grab().save(QStringLiteral("commandeditor.png")));
        }

        // Untouched, the editor gives the command back unchanged.
        FilterActionPipeThrough other;
        // The editor was created by the exec action and is read by a pipe action. Both must
        // therefore find the same widgets under the same names, which holds as long as the editor
        // comes from their common base.
        other.applyParamWidgetValue(editor);
        QCOMPARE(other.argsAsString(), command);

        // The spy starts after the editor has been filled, so the one signal counted comes from
        // the edit below.
        QSignalSpy modified(&action, &FilterAction::filterActionModified);
        requester->lineEdit()->setText(QStringLiteral("wc -l"));
        QCOMPARE(modified.count(), 1);
        action.applyParamWidgetValue(editor);
        QCOMPARE(action.argsAsString(), QStringLiteral("wc -l"));

        // The pipe action still holds the command of the row, so this writes it back over "wc -l"
        // before the field is cleared.
        other.setParamWidgetValue(editor);
        QCOMPARE(requester->text(), command);
        action.clearParamWidget(editor);
        QCOMPARE(requester->text(), QString());
    }

    void runs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("commandText");
        // The return code as a number. Rows whose command ends well expect 2, rows where it fails
        // or cannot run expect 4.
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<QByteArray>("expectedOut");

        const QByteArray plainLf = kPlainMessage;
        QByteArray plainCrLf = kPlainMessage;
        plainCrLf.replace("\n", "\r\n");

        QTest::newRow("standard input carries the message") << "exec" << plainLf << "cat > @OUT@" << 2 << plainLf;
        QTest::newRow("CRLF message arrives with LF") << "exec" << plainCrLf << "cat > @OUT@" << 2 << plainLf;
        // cmp ends with a failure if the file and standard input differ. The copy is then not
        // made, so both the result and the missing output file would show it.
        QTest::newRow("%-1 holds what standard input holds")
            << "exec" << plainLf << "cmp -s %-1 - && cat %-1 > @OUT@" << 2 << plainLf;
        // Both head commands read the same standard input. The second finds the To line only if
        // the first can move the read position back to the end of its one line, which works on a
        // file but not on a pipe.
        QTest::newRow("commands in sequence share standard input")
            << "exec" << plainLf << "head -n 1 > @OUT@; head -n 1 >> @OUT@" << 2 << QByteArray("From: Ann <ann@example.org>\nTo: bob@example.org\n");
        // printf uses its format again for each argument, so the brackets count the words: one
        // word gives "[Hello there]", a split one would give "[Hello][there]".
        QTest::newRow("subject as one word") << "exec" << plainLf << "printf '[%s]' %{subject} > @OUT@" << 2
                                             << QByteArray("[Hello there]");
        QTest::newRow("header name in any case") << "exec" << plainLf << "printf '[%s]' %{SUBJECT} > @OUT@" << 2
                                                 << QByteArray("[Hello there]");
        // The placeholder has to vanish altogether. An empty word in its place would show as
        // "[a][][b]".
        QTest::newRow("absent header leaves no word") << "exec" << plainLf << "printf '[%s]' a %{x-missing} b > @OUT@" << 2
                                                      << QByteArray("[a][b]");
        // The names itemid and itemurl are matched with their case, unlike header names. In this
        // spelling it is looked up as a header, and the mail has none of that name.
        QTest::newRow("ItemId is a header name") << "exec" << plainLf << "printf '[%s]' a %{ItemId} b > @OUT@" << 2
                                                 << QByteArray("[a][b]");
        QTest::newRow("item id") << "exec" << plainLf << "printf '[%s]' %{itemid} > @OUT@" << 2 << QByteArray("[42]");
        QTest::newRow("item url") << "exec" << plainLf << "printf '[%s]' %{itemurl} > @OUT@" << 2
                                  << QByteArray("[ombrel:?item=42&type=message/rfc822]");
        QTest::newRow("in double quotes") << "exec" << plainLf << "printf '[%s]' \"<%{subject}> %{itemid}\" > @OUT@" << 2
                                          << QByteArray("[<Hello there> 42]");
        // A shell expands no variable between single quotes, so a value carried by a variable gets
        // there only if the substitution leaves the quotes and enters them again.
        QTest::newRow("in single quotes") << "exec" << plainLf << "printf '[%s]' 'id %{itemid}: %{subject}' > @OUT@" << 2
                                          << QByteArray("[id 42: Hello there]");
        QTest::newRow("inside command substitution") << "exec" << plainLf << "printf '[%s]' \"$(echo '%{subject}')\" > @OUT@"
                                                     << 2 << QByteArray("[Hello there]");
        // The shell sees one backslash before the percent sign and removes it, so the command
        // prints the placeholder as typed and not the subject.
        QTest::newRow("escaped placeholder stays text") << "exec" << plainLf << "printf '[%s]' \\%{subject} > @OUT@" << 2
                                                        << QByteArray("[%{subject}]");
        QTest::newRow("trailing comment") << "exec" << plainLf << "cat > @OUT@ # keep a copy" << 2 << plainLf;
        QTest::newRow("placeholder in a comment is left") << "exec" << plainLf << "cat > @OUT@ # %1 %{subject}" << 2 << plainLf;
        QTest::newRow("%1 without parts is the decoded body") << "exec" << plainLf << "cat %1 > @OUT@" << 2
                                                              << QByteArray("Caf\xC3\xA9 body\n");
        QTest::newRow("%0 without parts is the decoded body") << "exec" << plainLf << "cat %0 > @OUT@" << 2
                                                              << QByteArray("Caf\xC3\xA9 body\n");
        // In MIME the line break before a boundary belongs to the boundary. Neither part ends with
        // one, so the two texts join without a gap.
        QTest::newRow("parts in pre-order") << "exec" << kTwoPartMessage << "cat %2 %1 > @OUT@" << 2
                                            << QByteArray("second partfirst part");
        QTest::newRow("each marker its own part") << "exec" << kTwoPartMessage << "cat %2 %2 %1 > @OUT@" << 2
                                                  << QByteArray("second partsecond partfirst part");
        QTest::newRow("%3 beyond the parts is empty") << "exec" << kTwoPartMessage << "cat %3 > @OUT@" << 2 << QByteArray();
        // A part number takes at most two digits: "%100" is part 10 followed by the text "0". The
        // word is thus a path with a 0 at its end, and the last byte printed is that 0.
        QTest::newRow("third digit is text") << "exec" << kTwoPartMessage << "printf '%s' %100 | tail -c 1 > @OUT@" << 2
                                             << QByteArray("0");
        // The output file is complete here, but the exit status alone decides the result.
        QTest::newRow("exit status 1 fails exec") << "exec" << plainLf << "cat > @OUT@; exit 1" << 4 << plainLf;
        QTest::newRow("missing program fails") << "exec" << plainLf << "/nonexistent/program" << 4 << QByteArray("<missing>");
        QTest::newRow("syntax error fails") << "exec" << plainLf << "echo 'unclosed" << 4 << QByteArray("<missing>");
        // Exec does not look at what the command prints, while the pipe action takes blank output
        // for a failure, as "blank output fails" in pipeThrough_data() shows.
        QTest::newRow("blank output is fine for exec") << "exec" << plainLf << "printf '  \\n'; : > @OUT@" << 2 << QByteArray();
        QTest::newRow("unset command") << "exec" << plainLf << "" << 4 << QByteArray("<missing>");
        QTest::newRow("command of blanks is a shell error") << "exec" << plainLf << "  " << 4 << QByteArray("<missing>");
    }
    void runs()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, message);
        QFETCH(QString, commandText);
        const auto action = makeAction(kind, command(commandText));
        ItemContext context(makeItem(message), true);
        // Taken before the run, to show that exec leaves the message as it was whether the command
        // succeeds or fails.
        const QByteArray before = context.item().messagePayload()->encodedContent();
        QTEST(static_cast<int>(action->process(context, false)), "expectedResult");
        QTEST(readFile(outFile()), "expectedOut");
        QCOMPARE(context.item().messagePayload()->encodedContent(), before);
        QVERIFY(!context.needsPayloadStore());
    }

    void pipeThrough_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<QByteArray>("expectedMessage"); // empty: unchanged

        QByteArray plainCrLf = kPlainMessage;
        plainCrLf.replace("\n", "\r\n");
        QByteArray noUid = kPlainMessage;
        // Without the header in the input, one added by the command must not stay. The value in
        // the mail decides, not the one in the output.
        noUid.replace("X-UID: 17\n", "");
        QByteArray rewritten = kPlainMessage;
        rewritten.replace("Hello there", "HELLO THERE");

        QTest::newRow("copy keeps the message") << kPlainMessage << "cat" << 2 << kPlainMessage;
        // sed appends a carriage return to each line, so the output has CRLF line ends throughout
        // and must still give the same message as plain LF.
        QTest::newRow("CRLF output is stored with LF") << kPlainMessage << "sed 's/$/\\r/'" << 2 << kPlainMessage;
        QTest::newRow("CRLF message comes back with LF") << plainCrLf << "cat" << 2 << kPlainMessage;
        QTest::newRow("output replaces the message") << kPlainMessage << "sed 's/Hello there/HELLO THERE/'" << 2 << rewritten;
        QTest::newRow("changed X-UID gets its old value") << kPlainMessage << "sed 's/^X-UID: 17/X-UID: 99/'" << 2 << kPlainMessage;
        QTest::newRow("dropped X-UID comes back") << kPlainMessage << "grep -v '^X-UID'" << 2 << QByteArray();
        QTest::newRow("added X-UID is dropped") << noUid << "sed '1i X-UID: 5'" << 2 << noUid;
        // Blank output is no mail. Taking it would replace the message with nothing, so the run
        // fails and the message stays.
        QTest::newRow("blank output fails") << kPlainMessage << "printf ' \\n\\t\\n'" << 4 << QByteArray();
        QTest::newRow("no output fails") << kPlainMessage << "cat > /dev/null" << 4 << QByteArray();
        // A nonzero exit status outweighs output that would be a whole message, since the command
        // itself says that it failed.
        QTest::newRow("exit status 1 with a whole message") << kPlainMessage << "cat; exit 1" << 4 << QByteArray();
    }
    void pipeThrough()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, command);
        QFETCH(int, expectedResult);
        QFETCH(QByteArray, expectedMessage);
        const auto action = makeAction(QStringLiteral("pipe"), command);
        ItemContext context(makeItem(message), true);
        const QByteArray before = context.item().messagePayload()->encodedContent();
        QCOMPARE(static_cast<int>(action->process(context, false)), expectedResult);
        const auto result = context.item().messagePayload();
        // After a failure the old content must be intact and nothing marked for storing, or a
        // broken command would cost the user the mail.
        if (expectedResult != 2) {
            QCOMPARE(result->encodedContent(), before);
            QVERIFY(!context.needsPayloadStore());
            return;
        }
        // The store is asked for after each successful run, even if the command was "cat" and the
        // content is the same.
        QVERIFY(context.needsPayloadStore());
        // An empty header is not written, so it counts as none.
        const ZvMime::Headers::Base *uid = result->headerByType("X-UID");
        QCOMPARE(uid && !uid->asUnicodeString().isEmpty() ? uid->asUnicodeString() : QStringLiteral("<none>"),
                 makeMessage(message)->headerByType("X-UID") ? QStringLiteral("17") : QStringLiteral("<none>"));
        // With a result of 2, an empty expectation leaves the X-UID check above as the test of the
        // row. "dropped X-UID comes back" uses this: it checks the value of the header, not the
        // place it returns to.
        if (!expectedMessage.isEmpty()) {
            QCOMPARE(result->encodedContent(), expectedMessage);
        }
    }

    void withoutMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("exec") << "exec";
        QTest::newRow("pipe") << "pipe";
    }
    void withoutMessage()
    {
        QFETCH(QString, kind);
        const auto action = makeAction(kind, command(QStringLiteral("touch @MARK@")));
        // A null array gives an item without a message. The action must ask for the full message
        // before it starts a shell, and with a code of its own, so that this case is not taken for
        // a failed command.
        ItemContext context(makeItem(QByteArray()), false);
        LogCapture log;
        QCOMPARE(action->process(context, false), FilterAction::NeedFullMessage);
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("FilterActionWithCommand: message payload not found")), 1);
        QVERIFY(!QFile::exists(markerFile()));
    }

    // Placeholders after the shell constructs whose quoting the scan must
    // follow: the subject reaches the command as exactly one word.
    void shellConstructs_data()
    {
        QTest::addColumn<QString>("commandText");
        QTest::addColumn<QByteArray>("expectedOut");
        // The apostrophe in "it's" is plain text inside the here-document. A scan that took it for
        // an opening quote would treat the subject after it as quoted, and the value would arrive
        // split or with stray quotes.
        QTest::newRow("after a here-document holding a quote")
            << "cat <<EOF > @OUT@\nit's\nEOF\nprintf '[%s]' %{subject} >> @OUT@" << QByteArray("it's\n[a  *]");
        // In such a body variables are expanded but neither split nor matched against file names,
        // and quotes are ordinary characters. The value must go in without quotes around it, or
        // they would show in the output.
        QTest::newRow("in a here-document body") << "cat > @OUT@ <<EOF\n<%{subject}>\nEOF" << QByteArray("<a  *>\n");
        // The parenthesis after the pattern x does not close the command substitution. A scan that
        // counted it as the end would judge the quoting of the subject by the wrong context.
        QTest::newRow("after a case pattern in command substitution")
            << "printf '[%s]' \"$(case x in x) printf '%s.' %{subject};; esac)\" > @OUT@" << QByteArray("[a  *.]");
    }
    void shellConstructs()
    {
        QFETCH(QString, commandText);
        // Two blanks and a star: an unquoted expansion would split the subject into words and
        // replace the star with file names. It comes out unchanged only as one quoted word.
        const QByteArray mail = "From: a@example.org\nSubject: a  *\n\nbody\n";
        const auto action = makeAction(QStringLiteral("exec"), command(commandText));
        ItemContext context(makeItem(mail), true);
        QCOMPARE(action->process(context, false), FilterAction::Proceed);
        QTEST(readFile(outFile()), "expectedOut");
    }

    // Where no quoting keeps a value data, the command does not run and the
    // filter log says why.
    void unsafePlaceholders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("commandText");
        // A quoted delimiter turns off all expansion in the body, so a variable there would stay
        // literal text, and no quoting exists that would help.
        QTest::newRow("header in a quoted here-document") << "exec" << "touch @MARK@; cat <<'EOF'\n%{subject}\nEOF";
        QTest::newRow("part in a quoted here-document") << "pipe" << "touch @MARK@; cat <<'EOF'\n%1\nEOF";
        QTest::newRow("header in arithmetic") << "exec" << "touch @MARK@; echo $((%{subject}))";
        // The id is a plain number, but the check goes by the place and not by the value:
        // arithmetic would evaluate whatever stands there.
        QTest::newRow("item id in arithmetic") << "exec" << "touch @MARK@; echo $((%{itemid} + 1))";
        // eval joins its arguments and parses them again as shell code, so quoting that holds on
        // the first pass is gone on the second.
        QTest::newRow("header after eval") << "pipe" << "touch @MARK@; eval echo %{subject}";
    }
    void unsafePlaceholders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, commandText);
        resetFilterLogForTests();
        FilterLog::instance()->setLogging(true);
        const auto action = makeAction(kind, command(commandText));
        ItemContext context(makeItem(kPlainMessage), true);
        // The touch stands before the placeholder in the text, yet the marker must be missing: the
        // whole command is refused up front, not stopped halfway.
        QCOMPARE(action->process(context, false), FilterAction::FailedProceed);
        QVERIFY2(!QFile::exists(markerFile()), "the command ran");
        const QStringList entries = FilterLog::instance()->logEntries();
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first().contains(action->label() + QLatin1String(": not run, a placeholder stands where the shell")),
                 qPrintable(entries.first()));
        resetFilterLogForTests();
    }

    // The commands an attacker would target, through the real action with
    // /bin/sh being dash and being bash, the value in the header X-Evil:
    // refused with the reason in the filter log, or the value's exact
    // bytes; never the marker.
    void hostileCommands_data()
    {
        // The helper also adds the columns "value" and "expected", which the test fetches below.
        TravikTest::addHostileCommandRows("commandText");
    }
    void hostileCommands()
    {
        QFETCH(QString, commandText);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The order matters: the value must have its final path before it is copied into the
        // expected text, or the two would differ.
        value.replace(QLatin1String("@MARK@"), markerFile());
        expected.replace(QLatin1String("@V@"), value);
        for (const QStringList &shell : posixShells()) {
            QFile::remove(outFile());
            setCommandShellForTests(shell);
            resetFilterLogForTests();
            FilterLog::instance()->setLogging(true);
            // The value also as the body: part 0, and the end of the message on standard input.
            const QByteArray mail = "From: a@example.org\nX-Evil: " + value.toUtf8() + "\nSubject: s\n\n" + value.toUtf8() + "\n";
            // A group, so that the output of every command of the text is kept.
            const auto action = makeAction(QStringLiteral("exec"), QStringLiteral("{ ") + commandText + command(QStringLiteral("\n} > @OUT@")));
            ItemContext context(makeItem(mail), true);
            const FilterAction::ReturnCode result = action->process(context, false);
            // Back to the default shell before the checks, because a failed check returns at once
            // and the next test would run with the wrong shell.
            setCommandShellForTests({});
            const QStringList entries = FilterLog::instance()->logEntries();
            resetFilterLogForTests();
            const QString shellName = shell.isEmpty() ? QStringLiteral("/bin/sh") : shell.first();
            QVERIFY2(!QFile::exists(markerFile()), qPrintable(shellName + QLatin1String(": a header value ran as a command")));
            // A leading '!' marks a row that has to be refused, and the text after it is the
            // reason the log must name. Without it, the text is the exact output expected.
            if (expected.startsWith(QLatin1Char('!'))) {
                QCOMPARE(result, FilterAction::FailedProceed);
                QCOMPARE(entries.size(), 1);
                // The log is HTML: a reason naming "<>" is written escaped.
                QVERIFY2(entries.first().contains(expected.mid(1).toHtmlEscaped()), qPrintable(entries.first()));
                continue;
            }
            QCOMPARE(result, FilterAction::Proceed);
            QCOMPARE(QString::fromUtf8(readFile(outFile())), expected);
        }
    }

    // What a mail user writes every day runs, and every value arrives as
    // exactly its bytes. The programs a desktop has (notify-send, spamc,
    // mail, logger) are stand-ins that write their arguments to ~/log.
    void everydayCommands_data()
    {
        QTest::addColumn<QString>("commandText");
        QTest::addColumn<QString>("file"); // below the home folder
        // Here @S@ is the subject, @SUPPER@ the subject in capitals, @F@ the sender and @MSG@ the
        // whole message; the test puts them in. Arguments are logged in brackets, so
        // "notify-send[New mail][@S@]" means exactly two.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("shell");
        // Each row with /bin/sh as installed and with bash as /bin/sh.
        struct Row {
            const char *name;
            QString commandText;
            QString file;
            QString expected;
        };
        QList<Row> rows;
        struct Adder {
            QList<Row> &rows;
            const char *name;
            QString commandText;
            QString file;
            int filled = 0;
            Adder &operator<<(const char *text)
            {
                return *this << QString::fromUtf8(text);
            }
            Adder &operator<<(const QString &text)
            {
                // The texts arrive in the order command, file, expected, and the third one appends
                // the row. A row with just two texts would be dropped without a word, and a fourth
                // text would append another row.
                if (filled == 0) {
                    commandText = text;
                } else if (filled == 1) {
                    file = text;
                } else {
                    rows.append(Row{name, commandText, file, text});
                }
                ++filled;
                return *this;
            }
        };
        // Collects the rows instead of handing them to Qt Test at once, because each is needed
        // again for every shell in the loop at the end.
        const auto newRow = [&rows](const char *name) {
            return Adder{rows, name, {}, {}};
        };

        newRow("notification") << "notify-send \"New mail\" \"%{subject}\"" << "log" << "notify-send[New mail][@S@]\n";
        newRow("notification in single quotes") << "notify-send 'From: %{from}'" << "log" << "notify-send[From: @F@]\n";
        newRow("sender logged") << "echo %{from} >> ~/log" << "log" << "@F@\n";
        newRow("subject logged") << "printf '%s\\n' \"%{subject}\" >> ~/subjects" << "subjects" << "@S@\n";
        newRow("spam check of the body") << "spamc < %0" << "log" << "spamc\nbody line\n";
        // The whitelist written by the test holds another address, so grep finds nothing and the
        // part after || runs.
        newRow("sender not whitelisted") << "grep -qF -- %{from} ~/whitelist || echo unknown >> ~/log" << "log" << "unknown\n";
        // touch leaves an empty file, so empty text is the proof that the test was true; a file
        // that was not made would read "<missing>".
        newRow("spam flag tested") << "[ \"%{x-spam-flag}\" = YES ] && touch ~/spam-seen" << "spam-seen" << "";
        newRow("spam flag as case subject") << "case %{x-spam-flag} in YES) touch ~/spam;; esac" << "spam" << "";
        // The script in single quotes is fixed and the value comes in as $1, so the inner shell
        // does not parse it as code. The word "sh" before it fills $0.
        newRow("value as operand of sh -c") << "sh -c 'notify-send \"$1\"' sh %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("value as operand of awk") << "awk 'BEGIN { print ARGV[1] }' %{subject} >> ~/log" << "log" << "@S@\n";
        newRow("message forwarded") << "mail -s \"Fwd: %{subject}\" me@example.org < %-1" << "log"
                                           << "mail[-s][Fwd: @S@][me@example.org]\n@MSG@";
        // The archive script lies in the mail folder and logs the first line of the file it gets,
        // which is the From line of the message.
        newRow("archived from a subshell") << "( cd ~/mail && ./archive %-1 )" << "log" << "archive[From: @F@]\n";
        newRow("here-document") << "cat <<EOF >> ~/log\n%{from}: %{subject}\nEOF" << "log" << "@F@: @S@\n";
        newRow("score compared as text") << "test \"%{x-spam-score}\" != 0 && echo \"%{x-spam-score}\" >> ~/log" << "log" << "5.3\n";
        newRow("subject in capitals") << "echo \"%{subject}\" | tr a-z A-Z >> ~/log" << "log" << "@SUPPER@\n";
        newRow("system log") << "logger -t mail \"%{subject}\"" << "log" << "logger[-t][mail][@S@]\n";
        newRow("if and then") << "if [ -n \"%{x-spam-flag}\" ]; then notify-send \"Spam: %{subject}\"; fi" << "log"
                                     << "notify-send[Spam: @S@]\n";
        newRow("two values in one format") << "printf 'From: %s\\nSubject: %s\\n' \"%{from}\" \"%{subject}\" >> ~/log" << "log"
                                                  << "From: @F@\nSubject: @S@\n";
        newRow("message saved") << "cat %-1 > ~/saved.eml" << "saved.eml" << "@MSG@";
        newRow("first line of the message") << "sed -n '1p' %-1 >> ~/log" << "log" << "From: @F@\n";
        newRow("message copied into a folder") << "mkdir -p ~/by-sender && cp %-1 ~/by-sender/msg" << "by-sender/msg" << "@MSG@";
        newRow("options before the value") << "notify-send -u critical -- \"%{subject}\"" << "log" << "notify-send[-u][critical][--][@S@]\n";
        newRow("value piped into mail") << "echo \"%{subject}\" | mail -s Digest me@example.org" << "log"
                                               << "mail[-s][Digest][me@example.org]\n@S@\n";
        newRow("or list") << "[ \"%{x-spam-flag}\" != YES ] || notify-send \"%{from}\" \"%{subject}\"" << "log"
                                 << "notify-send[@F@][@S@]\n";
        newRow("value through xargs") << "printf '%s\\0' \"%{subject}\" | xargs -0 notify-send" << "log" << "notify-send[@S@]\n";
        newRow("values through xargs into sh -c") << "printf '%s\\0' %{subject} | xargs -0 sh -c 'notify-send \"$@\"' sh" << "log" << "notify-send[@S@]\n";
        newRow("value through xargs -I as an operand") << "printf '%s\\n' \"%{subject}\" | xargs -d '\\n' -I{} sh -c 'notify-send \"$1\"' sh {}" << "log"
                                                               << "notify-send[@S@]\n";
        // The mail folder holds just the archive script, so find calls the inner shell once and
        // logs that one name.
        newRow("mail folder walked after a notification")
            << "notify-send %{subject}; find ~/mail -type f -exec sh -c 'basename \"$1\" >> ~/log' sh {} \\;" << "log" << "notify-send[@S@]\narchive\n";
        newRow("body read line by line") << "while read -r line; do echo \"$line\"; done < %1 >> ~/log" << "log" << "body line\n";
        newRow("value in a variable") << "subject=%{subject}; notify-send \"$subject\"" << "log" << "notify-send[@S@]\n";
        newRow("value exported to sh -c") << "export MAIL_SUBJECT=%{subject}; sh -c 'notify-send \"$MAIL_SUBJECT\"'" << "log"
                                                 << "notify-send[@S@]\n";
        // The first nine characters of "Re: $(touch" are "Re: $(tou", which shows that the value
        // was cut as text and not run.
        newRow("value cut in a substitution") << "notify-send \"$(printf '%s' \"%{subject}\" | cut -c1-9)\"" << "log"
                                                     << "notify-send[Re: $(tou]\n";
        newRow("sender domain matched") << "echo \"%{from}\" | grep -q example.org && echo work >> ~/log" << "log" << "work\n";
        newRow("subject as case subject") << "case \"%{subject}\" in *urgent*) notify-send urgent;; *) echo normal >> ~/log;; esac"
                                                 << "log" << "normal\n";
        newRow("value as operand of perl") << "perl -e 'print \"$ARGV[0]\\n\"' -- %{subject} >> ~/log" << "log" << "@S@\n";
        newRow("header read by sed") << "sed -n 's/^Subject: //p' %-1 >> ~/log" << "log" << "@S@\n";
        newRow("in the background") << "notify-send \"%{subject}\" & wait" << "log" << "notify-send[@S@]\n";
        newRow("function argument") << "f() { notify-send \"$1\"; }; f %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("sorted") << "printf '%s\\n' %{subject} | sort -u >> ~/log" << "log" << "@S@\n";
    
        newRow("nohup --") << "nohup -- printf '%s\\n' %{subject} >> ~/log" << "log" << "@S@\n";
        newRow("time -p --") << "time -p -- printf '%s\\n' %{subject} >> ~/log 2>/dev/null" << "log" << "@S@\n";
        newRow("setsid -w") << "setsid -w notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("flock") << "flock ~/.mail.lock notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("flock and sh -c with the value as an operand") << "flock ~/.mail.lock sh -c 'notify-send \"$1\"' sh %{subject}" << "log"
                                                             << "notify-send[@S@]\n";
        newRow("setsid and sh -c with the value as an operand") << "setsid -w sh -c 'notify-send \"$1\"' sh %{subject}" << "log"
                                                              << "notify-send[@S@]\n";
        newRow("value read by perl as data") << "echo %{subject} | perl -ne 'print' >> ~/log" << "log" << "@S@\n";
        // bc gets the text "5.3 > 5" and prints 1 for a true comparison.
        newRow("score compared by bc") << "echo \"%{x-spam-score} > 5\" | bc -l >> ~/log" << "log" << "1\n";
        newRow("list name matched by grep") << "printf '%s\\n' %{list-id} | grep -qi python && notify-send %{subject}" << "log"
                                           << "notify-send[@S@]\n";
        // ${v-unset} gives the word "unset" only if v does not exist, so the output shows that the
        // variable is really gone.
        newRow("variable unset") << "v=%{subject}; unset v; notify-send \"${v-unset}\"" << "log" << "notify-send[unset]\n";
        newRow("here-document closed on its own line in a substitution")
            << "body=$(cat <<EOF\nNew mail: %{subject}\nEOF\n)\nnotify-send \"$body\"" << "log" << "notify-send[New mail: @S@]\n";
        // With <<- the shell strips leading tabs from the body and from the delimiter, so the tab
        // before "New mail" must not reach the output and the indented EOF still ends the
        // document.
        newRow("tab-stripped here-document closed on its own line in a substitution")
            << "body=\"$(cat <<-EOF\n\tNew mail: %{subject}\n\tEOF\n\t)\"\nnotify-send \"$body\"" << "log" << "notify-send[New mail: @S@]\n";
        newRow("found files searched for python") << "notify-send %{subject}; find ~/mail -type f -exec grep -l python {} \\;" << "log"
                                                << "notify-send[@S@]\n";
        newRow("nice -- before the command") << "nice -n 5 -- notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        // Programs named by an expansion, and the message read on standard input as data.
        newRow("own script named by HOME") << "\"$HOME\"/bin/mailhook %{subject}" << "log" << "mailhook[@S@]\n";
        newRow("program named by a default") << "${NOTIFY:-notify-send} %{subject}" << "log" << "notify-send[@S@]\n";
        // The program called here ends with status 1 in this test, so the notification after || is
        // sent. It logs its name and option first, which explains the two lines.
        newRow("message checked for spam before a notification") << "spamassassin -e < %-1 > /dev/null || notify-send spam %{subject}" << "log"
                                                                 << "spamassassin[-e]\nnotify-send[spam][@S@]\n";
        // There is no placeholder in this row: the subject comes out of the mail on standard input
        // and reaches the program as an argument through xargs.
        newRow("subject read from the message into xargs") << "sed -n 's/^Subject: //p' | xargs -d '\\n' notify-send --" << "log"
                                                          << "notify-send[--][@S@]\n";
        // Programs that read their operands as data: a word naming an
        // interpreter among them is a pattern, an icon or a tag.
        newRow("message searched for python") << "grep -qi python %-1 && notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("body searched for perl") << "grep -qi perl %-1 || notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("body searched for a whole word") << "grep -qiw ruby %0 || notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("pattern after -e") << "grep -qi -e python %0 || notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("pattern after --") << "grep -qi -- python %0 || notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("body searched for awk, then logged") << "grep -qi awk %0 || logger -t mail %{subject}" << "log" << "logger[-t][mail][@S@]\n";
        newRow("body searched for sed") << "grep -q sed %0 || notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("body searched by fgrep") << "fgrep -q php %0 2>/dev/null || notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        newRow("body searched for sh") << "grep -qi sh %0 || notify-send %{subject}" << "log" << "notify-send[@S@]\n";
        // Neither file contains the word, so grep prints nothing. GNU xargs still calls the
        // program once, without arguments, which logs the bare name.
        newRow("files listed into xargs") << "grep -l node %0 %1 | xargs notify-send" << "log" << "notify-send\n";
        // grep -c counts lines, not matches: the List-Id line alone holds the lower-case word, so
        // the count is 1.
        newRow("matches counted") << "grep -c python %-1 > ~/count" << "count" << "1\n";
        newRow("icon named python") << "notify-send -i python %{subject}" << "log" << "notify-send[-i][python][@S@]\n";
        newRow("log tag sh") << "logger -t sh %{subject}" << "log" << "logger[-t][sh][@S@]\n";
        newRow("here-document piped on to the next line") << "cat <<EOF |\n<%{subject}>\nEOF\ncat >> ~/log" << "log" << "<@S@>\n";
        newRow("notification through env -S") << "env -S 'notify-send -u low' %{subject}" << "log" << "notify-send[-u][low][@S@]\n";
        newRow("value as a perl element of @ARGV") << "perl -e 'print $ARGV[0], \"\\n\"' -- %{subject} >> ~/log" << "log" << "@S@\n";
        // The <<>> operator opens each argument strictly as a file name, where <> would also
        // accept forms that start a command. No file has this name, so perl just complains to the
        // discarded error output.
        newRow("value as a file name for perl's <<>>") << "perl -e 'print \"$ARGV[0]\\n\"; print while <<>>' -- %{subject} >> ~/log 2>/dev/null" << "log" << "@S@\n";
        QList<QStringList> shells = posixShells();
        for (const Row &row : std::as_const(rows)) {
            for (const QStringList &shell : std::as_const(shells)) {
                // Each row is added once per shell and has the shell in its name, so a failure
                // tells which of the two went wrong.
                QTest::addRow("%s, %s", row.name, shell.isEmpty() ? "sh" : "bash") << row.commandText << row.file << row.expected << shell;
            }
        }
    }
    void everydayCommands()
    {
        QFETCH(QString, commandText);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QFETCH(QStringList, shell);
        // TMPDIR makes this folder lie inside mTmp. It is removed when the function returns,
        // before cleanup() looks for leftovers.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString bin = home.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(home.filePath(QStringLiteral("mail"))));
        // The file is closed when the lambda ends, so it is complete before anything runs it;
        // Linux refuses to execute a file that is still open for writing.
        const auto writeScript = [](const QString &path, const QByteArray &text) {
            QFile script(path);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + text);
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        };
        const QByteArray stub =
            "{ printf '%s' \"${0##*/}\"; for a; do printf '[%s]' \"$a\"; done; echo; } >> \"$HOME/log\"\n"
            "case ${0##*/} in spamc|mail) cat >> \"$HOME/log\";; spamassassin) exit 1;; esac\n";
        for (const char *name : {"notify-send", "spamc", "mail", "logger", "mailhook", "spamassassin"}) {
            writeScript(bin + QLatin1Char('/') + QLatin1String(name), stub);
        }
        writeScript(home.filePath(QStringLiteral("mail/archive")), "printf 'archive[%s]\\n' \"$(head -n 1 \"$1\")\" >> \"$HOME/log\"\n");
        QFile whitelist(home.filePath(QStringLiteral("whitelist")));
        QVERIFY(whitelist.open(QIODevice::WriteOnly));
        whitelist.write("bob@example.org\n");
        whitelist.close();

        const QByteArray previousHome = qgetenv("HOME");
        const QByteArray previousPath = qgetenv("PATH");
        qputenv("HOME", QFile::encodeName(home.path()));
        // The folder stands first, so these scripts win over installed programs of the same name,
        // while sed, grep and the others are still found in the rest of the path.
        qputenv("PATH", QFile::encodeName(bin) + ':' + previousPath);
        // The subject holds a command substitution, a percent sign, a star and both kinds of
        // quotes. If it were parsed as code in some row, the marker file would appear.
        const QString subject = command(QStringLiteral("Re: $(touch @MARK@) 50% * \"q\" it's"));
        const QString from = QStringLiteral("Ann <ann@example.org>");
        const QByteArray mail = "From: " + from.toUtf8() + "\nSubject: " + subject.toUtf8()
            + "\nX-Spam-Flag: YES\nX-Spam-Score: 5.3\nList-Id: Python tips <python.example.org>\nContent-Type: text/plain\n\nbody line\n";
        const auto action = makeAction(QStringLiteral("exec"), commandText);
        ItemContext context(makeItem(mail), true);
        setCommandShellForTests(shell);
        const FilterAction::ReturnCode result = action->process(context, false);
        // Shell, home and path are put back before the first check, because a failed check returns
        // at once and would leave them to the tests that follow.
        setCommandShellForTests({});
        qputenv("HOME", previousHome);
        qputenv("PATH", previousPath);

        QCOMPARE(result, FilterAction::Proceed);
        QVERIFY2(!QFile::exists(markerFile()), "a header value ran as a command");
        expected.replace(QLatin1String("@SUPPER@"), subject.toUpper())
            .replace(QLatin1String("@S@"), subject)
            .replace(QLatin1String("@F@"), from)
            .replace(QLatin1String("@MSG@"), QString::fromUtf8(context.item().messagePayload()->encodedContent(false)));
        QCOMPARE(QString::fromUtf8(readFile(home.filePath(file))), expected);
    }

    // Header values reach the command as data only: whatever they hold and
    // wherever the placeholder stands, nothing of them runs.
    void injection_data()
    {
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QString>("placement");

        // Each text aims at one way out of the quoting around it. The row "placeholders" also
        // shows that an inserted value is not scanned again: its %1 and %{itemid} must arrive as
        // typed.
        const QList<std::pair<const char *, QByteArray>> payloads = {
            {"single quote", "x'; touch @MARK@; echo '"},
            {"double quote", "x\"; touch @MARK@; echo \""},
            {"command substitution", "$(touch @MARK@)"},
            {"backticks", "`touch @MARK@`"},
            {"semicolon", "a; touch @MARK@"},
            {"pipe and ampersand", "a | touch @MARK@ & touch @MARK@"},
            {"folded line", "a\n touch @MARK@"},
            {"closing parenthesis", "a) ; touch @MARK@ ; (b"},
            {"placeholders", "%1 %-1 %{itemid} $(touch @MARK@)"},
            {"variable", "${HOME:-$(touch @MARK@)}"},
            {"backslashes", "\\'\\\"$(touch @MARK@)\\"},
        };
        const QList<std::pair<const char *, QString>> placements = {
            {"bare", QStringLiteral("%{subject}")},
            {"in double quotes", QStringLiteral("\"%{subject}\"")},
            {"in single quotes", QStringLiteral("'%{subject}'")},
        };
        // Every text is tried in all three places, since one that is harmless in one kind of
        // quotes may close another: 11 texts and 3 places make 33 rows.
        for (const auto &[payloadName, payload] : payloads) {
            for (const auto &[placementName, placement] : placements) {
                QTest::addRow("%s, %s", payloadName, placementName) << payload << placement;
            }
        }
    }
    void injection()
    {
        QFETCH(QByteArray, subject);
        QFETCH(QString, placement);
        subject.replace("@MARK@", QFile::encodeName(markerFile()));
        const QByteArray mail = "From: a@example.org\nSubject: " + subject + "\n\nbody\n";
        for (const QString &kind : {QStringLiteral("exec"), QStringLiteral("pipe")}) {
            // The final cat passes the mail through, so the pipe action gets a whole message back
            // and succeeds; for exec that output has no effect.
            const auto action = makeAction(kind, command(QStringLiteral("printf '%s' ") + placement + QStringLiteral(" > @OUT@; cat")));
            ItemContext context(makeItem(mail), true);
            // Read before the run, because the pipe action replaces the message. It comes from the
            // parsed header, so the folded row is compared with its unfolded value.
            const QByteArray expected = context.item().messagePayload()->headerByType("Subject")->as7BitString(false);
            QCOMPARE(action->process(context, false), FilterAction::Proceed);
            QVERIFY2(!QFile::exists(markerFile()), "a header value ran as a command");
            QCOMPARE(readFile(outFile()), expected);
        }
    }

    // A command that starts with a subshell runs under dash and under bash
    // as /bin/sh (POSIX mode), where "((" would open arithmetic.
    void subshellFirst_data()
    {
        QTest::addColumn<QStringList>("shell");
        QTest::addColumn<QString>("commandText");
        const QStringList sh;
        const QStringList bash{QStringLiteral("bash"), QStringLiteral("--posix")};
        QTest::newRow("sh, subshell alone") << sh << "(touch @MARK@)";
        QTest::newRow("bash, subshell alone") << bash << "(touch @MARK@)";
        QTest::newRow("bash, subshell and a comment") << bash << "(touch @MARK@) # done";
    }
    void subshellFirst()
    {
        QFETCH(QStringList, shell);
        QFETCH(QString, commandText);
        // Only the bash rows can be skipped; the empty list means the installed /bin/sh, for which
        // no search is needed.
        if (!shell.isEmpty() && QStandardPaths::findExecutable(shell.first()).isEmpty()) {
            QSKIP("bash is not installed");
        }
        setCommandShellForTests(shell);
        const auto action = makeAction(QStringLiteral("exec"), command(commandText));
        ItemContext context(makeItem(kPlainMessage), true);
        const FilterAction::ReturnCode result = action->process(context, false);
        setCommandShellForTests({});
        QCOMPARE(result, FilterAction::Proceed);
        // Unlike in most tests here, the marker has to exist: it is the proof that the subshell
        // was run as commands and not read as arithmetic.
        QVERIFY2(QFile::exists(markerFile()), "the subshell did not run");
    }

    // Header values reach the command as the bytes the message holds,
    // whatever their encoding; the inherited environment stays.
    void environmentBytes_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("commandText");
        QTest::addColumn<QByteArray>("expectedOut");
        QTest::newRow("raw UTF-8") << QByteArray("caf\xC3\xA9") << "printf '%s' %{x-value} > @OUT@" << QByteArray("caf\xC3\xA9");
        // The byte E9 alone is not valid UTF-8. A detour through a QString decoded as UTF-8 would
        // replace it, so the value has to stay bytes all the way.
        QTest::newRow("lone 8-bit byte") << QByteArray("caf\xE9") << "printf '%s' %{x-value} > @OUT@" << QByteArray("caf\xE9");
        // The value is not decoded: the command sees the encoded word as it stands in the mail,
        // not the text a reader would be shown.
        QTest::newRow("encoded word as written") << QByteArray("=?utf-8?q?caf=C3=A9?=") << "printf '%s' %{x-value} > @OUT@"
                                                 << QByteArray("=?utf-8?q?caf=C3=A9?=");
        // Names no placeholder for the header; it shows that variables set in the calling process
        // are still there beside those the action adds.
        QTest::newRow("inherited variable") << QByteArray("x") << "printf '%s' \"$TRAVIK_TEST_INHERITED\" > @OUT@"
                                            << QByteArray("inherited");
        // The value as the message is read: unfolded (a line break and the
        // blank after it become one space), a lone CR dropped.
        QTest::newRow("folded value") << QByteArray("caf\xC3\xA9\n  au lait") << "printf '%s' %{x-value} > @OUT@"
                                      << QByteArray("caf\xC3\xA9  au lait");
        QTest::newRow("folded with CRLF") << QByteArray("a\r\n\tb") << "printf '%s' %{x-value} > @OUT@" << QByteArray("a b");
        QTest::newRow("folded with LF and tab") << QByteArray("a\n\tb") << "printf '%s' %{x-value} > @OUT@" << QByteArray("a b");
        QTest::newRow("folded with CRLF and blank") << QByteArray("a\r\n b") << "printf '%s' %{x-value} > @OUT@" << QByteArray("a b");
        // Only the first blank character after the line break is part of the fold. It becomes the
        // space, and the second tab stays in the value.
        QTest::newRow("folded with CRLF and two tabs") << QByteArray("a\r\n\t\tb") << "printf '%s' %{x-value} > @OUT@" << QByteArray("a \tb");
        QTest::newRow("lone CR") << QByteArray("a\rb") << "printf '%s' %{x-value} > @OUT@" << QByteArray("ab");
        // Header names match in any case, so both spellings must give the same value.
        QTest::newRow("named twice, in two cases") << QByteArray("caf\xE9") << "printf '[%s]' %{x-value} %{X-Value} > @OUT@"
                                                   << QByteArray("[caf\xE9][caf\xE9]");
    }
    void environmentBytes()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, commandText);
        qputenv("TRAVIK_TEST_INHERITED", "inherited");
        const auto action = makeAction(QStringLiteral("exec"), command(commandText));
        ItemContext context(makeItem("From: a@example.org\nX-Value: " + header + "\n\nbody\n"), true);
        QCOMPARE(action->process(context, false), FilterAction::Proceed);
        qunsetenv("TRAVIK_TEST_INHERITED");
        QTEST(readFile(outFile()), "expectedOut");
    }

    // One environment string ("NAME=value" and its NUL) may be at most 32
    // pages long; a longer header value stops the command before it starts
    // and the log names the header.
    void tooLongValue_data()
    {
        QTest::addColumn<qsizetype>("excess"); // bytes over the limit
        QTest::newRow("at the limit") << qsizetype(0);
        QTest::newRow("one byte over") << qsizetype(1);
        QTest::newRow("far over") << qsizetype(100000);
    }
    void tooLongValue()
    {
        QFETCH(qsizetype, excess);
        const qsizetype limit = 32 * qsizetype(sysconf(_SC_PAGESIZE));
        // sizeof counts the 16 characters of the name with its '=' and the closing NUL, 17 in all.
        // With pages of 4096 bytes the limit is 131072, and the longest value that still fits has
        // 131055 bytes.
        const QByteArray value(limit - qsizetype(sizeof("TRAVIK_HEADER_1=")) + excess, 'a');
        const auto action = makeAction(QStringLiteral("exec"), command(QStringLiteral("touch @MARK@; printf %s %{x-big} | wc -c > @OUT@")));
        const auto [result, entries] = processLogged(*action, "From: a@example.org\nX-Big: " + value + "\n\nbody\n");
        if (excess == 0) {
            QCOMPARE(result, FilterAction::Proceed);
            // The count shows that the longest value arrives whole and is not cut. trimmed()
            // removes the line end and the padding that some versions of wc print.
            QCOMPARE(readFile(outFile()).trimmed(), QByteArray::number(value.size()));
            QCOMPARE(entries, QStringList());
            return;
        }
        verifyNotRun(result, entries, QStringLiteral("Execute Command: not run, the value of the header X-Big is longer"));
    }

    // A value holding NUL would reach the command cut short at it: the
    // command does not run and the log names the header, wherever the NUL
    // stands and however the placeholder is spelt.
    void valueWithNul_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("placeholders");
        QTest::addColumn<QString>("named"); // the header the log names
        // The _ba literal knows its length. A QByteArray made from a plain C string would end at
        // the NUL, and the test would hold no such byte at all.
        QTest::newRow("in the middle") << "X-Value: a\0b\n"_ba << "%{x-value}" << "X-Value";
        QTest::newRow("first byte") << "X-Value: \0ab\n"_ba << "%{x-value}" << "X-Value";
        QTest::newRow("last byte") << "X-Value: ab\0\n"_ba << "%{x-value}" << "X-Value";
        QTest::newRow("only byte") << "X-Value: \0\n"_ba << "%{x-value}" << "X-Value";
        QTest::newRow("in a folded line") << "X-Value: ab\n c\0d\n"_ba << "%{x-value}" << "X-Value";
        QTest::newRow("in a subject") << "Subject: hi\0there\n"_ba << "%{subject}" << "Subject";
        // The log names the header as the mail spells it, not as the placeholder does.
        QTest::newRow("placeholder in capitals") << "X-Value: a\0b\n"_ba << "%{X-VALUE}" << "X-Value";
        // The first header is fine, so the log has to name the one that really holds the byte.
        QTest::newRow("second of two headers") << "X-One: fine\nX-Two: a\0b\n"_ba << "%{x-one} %{x-two}" << "X-Two";
        QTest::newRow("named twice") << "X-Value: a\0b\n"_ba << "%{x-value} \"%{x-value}\"" << "X-Value";
        QTest::newRow("in double quotes") << "X-Value: a\0b\n"_ba << "\"<%{x-value}>\"" << "X-Value";
    }
    void valueWithNul()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QString, placeholders);
        QFETCH(QString, named);
        for (const QString &kind : {QStringLiteral("exec"), QStringLiteral("pipe")}) {
            // The marker is touched first, so even a command that stopped at the bad value would
            // leave a trace.
            const auto action = makeAction(kind, command(QStringLiteral("touch @MARK@; printf %s ") + placeholders + QStringLiteral(" > @OUT@; cat")));
            const auto [result, entries] = processLogged(*action, "From: a@example.org\n" + headers + "\nbody\n");
            verifyNotRun(result, entries, QStringLiteral("not run, the value of the header %1 holds a NUL byte").arg(named));
        }
    }

    // The program's path, arguments and whole environment (inherited
    // variables and the command's own) must fit what the system starts a
    // program with, else the shell would fail without a word: the command
    // does not run and the log says why. A header the command names several
    // times is one variable. "Just under" is one page below the limit, which
    // leaves room for what the test does not count: the shell's path and
    // arguments (the command text) and the message file's variable.
    void argumentSpace_data()
    {
        QTest::addColumn<int>("repeats");     // times %{x-big} (100,000 bytes) is named
        QTest::addColumn<QString>("filling"); // none, headers or inherited: what takes the space up to the target
        QTest::addColumn<qsizetype>("target"); // the counted bytes relative to the limit
        QTest::addColumn<bool>("runs");
        const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
        // Named 21 times, the value makes 2,100,000 bytes, more than the 2,097,152 a stack limit
        // of 8 MiB allows. The row passes there only because the value is handed over once,
        // however often it is named.
        QTest::newRow("one header named 21 times") << 21 << "none" << qsizetype(0) << true;
        QTest::newRow("one header named 100 times") << 100 << "none" << qsizetype(0) << true;
        QTest::newRow("one header named 21 times, other headers just under") << 21 << "headers" << -page << true;
        QTest::newRow("one header named 21 times, other headers just over") << 21 << "headers" << qsizetype(1) << false;
        QTest::newRow("many headers just under") << 0 << "headers" << -page << true;
        QTest::newRow("many headers just over") << 0 << "headers" << qsizetype(1) << false;
        // Goes past the limit by a hundred pages, so the refusal is not tied to totals close to
        // the edge.
        QTest::newRow("many headers far over") << 0 << "headers" << 100 * page << false;
        QTest::newRow("inherited environment just under") << 1 << "inherited" << -page << true;
        QTest::newRow("inherited environment just over") << 1 << "inherited" << qsizetype(1) << false;
    }
    void argumentSpace()
    {
        QFETCH(int, repeats);
        QFETCH(QString, filling);
        QFETCH(qsizetype, target);
        QFETCH(bool, runs);

        // Linux counts every string with its NUL and a pointer to it against
        // a quarter of the stack limit, at most three quarters of 8 MiB.
        qsizetype limit = qsizetype(sysconf(_SC_ARG_MAX));
#ifdef Q_OS_LINUX
        // A stack limit of 8 MiB gives a quarter of it, 2 MiB. A very large one would give a huge
        // quarter, and there the cap of 6 MiB applies.
        limit = std::min<qsizetype>(limit, 6 * 1024 * 1024);
#endif
        const auto counted = [](qsizetype stringSize) {
            // On a 64-bit system a string of 100 characters thus counts as 100 + 1 + 8 = 109
            // bytes.
            return stringSize + 1 + qsizetype(sizeof(char *));
        };
        qsizetype used = 0;
        // The command inherits the environment of this process, so what is there already takes
        // part of the space before any header is added.
        for (char **entry = environ; *entry; ++entry) {
            used += counted(qsizetype(qstrlen(*entry)));
        }

        QByteArray headers;
        QString placeholders;
        QByteArray expected;
        int variables = 0;
        const auto addHeader = [&](const QByteArray &name, qsizetype size, int times) {
            // Each header gets the next letter, so values that are swapped or mixed up show in the
            // output.
            const QByteArray value(size, char('a' + variables % 26));
            headers += name + ": " + value + '\n';
            ++variables;
            // The variable is counted once, however often the header is named. For X-Big that is
            // 15 characters of fixed name and '=', one digit and 100000 bytes, so 100016, or
            // 100025 with NUL and a pointer of 8 bytes.
            used += counted(qsizetype(sizeof("TRAVIK_HEADER_=")) - 1 + QByteArray::number(variables).size() + size);
            for (int i = 0; i < times; ++i) {
                placeholders += QStringLiteral(" %{") + QString::fromLatin1(name) + QLatin1Char('}');
                expected += value;
            }
        };
        if (repeats > 0) {
            addHeader("X-Big", 100000, repeats);
        }
        std::vector<QByteArray> inherited;
        // Up to the target in strings of at most 100,000 bytes: at most it
        // when the command runs, past it by less than one string's overhead
        // when it does not.
        while (filling != QLatin1String("none") && used < limit + target) {
            // What a filler costs beyond its value. For headers it allows a number of three
            // digits; for inherited ones, 22 is the fixed name of 17 characters, four digits and
            // '='. Numbering from 1000 keeps it at four digits.
            const qsizetype overhead = filling == QLatin1String("headers") ? counted(qsizetype(sizeof("TRAVIK_HEADER_=")) + 2) : counted(22);
            // A row that must run stops when the remaining room cannot hold another string. A row
            // that must fail goes on: the lower bound of 1 in the clamp makes sure that its last
            // string, however small, crosses the target.
            if (runs && limit + target - used <= overhead) {
                break;
            }
            const qsizetype size = std::clamp<qsizetype>(limit + target - used - overhead, 1, 100000);
            if (filling == QLatin1String("headers")) {
                addHeader("X-Fill-" + QByteArray::number(variables), size, 1);
            } else {
                const QByteArray name = "TRAVIK_TEST_FILL_" + QByteArray::number(qsizetype(inherited.size()) + 1000);
                inherited.push_back(name);
                qputenv(name.constData(), QByteArray(size, 'i'));
                used += counted(name.size() + 1 + size);
            }
        }
        if (filling != QLatin1String("none")) {
            // Checks the filling itself first, so that a miscounted setup is not taken for a wrong
            // decision of the action.
            QVERIFY2(runs ? used <= limit + target : used > limit, qPrintable(QStringLiteral("%1 of %2").arg(used).arg(limit)));
        }

        // The format %s is used again for each value, so they come out joined without a separator,
        // just as addHeader() collects them in "expected".
        const auto action = makeAction(QStringLiteral("exec"), command(QStringLiteral("touch @MARK@; printf %s") + placeholders + QStringLiteral(" > @OUT@")));
        const auto [result, entries] = processLogged(*action, "From: a@example.org\n" + headers + "\nbody\n");
        // Removed right after the run and before the results are checked; left in place they would
        // use up the space for the tests that follow.
        for (const QByteArray &name : inherited) {
            qunsetenv(name.constData());
        }
        if (runs) {
            QCOMPARE(entries, QStringList());
            QCOMPARE(result, FilterAction::Proceed);
            QVERIFY(readFile(outFile()) == expected);
            return;
        }
        verifyNotRun(result, entries, QStringLiteral("Execute Command: not run, its arguments and environment take"));
        // The entry must give the limit in bytes, so it has to be the same number that was worked
        // out above.
        QVERIFY2(entries.first().contains(QString::number(limit)), qPrintable(entries.first()));
    }

    // The editor says below the command, as it is typed, why it would not
    // run; the text is kept as typed all the same.
    void editorShowsRefusal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("header after eval") << "eval echo %{subject}" << true;
        QTest::newRow("part in arithmetic") << "echo $((%1 + 1))" << true;
        QTest::newRow("header as a plain word") << "notify-send %{subject}" << false;
        // eval alone is no reason to refuse: without a placeholder no value from a mail can get
        // into it.
        QTest::newRow("eval without placeholders") << "eval echo hi" << false;
    }
    void editorShowsRefusal()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        FilterActionExec action;
        // Starts with a command that is accepted, so that the notice is hidden at first and its
        // appearance is due to the typing.
        action.argsFromString(QStringLiteral("notify-send %{subject}"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *editor = action.createParamWidget(&window);
        layout->addWidget(editor);
        // The fixed width keeps the long notice from widening the window, so it has to wrap.
        window.setFixedSize(420, 200);
        window.show();
        // A child of a window that is not shown counts as not visible whatever its own state, so
        // the checks of the label mean something only from here on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *label = editor->findChild<QLabel *>(QStringLiteral("refusal"));
        QVERIFY(label);
        QVERIFY(!label->isVisible());

        QLineEdit *line = editor->findChild<ZvUrlRequester *>(QStringLiteral("requester"))->lineEdit();
        line->clear();
        // Types one character at a time, so the command is judged again at each step, and what
        // counts is the state after the last one.
        QTest::keyClicks(line, typed);
        QCOMPARE(label->isVisible(), refused);
        if (refused) {
            QString reason;
            const auto standIn = [](const QRegularExpressionMatch &) {
                return QStringLiteral("V");
            };
            const QRegularExpression anyPlaceholder(QStringLiteral("%(-1|[0-9]{1,2}|\\{[A-Za-z0-9-]+\\})"));
            // Asks the substitution directly for its reason, with the letter V as the value of
            // each placeholder. The editor must show that same reason, so the two cannot drift
            // apart unnoticed.
            QVERIFY(!substituteShellPlaceholders(typed, anyPlaceholder, standIn, &reason));
            QVERIFY(!reason.isEmpty());
            QCOMPARE(label->text(),
                     QStringLiteral("This command will not run: a placeholder stands where the shell would take its value as code or "
                                    "arithmetic: %1.")
                         .arg(reason));
            // Shown whole within the window's width: wrapped, not cut off.
            QTRY_VERIFY(label->height() >= label->heightForWidth(label->width()));
            QVERIFY(label->width() >= label->minimumSizeHint().width());
        }

        FilterActionExec saved;
        saved.applyParamWidgetValue(editor);
        QCOMPARE(saved.argsAsString(), typed);
        // A change made by code has to be judged as well, not just typing: the notice goes away at
        // once.
        line->setText(QStringLiteral("cat"));
        QVERIFY(!label->isVisible());
    }

    // The help text says what the check refuses beyond the plain places,
    // and names each class no check can catch with an example and what to
    // write instead.
    void helpNamesWhatNoCheckCatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("wrapper running sh -c") << "setsid sh -c";
        QTest::newRow("option handed to a shell") << "flock FILE -c";
        QTest::newRow("interpreter reading standard input") << "| perl";
        QTest::newRow("variable name") << "wait -p";
        QTest::newRow("here-document end") << "write the delimiter alone on its line";
        QTest::newRow("option taking a command") << "tar -I %{x}";
        QTest::newRow("another language's string") << "sqlite3 db";
        QTest::newRow("printf format") << "printf '%s\\n' %{subject}";
        QTest::newRow("value kept for later") << "f() { sh -c \"$1\"; }; f %{x}";
        QTest::newRow("part file read as a program") << "sh < %0";
        QTest::newRow("program named by a variable") << "| \"$HOME\"/bin/classify";
        QTest::newRow("unknown wrapper") << "setsid perl";
        QTest::newRow("what to write instead") << "pass it as an operand";
    }
    void helpNamesWhatNoCheckCatches()
    {
        QFETCH(QString, text);
        // What the help button shows.
        struct Shown : FilterActionExec {
            using FilterActionExec::helpText;
        };
        // The local subclass makes helpText() callable from here through its using-declaration.
        const QString html = Shown().helpText();
        // The help is HTML, so "sh < %0" is looked for as "sh &lt; %0". Its double quotes are
        // written plainly, which is why they are changed back after the escaping.
        QVERIFY2(html.contains(text.toHtmlEscaped().replace(QLatin1String("&quot;"), QLatin1String("\""))), qPrintable(text));
    }

    // A refused command is still a valid action: the filter keeps it and
    // is not listed as invalid; the log line names what was found.
    void refusedCommandStaysInFilter()
    {
        const QString text = command(QStringLiteral("touch @MARK@; eval echo %{subject}"));
        MailFilter filter;
        filter.pattern()->append(SearchRule::createInstance("subject", SearchRule::FuncContains, QStringLiteral("x")));
        // release() gives up the pointer to the filter's list, so nothing in this function deletes
        // the action.
        filter.actions()->append(makeAction(QStringLiteral("exec"), text).release());
        // The empty text returned and the list that still has one entry show together that the
        // refused command was neither reported nor taken out.
        QCOMPARE(filter.purify(true), QString());
        QVERIFY(!filter.isEmpty());
        QCOMPARE(filter.actions()->size(), 1);
        QCOMPARE(filter.actions()->first()->argsAsString(), text);

        resetFilterLogForTests();
        FilterLog::instance()->setLogging(true);
        ItemContext context(makeItem(kPlainMessage), true);
        QCOMPARE(filter.actions()->first()->process(context, false), FilterAction::FailedProceed);
        QString reason;
        // Gets the reason from the substitution itself rather than from a fixed text, so the test
        // follows its wording.
        QVERIFY(!substituteShellPlaceholders(
            text, QRegularExpression(QStringLiteral("%\\{subject\\}")), [](const QRegularExpressionMatch &) { return QStringLiteral("V"); }, &reason));
        const QStringList entries = FilterLog::instance()->logEntries();
        resetFilterLogForTests();
        QCOMPARE(entries.size(), 1);
        // The entry holds the reason in the form recode() gives it. The colon before it and the
        // full stop after it make sure that the whole reason is there.
        QVERIFY2(entries.first().contains(QLatin1String(": ") + FilterLog::recode(reason) + QLatin1Char('.')), qPrintable(entries.first()));
        QVERIFY(!QFile::exists(markerFile()));
    }
};

TRAVIK_TEST_MAIN(FilterActionCommandTest)

#include "filteractioncommandtest.moc"
