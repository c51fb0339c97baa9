#include "filters/filteractionexec.h"
#include "filters/filteractionpipethrough.h"
#include "filters/itemcontext.h"
#include "kernel/filterlog.h"
#include "kernel/filterlog_p.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include "ombrel/item.h"
#include "zviowidgets/zvurlrequester.h"
#include "zvmime/message.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace Travik;

namespace
{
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

Ombrel::Item makeItem(const QByteArray &bytes)
{
    Ombrel::Item item(ZvMime::Message::mimeType());
    item.setId(42);
    if (!bytes.isNull()) {
        item.setMessagePayload(makeMessage(bytes));
    }
    return item;
}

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
        return text.replace(QLatin1String("@OUT@"), outFile()).replace(QLatin1String("@MARK@"), markerFile());
    }
    QStringList leftoverTemporaryFiles() const
    {
        return QDir(mTmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTmp.isValid());
        QVERIFY(mOut.isValid());
        mPreviousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(mTmp.path()));
        QCOMPARE(QDir::tempPath(), QDir(mTmp.path()).canonicalPath());
    }

    void cleanupTestCase()
    {
        qputenv("TMPDIR", mPreviousTmp);
    }

    void init()
    {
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
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("placeholders and quotes")) {
            editor->resize(500, 30);
            QVERIFY(editor->grab().save(QStringLiteral("commandeditor.png")));
        }

        // Untouched, the editor gives the command back unchanged.
        FilterActionPipeThrough other;
        other.applyParamWidgetValue(editor);
        QCOMPARE(other.argsAsString(), command);

        QSignalSpy modified(&action, &FilterAction::filterActionModified);
        requester->lineEdit()->setText(QStringLiteral("wc -l"));
        QCOMPARE(modified.count(), 1);
        action.applyParamWidgetValue(editor);
        QCOMPARE(action.argsAsString(), QStringLiteral("wc -l"));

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
        QTest::addColumn<int>("expectedResult");
        QTest::addColumn<QByteArray>("expectedOut");

        const QByteArray plainLf = kPlainMessage;
        QByteArray plainCrLf = kPlainMessage;
        plainCrLf.replace("\n", "\r\n");

        QTest::newRow("standard input carries the message") << "exec" << plainLf << "cat > @OUT@" << 2 << plainLf;
        QTest::newRow("CRLF message arrives with LF") << "exec" << plainCrLf << "cat > @OUT@" << 2 << plainLf;
        QTest::newRow("%-1 holds what standard input holds")
            << "exec" << plainLf << "cmp -s %-1 - && cat %-1 > @OUT@" << 2 << plainLf;
        QTest::newRow("commands in sequence share standard input")
            << "exec" << plainLf << "head -n 1 > @OUT@; head -n 1 >> @OUT@" << 2 << QByteArray("From: Ann <ann@example.org>\nTo: bob@example.org\n");
        QTest::newRow("subject as one word") << "exec" << plainLf << "printf '[%s]' %{subject} > @OUT@" << 2
                                             << QByteArray("[Hello there]");
        QTest::newRow("header name in any case") << "exec" << plainLf << "printf '[%s]' %{SUBJECT} > @OUT@" << 2
                                                 << QByteArray("[Hello there]");
        QTest::newRow("absent header leaves no word") << "exec" << plainLf << "printf '[%s]' a %{x-missing} b > @OUT@" << 2
                                                      << QByteArray("[a][b]");
        QTest::newRow("ItemId is a header name") << "exec" << plainLf << "printf '[%s]' a %{ItemId} b > @OUT@" << 2
                                                 << QByteArray("[a][b]");
        QTest::newRow("item id") << "exec" << plainLf << "printf '[%s]' %{itemid} > @OUT@" << 2 << QByteArray("[42]");
        QTest::newRow("item url") << "exec" << plainLf << "printf '[%s]' %{itemurl} > @OUT@" << 2
                                  << QByteArray("[ombrel:?item=42&type=message/rfc822]");
        QTest::newRow("in double quotes") << "exec" << plainLf << "printf '[%s]' \"<%{subject}> %{itemid}\" > @OUT@" << 2
                                          << QByteArray("[<Hello there> 42]");
        QTest::newRow("in single quotes") << "exec" << plainLf << "printf '[%s]' 'id %{itemid}: %{subject}' > @OUT@" << 2
                                          << QByteArray("[id 42: Hello there]");
        QTest::newRow("inside command substitution") << "exec" << plainLf << "printf '[%s]' \"$(echo '%{subject}')\" > @OUT@"
                                                     << 2 << QByteArray("[Hello there]");
        QTest::newRow("escaped placeholder stays text") << "exec" << plainLf << "printf '[%s]' \\%{subject} > @OUT@" << 2
                                                        << QByteArray("[%{subject}]");
        QTest::newRow("trailing comment") << "exec" << plainLf << "cat > @OUT@ # keep a copy" << 2 << plainLf;
        QTest::newRow("placeholder in a comment is left") << "exec" << plainLf << "cat > @OUT@ # %1 %{subject}" << 2 << plainLf;
        QTest::newRow("%1 without parts is the decoded body") << "exec" << plainLf << "cat %1 > @OUT@" << 2
                                                              << QByteArray("Caf\xC3\xA9 body\n");
        QTest::newRow("%0 without parts is the decoded body") << "exec" << plainLf << "cat %0 > @OUT@" << 2
                                                              << QByteArray("Caf\xC3\xA9 body\n");
        QTest::newRow("parts in pre-order") << "exec" << kTwoPartMessage << "cat %2 %1 > @OUT@" << 2
                                            << QByteArray("second partfirst part");
        QTest::newRow("each marker its own part") << "exec" << kTwoPartMessage << "cat %2 %2 %1 > @OUT@" << 2
                                                  << QByteArray("second partsecond partfirst part");
        QTest::newRow("%3 beyond the parts is empty") << "exec" << kTwoPartMessage << "cat %3 > @OUT@" << 2 << QByteArray();
        QTest::newRow("third digit is text") << "exec" << kTwoPartMessage << "printf '%s' %100 | tail -c 1 > @OUT@" << 2
                                             << QByteArray("0");
        QTest::newRow("exit status 1 fails exec") << "exec" << plainLf << "cat > @OUT@; exit 1" << 4 << plainLf;
        QTest::newRow("missing program fails") << "exec" << plainLf << "/nonexistent/program" << 4 << QByteArray("<missing>");
        QTest::newRow("syntax error fails") << "exec" << plainLf << "echo 'unclosed" << 4 << QByteArray("<missing>");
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
        noUid.replace("X-UID: 17\n", "");
        QByteArray rewritten = kPlainMessage;
        rewritten.replace("Hello there", "HELLO THERE");

        QTest::newRow("copy keeps the message") << kPlainMessage << "cat" << 2 << kPlainMessage;
        QTest::newRow("CRLF output is stored with LF") << kPlainMessage << "sed 's/$/\\r/'" << 2 << kPlainMessage;
        QTest::newRow("CRLF message comes back with LF") << plainCrLf << "cat" << 2 << kPlainMessage;
        QTest::newRow("output replaces the message") << kPlainMessage << "sed 's/Hello there/HELLO THERE/'" << 2 << rewritten;
        QTest::newRow("changed X-UID gets its old value") << kPlainMessage << "sed 's/^X-UID: 17/X-UID: 99/'" << 2 << kPlainMessage;
        QTest::newRow("dropped X-UID comes back") << kPlainMessage << "grep -v '^X-UID'" << 2 << QByteArray();
        QTest::newRow("added X-UID is dropped") << noUid << "sed '1i X-UID: 5'" << 2 << noUid;
        QTest::newRow("blank output fails") << kPlainMessage << "printf ' \\n\\t\\n'" << 4 << QByteArray();
        QTest::newRow("no output fails") << kPlainMessage << "cat > /dev/null" << 4 << QByteArray();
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
        if (expectedResult != 2) {
            QCOMPARE(result->encodedContent(), before);
            QVERIFY(!context.needsPayloadStore());
            return;
        }
        QVERIFY(context.needsPayloadStore());
        // An empty header is not written, so it counts as none.
        const ZvMime::Headers::Base *uid = result->headerByType("X-UID");
        QCOMPARE(uid && !uid->asUnicodeString().isEmpty() ? uid->asUnicodeString() : QStringLiteral("<none>"),
                 makeMessage(message)->headerByType("X-UID") ? QStringLiteral("17") : QStringLiteral("<none>"));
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
        QTest::newRow("after a here-document holding a quote")
            << "cat <<EOF > @OUT@\nit's\nEOF\nprintf '[%s]' %{subject} >> @OUT@" << QByteArray("it's\n[a  *]");
        QTest::newRow("in a here-document body") << "cat > @OUT@ <<EOF\n<%{subject}>\nEOF" << QByteArray("<a  *>\n");
        QTest::newRow("after a case pattern in command substitution")
            << "printf '[%s]' \"$(case x in x) printf '%s.' %{subject};; esac)\" > @OUT@" << QByteArray("[a  *.]");
    }
    void shellConstructs()
    {
        QFETCH(QString, commandText);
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
        QTest::newRow("header in a quoted here-document") << "exec" << "touch @MARK@; cat <<'EOF'\n%{subject}\nEOF";
        QTest::newRow("part in a quoted here-document") << "pipe" << "touch @MARK@; cat <<'EOF'\n%1\nEOF";
        QTest::newRow("header in arithmetic") << "exec" << "touch @MARK@; echo $((%{subject}))";
        QTest::newRow("item id in arithmetic") << "exec" << "touch @MARK@; echo $((%{itemid} + 1))";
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
        QCOMPARE(action->process(context, false), FilterAction::FailedProceed);
        QVERIFY2(!QFile::exists(markerFile()), "the command ran");
        const QStringList entries = FilterLog::instance()->logEntries();
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first().contains(action->label() + QLatin1String(": not run, a placeholder stands where the shell")),
                 qPrintable(entries.first()));
        resetFilterLogForTests();
    }

    // Header values reach the command as data only: whatever they hold and
    // wherever the placeholder stands, nothing of them runs.
    void injection_data()
    {
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QString>("placement");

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
            const auto action = makeAction(kind, command(QStringLiteral("printf '%s' ") + placement + QStringLiteral(" > @OUT@; cat")));
            ItemContext context(makeItem(mail), true);
            const QByteArray expected = context.item().messagePayload()->headerByType("Subject")->as7BitString(false);
            QCOMPARE(action->process(context, false), FilterAction::Proceed);
            QVERIFY2(!QFile::exists(markerFile()), "a header value ran as a command");
            QCOMPARE(readFile(outFile()), expected);
        }
    }
};

TRAVIK_TEST_MAIN(FilterActionCommandTest)

#include "filteractioncommandtest.moc"
