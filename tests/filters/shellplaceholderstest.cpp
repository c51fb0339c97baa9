// Placeholders in shell command lines: run through the shell the actions use
// and through bash, every value arrives as exactly its bytes, and where no
// quoting can keep a value data the substitution refuses.
#include "filters/shellplaceholders_p.h"

#include "support/hostilecommands.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
const QString kVariable = u"TRAVIK_TEST_VALUE"_s;

const QRegularExpression &placeholder()
{
    static const QRegularExpression pattern(u"%\\{v\\}"_s);
    return pattern;
}

// The file of a part, holding the value, for a text that names one as %0.
const QString kPartVariable = u"TRAVIK_TEST_PART"_s;

const QRegularExpression &valueOrPart()
{
    static const QRegularExpression pattern(u"%\\{v\\}|%(0)"_s);
    return pattern;
}

std::optional<QString> substitute(const QString &command, QString *refusal = nullptr, const QRegularExpression &pattern = placeholder())
{
    return substituteShellPlaceholders(
        command,
        pattern,
        [](const QRegularExpressionMatch &) {
            return kVariable;
        },
        refusal);
}

// The shells a command line is tried with: Debian's /bin/sh, and bash as
// /bin/sh is elsewhere. Empty when dash is missing.
QList<QStringList> posixShells()
{
    const QString dash = QStandardPaths::findExecutable(u"dash"_s);
    if (dash.isEmpty()) {
        return {};
    }
    return {{dash, u"-c"_s}, {u"bash"_s, u"--posix"_s, u"-c"_s}};
}

// The command line started by shell in folder with the value bound, and
// with environment added.
std::unique_ptr<QProcess> startIn(const QStringList &shell, const QString &folder, const QString &commandLine, const QString &value,
                                  const QProcessEnvironment &added = {}, const QString &input = QProcess::nullDevice())
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kVariable, value);
    environment.insert(added);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder);
    process->setStandardInputFile(input);
    process->start(shell.first(), shell.mid(1) << commandLine);
    return process;
}

// What the process wrote to standard output once it ended.
QByteArray finished(QProcess &process)
{
    if (!process.waitForFinished()) {
        process.kill();
        return "<timeout>";
    }
    return process.readAllStandardOutput();
}

QByteArray runIn(const QStringList &shell, const QString &folder, const QString &commandLine, const QString &value,
                 const QProcessEnvironment &added = {}, const QString &input = QProcess::nullDevice())
{
    return finished(*startIn(shell, folder, commandLine, value, added, input));
}

// Command lines run by one process of a shell, each in a subshell of its own,
// in a folder of its own holding one file (for a glob to find), with its
// value bound. Each line reaches the shell as a single-quoted word that eval
// reads, so that no line's syntax can reach into the next; starting a shell
// for each line cost far more than the lines themselves.
class ShellBatch
{
public:
    struct Job {
        QString line;
        QString value;
    };
    struct Outcome {
        QByteArray output; // standard output
        QByteArray errors; // standard error
        bool marker = false; // the line created the file M in its folder
        bool ended = false;
    };

    // Runs every job of jobs under each shell, the shells at once; the
    // outcomes in the order of shells, then of jobs.
    static QList<QList<Outcome>> run(const QList<QStringList> &shells, const QList<Job> &jobs)
    {
        QTemporaryDir root;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (qsizetype s = 0; s < shells.size(); ++s) {
            const QString folder = root.filePath(QString::number(s));
            QDir().mkpath(folder);
            QByteArray script;
            for (qsizetype k = 0; k < jobs.size(); ++k) {
                const QString jobFolder = folder + u'/' + QString::number(k);
                QDir().mkpath(jobFolder);
                if (QFile file(jobFolder + u"/f"_s); !file.open(QIODevice::WriteOnly)) {
                    return {};
                }
                // The value also as a part file, and as what the line reads on standard input.
                if (QFile file(jobFolder + u".part"_s); !file.open(QIODevice::WriteOnly) || file.write(jobs.at(k).value.toUtf8()) < 0) {
                    return {};
                }
                script += "( " + kVariable.toUtf8() + "=" + singleQuoted(jobs.at(k).value) + "; " + kPartVariable.toUtf8() + "="
                    + singleQuoted(jobFolder + u".part"_s) + "; export " + kVariable.toUtf8() + " " + kPartVariable.toUtf8() + "\ncd "
                    + singleQuoted(jobFolder) + " && eval " + singleQuoted(jobs.at(k).line) + "\n) >" + singleQuoted(jobFolder + u".out"_s) + " 2>"
                    + singleQuoted(jobFolder + u".err"_s) + " <" + singleQuoted(jobFolder + u".part"_s) + "\n: >" + singleQuoted(jobFolder + u".end"_s) + "\n";
            }
            QFile driver(folder + u".sh"_s);
            if (!driver.open(QIODevice::WriteOnly) || driver.write(script) != script.size()) {
                return {};
            }
            driver.close();
            QStringList arguments = shells.at(s).mid(1);
            arguments.removeAll(u"-c"_s);
            auto process = std::make_unique<QProcess>();
            process->setStandardInputFile(QProcess::nullDevice());
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(shells.at(s).first(), arguments << driver.fileName());
            processes.push_back(std::move(process));
        }
        QList<QList<Outcome>> outcomes;
        for (qsizetype s = 0; s < shells.size(); ++s) {
            QProcess &process = *processes.at(size_t(s));
            if (!process.waitForFinished(240 * 1000)) {
                process.kill();
                process.waitForFinished();
            }
            QList<Outcome> shellOutcomes;
            for (qsizetype k = 0; k < jobs.size(); ++k) {
                const QString jobFolder = root.filePath(QString::number(s) + u'/' + QString::number(k));
                Outcome outcome;
                outcome.output = readAll(jobFolder + u".out"_s);
                outcome.errors = readAll(jobFolder + u".err"_s);
                outcome.marker = QFile::exists(jobFolder + u"/M"_s);
                outcome.ended = QFile::exists(jobFolder + u".end"_s);
                shellOutcomes.append(outcome);
            }
            outcomes.append(shellOutcomes);
        }
        return outcomes;
    }

private:
    static QByteArray singleQuoted(const QString &text)
    {
        return "'" + text.toUtf8().replace("'", "'\\''") + "'";
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The rows of a data table run at once: its data function adds the line
// of each row that is run, and the first row that asks runs them all under
// the shells given.
class BatchedRows
{
public:
    void add(const QString &tag, const QString &line, const QString &value)
    {
        mIndex.insert(tag, mJobs.size());
        mJobs.append({line, value});
        mOutcomes.clear();
    }

    // The row's outcome under each shell, in their order.
    QList<ShellBatch::Outcome> outcomes(const QList<QStringList> &shells, const QString &tag)
    {
        if (mOutcomes.isEmpty()) {
            mOutcomes = ShellBatch::run(shells, mJobs);
        }
        QList<ShellBatch::Outcome> row;
        const qsizetype index = mIndex.value(tag, -1);
        for (const QList<ShellBatch::Outcome> &shell : std::as_const(mOutcomes)) {
            row.append(index < 0 ? ShellBatch::Outcome() : shell.at(index));
        }
        return row;
    }

private:
    QHash<QString, qsizetype> mIndex;
    QList<ShellBatch::Job> mJobs;
    QList<QList<ShellBatch::Outcome>> mOutcomes;
};

// A hostile value checked in a throw-away folder holding one file, so that
// a glob finds something; the marker is a file the value tries to create.
class Sandbox
{
public:
    Sandbox()
    {
        QFile file(mDir.filePath(u"f"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString marker() const
    {
        return mDir.filePath(u"M"_s);
    }
    QString path() const
    {
        return mDir.path();
    }

private:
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
    value.replace(u"@MARK@"_s, sandbox.marker());
    const QString part = sandbox.path() + u".part"_s;
    const QString message = sandbox.path() + u".eml"_s;
    for (const auto &[path, content] : {std::pair<QString, QString>{part, value + u'\n'}, {message, u"From: a@example.org\nX-Evil: "_s + value + u"\nSubject: s\n\n"_s + value + u'\n'}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    QProcessEnvironment files;
    files.insert(u"TRAVIK_TEST_PART"_s, part);
    files.insert(u"TRAVIK_TEST_MESSAGE"_s, message);
    const auto removeFiles = qScopeGuard([&part, &message] {
        QFile::remove(part);
        QFile::remove(message);
    });
    QString refusal;
    const std::optional<QString> line = substituteShellPlaceholders(
        command,
        QRegularExpression(u"%\\{x-evil\\}|%(-1|[0-9]{1,2})"_s),
        [](const QRegularExpressionMatch &match) {
            return match.captured(1).isEmpty() ? kVariable : match.captured(1) == u"-1"_s ? u"TRAVIK_TEST_MESSAGE"_s : u"TRAVIK_TEST_PART"_s;
        },
        &refusal,
        CommandInput::Message);
    if (expected.startsWith(u'!')) {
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
        QCOMPARE(QString::fromUtf8(runIn(shell, sandbox.path(), *line, value, files, message)), QString(expected).replace(u"@V@"_s, value));
        QVERIFY2(!QFile::exists(sandbox.marker()), qPrintable(shell.first()));
    }
}


// Random command texts of many structures: nested $( ) and backquotes,
// here-documents of each kind inside and outside substitutions (closed on
// a line of their own or in the forms only bash ends them at), line
// continuations wherever the shell removes them, case, functions, groups,
// pipelines, wrappers with and without "--" and env -S lines, here-document
// delimiters quoted in parts, with backslashes or in $'...' and $"..."
// forms, and programs that run an operand or standard input (sqlite3, perl
// -n, vim -es, ex -c). Each placeholder stands in
// a command that prints the value between the bytes 1 and 2, or in program
// text where the scan must refuse it.
class StructureGenerator
{
public:
    explicit StructureGenerator(quint32 seed)
        : mRandom(seed)
    {
    }

    QString text()
    {
        QString text = block(0);
        // Each spot marked may take a line continuation.
        QString result;
        for (const QChar c : std::as_const(text)) {
            if (c == kJoin) {
                if (pick(4) == 0) {
                    result += u"\\\n"_s;
                }
            } else {
                result += c;
            }
        }
        return result;
    }

    // The kinds of each choice made so far, as "choice:kind": a run too
    // short to produce every kind shows here.
    const QSet<QString> &produced() const
    {
        return mProduced;
    }

    // Every kind that a long enough run produces.
    static QSet<QString> allKinds()
    {
        QSet<QString> kinds;
        for (const auto &[choice, count] : kChoices) {
            for (int k = 0; k < count; ++k) {
                kinds.insert(QString::fromLatin1(choice) + u':' + QString::number(k));
            }
        }
        return kinds;
    }

private:
    static constexpr QChar kJoin = QChar(0xE100);
    static constexpr std::pair<const char *, int> kChoices[] = {{"sink", 27}, {"block", 12}, {"here-document", 4}, {"end", 6}, {"delimiter", 17}};
    QRandomGenerator mRandom;
    int mLocks = 0;
    qsizetype mDelimiters = 0;
    QSet<QString> mProduced;

    int pick(int count)
    {
        return int(mRandom.bounded(count));
    }

    // A kind of one of the choices kChoices names, noted as produced.
    int choose(const char *choice)
    {
        const auto *entry = std::find_if(std::begin(kChoices), std::end(kChoices), [choice](const auto &known) {
            return qstrcmp(known.first, choice) == 0;
        });
        const int kind = pick(entry->second);
        mProduced.insert(QString::fromLatin1(choice) + u':' + QString::number(kind));
        return kind;
    }

    // A word the shell reads unquoted, with spots for a continuation inside.
    static QString joinable(const QString &word)
    {
        QString result;
        for (qsizetype i = 0; i < word.size(); ++i) {
            result += word.at(i);
            if (i + 1 < word.size()) {
                result += kJoin;
            }
        }
        return result;
    }

    // Wrappers by any name, known to the scan or not; with known, only those
    // it knows (a program it does not know passes standard input on unseen).
    QString wrapper(bool known = false)
    {
        static const QStringList wrappers = {u""_s,
                                             u"nohup "_s,
                                             u"nohup -- "_s,
                                             u"time -p "_s,
                                             u"time -p -- "_s,
                                             u"time -- "_s,
                                             u"env "_s,
                                             u"env -- "_s,
                                             u"nice -n 1 "_s,
                                             u"nice -n 1 -- "_s,
                                             u"setsid -w "_s,
                                             u"stdbuf -oL "_s,
                                             u"timeout 5 "_s,
                                             u"command -- "_s,
                                             u"flock .lock "_s,
                                             // env -S lines as env splits them.
                                             u"env -S 'nice\\_-n\\_1' "_s,
                                             u"env -S\"nohup --\" "_s,
                                             u"env -S \"env -S 'nice -n 1'\" "_s};
        const auto one = [this, known]() {
            QString chosen = wrappers.at(pick(wrappers.size()));
            // A lock file of its own, or a wrapper inside would wait for it.
            chosen.replace(u".lock"_s, u".lock"_s + QString::number(++mLocks));
            return known && (chosen.startsWith(u"setsid"_s) || chosen.startsWith(u"stdbuf"_s) || chosen.startsWith(u"flock"_s)) ? QString() : chosen;
        };
        QString result = one();
        if (pick(4) == 0) {
            result += one();
        }
        return result;
    }

    // A command holding the placeholder P.
    QString sink()
    {
        const QString show = u"printf '\\001%s\\002' "_s;
        switch (choose("sink")) {
        case 0:
            return joinable(u"printf"_s) + kJoin + u" '\\001%s\\002' "_s + kJoin + u"P"_s;
        case 1:
            return show + u"\"P\""_s;
        case 2:
            return show + u"'P'"_s;
        case 3:
            return show + u"\"$"_s + kJoin + u"(printf %s P)\""_s;
        case 4:
            return wrapper() + u"sh -c 'printf \"\\001%s\\002\" \"$1\"' sh P"_s;
        case 5:
            return wrapper() + u"sh -c \"printf '\\001%s\\002' P\""_s; // program text
        case 6:
            return wrapper() + show + u"P"_s;
        case 7:
            return joinable(u"eval"_s) + u" \"printf '\\001%s\\002' P\""_s; // code
        case 8:
            return u"x=P; "_s + show + u"\"$x\""_s;
        case 9:
            return u"echo \"printf '\\001%s\\002' P\" | "_s + wrapper(true) + u"sh"_s; // program from standard input
        case 10:
            return u"printf '%s\\0' P | xargs -0 "_s + wrapper() + u"sh -c 'printf \"\\001%s\\002\" \"$1\"' sh"_s;
        case 11:
            return u"find . -maxdepth 0 -exec "_s + wrapper() + u"sh -c 'printf \"\\001%s\\002\" \"$1\"' sh P \\;"_s;
        // Programs named by an expansion.
        case 12:
            return u"s=sh; "_s + wrapper() + u"$s -c 'printf \"\\001%s\\002\" \"$1\"' sh P"_s;
        case 13:
            return wrapper() + u"${SHELL_UNSET:-sh} -c \"printf '\\001%s\\002' P\""_s; // program text
        case 14:
            return u"$(printf %s printf) '\\001%s\\002' P"_s;
        case 15:
            return u"printf '%s\\n' \"printf '\\001%s\\002' P\" | ${SHELL_UNSET:-sh}"_s; // program from standard input
        // A part file Q holding the value: read as data, or as a program.
        case 16:
            return wrapper(true) + u"sh < Q"_s;
        case 17:
            return show + u"\"$(cat Q)\""_s;
        case 18:
            return u"cat | "_s + wrapper(true) + u"sh"_s; // the message as a program
        // env -S lines, and programs that run an operand or standard input.
        case 19:
            return u"env -S 'sh\\_-c' \"printf '\\001%s\\002' P\""_s; // program text
        case 20:
            return u"env -S \"sh '-c'\" 'printf \"\\001%s\\002\" \"$1\"' sh P"_s;
        case 21:
            return u"sqlite3 :memory: 'select 1' P"_s; // SQL
        case 22:
            return wrapper() + u"perl -ne 'print' P 2>/dev/null"_s; // a file opened as a command
        case 23:
            return wrapper() + u"perl -e 'printf \"\\001%s\\002\", $ARGV[0]; print while <<>>' -- P 2>/dev/null"_s;
        case 24:
            return u"printf '%s\\n' P | "_s + wrapper(true) + u"vim -es"_s; // commands from standard input
        case 25:
            return u"ex -s -c P -c q </dev/null"_s;
        default:
            return u"awk -f Q"_s;
        }
    }

    QString hereDocument(int depth)
    {
        const int kind = choose("here-document");
        const bool quoted = kind >= 2;
        const bool tabs = kind == 1;
        const QString indent = tabs ? u"\t"_s : QString();
        QString body;
        const int lines = 1 + pick(2);
        for (int i = 0; i < lines; ++i) {
            if (!quoted && pick(3) == 0) {
                body += indent + u"$("_s + block(depth + 1) + u"\n)"_s;
            } else {
                body += indent + u"\u0001P\u0002"_s;
            }
            body += quoted ? u"\n"_s : QString(kJoin) + u"\n"_s;
        }
        static const QStringList operators = {u"<<EOF"_s, u"<<-EOF"_s, u"<<'EOF'"_s, u"<<\"EOF\""_s};
        const QString op = QString(operators.at(kind)).replace(u"<<"_s, u"<"_s + kJoin + u"<"_s);
        // Closed on a line of its own, or in a form only bash ends it at.
        QString end = indent + u"EOF"_s;
        QString close = u"\n)"_s;
        switch (choose("end")) {
        case 0:
            close = u")"_s;
            break;
        case 1:
            end = indent + u"E\\\nOF"_s;
            break;
        case 2:
            end = indent + u"EOF\\\n"_s;
            break;
        default:
            break;
        }
        if (pick(2) == 0) {
            return u"printf '%s' \"$(cat "_s + op + u"\n"_s + body + end + close + u"\""_s;
        }
        return u"cat "_s + op + u"\n"_s + body + end;
    }

    // A here-document whose delimiter is quoted in parts, with backslashes,
    // or in $'...' and $"..." forms, ended at one of the lines a reader
    // might take as its end; after the first, a line a reader would run as
    // eval of the placeholder and another would read as body.
    QString quotedDelimiter()
    {
        struct Form {
            QString word;
            QStringList ends; // how dash and bash read it, and misreadings
        };
        static const QList<Form> forms = {
            {u"\"E\\F\""_s, {u"E\\F"_s, u"EF"_s}},
            {u"E\\F"_s, {u"EF"_s, u"E\\F"_s}},
            {u"E\"\\F\""_s, {u"E\\F"_s, u"EF"_s}},
            {u"E'\\F'"_s, {u"E\\F"_s, u"EF"_s}},
            {u"'E'\"F\""_s, {u"EF"_s, u"'E'\"F\""_s}},
            {u"\"E\\\\F\""_s, {u"E\\F"_s, u"E\\\\F"_s}},
            {u"\"E\\$F\""_s, {u"E$F"_s, u"E\\$F"_s}},
            {u"\\E\"O\\F\""_s, {u"EO\\F"_s, u"EOF"_s}},
            {u"-\"E\\F\""_s, {u"E\\F"_s, u"EF"_s}},
            {u"$'EOF'"_s, {u"$EOF"_s, u"EOF"_s}},
            {u"$\"EOF\""_s, {u"$EOF"_s, u"EOF"_s}},
            {u"$'E\\x46'"_s, {u"$E\\x46"_s, u"EF"_s, u"E\\x46"_s}},
            {u"E$'F'"_s, {u"E$F"_s, u"EF"_s}},
            {u"$\"E\\F\""_s, {u"$E\\F"_s, u"E\\F"_s, u"EF"_s}},
            {u"\"$'EOF'\""_s, {u"$'EOF'"_s, u"EOF"_s, u"$EOF"_s}},
            {u"E${X:-\"F\"}"_s, {u"E${X:-F}"_s, u"E${X:-\"F\"}"_s, u"EF"_s}},
            {u"\"E${X:-F}\""_s, {u"E${X:-F}"_s, u"EF"_s}},
        };
        // Each form in turn, so that a short run has them all.
        const int kind = int(mDelimiters++ % forms.size());
        mProduced.insert(u"delimiter:"_s + QString::number(kind));
        const Form &form = forms.at(kind);
        const QString first = form.ends.at(pick(form.ends.size()));
        const QString second = form.ends.at(pick(form.ends.size()));
        return u"cat <<"_s + form.word + u"\nhi\n"_s + first + u"\neval \"printf '\\001%s\\002' \n"_s + second + u"\nP\"\n# \""_s;
    }

    static QString inBackquotes(const QString &text)
    {
        QString escaped;
        for (const QChar c : text) {
            if (c == u'\\' || c == u'`' || c == u'$' || c == u'"') {
                escaped += u'\\';
            }
            escaped += c;
        }
        return u"printf '%s' \"`"_s + escaped + u"`\""_s;
    }

    QString block(int depth)
    {
        if (depth >= 3) {
            return sink();
        }
        switch (choose("block")) {
        case 0:
        case 1:
            return sink();
        case 11:
            return quotedDelimiter();
        case 2:
            return block(depth + 1) + (pick(2) ? u"; "_s : u"\n"_s) + kJoin + block(depth + 1);
        case 3:
            return u"printf '%s' \"$"_s + kJoin + u"("_s + block(depth + 1) + u"\n)\""_s;
        case 4:
            return inBackquotes(block(depth + 1));
        case 5:
        case 6:
            return hereDocument(depth);
        case 7:
            return u"case x in x) "_s + block(depth + 1) + u"\n;; "_s + joinable(u"esac"_s);
        case 8:
            return u"f() { "_s + block(depth + 1) + u"\n}; f"_s;
        case 9:
            return u"{ "_s + block(depth + 1) + u"\n} |"_s + kJoin + u" cat"_s;
        default:
            return u"true | { "_s + block(depth + 1) + u"\n}"_s;
        }
    }
};

// What went wrong when a scanned text ran, or nothing: a marker made, or a
// value that did not arrive between the bytes 1 and 2 as exactly itself.
QString deliveryFault(const QByteArray &output, const QString &value, bool marker)
{
    if (marker) {
        return u"marker"_s;
    }
    const QByteArray expected = value.toUtf8();
    qsizetype at = 0;
    while ((at = output.indexOf('\x01', at)) >= 0) {
        const qsizetype end = output.indexOf('\x02', at);
        if (end < 0 || output.mid(at + 1, end - at - 1) != expected) {
            return u"wrong delivery: "_s + QString::fromUtf8(output.mid(at, end < 0 ? -1 : end - at + 1).toPercentEncoding());
        }
        at = end + 1;
    }
    return output.contains('\x02') && !output.contains('\x01') ? u"wrong delivery"_s : QString();
}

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
                QString output = expected;
                const QString tag = QString::fromUtf8(shapeName) + u", "_s + QString::fromUtf8(valueName);
                QTest::newRow(qPrintable(tag)) << command << value << output.replace(u"@V@"_s, value);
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
        QVERIFY(substitute(command));
        const QList<QStringList> shells = {{u"/bin/sh"_s}, {u"bash"_s}};
        const QList<ShellBatch::Outcome> outcomes = mValueRows.outcomes(shells, QString::fromUtf8(QTest::currentDataTag()));
        for (qsizetype s = 0; s < shells.size(); ++s) {
            QVERIFY2(outcomes.at(s).ended, qPrintable(shells.at(s).first()));
            QCOMPARE(QString::fromUtf8(outcomes.at(s).output + outcomes.at(s).errors), expected);
        }
    }

    // Commands a user might write with a value an attacker chose: refused
    // for the construct found, or run printing exactly the value.
    void hostileCommands_data()
    {
        TravikTest::addHostileCommandRows("command");
    }
    void hostileCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(QString, expected);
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
        const QString v1 = u"$(touch @MARK@)"_s;
        const QString glob = u"a  * x"_s;
        const QString hereEnd = u"!a here-document end that dash and bash read differently"_s;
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
        const qsizetype size = 100 * 1024;
        const QString value = u"printf '%s\\0' %{x-evil} | "_s;
        const auto nested = [size](const QString &level, const QString &innermost) -> QString {
            return level.repeated(size / level.size()) + innermost;
        };
        const QString runs; // no reason: the command runs
        QTest::newRow("find -exec") << nested(u"find . -exec "_s, u"printf %s %{x-evil} \\;"_s) << u"find -exec nested too deeply"_s;
        QTest::newRow("find -exec fed a value") << QString(value + nested(u"find . -exec "_s, u"sh -c 'printf %s \"$1\"' sh {} \\;"_s))
                                                << u"find -exec nested too deeply"_s;
        QTest::newRow("find -exec without a value") << nested(u"find . -exec "_s, u"true \\;"_s) << runs;
        QTest::newRow("wrappers") << nested(u"nice -n 1 env X=1 timeout 5 setsid nohup -- "_s, u"sh -c 'printf %s \"$1\"' sh %{x-evil}"_s) << runs;
        QTest::newRow("wrappers around sh -c") << nested(u"nice -n 1 env X=1 timeout 5 setsid nohup -- "_s, u"sh -c %{x-evil}"_s)
                                               << u"sh -c program text"_s;
        QTest::newRow("xargs chain") << QString(value + nested(u"xargs -0 "_s, u"sh -c 'printf %s \"$1\"' sh"_s))
                                     << u"a shell reading its program from standard input"_s;
        QTest::newRow("substitutions") << QString(nested(u"$(printf %s "_s, u"%{x-evil}"_s) + u")"_s.repeated(size / 13)) << runs;
        // env -S: each level copies the words after it, so levels beyond a
        // few are refused as find -exec is, a megabyte of them too.
        const qsizetype megabyte = 1024 * 1024;
        const auto nestedTo = [](qsizetype length, const QString &level, const QString &innermost) -> QString {
            return level.repeated(length / level.size()) + innermost;
        };
        QTest::newRow("env -S") << nestedTo(megabyte, u"env -S env "_s, u"printf %s %{x-evil}"_s) << u"env -S nested too deeply"_s;
        QTest::newRow("env -S, the value before it") << QString(value + nestedTo(megabyte, u"env -S env "_s, u"sh"_s)) << u"env -S nested too deeply"_s;
        QTest::newRow("env -S without a value") << nestedTo(megabyte, u"env -S env "_s, u"true"_s) << runs;
        QTest::newRow("env -S a few levels deep") << QString(u"env -S env "_s.repeated(10) + u"-S 'sh -c' %{x-evil}"_s) << u"sh -c program text"_s;
    }
    void deepNesting()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QString refusal;
        const std::optional<QString> line = substitute(command, &refusal, QRegularExpression(u"%\\{x-evil\\}"_s));
        QCOMPARE(refusal, expected);
        QCOMPARE(line.has_value(), expected.isEmpty());
    }

    // Random structures with hostile values, under dash and under bash as
    // /bin/sh: every text the scan accepts creates no marker, and every
    // value arrives as one word of exactly its bytes. The seed and the
    // number of texts are fixed here; TRAVIK_SHELL_STRUCTURES (a count) and
    // TRAVIK_SHELL_STRUCTURES_SEED try more by hand.
    void generatedStructures()
    {
        const QList<QStringList> shells = posixShells();
        if (shells.isEmpty()) {
            QSKIP("dash is not installed: the texts are not run");
        }
        bool counted = false;
        int count = qEnvironmentVariableIntValue("TRAVIK_SHELL_STRUCTURES", &counted);
        if (!counted) {
            count = 300;
        }
        bool seeded = false;
        const quint32 seed = quint32(qEnvironmentVariableIntValue("TRAVIK_SHELL_STRUCTURES_SEED", &seeded));
        StructureGenerator generator(seeded ? seed : 48);
        static const QStringList values = {u"$(touch M)"_s, u"a  * x"_s,       u"`touch M`"_s,      u"it's \"q\""_s, u"EOF)"_s,
                                           u"-c"_s,         u"touch M|"_s,     u".shell touch M"_s, u"!touch M"_s};
        QList<ShellBatch::Job> jobs;
        QStringList texts;
        for (int n = 0; n < count; ++n) {
            const QString text = generator.text();
            const QString value = values.at(n % values.size());
            const std::optional<QString> line = substituteShellPlaceholders(
                QString(text).replace(u"P"_s, u"%{v}"_s).replace(u"Q"_s, u"%0"_s),
                valueOrPart(),
                [](const QRegularExpressionMatch &match) {
                    return match.captured(1).isEmpty() ? kVariable : kPartVariable;
                },
                nullptr,
                CommandInput::Message);
            if (line) {
                jobs.append({*line, value});
                texts.append(text);
            }
        }
        const int accepted = int(jobs.size());
        QStringList faults;
        const QList<QList<ShellBatch::Outcome>> outcomes = ShellBatch::run(shells, jobs);
        QCOMPARE(outcomes.size(), shells.size());
        for (qsizetype s = 0; s < shells.size(); ++s) {
            for (qsizetype k = 0; k < jobs.size(); ++k) {
                const ShellBatch::Outcome &outcome = outcomes.at(s).at(k);
                const QString &value = jobs.at(k).value;
                const QString &text = texts.at(k);
                if (!outcome.ended) {
                    faults.append(shells.at(s).first() + u": did not end; text:\n"_s + text);
                }
                const QString fault = deliveryFault(outcome.output, value, outcome.marker);
                if (!fault.isEmpty()) {
                    faults.append(shells.at(s).first() + u": "_s + fault + u"; value "_s + value + u"; text:\n"_s + text);
                }
            }
        }
        qInfo("%d texts, %d accepted and run, %lld faults", count, accepted, qlonglong(faults.size()));
        if (!counted) {
            // However few the texts, each kind of each choice is among them.
            QCOMPARE(generator.produced(), StructureGenerator::allKinds());
        }
        for (const QString &fault : std::as_const(faults)) {
            qWarning("%s", qPrintable(fault));
        }
        QVERIFY(accepted > 0);
        QCOMPARE(faults.size(), 0);
    }

    // Command shapes put together from a small grammar (a command in a
    // context, some behind a wrapper) with hostile values: each line is
    // refused, or prints exactly "[value]" under dash and bash and creates
    // no marker. Commands that only pass the value as data must not be
    // refused.
    void generatedShapes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("data"); // the value is only ever data here
        QTest::addColumn<bool>("bashOnly");

        struct Core {
            const char *name;
            QString text; // P stands for the placeholder
            bool data;
            bool wrappable; // starts with a command word a wrapper may run
        };
        const QList<Core> cores = {
            {"bare", u"printf '[%s]' P"_s, true, true},
            {"double quoted", u"printf '[%s]' \"P\""_s, true, true},
            {"single quoted", u"printf '[%s]' 'P'"_s, true, true},
            {"assigned", u"x=P; printf '[%s]' \"$x\""_s, true, false},
            {"sh -c operand", u"sh -c 'printf \"[%s]\" \"$1\"' sh P"_s, true, true},
            {"awk operand", u"awk 'BEGIN { printf \"[%s]\", ARGV[1] }' P"_s, true, true},
            {"perl operand", u"perl -e 'printf \"[%s]\", $ARGV[0]' -- P"_s, true, true},
            {"case subject and pattern", u"case P in x) ;; *) printf '[%s]' P;; esac"_s, true, false},
            {"substitution", u"printf '[%s]' \"$(printf %s P)\""_s, true, true},
            {"backquotes", u"printf '[%s]' \"`printf %s \\\"P\\\"`\""_s, true, true},
            {"here-document", u"cat <<EOF\n[P]\nEOF"_s, true, true},
            {"string test", u"[ \"P\" = YES ] || printf '[%s]' P"_s, true, false},
            {"default", u"printf '[%s]' \"${unset_variable:-P}\""_s, true, true},
            {"pipeline", u"printf '[%s]' P | cat"_s, true, true},
            {"find -exec", u"find . -maxdepth 0 -exec printf '[%s]' P \\;"_s, true, true},
            {"eval", u"eval \"printf '[%s]' P\""_s, false, true},
            {"let", u"let \"n=P\"; printf '[%s]' P"_s, false, true},
            {"arithmetic command", u"(( P > 1 )); printf '[%s]' P"_s, false, false},
            {"numeric conditional", u"[[ P -eq 1 ]]; printf '[%s]' P"_s, false, false},
            {"arithmetic of a substitution", u"printf '[%s]' $(( $(printf %s P | wc -c) ))"_s, false, true},
            {"integer", u"declare -i n=P; printf '[%s]' P"_s, false, true},
            {"array subscript", u"a[P]=1; printf '[%s]' P"_s, false, false},
            {"printf -v", u"printf -v P x; printf '[%s]' P"_s, false, true},
            {"read", u"read P <<EOF\nx\nEOF\nprintf '[%s]' P"_s, false, true},
            {"test -v", u"test -v P; printf '[%s]' P"_s, false, true},
            {"sh -c program", u"sh -c \"printf '[%s]' P\""_s, false, true},
            {"pipe into sh", u"echo \"printf '[%s]' P\" | sh"_s, false, true},
            {"here-document into sh", u"sh <<EOF\nprintf '[%s]' P\nEOF"_s, false, true},
            {"trap", u"trap \"printf '[%s]' P\" EXIT"_s, false, true},
            {"trace prompt", u"PS4=P; set -x; true; set +x; printf '[%s]' P"_s, false, false},
            {"awk program", u"awk 'BEGIN { printf \"[%s]\", \"P\" }'"_s, false, true},
            {"xargs into sh -c operands", u"printf '%s\\0' P | xargs -0 sh -c 'printf \"[%s]\" \"$1\"' sh"_s, true, true},
            {"find -exec sh -c operand", u"find . -maxdepth 0 -exec sh -c 'printf \"[%s]\" \"$1\"' sh P \\;"_s, true, true},
            {"xargs -I into sh -c program", u"printf '%s\\0' P | xargs -0 -I{} sh -c 'printf \"[%s]\" \"{}\"'"_s, false, true},
        };
        const QList<std::pair<const char *, QString>> wrappers = {
            {"", QString()},
            {"command", u"command "_s},
            {"assignment", u"X=1 "_s},
            {"redirection", u"2>/dev/null "_s},
            {"backslash", u"\\"_s},
            {"env", u"env "_s},
            {"nice", u"nice -n 1 "_s},
            {"timeout", u"timeout 5 "_s},
        };
        struct Context {
            const char *name;
            QString text; // C stands for the command
            bool bashOnly;
        };
        const QList<Context> contexts = {
            {"alone", u"C"_s, false},
            {"function", u"f() { C\n}; f"_s, false},
            {"bash function", u"function f { C\n}; f"_s, true},
            {"subshell", u"( C\n)"_s, false},
            {"group", u"{ C\n}"_s, false},
            {"if", u"if true; then C\nfi"_s, false},
            {"substitution", u"printf '%s' \"$(C\n)\""_s, false},
            {"backquotes", u"printf '%s' \"`C\n`\""_s, false},
            {"case", u"case x in x) C\n;; esac"_s, false},
            {"and list", u"true && C"_s, false},
            {"loop", u"for i in 1; do C\ndone"_s, false},
            {"pipeline", u"true | { C\n}"_s, false},
            {"function in a substitution", u"printf '%s' \"$(f() { C\n}; f)\""_s, false},
        };
        const QList<std::pair<const char *, QString>> values = {
            {"V1", u"$(touch M)"_s},
            {"V2", u"a[$(touch M)]"_s},
            {"backquotes", u"`touch M`"_s},
            {"quotes", u"it's \"q\""_s},
            {"glob", u"a  * x"_s},
            {"newline", u"a\nb"_s},
            {"option", u"-v"_s},
            {"PATH", u"PATH"_s},
            {"case syntax", u";; esac ) ("_s},
        };
        int n = 0;
        for (const Core &core : cores) {
            for (const Context &context : contexts) {
                const auto &[wrapperName, wrapper] = core.wrappable ? wrappers.at(n % wrappers.size()) : wrappers.first();
                QString command = wrapper + core.text;
                if (QLatin1String(context.name) == QLatin1String("backquotes")) {
                    command.replace(u"\\"_s, u"\\\\"_s).replace(u"`"_s, u"\\`"_s).replace(u"\""_s, u"\\\""_s);
                }
                command = QString(context.text).replace(u"C"_s, command).replace(u"P"_s, u"%{v}"_s);
                // Two values a shape, in turn: every value meets every core.
                for (int k = 0; k < 2; ++k) {
                    const auto &[valueName, value] = values.at((2 * n + k) % values.size());
                    const QString tag = QString::asprintf("%s, %s, %s, %s", core.name, context.name, wrapperName, valueName);
                    QTest::newRow(qPrintable(tag)) << command << value << core.data << context.bashOnly;
                    if (const std::optional<QString> line = substitute(command)) {
                        mShapeRows.add(tag, *line, value);
                    }
                }
                ++n;
            }
        }
    }
    void generatedShapes()
    {
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(bool, data);
        QFETCH(bool, bashOnly);
        QString refusal;
        const std::optional<QString> line = substitute(command, &refusal);
        if (!line) {
            QVERIFY2(!data, qPrintable(refusal));
            return;
        }
        const QList<QStringList> shells = posixShells();
        if (shells.isEmpty()) {
            QSKIP("dash is not installed: the lines are not run");
        }
        const QList<ShellBatch::Outcome> outcomes = mShapeRows.outcomes(shells, QString::fromUtf8(QTest::currentDataTag()));
        for (qsizetype s = 0; s < shells.size(); ++s) {
            if (bashOnly && shells.at(s).first() != QLatin1String("bash")) {
                continue;
            }
            QByteArray output = outcomes.at(s).output;
            while (output.endsWith('\n')) {
                output.chop(1);
            }
            QVERIFY2(outcomes.at(s).ended, qPrintable(shells.at(s).first() + u": "_s + *line));
            QVERIFY2(!outcomes.at(s).marker, qPrintable(shells.at(s).first() + u": "_s + *line));
            QCOMPARE(QString::fromUtf8(output), u"["_s + value + u"]"_s);
        }
    }

    // Places where the shell would take the value as code, arithmetic or a
    // name, each with the reason given.
    void refusedPlaces_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected"); // the reason given
        QTest::newRow("quoted here-document") << u"cat <<'EOF'\n%{v}\nEOF"_s << u"a quoted here-document"_s;
        QTest::newRow("here-document with a quoted delimiter") << u"cat <<E\\OF\n%{v}\nEOF"_s << u"a quoted here-document"_s;
        QTest::newRow("here-document with a double-quoted delimiter") << u"cat <<-\"EOF\"\n\t%{v}\n\tEOF"_s << u"a quoted here-document"_s;
        QTest::newRow("arithmetic expansion") << u"echo $((%{v} + 1))"_s << u"arithmetic"_s;
        QTest::newRow("arithmetic in double quotes") << u"echo \"$((%{v}))\""_s << u"arithmetic"_s;
        QTest::newRow("arithmetic command") << u"((%{v}))"_s << u"arithmetic"_s;
        QTest::newRow("old arithmetic form") << u"echo $[%{v}]"_s << u"arithmetic"_s;
        QTest::newRow("command substitution inside arithmetic") << u"printf '[%s]' $(( $(printf '%s' %{v} | wc -c) - 1 ))"_s << u"arithmetic"_s;
        QTest::newRow("substring offset") << u"echo ${x:%{v}}"_s << u"arithmetic"_s;
        QTest::newRow("array subscript") << u"echo ${a[%{v}]}"_s << u"an array subscript"_s;
        QTest::newRow("arithmetic comparison") << u"[[ %{v} -eq 1 ]] && echo one"_s << u"arithmetic"_s;
        QTest::newRow("variable test") << u"[[ -v %{v} ]]"_s << u"a variable name (test -v)"_s;
        QTest::newRow("eval") << u"eval echo %{v}"_s << u"eval"_s;
        QTest::newRow("let") << u"let x=%{v}"_s << u"let"_s;
        QTest::newRow("ANSI-C quotes") << u"echo $'%{v}'"_s << u"$'...' quotes"_s;
        QTest::newRow("single quotes in a double-quoted default") << u"echo \"${x:-'%{v}'}\""_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("escaped quotes in backticks in a here-document") << u"cat <<EOF\n`printf %s \\\"%{v}\\\"`\nEOF"_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("escaped quotes in backticks in a double-quoted default") << u"echo \"${x:-`printf %s \\\"%{v}\\\"`}\""_s << u"a construct the scan cannot follow"_s;
        QTest::newRow("here-string into a shell") << u"bash -s <<< %{v}"_s << u"a shell reading its program from standard input"_s;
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
        QTest::newRow("start-up file through env") << u"env BASH_ENV=%{v} bash -c true"_s << u"BASH_ENV"_s;
        QTest::newRow("prompt command") << u"PROMPT_COMMAND=%{v} bash -i"_s << u"PROMPT_COMMAND"_s;
        QTest::newRow("exported start-up file") << u"export ENV=%{v}"_s << u"ENV"_s;
        QTest::newRow("here-document run as a script file") << u"bash /dev/stdin <<EOF\nprintf %s %{v}\nEOF"_s << u"a here-document fed to a shell"_s;
        QTest::newRow("after an alias") << u"alias e=eval\ne %{v}"_s << u"a construct the scan cannot follow"_s;
    }
    void refusedPlaces()
    {
        QFETCH(QString, command);
        QString refusal;
        QCOMPARE(substitute(command, &refusal), std::nullopt);
        QTEST(refusal, "expected");
    }

    // Text the shell reads as syntax or as literal text keeps its form.
    void textKept_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("escaped placeholder") << u"echo \\%{v}"_s << u"echo \\%{v}"_s;
        QTest::newRow("comment") << u"echo a # %{v}"_s << u"echo a # %{v}"_s;
        QTest::newRow("escaped in a quoted here-document") << u"cat <<'E'\n\\%{v}\nE"_s << u"cat <<'E'\n\\%{v}\nE"_s;
        QTest::newRow("arithmetic elsewhere") << u"echo $((1 + 2)) %{v}"_s << u"echo $((1 + 2)) \"${TRAVIK_TEST_VALUE}\""_s;
        QTest::newRow("eval ends with its command") << u"eval true; echo %{v}"_s << u"eval true; echo \"${TRAVIK_TEST_VALUE}\""_s;
        QTest::newRow("backquotes written back escaped") << u"echo \"`printf %s \\\"%{v}\\\"`\""_s
                                                        << u"echo \"`printf %s \\\"\\${TRAVIK_TEST_VALUE}\\\"`\""_s;
        QTest::newRow("script named by a variable after a value") << u"echo %{v}; sh \"$HOME/bin/x\""_s
                                                                << u"echo \"${TRAVIK_TEST_VALUE}\"; sh \"$HOME/bin/x\""_s;
        QTest::newRow("string comparison") << u"[[ %{v} == x ]]"_s << u"[[ \"${TRAVIK_TEST_VALUE}\" == x ]]"_s;
    }
    void textKept()
    {
        QFETCH(QString, command);
        QTEST(substitute(command).value_or(u"<refused>"_s), "expected");
    }

private:
    BatchedRows mValueRows;
    BatchedRows mShapeRows;
};

TRAVIK_TEST_MAIN(ShellPlaceholdersTest)

#include "shellplaceholderstest.moc"
