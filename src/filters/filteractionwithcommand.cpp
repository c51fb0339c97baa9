#include "filters/filteractionwithcommand.h"
#include "kernel/widgetaccess_p.h"
#include "filters/filteractionwithcommand_p.h"

#include "filters/actionlog_p.h"
#include "filters/itemcontext.h"
#include "filters/shellplaceholders_p.h"
#include "kernel/filterlog.h"
#include "kernel/travik_debug.h"

#include "ombrel/item.h"
#include "zvcoreaddons/zvprocess.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zviowidgets/zvurlrequester.h"
#include "zvmime/message.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include <unistd.h>

// POSIX defines environ but leaves its declaration to the program.
extern char **environ;

using namespace Travik;

namespace
{
Q_GLOBAL_STATIC(QStringList, s_shellForTests)

const QString kRefusalName = QStringLiteral("refusal");

// "%-1" (the whole message) and "%0" to "%99" (one MIME part each); a third
// digit is text after the marker.
const QRegularExpression &numberedPlaceholder()
{
    static const QRegularExpression pattern(QStringLiteral("%(-1|[0-9]{1,2})"));
    return pattern;
}

const QRegularExpression &namedPlaceholder()
{
    static const QRegularExpression pattern(QStringLiteral("%\\{([A-Za-z0-9-]+)\\}"));
    return pattern;
}

const QString kMessageFileVariable = QStringLiteral("TRAVIK_MESSAGE_FILE");

// The action does not run: no quoting would keep a value out of the shell's
// hands where the placeholder stands.
void logUnsafePlaceholder(const QString &label, const QString &reason)
{
    const QString text = zvTr("%1: not run, a placeholder stands where the shell would take its value as code or "
                              "arithmetic: %2.",
                              label, reason);
    logActionProblem(FilterLog::recode(text));
}

// Linux refuses to start a program when one string of its environment
// ("NAME=value" and the closing NUL) is longer than 32 pages
// (MAX_ARG_STRLEN); the shell would then fail with nothing said about why.
bool fitsEnvironmentString(const QByteArray &variable, const QByteArray &value)
{
#ifdef Q_OS_LINUX
    static const qsizetype limit = 32 * qsizetype(sysconf(_SC_PAGESIZE));
    return variable.size() + 1 + value.size() + 1 <= limit;
#else
    Q_UNUSED(variable)
    Q_UNUSED(value)
    return true;
#endif
}

// Why a header value cannot reach the command whole, or an empty string.
// A string of the environment ends at its first NUL: the command would get
// the value cut short there.
QString unusableHeaderValue(const QString &label, const QString &header, const QByteArray &variable, const QByteArray &value)
{
    if (value.contains('\0')) {
        return zvTr("%1: not run, the value of the header %2 holds a NUL byte, where the command would get it cut short.", label, header);
    }
    if (!fitsEnvironmentString(variable, value)) {
        return zvTr("%1: not run, the value of the header %2 is longer than one environment variable of a command can hold.", label, header);
    }
    return {};
}

// The bytes the system lets the strings of a new program take. Linux counts
// the program's path, every argument and environment string with its NUL,
// and a pointer to each against a quarter of the stack limit (what
// sysconf(_SC_ARG_MAX) says) but never more than 6 MiB, three quarters of its
// default stack limit; over that, the program does not start and the shell
// would fail with nothing said about why.
qsizetype argumentSpaceLimit()
{
    const long limit = sysconf(_SC_ARG_MAX);
    if (limit <= 0) {
        return std::numeric_limits<qsizetype>::max();
    }
#ifdef Q_OS_LINUX
    return std::min<qsizetype>(limit, 6 * 1024 * 1024);
#else
    return limit;
#endif
}

// The program, arguments and whole environment of the command, made in this
// process before it starts the child. The kernel hands each environment
// string on as exactly its bytes, while QProcessEnvironment takes text and
// writes it in the locale's encoding, which would re-encode header bytes (raw
// UTF-8 as well as 8-bit bytes that are not UTF-8). The command's variables
// replace inherited ones of the same name.
class CommandLaunch
{
public:
    void insert(const QByteArray &name, const QByteArray &value)
    {
        mOwn.insert_or_assign(name, value);
    }
    void insert(const QProcessEnvironment &environment)
    {
        const QStringList keys = environment.keys();
        for (const QString &key : keys) {
            insert(key.toLocal8Bit(), environment.value(key).toLocal8Bit());
        }
    }

    // Makes the argument vector argv (the first entry the program's path)
    // and the environment: the inherited one with the command's variables.
    void setArguments(const QStringList &argv)
    {
        for (const QString &argument : argv) {
            mArguments.push_back(QFile::encodeName(argument));
        }
        for (char **entry = environ; entry && *entry; ++entry) {
            const QByteArray string(*entry);
            if (!mOwn.contains(string.left(string.indexOf('=')))) {
                mEnvironment.push_back(string);
            }
        }
        for (const auto &[name, value] : mOwn) {
            mEnvironment.push_back(name + '=' + value);
        }
    }

    // The bytes the program's path, arguments and environment take when it
    // starts (see argumentSpaceLimit()).
    qsizetype argumentSpace() const
    {
        qsizetype space = mArguments.front().size() + 1;
        for (const std::vector<QByteArray> *strings : {&mArguments, &mEnvironment}) {
            for (const QByteArray &string : *strings) {
                space += string.size() + 1 + qsizetype(sizeof(char *));
            }
            space += qsizetype(sizeof(char *));
        }
        return space;
    }

    // Runs the arguments with the environment instead of the process's own
    // program. The child only calls execve(), or _exit() when that fails:
    // QProcess may start it sharing this process's memory, as vfork() does,
    // where nothing may be allocated or changed.
    void replaceProgram(QProcess &process)
    {
        char **arguments = pointersTo(mArguments, mArgumentPointers);
        char **environment = pointersTo(mEnvironment, mEnvironmentPointers);
        process.setChildProcessModifier([arguments, environment] {
            ::execve(arguments[0], arguments, environment);
            ::_exit(127);
        });
    }

private:
    static char **pointersTo(std::vector<QByteArray> &strings, std::vector<char *> &pointers)
    {
        for (QByteArray &string : strings) {
            pointers.push_back(string.data());
        }
        pointers.push_back(nullptr);
        return pointers.data();
    }

    std::map<QByteArray, QByteArray> mOwn;
    std::vector<QByteArray> mArguments;
    std::vector<QByteArray> mEnvironment;
    std::vector<char *> mArgumentPointers;
    std::vector<char *> mEnvironmentPointers;
};

QString partFileVariable(int number)
{
    return number < 0 ? QStringLiteral("TRAVIK_MESSAGE_COPY") : QStringLiteral("TRAVIK_PART_%1").arg(number);
}

// The node numbered index when the tree under node is numbered in pre-order
// from node itself as 0; null when there is none.
ZvMime::Content *contentByPreorderIndex(ZvMime::Content *node, int &index)
{
    if (index <= 0) {
        return node;
    }
    const QList<ZvMime::Content *> children = node->contents();
    for (ZvMime::Content *child : children) {
        --index;
        if (ZvMime::Content *found = contentByPreorderIndex(child, index)) {
            return found;
        }
    }
    return nullptr;
}

QByteArray partData(ZvMime::Message *message, int number)
{
    if (number < 0) {
        return message->encodedContent(false);
    }
    if (message->contents().isEmpty()) {
        return message->decodedContent();
    }
    int index = number;
    const ZvMime::Content *part = contentByPreorderIndex(message, index);
    return part ? part->decodedContent() : QByteArray();
}

// A new temporary file holding data, or null (logged) when it cannot be
// created or written.
std::unique_ptr<QTemporaryFile> writeTemporaryFile(const QByteArray &data, bool *created)
{
    auto file = std::make_unique<QTemporaryFile>();
    *created = file->open();
    if (!*created) {
        return nullptr;
    }
    if (file->write(data) != data.size() || !file->flush()) {
        qCWarning(TRAVIK_LOG) << "Failed to write message to file:" << file->errorString();
        return file;
    }
    file->close();
    return file;
}

// Why the command would not run on any message, or nothing: both scans of
// runCommand() with stand-in variables.
std::optional<QString> refusalOf(const QString &command)
{
    QString reason;
    const auto standIn = [](const QRegularExpressionMatch &) {
        return QStringLiteral("TRAVIK_VALUE");
    };
    const std::optional<QString> numbered = substituteShellPlaceholders(command, numberedPlaceholder(), standIn, &reason, CommandInput::Message);
    if (!numbered || !substituteShellPlaceholders(*numbered, namedPlaceholder(), standIn, &reason, CommandInput::Message)) {
        return reason;
    }
    return std::nullopt;
}

void showRefusal(QLabel *label, const QString &command)
{
    const std::optional<QString> reason = refusalOf(command);
    if (reason) {
        label->setText(zvTr("This command will not run: a placeholder stands where the shell would take its value as "
                            "code or arithmetic: %1.",
                            *reason));
    }
    label->setVisible(reason.has_value());
}
}

void Travik::setCommandShellForTests(const QStringList &shell)
{
    *s_shellForTests = shell;
}

FilterActionWithCommand::FilterActionWithCommand(const QString &name, const QString &label, QObject *parent)
    : FilterActionWithUrl(name, label, parent)
{
}

FilterActionWithCommand::~FilterActionWithCommand() = default;

QWidget *FilterActionWithCommand::createParamWidget(QWidget *parent) const
{
    // The command, and below it why it would not run, said while it is typed:
    // otherwise only the filter log, off by default, would tell.
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    QWidget *editor = FilterActionWithUrl::createParamWidget(box);
    if (auto *requester = editor->findChild<ZvUrlRequester *>()) {
        requester->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "command"));
    }
    auto *refusal = new QLabel(box);
    refusal->setObjectName(kRefusalName);
    refusal->setWordWrap(true);
    refusal->hide();
    layout->addWidget(editor);
    layout->addWidget(refusal);
    box->setFocusProxy(editor);
    if (auto *requester = editor->findChild<ZvUrlRequester *>()) {
        connect(requester, &ZvUrlRequester::textChanged, refusal, [refusal](const QString &text) {
            showRefusal(refusal, text);
        });
        showRefusal(refusal, requester->text());
    }
    return box;
}

QString FilterActionWithCommand::helpText() const
{
    return zvTr(
        "<qt><p>\"%{headername}\" stands for the value of that header, \"%{itemid}\" and \"%{itemurl}\" for the message's "
        "id and address, \"%-1\" for a file holding the whole message, \"%0\" to \"%99\" for a file holding one MIME "
        "part. The message is also the command's standard input.</p>"
        "<p>Each placeholder becomes a quoted reference to an environment variable, so the value arrives in one word and "
        "the shell never reads it as code. A header's value is the unfolded one (each line break and the blank after it "
        "become one space, a carriage return standing alone is dropped), with raw 8-bit bytes and encoded words as "
        "written. Where no quoting keeps a value data (after eval or "
        "let, in arithmetic, in the program text of sh -c, awk, sed and other interpreters, where a variable's name is "
        "expected, with declare -i) the command does not run; the editor and the filter log say why. Nor does it run with a "
        "header value holding a NUL byte, or with values too large for the system to start it with; the filter log says "
        "why.</p>"
        "<p>Nor does it run with a placeholder behind a program that runs its operands or hands text to a shell (<code>setsid sh -c</code>, "
        "<code>nohup -- sh -c</code>, <code>flock FILE -c</code>, <code>script -c</code>, <code>watch</code>), in a pipe "
        "or here-document into an interpreter reading its program from standard input (<code>| perl</code>, "
        "<code>| python3</code>), after <code>unset</code> or <code>wait -p</code>, and after a here-document that bash "
        "ends at another line than dash: inside <code>$( )</code> write the delimiter alone on its line and the "
        "<code>)</code> on the next one.</p>"
        "<p>The message on standard input and the part files hold what the sender wrote: a shell or interpreter that reads "
        "them as its program does not run (<code>sh &lt; %0</code>, <code>cat | sh</code>, <code>awk -f %0</code>). A "
        "program named by a variable may be any of them: a value as the program of its options (<code>$s -c</code>) or "
        "piped into it (<code>printf %s %{subject} | \"$HOME\"/bin/classify</code>) does not run; give it as an operand "
        "(<code>\"$HOME\"/bin/classify %{subject}</code>).</p>"
        "<p>Hand a value to another interpreter as an operand of its own: "
        "<code>sh -c 'notify-send \"$1\"' sh %{subject}</code></p>"
        "<p>What no check can catch, and you must take care of:</p><ul>"
        "<li>a value kept by <code>read</code> or in a function argument and then used in bash arithmetic runs what "
        "the value holds;</li>"
        "<li>a value that starts with \"-\" is taken as an option: write <code>grep -qF -- %{from}</code>;</li>"
        "<li>a value holding \"/\" or \"..\" used in a path can name any file;</li>"
        "<li>a header the message lacks removes its word from the command;</li>"
        "<li>a value in an option that takes a command runs (<code>tar -I %{x}</code>, "
        "<code>git -c alias.z=%{x} z</code>, <code>GIT_SSH_COMMAND=%{x}</code>, <code>vim -es -c %{x}</code>): pass it as "
        "an operand instead;</li>"
        "<li>a value inside another language's string literal "
        "(<code>sqlite3 db \"insert into t values ('%{subject}')\"</code>) is that language's injection: pass it as an "
        "operand or on standard input to a program that reads it as data;</li>"
        "<li>a value used as a printf format or a script's path: write <code>printf '%s\\n' %{subject}</code>;</li>"
        "<li>a value kept in a function argument and used later as code "
        "(<code>f() { sh -c \"$1\"; }; f %{x}</code>);</li>"
        "<li>wrappers and interpreters the check does not know (<code>echo %{x} | setsid perl</code>).</li></ul></qt>");
}

void FilterActionWithCommand::applyParamWidgetValue(QWidget *paramWidget)
{
    FilterActionWithUrl::applyParamWidgetValue(paramWidget);
}

void FilterActionWithCommand::setParamWidgetValue(QWidget *paramWidget) const
{
    FilterActionWithUrl::setParamWidgetValue(paramWidget);
}

void FilterActionWithCommand::clearParamWidget(QWidget *paramWidget) const
{
    FilterActionWithUrl::clearParamWidget(paramWidget);
}

QString FilterActionWithCommand::expandCommandPlaceholders(const std::shared_ptr<ZvMime::Message> &message, TemporaryFiles &files,
                                                           QProcessEnvironment &environment) const
{
    // The numbers the command really uses, so that each gets one file, made
    // in ascending order.
    std::set<int> numbers;
    QString refusal;
    const std::optional<QString> expanded = substituteShellPlaceholders(
        mParameter,
        numberedPlaceholder(),
        [&numbers](const QRegularExpressionMatch &match) {
            const int number = match.captured(1).toInt();
            numbers.insert(number);
            return partFileVariable(number);
        },
        &refusal,
        CommandInput::Message);
    if (!expanded) {
        logUnsafePlaceholder(label(), refusal);
        return {};
    }
    for (int number : numbers) {
        bool created = false;
        std::unique_ptr<QTemporaryFile> file = writeTemporaryFile(partData(message.get(), number), &created);
        if (!created) {
            qCDebug(TRAVIK_LOG) << "FilterActionWithCommand: Could not create temp file!";
            return {};
        }
        const bool written = !file->isOpen();
        environment.insert(partFileVariable(number), file->fileName());
        files.push_back(std::move(file));
        if (!written) {
            // A marker without its own part must not run with another file.
            return {};
        }
    }
    return *expanded;
}

FilterAction::ReturnCode FilterActionWithCommand::runCommand(ItemContext &context, bool withOutput) const
{
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        qCWarning(TRAVIK_LOG) << "FilterActionWithCommand: message payload not found";
        return NeedFullMessage;
    }
    if (mParameter.isEmpty()) {
        return FailedProceed;
    }

    // Every file of this list is removed from disk when the list goes, on
    // every way out of this function.
    TemporaryFiles files;
    auto messageFile = std::make_unique<QTemporaryFile>();
    if (!messageFile->open()) {
        return FailedProceed;
    }
    files.push_back(std::move(messageFile));

    // The command's own variables; the inherited ones are added as they are
    // when it starts.
    QProcessEnvironment environment;
    QString commandLine = expandCommandPlaceholders(msg, files, environment);
    if (commandLine.isEmpty()) {
        return FailedProceed;
    }
    CommandLaunch launch;
    launch.insert(environment);

    // One variable for each header, however often the command names it.
    std::map<QByteArray, QString> headerVariables;
    QString headerProblem; // why a header value cannot reach the command (the first one found)
    QString refusal;
    const std::optional<QString> substituted = substituteShellPlaceholders(
        commandLine,
        namedPlaceholder(),
        [&](const QRegularExpressionMatch &match) {
            const QString name = match.captured(1);
            QString variable;
            QByteArray value;
            if (name == QLatin1String("itemurl")) {
                variable = QStringLiteral("TRAVIK_ITEM_URL");
                value = context.item().url(Ombrel::Item::UrlWithMimeType).toString().toLocal8Bit();
            } else if (name == QLatin1String("itemid")) {
                variable = QStringLiteral("TRAVIK_ITEM_ID");
                value = QByteArray::number(context.item().id());
            } else {
                const ZvMime::Headers::Base *header = msg->headerByType(name.toLatin1());
                if (!header) {
                    // An absent header leaves nothing behind, not even an empty word.
                    return QString();
                }
                const QByteArray headerKey = name.toLatin1().toLower();
                if (const auto known = headerVariables.find(headerKey); known != headerVariables.end()) {
                    return known->second;
                }
                variable = QStringLiteral("TRAVIK_HEADER_%1").arg(headerVariables.size() + 1);
                headerVariables.emplace(headerKey, variable);
                // The unfolded value, otherwise as written: raw UTF-8, 8-bit
                // bytes and encoded words alike.
                value = header->as7BitString(false);
                if (headerProblem.isEmpty()) {
                    headerProblem = unusableHeaderValue(label(), QString::fromLatin1(header->type()), variable.toLatin1(), value);
                }
            }
            launch.insert(variable.toLatin1(), value);
            return variable;
        },
        &refusal,
        CommandInput::Message);
    if (!substituted) {
        logUnsafePlaceholder(label(), refusal);
        return FailedProceed;
    }
    if (!headerProblem.isEmpty()) {
        logActionProblem(FilterLog::recode(headerProblem));
        return FailedProceed;
    }
    commandLine = *substituted;

    // The blank after the opening parenthesis keeps a command that starts
    // with a subshell, "(touch f)", from opening bash's arithmetic "((".
    // The closing parenthesis goes on a line of its own, so that a trailing
    // comment in the user's command cannot swallow it.
    launch.insert(kMessageFileVariable.toLatin1(), QFile::encodeName(files.front()->fileName()));
    commandLine = QLatin1String("( ") + commandLine + QLatin1String("\n) <") + quotedShellReference(kMessageFileVariable);

    QTemporaryFile &stdinFile = *files.front();
    const QByteArray content = msg->encodedContent(false);
    if (stdinFile.write(content) != content.size() || !stdinFile.flush()) {
        qCWarning(TRAVIK_LOG) << "Failed to write message to file:" << stdinFile.errorString();
        return FailedAbort;
    }
    stdinFile.close();

    ZvProcess shProc;
    shProc.setOutputChannelMode(ZvProcess::SeparateChannels);
    if (s_shellForTests->isEmpty()) {
        shProc.setShellCommand(commandLine);
    } else {
        shProc.setProgram(QStandardPaths::findExecutable(s_shellForTests->first()),
                          s_shellForTests->mid(1) + QStringList{QStringLiteral("-c"), commandLine});
    }
    launch.setArguments(shProc.program());
    const qsizetype space = launch.argumentSpace();
    const qsizetype limit = argumentSpaceLimit();
    if (space > limit) {
        logActionProblem(FilterLog::recode(zvTr("%1: not run, its arguments and environment take %2 bytes, more than the %3 the system "
                                                "lets a command start with.",
                                                label(),
                                                QString::number(space),
                                                QString::number(limit))));
        return FailedProceed;
    }
    launch.replaceProgram(shProc);
    if (shProc.execute() != 0) {
        return FailedProceed;
    }
    if (!withOutput) {
        return Proceed;
    }

    QByteArray output = shProc.readAllStandardOutput();
    if (output.trimmed().isEmpty()) {
        return FailedProceed;
    }

    const ZvMime::Headers::Base *oldUidHeader = msg->headerByType("X-UID");
    const QString uid = oldUidHeader ? oldUidHeader->asUnicodeString() : QString();
    const bool hadUid = oldUidHeader != nullptr;
    output.replace("\r\n", "\n");
    msg->setContent(output);
    msg->setFrozen(true);
    msg->parse();

    const ZvMime::Headers::Base *newUidHeader = msg->headerByType("X-UID");
    const bool hasUid = newUidHeader != nullptr;
    if (hasUid != hadUid || (hasUid && newUidHeader->asUnicodeString() != uid)) {
        msg->setFrozen(false);
        auto header = std::make_unique<ZvMime::Headers::Generic>("X-UID");
        header->fromUnicodeString(uid);
        msg->setHeader(std::move(header));
        msg->assemble();
    }
    context.item().setMessagePayload(msg);
    context.setNeedsPayloadStore();
    return Proceed;
}
