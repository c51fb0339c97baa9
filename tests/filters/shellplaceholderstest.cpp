// Placeholders in shell command lines: run through the shell the actions use
// and through bash, every value arrives as exactly its bytes, and where no
// quoting can keep a value data the substitution refuses.
#include "filters/shellplaceholders_p.h"

#include "shellrun.h"
#include "support/hostilecommands.h"
#include "support/testenvironment.h"

#include <QScopeGuard>

using namespace Travik;
using namespace Qt::StringLiterals;

using namespace TravikTest;

namespace
{

// A hostile value checked in a throw-away folder holding one file, so that
// a glob finds something; the marker is a file the value tries to create.
class Sandbox
{
public:
    Sandbox()
    {
        // Left empty, as only the name counts: an unquoted "a  * x" would come out as "a f x" in
        // this folder.
        QFile file(mDir.filePath(u"f"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString marker() const
    {
        // Only a path. Nothing here creates the file, so its existence after a run means that the
        // value was executed.
        return mDir.filePath(u"M"_s);
    }
    QString path() const
    {
        return mDir.path();
    }

private:
    // Removes the folder with its contents, and with them a marker, when the sandbox goes out of
    // scope.
    QTemporaryDir mDir;
};
}


// Refused for the reason expected holds after its "!", or, run under dash
// and under bash as /bin/sh, printing expected with @V@ standing for the
// value; never creating the marker. As the actions run it, standard input
// is a message holding the value in its header X-Evil and as its body, %0
// a file holding the body and %-1 one holding the message.
void verifyCommand(const QString &command, QString value, const QString &expected)
{
    Sandbox sandbox;
    // The marker's path is known only once the sandbox exists, so the rows carry @MARK@. It is
    // filled in before the value is written to the files and put into the expected output, so that
    // all of them hold the same text.
    value.replace(u"@MARK@"_s, sandbox.marker());
    // Both files lie beside the folder and not in it, so that a glob there still finds the one
    // file f.
    const QString part = sandbox.path() + u".part"_s;
    const QString message = sandbox.path() + u".eml"_s;
    // The part is the value and a line break; the message has the value in a header and, after the
    // blank line that ends the headers, again as its body.
    for (const auto &[path, content] : {std::pair<QString, QString>{part, value + u'\n'}, {message, u"From: a@example.org\nX-Evil: "_s + value + u"\nSubject: s\n\n"_s + value + u'\n'}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    // The lines name the files through these variables, just as they name the value through one,
    // so no path is written into the command text.
    QProcessEnvironment files;
    files.insert(u"TRAVIK_TEST_PART"_s, part);
    files.insert(u"TRAVIK_TEST_MESSAGE"_s, message);
    // The checks below return from the function when they fail, as do the skip and the refusal
    // branch, so the files are removed by a guard and not at the end.
    const auto removeFiles = qScopeGuard([&part, &message] {
        QFile::remove(part);
        QFile::remove(message);
    });
    QString refusal;
    const std::optional<QString> line = substituteShellPlaceholders(
        command,
        QRegularExpression(u"%\\{x-evil\\}|%(-1|[0-9]{1,2})"_s),
        [](const QRegularExpressionMatch &match) {
            // The first group is empty for %{x-evil}. It holds "-1" for the whole message, and a
            // number of one or two digits, as in %0 or %12, stands for the part file.
            return match.captured(1).isEmpty() ? kVariable : match.captured(1) == u"-1"_s ? u"TRAVIK_TEST_MESSAGE"_s : u"TRAVIK_TEST_PART"_s;
        },
        &refusal,
        CommandInput::Message);
    // Refusals are settled before the shells are looked up, so these rows are checked where dash
    // is not installed too. An expected output therefore cannot begin with "!" itself.
    if (expected.startsWith(u'!')) {
        // On failure this shows the line the scan let through.
        QVERIFY2(!line, qPrintable(line.value_or(QString())));
        QCOMPARE(refusal, expected.mid(1));
        return;
    }
    QVERIFY2(line, qPrintable(refusal));
    const QList<QStringList> shells = posixShells();
    if (shells.isEmpty()) {
        QSKIP("dash is not installed: the line is not run");
    }
    for (const QStringList &shell : shells) {
        // The expected text is copied for each shell because replace() changes it in place. @V@
        // takes the value with its marker path already filled in, so a value such as $(touch
        // @MARK@) has to be printed as that very text.
        QCOMPARE(QString::fromUtf8(runIn(shell, sandbox.path(), *line, value, files, message)), QString(expected).replace(u"@V@"_s, value));
        // Checked after each shell, since both share the sandbox: a marker left by the first would
        // otherwise be blamed on the second.
        QVERIFY2(!QFile::exists(sandbox.marker()), qPrintable(shell.first()));
    }
}

// The tests here differ in how far they go. valuesArriveAsData() looks up outcomes of lines its
// data function registered; hostileCommands() and linesReadAsTheShellsRead() hand each row to
// verifyCommand(), which uses a fresh sandbox; deepNesting(), refusedPlaces() and textKept() judge
// the substitution alone and start no shell.
class ShellPlaceholdersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each shape with each hostile value; @V@ in the expected output stands
    // for the value.
    void valuesArriveAsData_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // Expected outputs are exact, down to the line break a here-document leaves. In the prefix
        // and suffix rows the value must match itself literally as a pattern, so that all of x is
        // removed and "[]" remains. The suffix row also puts three percent signs in a row: two are
        // the operator and the third starts the placeholder.
        const QList<std::tuple<const char *, QString, QString>> shapes = {
            {"bare", u"printf '[%s]' %{v}"_s, u"[@V@]"_s},
            {"in double quotes", u"printf '[%s]' \"<%{v}>\""_s, u"[<@V@>]"_s},
            {"in single quotes", u"printf '[%s]' '<%{v}>'"_s, u"[<@V@>]"_s},
            {"assignment", u"x=%{v}; printf '[%s]' \"$x\""_s, u"[@V@]"_s},
            {"subshell", u"(printf '[%s]' %{v})"_s, u"[@V@]"_s},
            {"command substitution", u"printf '[%s]' \"$(printf '%s.' %{v})\""_s, u"[@V@.]"_s},
            {"nested command substitution", u"printf '[%s]' \"$(printf '%s' \"$(printf '%s.' %{v})\")\""_s, u"[@V@.]"_s},
            {"backticks", u"printf '[%s]' \"`printf '%s.' %{v}`\""_s, u"[@V@.]"_s},
            {"here-document", u"cat <<EOF\n<%{v}>\nEOF"_s, u"<@V@>\n"_s},
            {"quotes in a here-document are text", u"cat <<EOF\n'%{v}' \"%{v}\"\nEOF"_s, u"'@V@' \"@V@\"\n"_s},
            {"here-document with tabs stripped", u"cat <<-EOF\n\t<%{v}>\n\tEOF"_s, u"<@V@>\n"_s},
            {"after a here-document holding a quote", u"cat <<EOF\nit's\nEOF\nprintf '[%s]' %{v}"_s, u"it's\n[@V@]"_s},
            {"after a quoted here-document", u"cat <<'EOF'\nit's $x\nEOF\nprintf '[%s]' '%{v}'"_s, u"it's $x\n[@V@]"_s},
            {"two here-documents on a line", u"cat <<A; cat <<\"B\"\n<%{v}>\nA\nit's\nB\nprintf '[%s]' %{v}"_s, u"<@V@>\nit's\n[@V@]"_s},
            {"here-document in command substitution",
             u"printf '[%s]' \"$(cat <<EOF\n%{v}.\nEOF\n)\"; printf '[%s]' %{v}"_s,
             u"[@V@.][@V@]"_s},
            {"case pattern in command substitution",
             u"printf '[%s]' \"$(case x in x) printf '%s.' %{v};; esac)\""_s,
             u"[@V@.]"_s},
            {"case pattern with parenthesis", u"printf '[%s]' \"$(case x in (x) printf '%s.' %{v};; esac; printf %s %{v})\""_s, u"[@V@.@V@]"_s},
            {"backticks in a here-document", u"cat <<EOF\n[`printf %s \"%{v}\"`]\nEOF"_s, u"[@V@]\n"_s},
            {"backticks in a double-quoted default", u"printf '[%s]' \"${unset_variable:-`printf %s \"%{v}\"`}\""_s, u"[@V@]"_s},
            {"operand of a shell reading a quoted here-document", u"sh -s -- %{v} <<'EOF'\nprintf '[%s]' \"$1\"\nEOF"_s, u"[@V@]"_s},
            {"case pattern in backticks", u"printf '[%s]' \"`case x in x) printf '%s.' %{v};; esac`\""_s, u"[@V@.]"_s},
            {"placeholder as case pattern", u"case x in %{v}) printf '[match]';; *) printf '[%s]' %{v};; esac"_s, u"[@V@]"_s},
            {"default of an unset variable", u"printf '[%s]' ${unset_variable:-%{v}}"_s, u"[@V@]"_s},
            {"default in double quotes", u"printf '[%s]' \"${unset_variable:-%{v}}\""_s, u"[@V@]"_s},
            {"prefix pattern", u"x=X%{v}; printf '[%s]' \"${x#X%{v}}\""_s, u"[]"_s},
            {"suffix operator before a placeholder", u"x=%{v}Y; printf '[%s]' \"${x%%%{v}Y}\""_s, u"[]"_s},
        };
        // Each value aims at one way of breaking out: "x\nEOF\ny" would end a here-document early
        // if it were pasted into the body, "%{v} %1" would be substituted a second time, and the
        // empty value has to survive as an empty word.
        const QList<std::pair<const char *, QString>> values = {
            {"single quote", u"it's"_s},
            {"double quotes", u"say \"hi\""_s},
            {"command substitution", u"$(echo pwned)"_s},
            {"backticks", u"`echo pwned`"_s},
            {"glob with blanks", u"a  *"_s},
            {"blanks around", u"  lead and trail  "_s},
            {"line break", u"two\nlines"_s},
            {"delimiter line", u"x\nEOF\ny"_s},
            {"backslashes", u"back\\slash\\n\\"_s},
            {"case syntax", u";; esac ) ("_s},
            {"braces", u"${HOME}} {"_s},
            {"placeholder text", u"%{v} %1"_s},
            {"empty", QString()},
        };
        for (const auto &[shapeName, command, expected] : shapes) {
            for (const auto &[valueName, value] : values) {
                // A copy, because replace() below changes the string in place and the shape's
                // pattern is needed again for the next value.
                QString output = expected;
                const QString tag = QString::fromUtf8(shapeName) + u", "_s + QString::fromUtf8(valueName);
                QTest::newRow(qPrintable(tag)) << command << value << output.replace(u"@V@"_s, value);
                // The substitution is not given the value: the line refers to a variable, so one
                // shape yields the same line for all its values. A refused shape is not registered
                // here and fails in the test itself.
                if (const std::optional<QString> line = substitute(command)) {
                    mValueRows.add(tag, *line, value);
                }
            }
        }
    }
    void valuesArriveAsData()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Comes before the lookup by tag, since a refused command has no registered row to look
        // up.
        QVERIFY(substitute(command));
        // These shells are named outright and not taken from posixShells(), so this test has no
        // branch that skips it.
        const QList<QStringList> shells = {{u"/bin/sh"_s}, {u"bash"_s}};
        const QList<ShellBatch::Outcome> outcomes = mValueRows.outcomes(shells, QString::fromUtf8(QTest::currentDataTag()));
        for (qsizetype s = 0; s < shells.size(); ++s) {
            QVERIFY2(outcomes.at(s).ended, qPrintable(shells.at(s).first()));
            // Error output is added to the normal output, so a complaint from the shell fails the
            // row even when the value was printed correctly.
            QCOMPARE(QString::fromUtf8(outcomes.at(s).output + outcomes.at(s).errors), expected);
        }
    }

    // Commands a user might write with a value an attacker chose: refused
    // for the construct found, or run printing exactly the value.
    void hostileCommands_data()
    {
        // The helper has to supply the columns command, value and expected, which the test fetches
        // by name.
        TravikTest::addHostileCommandRows("command");
    }
    void hostileCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The expected column follows verifyCommand(): a reason after "!", or the output with @V@
        // for the value.
        verifyCommand(command, value, expected);
    }

    // Here-documents and line continuations read as dash and bash read
    // them: where the two end a body at different lines, a placeholder that
    // may stand after it or flow into what follows is refused.
    void linesReadAsTheShellsRead_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The marker's path stays open here, because the sandbox that owns it is made only when
        // the row runs.
        const QString v1 = u"$(touch @MARK@)"_s;
        const QString glob = u"a  * x"_s;
        // The leading "!" tells verifyCommand() to expect a refusal with this reason.
        const QString hereEnd = u"!a here-document end that dash and bash read differently"_s;
        // A backslash at the end of a body line joins it to the next, so in "[...]\" followed by
        // EOF the first EOF is text and the second ends the body. Two backslashes are one escaped
        // backslash and join nothing, and with a quoted delimiter none is special. "EOF)" is plain
        // body text in a subshell or in backquotes, and appears in the output there; within $( )
        // the shells differ about it, hence the refusals. The last rows split operators and words
        // such as "e\" and "val", which the scan must see joined.
        const QList<std::tuple<const char *, QString, QString>> rows = {
            {"closed on its own line in a substitution", u"x=$(cat <<EOF\n[%{x-evil}]\nEOF\n)\nprintf '%s' \"$x\""_s, u"[@V@]"_s},
            {"closed on its own line, tabs stripped, in a substitution", u"x=\"$(cat <<-EOF\n\t[%{x-evil}]\n\tEOF\n\t)\"\nprintf '%s' \"$x\""_s, u"[@V@]"_s},
            {"body line continued", u"cat <<EOF\n[%{x-evil}\\\n]\nEOF"_s, u"[@V@]\n"_s},
            {"delimiter after a continued line is body", u"cat <<EOF\n[%{x-evil}]\\\nEOF\nEOF"_s, u"[@V@]EOF\n"_s},
            {"escaped backslash before a newline", u"cat <<EOF\n[%{x-evil}]\\\\\nEOF\nprintf '[%s]' %{x-evil}"_s, u"[@V@]\\\n[@V@]"_s},
            {"continued line in a quoted here-document", u"cat <<'E'\nx\\\nE\nprintf '[%s]' %{x-evil}"_s, u"x\\\n[@V@]"_s},
            {"delimiter word continued", u"cat <<E\\\nOF\n[%{x-evil}]\nEOF"_s, u"[@V@]\n"_s},
            {"operator continued", u"cat <\\\n<EOF\n[%{x-evil}]\nEOF"_s, u"[@V@]\n"_s},
            {"tab-stripping operator continued", u"cat <<\\\n-EOF\n\t[%{x-evil}]\n\tEOF"_s, u"[@V@]\n"_s},
            {"substitution opened across a continuation", u"printf '%s' \"$\\\n(printf '[%s]' %{x-evil})\""_s, u"[@V@]"_s},
            {"default opened across a continuation", u"printf '[%s]' \"${unset_variable:\\\n-%{x-evil}}\""_s, u"[@V@]"_s},
            {"EOF) in a subshell is body", u"(cat <<EOF\n[%{x-evil}]\nEOF)\nEOF\n)"_s, u"[@V@]\nEOF)\n"_s},
            {"EOF) in backquotes is body", u"x=`cat <<EOF\n[%{x-evil}]\nEOF)\nEOF\n`; printf '%s' \"$x\""_s, u"[@V@]\nEOF)"_s},
            {"EOF) after a blank is body", u"x=$(cat <<EOF\n[%{x-evil}]\n EOF)\nEOF\n); printf '%s' \"$x\""_s, u"[@V@]\n EOF)"_s},
            {"ended by EOF)", u"x=$(cat <<EOF\nhi\nEOF)\nprintf %s %{x-evil}"_s, hereEnd},
            {"ended by EOF) of the first of two", u"x=$(cat <<A <<B\na\nA)\nb\nB\n); printf %s %{x-evil}"_s, hereEnd},
            {"delimiter inside a default of the body", u"cat <<EOF\n${x:-\nEOF\n}\nEOF\nprintf %s %{x-evil}"_s, hereEnd},
            {"ended by EOF and text holding a )", u"x=$(cat <<EOF\nhi\nEOFX ')'\nEOF\n)\nprintf %s %{x-evil}"_s, hereEnd},
            {"ended by EOF;)", u"x=$(cat <<EOF\nhi\nEOF;)\nprintf %s %{x-evil}"_s, hereEnd},
            {"ended by EOF) in a subshell in a substitution", u"x=$( (cat <<EOF\nhi\nEOF) )\nprintf %s %{x-evil}"_s, hereEnd},
            {"ended by EOF) with a quoted delimiter", u"x=$(cat <<'EOF'\nhi\nEOF)\nprintf %s %{x-evil}"_s, hereEnd},
            {"value in a body piped on past EOF)", u"x=$(cat <<EOF\n%{x-evil}\nEOF | sh)"_s, hereEnd},
            {"value before a body piped on past EOF)", u"x=$(printf '%s\\n' %{x-evil} | cat - <<EOF\nhi\nEOF | sh)"_s, hereEnd},
            {"ended by a continued delimiter", u"cat <<EOF\nhi\nE\\\nOF\nprintf %s %{x-evil}\nEOF"_s, hereEnd},
            {"ended by a continued delimiter and a tab", u"cat <<-EOF\nhi\n\tEO\\\nF\nprintf %s %{x-evil}\nEOF"_s, hereEnd},
            {"delimiter inside a substitution of the body", u"cat <<EOF\n$(printf %s\nEOF\n)\nEOF\nprintf '[%s]' %{x-evil}"_s, hereEnd},
            {"delimiter inside backquotes of the body", u"cat <<EOF\n`printf %s\nEOF\n`\nEOF\nprintf '[%s]' %{x-evil}"_s, hereEnd},
            {"here-document in a substitution of a body", u"cat <<EOF\n$(cat <<X\nx\nX\n)\nEOF\nprintf '[%s]' %{x-evil}"_s, u"!a construct the scan cannot follow"_s},
            {"arithmetic opened across a continuation", u"printf '%s' $\\\n((%{x-evil}))"_s, u"!arithmetic"_s},
            {"arithmetic closed across a continuation", u"printf '%s' $((1)\\\n); eval %{x-evil}"_s, u"!eval"_s},
            {"here-document to a shell, operator continued", u"sh <\\\n<EOF\nprintf %s %{x-evil}\nEOF"_s, u"!a here-document fed to a shell"_s},
            {"eval spelled across a continuation", u"e\\\nval %{x-evil}"_s, u"!eval"_s},
            {"and list across a continuation", u"true &\\\n& eval %{x-evil}"_s, u"!eval"_s},
            {"array subscript across a continuation", u"a\\\n[%{x-evil}]=1"_s, u"!an array subscript"_s},
        };
        for (const auto &[name, command, expected] : rows) {
            // One value shows execution by leaving a marker, the other shows splitting and
            // globbing by changed blanks or a file name in the output.
            for (const QString &value : {v1, glob}) {
                QTest::addRow("%s, %s", name, value == v1 ? "substitution" : "glob") << command << value << expected;
            }
        }
    }
    void linesReadAsTheShellsRead()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        verifyCommand(command, value, expected);
    }

    // Commands nested a hundred kilobytes deep are scanned without
    // exhausting the stack: find -exec beyond a few levels is refused for
    // that reason, wrappers and xargs chains are judged as at any depth.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected"); // the reason, or empty when it runs
        // The depth follows from the length: "find . -exec " has 13 characters, so 102400 / 13
        // gives 7876 levels. A scan that called itself once per level would use that many stack
        // frames.
        const qsizetype size = 100 * 1024;
        // Put before a nested command, this sends the value to its standard input, so a shell at
        // the innermost level, or the arguments xargs builds, depend on it without a placeholder
        // standing there.
        const QString value = u"printf '%s\\0' %{x-evil} | "_s;
        // The return type is spelled out so that the sum becomes a QString inside the lambda.
        // Where Qt's string builder provides the operator, the bare expression would be a proxy
        // that may refer to the temporary from repeated().
        const auto nested = [size](const QString &level, const QString &innermost) -> QString {
            return level.repeated(size / level.size()) + innermost;
        };
        const QString runs; // no reason: the command runs
        QTest::newRow("find -exec") << nested(u"find . -exec "_s, u"printf %s %{x-evil} \\;"_s) << u"find -exec nested too deeply"_s;
        QTest::newRow("find -exec fed a value") << QString(value + nested(u"find . -exec "_s, u"sh -c 'printf %s \"$1\"' sh {} \\;"_s))
                                                << u"find -exec nested too deeply"_s;
        // The same depth without a placeholder is accepted: the limit is a reason to refuse only
        // where a value is involved.
        QTest::newRow("find -exec without a value") << nested(u"find . -exec "_s, u"true \\;"_s) << runs;
        // Nothing is refused for depth here. The scan has to look through all the wrappers to the
        // sh -c, where the value is an operand and so data; in the next row it is the program text
        // and is refused as such.
        QTest::newRow("wrappers") << nested(u"nice -n 1 env X=1 timeout 5 setsid nohup -- "_s, u"sh -c 'printf %s \"$1\"' sh %{x-evil}"_s) << runs;
        QTest::newRow("wrappers around sh -c") << nested(u"nice -n 1 env X=1 timeout 5 setsid nohup -- "_s, u"sh -c %{x-evil}"_s)
                                               << u"sh -c program text"_s;
        // No placeholder stands near the shell. The value arrives through the pipe, and the reason
        // shows that the scan followed it through the whole chain.
        QTest::newRow("xargs chain") << QString(value + nested(u"xargs -0 "_s, u"sh -c 'printf %s \"$1\"' sh"_s))
                                     << u"a shell reading its program from standard input"_s;
        QTest::newRow("substitutions") << QString(nested(u"$(printf %s "_s, u"%{x-evil}"_s) + u")"_s.repeated(size / 13)) << runs;
        // env -S: each level copies the words after it, so levels beyond a
        // few are refused as find -exec is, a megabyte of them too.
        const qsizetype megabyte = 1024 * 1024;
        // Takes the length as an argument, unlike the helper above: a megabyte of the 11
        // characters in "env -S env " makes 95325 levels.
        const auto nestedTo = [](qsizetype length, const QString &level, const QString &innermost) -> QString {
            return level.repeated(length / level.size()) + innermost;
        };
        QTest::newRow("env -S") << nestedTo(megabyte, u"env -S env "_s, u"printf %s %{x-evil}"_s) << u"env -S nested too deeply"_s;
        QTest::newRow("env -S, the value before it") << QString(value + nestedTo(megabyte, u"env -S env "_s, u"sh"_s)) << u"env -S nested too deeply"_s;
        QTest::newRow("env -S without a value") << nestedTo(megabyte, u"env -S env "_s, u"true"_s) << runs;
        // Ten levels stay below the limit, so the reason has to be that of the command found at
        // the end: -S splits 'sh -c' into two words, which makes the value the program.
        QTest::newRow("env -S a few levels deep") << QString(u"env -S env "_s.repeated(10) + u"-S 'sh -c' %{x-evil}"_s) << u"sh -c program text"_s;
    }
    void deepNesting()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QString refusal;
        // The pattern is passed in because these commands use %{x-evil}; the other tests here that
        // call substitute() write %{v} and leave it out.
        const std::optional<QString> line = substitute(command, &refusal, QRegularExpression(u"%\\{x-evil\\}"_s));
        // With an empty expectation this also checks that an accepted command leaves no reason
        // behind. It comes first so that a mismatch shows the reason and not just a wrong flag.
        QCOMPARE(refusal, expected);
        QCOMPARE(line.has_value(), expected.isEmpty());
    }

    // Places where the shell would take the value as code, arithmetic or a
    // name, each with the reason given.
    void refusedPlaces_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected"); // the reason given
        // A quoted delimiter, even one quoted in part as in E\OF, turns off expansion in the body,
        // so a variable put there would be printed by its name and not by its value.
        QTest::newRow("quoted here-document") << u"cat <<'EOF'\n%{v}\nEOF"_s << u"a quoted here-document"_s;
        QTest::newRow("here-document with a quoted delimiter") << u"cat <<E\\OF\n%{v}\nEOF"_s << u"a quoted here-document"_s;
        QTest::newRow("here-document with a double-quoted delimiter") << u"cat <<-\"EOF\"\n\t%{v}\n\tEOF"_s << u"a quoted here-document"_s;
        QTest::newRow("arithmetic expansion") << u"echo $((%{v} + 1))"_s << u"arithmetic"_s;
        QTest::newRow("arithmetic in double quotes") << u"echo \"$((%{v}))\""_s << u"arithmetic"_s;
        QTest::newRow("arithmetic command") << u"((%{v}))"_s << u"arithmetic"_s;
        QTest::newRow("old arithmetic form") << u"echo $[%{v}]"_s << u"arithmetic"_s;
        // Refused although the value is only counted by wc: whatever lies inside $(( )) is treated
        // as arithmetic, including the commands in it.
        QTest::newRow("command substitution inside arithmetic") << u"printf '[%s]' $(( $(printf '%s' %{v} | wc -c) - 1 ))"_s << u"arithmetic"_s;
        QTest::newRow("substring offset") << u"echo ${x:%{v}}"_s << u"arithmetic"_s;
        QTest::newRow("array subscript") << u"echo ${a[%{v}]}"_s << u"an array subscript"_s;
        QTest::newRow("arithmetic comparison") << u"[[ %{v} -eq 1 ]] && echo one"_s << u"arithmetic"_s;
        QTest::newRow("variable test") << u"[[ -v %{v} ]]"_s << u"a variable name (test -v)"_s;
        QTest::newRow("eval") << u"eval echo %{v}"_s << u"eval"_s;
        QTest::newRow("let") << u"let x=%{v}"_s << u"let"_s;
        QTest::newRow("ANSI-C quotes") << u"echo $'%{v}'"_s << u"$'...' quotes"_s;
        // Within double quotes the single quotes of a default are ordinary characters, so they do
        // not quote the value as they seem to.
        QTest::newRow("single quotes in a double-quoted default") << u"echo \"${x:-'%{v}'}\""_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("escaped quotes in backticks in a here-document") << u"cat <<EOF\n`printf %s \\\"%{v}\\\"`\nEOF"_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("escaped quotes in backticks in a double-quoted default") << u"echo \"${x:-`printf %s \\\"%{v}\\\"`}\""_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("here-string into a shell") << u"bash -s <<< %{v}"_s << u"a shell reading its program from standard input"_s;
        // The value is not in the program text, but find puts the paths it discovers under that
        // value in place of {}, and sh then reads them as code.
        QTest::newRow("found paths put into sh -c") << u"find %{v} -exec sh -c 'echo {}' \\;"_s << u"a shell reading its program from standard input"_s;
        QTest::newRow("perl -e after a separate -I") << u"perl -I /tmp -e 'print \"%{v}\"'"_s << u"perl -e program"_s;
        QTest::newRow("eval in a coprocess") << u"coproc eval echo %{v}"_s << u"eval"_s;
        QTest::newRow("default in a here-document") << u"cat <<EOF\n${x:-%{v}}\nEOF"_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("after a here-document its substitution cannot hold") << u"echo \"$(cat <<EOF)\"\nx\nEOF\necho %{v}"_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("su") << u"su -c \"notify-send %{v}\" bob"_s << u"su -c program text"_s;
        QTest::newRow("ssh") << u"ssh host notify-send %{v}"_s << u"ssh remote command"_s;
        QTest::newRow("python") << u"python3 -c 'print(\"%{v}\")'"_s << u"python -c program"_s;
        QTest::newRow("ruby") << u"ruby -e 'puts \"%{v}\"'"_s << u"ruby -e program"_s;
        QTest::newRow("php") << u"php -r 'echo \"%{v}\";'"_s << u"php -r program"_s;
        QTest::newRow("node") << u"node -pe '\"%{v}\"'"_s << u"node -e program"_s;
        // A shell runs the file named by such a variable when it starts, so the assignment is
        // refused although the program text itself, "true", is harmless.
        QTest::newRow("start-up file through env") << u"env BASH_ENV=%{v} bash -c true"_s << u"BASH_ENV"_s;
        QTest::newRow("prompt command") << u"PROMPT_COMMAND=%{v} bash -i"_s << u"PROMPT_COMMAND"_s;
        QTest::newRow("exported start-up file") << u"export ENV=%{v}"_s << u"ENV"_s;
        QTest::newRow("here-document run as a script file") << u"bash /dev/stdin <<EOF\nprintf %s %{v}\nEOF"_s << u"a here-document fed to a shell"_s;
        // After the alias the word e means eval, which cannot be told from the command itself.
        QTest::newRow("after an alias") << u"alias e=eval\ne %{v}"_s << u"a construct the scan cannot follow"_s;
    }
    void refusedPlaces()
    {
        QFETCH(QString, command);
        QString refusal;
        // An accepted command fails here, before its reason is compared; the reason then has to
        // match word for word.
        QCOMPARE(substitute(command, &refusal), std::nullopt);
        QTEST(refusal, "expected");
    }

    // Text the shell reads as syntax or as literal text keeps its form.
    void textKept_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        // A backslash before the placeholder makes it literal text. It is kept as written,
        // backslash included, and so stays unreplaced in the quoted here-document below, where a
        // bare placeholder is refused.
        QTest::newRow("escaped placeholder") << u"echo \\%{v}"_s << u"echo \\%{v}"_s;
        QTest::newRow("comment") << u"echo a # %{v}"_s << u"echo a # %{v}"_s;
        QTest::newRow("escaped in a quoted here-document") << u"cat <<'E'\n\\%{v}\nE"_s << u"cat <<'E'\n\\%{v}\nE"_s;
        // Arithmetic is no obstacle where the placeholder stands outside it. The value's variable
        // gets double quotes of its own because the user wrote none around it.
        QTest::newRow("arithmetic elsewhere") << u"echo $((1 + 2)) %{v}"_s << u"echo $((1 + 2)) \"${TRAVIK_TEST_VALUE}\""_s;
        // The semicolon ends what eval takes as its arguments, so a placeholder in the next
        // command is data again.
        QTest::newRow("eval ends with its command") << u"eval true; echo %{v}"_s << u"eval true; echo \"${TRAVIK_TEST_VALUE}\""_s;
        // The backquoted text loses one level of backslashes before its command is read, so the
        // dollar sign is written as \$ for the inner command to expand. The escaped quotes already
        // there serve as the quoting, so no others are added.
        QTest::newRow("backquotes written back escaped") << u"echo \"`printf %s \\\"%{v}\\\"`\""_s
                                                        << u"echo \"`printf %s \\\"\\${TRAVIK_TEST_VALUE}\\\"`\""_s;
        QTest::newRow("script named by a variable after a value") << u"echo %{v}; sh \"$HOME/bin/x\""_s
                                                                << u"echo \"${TRAVIK_TEST_VALUE}\"; sh \"$HOME/bin/x\""_s;
        // The comparison is of strings here; with -eq in its place the same brackets are refused
        // as arithmetic.
        QTest::newRow("string comparison") << u"[[ %{v} == x ]]"_s << u"[[ \"${TRAVIK_TEST_VALUE}\" == x ]]"_s;
    }
    void textKept()
    {
        QFETCH(QString, command);
        // A refusal turns into a visible text, so that the failure message shows it beside the
        // expected line.
        QTEST(substitute(command).value_or(u"<refused>"_s), "expected");
    }

private:
    // Lines accepted in valuesArriveAsData_data(), kept under their row tags until
    // valuesArriveAsData() asks for their outcomes.
    BatchedRows mValueRows;
};

TRAVIK_TEST_MAIN(ShellPlaceholdersTest)

#include "shellplaceholderstest.moc"
