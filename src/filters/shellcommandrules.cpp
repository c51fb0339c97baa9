// The judges of commands: what a simple command, once its words are read
// with quotes removed, does with a placeholder among them. The tables of
// wrappers (env, nice, sudo, xargs, find -exec, ...), of shells and
// interpreters and the options that give them program text, of builtins that
// take variable names, and of code-bearing assignments live here; the
// placeholder scan of shell syntax (shellplaceholders.cpp) asks these judges
// once it has read a command.
#include "filters/shellcommandrules_p.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace Travik::ShellRules
{
namespace
{
Verdict refusedFor(const QString &reason)
{
    Verdict verdict;
    verdict.refusal = reason;
    return verdict;
}

// Assignments whose value the shell later runs or sources as code.
bool isCodeVariable(QStringView name)
{
    static const QStringList names = u"PS1 PS4 PROMPT_COMMAND ENV BASH_ENV"_s.split(u' ');
    return names.contains(name);
}

QString checkAssignment(QStringView word)
{
    const qsizetype op = assignmentOperator(word);
    const QStringView target = word.left(op);
    if (target.contains(QLatin1Char('[')) && holdsPlaceholder(target)) {
        return QStringLiteral("an array subscript");
    }
    const QStringView value = word.mid(op + 1);
    if (isCodeVariable(target) && holdsPlaceholder(value)) {
        return target.toString();
    }
    return {};
}

QString baseName(const QString &word)
{
    return word.mid(word.lastIndexOf(QLatin1Char('/')) + 1);
}

// How a program reads its options.
struct OptionRules {
    QStringView argumentLetters = {}; // take the rest of the word or the next word
    QStringView attachedLetters = {}; // take the rest of the word only
    QStringView programLetters = {}; // their argument is program text
    QStringView fileLetters = {}; // name a program file: no program operand follows
    QStringView numberLetters = {}; // take the digits attached to them, and more letters may follow
    QStringList argumentLongs = {}; // long options taking the next word or "=value"
    QStringList programLongs = {};
    QStringList fileLongs = {};
};

OptionRules withArguments(QStringView letters, const QStringList &longs = {})
{
    OptionRules rules;
    rules.argumentLetters = letters;
    rules.argumentLongs = longs;
    return rules;
}

struct ParsedOptions {
    qsizetype operand = 0; // index of the first operand
    QString flags; // single letters given
    bool programOption = false; // program text given by an option
    bool programFile = false;
    bool programHoldsPlaceholder = false;
    QString program; // the last program text given by an option
    QStringList programs; // every program text given by an option, in order
    QStringList arguments; // the arguments of argument letters, in order, as "<letter><argument>"
    QStringList files; // the program files named by options
};

// The long option given stands for: getopt takes any beginning of a name
// that only one long option has ("--s" is env's --split-string). Only the
// options taking a value are listed; a beginning that would be ambiguous
// with an unlisted one makes the program fail, so judging it as the listed
// one is never milder.
QString longOptionNamed(const QString &given, const OptionRules &rules)
{
    QString found;
    for (const QStringList *longs : {&rules.argumentLongs, &rules.programLongs, &rules.fileLongs}) {
        for (const QString &candidate : *longs) {
            if (candidate == given) {
                return given;
            }
            if (!given.isEmpty() && candidate.startsWith(given)) {
                if (!found.isEmpty() && found != candidate) {
                    return given;
                }
                found = candidate;
            }
        }
    }
    return found.isEmpty() ? given : found;
}

ParsedOptions parseOptions(const QStringList &words, qsizetype start, const OptionRules &rules)
{
    ParsedOptions parsed;
    qsizetype i = start;
    const auto program = [&parsed](QStringView text) {
        parsed.programOption = true;
        parsed.programHoldsPlaceholder = parsed.programHoldsPlaceholder || holdsPlaceholder(text);
        parsed.program = text.toString();
        parsed.programs.append(parsed.program);
    };
    while (i < words.size()) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--")) {
            ++i;
            break;
        }
        if (word.startsWith(QLatin1String("--"))) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            const QString name = longOptionNamed(word.mid(2, equals < 0 ? -1 : equals - 2), rules);
            QString value;
            const bool takes = rules.argumentLongs.contains(name) || rules.programLongs.contains(name) || rules.fileLongs.contains(name);
            if (equals >= 0) {
                value = word.mid(equals + 1);
            } else if (takes && i + 1 < words.size()) {
                value = words.at(++i);
            }
            if (rules.programLongs.contains(name)) {
                program(value);
            } else if (rules.fileLongs.contains(name)) {
                parsed.programFile = true;
                parsed.files.append(value);
            }
            ++i;
            continue;
        }
        if (word.size() < 2 || word.front() != QLatin1Char('-')) {
            break;
        }
        for (qsizetype j = 1; j < word.size(); ++j) {
            const QChar letter = word.at(j);
            const bool isProgram = rules.programLetters.contains(letter);
            if (rules.numberLetters.contains(letter)) {
                while (j + 1 < word.size() && word.at(j + 1).isDigit()) {
                    ++j;
                }
                continue;
            }
            if (rules.attachedLetters.contains(letter)) {
                parsed.flags += letter;
                break;
            }
            if (!isProgram && !rules.argumentLetters.contains(letter) && !rules.fileLetters.contains(letter)) {
                parsed.flags += letter;
                continue;
            }
            // "-pe CODE": the rest holds only letters that all want the next word.
            QString value = word.mid(j + 1);
            const bool restIsLetters = std::all_of(value.cbegin(), value.cend(), [&rules](QChar c) {
                return rules.programLetters.contains(c);
            });
            if (value.isEmpty() || (isProgram && restIsLetters)) {
                value = i + 1 < words.size() ? words.at(++i) : QString();
            }
            if (isProgram) {
                program(value);
            } else if (rules.fileLetters.contains(letter)) {
                parsed.programFile = true;
                parsed.files.append(value);
            } else {
                parsed.arguments.append(letter + value);
            }
            break;
        }
        ++i;
    }
    parsed.operand = i;
    return parsed;
}

bool isShell(const QString &name)
{
    static const QStringList shells = u"sh bash rbash dash ash zsh ksh ksh93 mksh lksh posh yash csh tcsh fish"_s.split(u' ');
    return shells.contains(name);
}

// A script file that may be standard input: /dev/stdin, /dev/fd/0,
// /proc/self/fd/0, "-", or a name a value chooses.
bool mayBeInput(const QString &file)
{
    return file.isEmpty() || file == QLatin1String("-") || holdsPlaceholder(file) || file.startsWith(QLatin1String("/dev/"))
        || file.startsWith(QLatin1String("/proc/"));
}

// What xargs or find may put into the words of the command they run.
struct Feed {
    bool active = false; // the command runs under xargs or find
    bool known = true; // their options were all understood, and only one of them runs it
    QStringList replacements; // the strings they replace (xargs -I, -J; find's {})
    qsizetype start = 0; // the first word of the command they run
    int depth = 0; // the find -exec commands it stands in
    bool paths = false; // find puts found paths there, which name no option
    int splits = 0; // the env -S lines it stands in
};

// Whether xargs or find may put what they read or find into words[feed.start]
// to words[last]: where a replacement string stands, or may stand unseen.
bool mayReplace(const Feed &feed, const QStringList &words, qsizetype last)
{
    if (feed.replacements.isEmpty()) {
        return false;
    }
    for (qsizetype k = feed.start; k <= last && k < words.size(); ++k) {
        for (const QString &replacement : feed.replacements) {
            if (replacement.isEmpty() || !isLiteral(words.at(k)) || words.at(k).contains(replacement)) {
                return true;
            }
        }
    }
    return false;
}

// xargs's options (those of GNU and BSD xargs) from words[i]: notes the
// replacement string in feed and returns the index of the command it runs.
qsizetype readXargsOptions(const QStringList &words, qsizetype i, Feed &feed)
{
    static const QStringList flagLongs = u"null exit interactive no-run-if-empty open-tty verbose show-limits help version"_s.split(u' ');
    static const QStringList argumentLongs = u"arg-file delimiter max-args max-chars max-procs process-slot-var"_s.split(u' ');
    static const QStringList optionalLongs = u"eof max-lines replace"_s.split(u' ');
    const auto replaceWith = [&feed](const QString &replacement) {
        feed.replacements.append(replacement);
        feed.known = feed.known && isLiteral(replacement);
    };
    for (; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--")) {
            return i + 1;
        }
        if (word.startsWith(QLatin1String("--"))) {
            // Any unambiguous beginning of a long option's name stands for it.
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            const QString given = word.mid(2, equals < 0 ? -1 : equals - 2);
            QString name;
            int matches = 0;
            for (const QStringList *longs : {&flagLongs, &argumentLongs, &optionalLongs}) {
                for (const QString &candidate : *longs) {
                    if (candidate == given) {
                        name = candidate;
                        matches = 1;
                        break;
                    }
                    if (!given.isEmpty() && candidate.startsWith(given)) {
                        name = candidate;
                        ++matches;
                    }
                }
                if (name == given) {
                    break;
                }
            }
            if (matches != 1) {
                feed.known = false;
                continue;
            }
            if (argumentLongs.contains(name) && equals < 0) {
                ++i;
            } else if (name == QLatin1String("replace")) {
                replaceWith(equals < 0 ? u"{}"_s : word.mid(equals + 1));
            }
            continue;
        }
        if (word.size() < 2 || word.front() != QLatin1Char('-')) {
            return i;
        }
        for (qsizetype j = 1; j < word.size(); ++j) {
            const QChar letter = word.at(j);
            if (QStringView(u"adEILnPsJRS").contains(letter)) {
                // The rest of the word or the next word is its argument.
                QString argument = word.mid(j + 1);
                if (argument.isEmpty()) {
                    argument = i + 1 < words.size() ? words.at(++i) : QString();
                }
                if (letter == QLatin1Char('I') || letter == QLatin1Char('J')) {
                    replaceWith(argument);
                }
                break;
            }
            if (QStringView(u"eil").contains(letter)) {
                // Only the rest of the word is its argument; -i alone replaces {}.
                if (letter == QLatin1Char('i')) {
                    replaceWith(j + 1 < word.size() ? word.mid(j + 1) : u"{}"_s);
                }
                break;
            }
            if (!QStringView(u"0oprtx").contains(letter)) {
                feed.known = false;
            }
        }
    }
    return i;
}

Verdict judgeShell(const QStringList &words, qsizetype i, const Feed &feed)
{
    Verdict verdict;
    bool program = false;
    bool fromInput = false;
    ++i;
    while (i < words.size()) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--") || word == QLatin1String("-")) {
            ++i;
            break;
        }
        if (word.startsWith(QLatin1String("--command"))) {
            // fish: "--command TEXT" or "--command=TEXT".
            program = true;
            i += word.contains(QLatin1Char('=')) ? 0 : 1;
            if (i < words.size() && holdsPlaceholder(word.contains(QLatin1Char('=')) ? word : words.at(i))) {
                return refusedFor(QStringLiteral("sh -c program text"));
            }
            ++i;
            break;
        }
        if (word.startsWith(QLatin1String("--"))) {
            const bool startupFile = word == QLatin1String("--rcfile") || word == QLatin1String("--init-file");
            if (startupFile && i + 1 < words.size() && holdsPlaceholder(words.at(i + 1))) {
                return refusedFor(shellReadingInput());
            }
            i += startupFile ? 2 : 1;
            continue;
        }
        if (word.size() < 2 || (word.front() != QLatin1Char('-') && word.front() != QLatin1Char('+'))) {
            break;
        }
        program = program || word.contains(QLatin1Char('c'));
        fromInput = fromInput || word.contains(QLatin1Char('s'));
        // -o and -O name an option in the next word.
        i += 1 + word.count(QLatin1Char('o')) + word.count(QLatin1Char('O'));
    }
    if (program && i < words.size() && holdsPlaceholder(words.at(i))) {
        verdict.refusal = QStringLiteral("sh -c program text");
    } else if (!program && !fromInput && i < words.size() && holdsPlaceholder(words.at(i))) {
        // The script is named, or written by a process substitution, from the value.
        verdict.refusal = shellReadingInput();
    }
    // xargs and find put what they read or find after the program, as its
    // operands, unless they replace a string standing in the words up to the
    // program. Without -c what they put there names a script or is one.
    const bool fedProgram = feed.active
        && (!feed.known || !program || i >= words.size() || mayReplace(feed, words, i) || anyHoldsPlaceholder(words, 0, i + 1));
    // Without a program or a script it reads standard input.
    if ((!program && (fromInput || i >= words.size() || mayBeInput(words.at(i)))) || fedProgram) {
        verdict.fedRefusal = shellReadingInput();
    }
    verdict.fed = fedProgram;
    if (!program && i < words.size()) {
        verdict.operand = i;
    }
    return verdict;
}

// When an interpreter reads its program from standard input.
enum class Input {
    Script, // without a program option or file, and no script operand other than standard input
    ProgramFile, // only when a program file option names standard input
    Always,
    UnlessFile, // unless a program file option names its program
    UnlessProgram, // unless a program option gives it
    Sql, // without an operand after the database
};

// The interpreters that take program text in an option or operand, or read
// it from standard input. With the shells they make the one list of
// programs whose program the value must never be.
// Interpreters whose operands are read in a way of their own.
enum class Reader {
    Plain,
    Perl, // -n, -p, -a, -F and the ARGV filehandle open file operands with the two-argument open
    Sqlite, // operands after the database are SQL and dot-commands
    Ed, // a file operand "!command" runs the command
    Vim, // -c, --cmd and + operands are commands
};

struct Interpreter {
    QString refusal;
    bool programOperand; // the first operand is the program unless an option gave one
    OptionRules rules;
    Input input = Input::Script;
    Reader reader = Reader::Plain;
};

const Interpreter *interpreterNamed(const QString &name)
{
    static const Interpreter awk{QStringLiteral("awk program"),
                                 true,
                                 {.argumentLetters = u"vFilW",
                                  .programLetters = u"e",
                                  .fileLetters = u"fE",
                                  .argumentLongs = {u"assign"_s, u"field-separator"_s, u"include"_s, u"load"_s},
                                  .programLongs = {u"source"_s},
                                  .fileLongs = {u"file"_s, u"exec"_s}},
                                 Input::ProgramFile};
    static const Interpreter sed{QStringLiteral("sed script"),
                                 true,
                                 {.argumentLetters = u"l",
                                  .attachedLetters = u"i",
                                  .programLetters = u"e",
                                  .fileLetters = u"f",
                                  .argumentLongs = {u"line-length"_s},
                                  .programLongs = {u"expression"_s},
                                  .fileLongs = {u"file"_s}},
                                 Input::ProgramFile};
    static const Interpreter perl{
        QStringLiteral("perl -e program"), false, {.argumentLetters = u"I", .attachedLetters = u"MmxiCdDVF", .programLetters = u"eE", .numberLetters = u"l0"}, Input::Script, Reader::Perl};
    static const Interpreter python{QStringLiteral("python -c program"), false, {.argumentLetters = u"WX", .programLetters = u"c", .fileLetters = u"m"}};
    static const Interpreter ruby{QStringLiteral("ruby -e program"), false, {.argumentLetters = u"rIC", .attachedLetters = u"EFxKTW", .programLetters = u"e", .numberLetters = u"0"}};
    static const Interpreter php{QStringLiteral("php -r program"), false, {.argumentLetters = u"cdtz", .programLetters = u"rBRE", .fileLetters = u"fF"}};
    static const Interpreter node{QStringLiteral("node -e program"),
                                  false,
                                  {.argumentLetters = u"r", .programLetters = u"ep", .argumentLongs = {u"require"_s, u"import"_s}, .programLongs = {u"eval"_s, u"print"_s}}};
    static const Interpreter lua{QStringLiteral("lua -e program"), false, {.argumentLetters = u"l", .programLetters = u"e"}};
    static const Interpreter tcl{QStringLiteral("tcl script"), false, {.argumentLongs = {u"encoding"_s}}};
    static const Interpreter expect{QStringLiteral("expect -c program"), false, {.argumentLetters = u"D", .programLetters = u"c", .fileLetters = u"f"}};
    static const Interpreter dc{QStringLiteral("dc -e program"), false, {.programLetters = u"e", .fileLetters = u"f", .programLongs = {u"expression"_s}, .fileLongs = {u"file"_s}}};
    static const Interpreter m4{QStringLiteral("m4 input"), false, {.argumentLetters = u"DUIdlosFRL"}};
    static const Interpreter editor{QStringLiteral("editor commands"), false, {.argumentLetters = u"p"}, Input::Always, Reader::Ed};
    static const Interpreter vim{QStringLiteral("vim -c command"), false, {}, Input::Always, Reader::Vim};
    static const Interpreter at{QStringLiteral("at job"), false, {.argumentLetters = u"qtuM", .fileLetters = u"f"}, Input::UnlessFile};
    static const Interpreter script{
        QStringLiteral("sh -c program text"), false, {.argumentLetters = u"IOBTEm", .programLetters = u"c", .programLongs = {u"command"_s}}, Input::UnlessProgram};
    static const Interpreter sqlite{QStringLiteral("sqlite3 -cmd command"), false, {}, Input::Sql, Reader::Sqlite};
    static const QHash<QString, const Interpreter *> named = {
        {u"awk"_s, &awk},         {u"gawk"_s, &awk},       {u"mawk"_s, &awk},     {u"nawk"_s, &awk},     {u"busybox-awk"_s, &awk},
        {u"sed"_s, &sed},         {u"perl"_s, &perl},      {u"python"_s, &python}, {u"python2"_s, &python}, {u"python3"_s, &python},
        {u"ruby"_s, &ruby},       {u"php"_s, &php},        {u"node"_s, &node},    {u"nodejs"_s, &node},  {u"lua"_s, &lua},
        {u"luajit"_s, &lua},      {u"tclsh"_s, &tcl},      {u"wish"_s, &tcl},     {u"expect"_s, &expect}, {u"dc"_s, &dc},
        {u"m4"_s, &m4},           {u"ed"_s, &editor},      {u"red"_s, &editor},   {u"at"_s, &at},
        {u"batch"_s, &at},        {u"script"_s, &script},  {u"sqlite3"_s, &sqlite},
    };
    // vi and its kin read commands from standard input (ex mode, or keys
    // when it is no terminal) and run those of -c, --cmd and +.
    static const QStringList vims = u"ex vi vim view vimdiff rvim rview vim.basic vim.tiny vim.nox vim.gtk vim.gtk3 gvim nvim nvi nex elvis"_s.split(u' ');
    if (vims.contains(name)) {
        return &vim;
    }
    if (const Interpreter *interpreter = named.value(name)) {
        return interpreter;
    }
    // Versioned names: python3.11, lua5.4, tclsh8.6.
    for (const auto &[prefix, interpreter] : {std::pair{u"python3."_s, &python}, std::pair{u"lua5."_s, &lua}, std::pair{u"tclsh8."_s, &tcl}}) {
        if (name.startsWith(prefix)) {
            return interpreter;
        }
    }
    return nullptr;
}

// The one list: a shell, or an interpreter the scan knows.
bool isShellOrInterpreter(const QString &name)
{
    return isShell(name) || interpreterNamed(name);
}

// sqlite3 takes its options with one dash, before and after its operands:
// -cmd runs its argument, -init reads commands from the file it names, and
// every operand after the database is SQL or a dot-command (.shell runs a
// program).
Verdict judgeSqlite(const Interpreter &interpreter, const QStringList &words, qsizetype i)
{
    static const QStringList argumentOptions = u"init separator newline nullvalue vfs maxsize mmap lookaside pagecache heap escape"_s.split(u' ');
    Verdict verdict;
    qsizetype operands = 0;
    for (++i; i < words.size() && verdict.refusal.isEmpty(); ++i) {
        const QString &word = words.at(i);
        if (word.size() > 1 && word.front() == QLatin1Char('-')) {
            const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
            const bool holding = i + 1 < words.size() && holdsPlaceholder(words.at(i + 1));
            if (name == QLatin1String("cmd") && holding) {
                verdict.refusal = interpreter.refusal;
            } else if (name == QLatin1String("init") && holding) {
                verdict.refusal = QStringLiteral("sqlite3 -init file");
            }
            i += name == QLatin1String("cmd") || argumentOptions.contains(name) ? 1 : 0;
            continue;
        }
        if (++operands > 1 && holdsPlaceholder(word)) {
            verdict.refusal = QStringLiteral("sqlite3 SQL text");
        }
    }
    if (operands < 2) {
        verdict.fedRefusal = QStringLiteral("sqlite3 reading its program from standard input");
    }
    return verdict;
}

// vi and its kin: -c and --cmd take a command, a "+" operand is one, -S, -u
// and -U name a file of commands and -s one of keys (a value could name
// standard input); "--" ends the options and the "+" operands.
Verdict judgeVim(const QString &name, const QStringList &words, qsizetype i)
{
    static const QStringList argumentOptions = u"-T -i -t -q -w -W -r -L --servername --remote --remote-send --remote-expr --startuptime"_s.split(u' ');
    Verdict verdict;
    verdict.fedRefusal = name + QLatin1String(" reading its program from standard input");
    for (++i; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--")) {
            break;
        }
        const bool single = word.size() > 1 && word.front() == QLatin1Char('-') && !word.startsWith(QLatin1String("--"));
        const QString next = i + 1 < words.size() ? words.at(i + 1) : QString();
        if (word.startsWith(QLatin1Char('+')) || word == QLatin1String("--cmd") || (single && word.contains(QLatin1Char('c')))) {
            // The command is the word itself, or the next one.
            if (word.startsWith(QLatin1Char('+')) ? holdsPlaceholder(word) : holdsPlaceholder(word) || holdsPlaceholder(next)) {
                return refusedFor(name + (word.startsWith(QLatin1Char('+')) ? QLatin1String(" +command") : QLatin1String(" -c command")));
            }
            i += word.startsWith(QLatin1Char('+')) ? 0 : 1;
        } else if (single && (word.contains(QLatin1Char('S')) || word.contains(QLatin1Char('u')) || word.contains(QLatin1Char('U')) || word.contains(QLatin1Char('s')))) {
            // -s is a file of keys outside ex mode, and ex mode may come later.
            if (holdsPlaceholder(word) || (holdsPlaceholder(next) && !next.startsWith(QLatin1Char('+')))) {
                return refusedFor(name + QLatin1String(" script file"));
            }
        } else if (holdsPlaceholder(word)) {
            // A value here may start with "+" or "-c" and be read as a command.
            return refusedFor(name + QLatin1String(" file operand"));
        } else if (argumentOptions.contains(word)) {
            ++i;
        }
    }
    return verdict;
}

// perl opens the files its -n, -p, -a or -F loop reads, or its program reads
// through the ARGV filehandle, with the two-argument open: an operand
// "touch M|" runs. -i (in-place editing) and <<>> open them safely; the
// element $ARGV[0] is a plain string. Returns what the user wrote that
// reads them, or an empty string.
QString perlReadsOperands(const ParsedOptions &parsed)
{
    if (parsed.flags.contains(QLatin1Char('i'))) {
        return {};
    }
    for (const QChar letter : parsed.flags) {
        if (QStringView(u"npaF").contains(letter)) {
            return u"-"_s + letter;
        }
    }
    static const QRegularExpression readers(QStringLiteral("(?<!<)<>(?!>)|<\\s*\\*?ARGV\\s*>|\\breadline\\b(?!\\s*\\(?\\s*(\\$|STDIN\\b))|\\beof\\s*\\(\\s*\\)|\\beof\\s*\\(?\\s*\\*?ARGV\\b(\\s*\\))?|^#!"));
    for (const QString &program : parsed.programs) {
        const QRegularExpressionMatch match = readers.match(program);
        if (match.hasMatch()) {
            // A "#!" line may give switches of its own.
            return match.captured(0).startsWith(QLatin1Char('#')) ? u"#! line"_s : match.captured(0).simplified();
        }
    }
    return {};
}

Verdict judgeInterpreter(const Interpreter &interpreter, const QString &name, const QStringList &words, qsizetype i, const Feed &feed)
{
    if (interpreter.reader == Reader::Sqlite) {
        return judgeSqlite(interpreter, words, i);
    }
    if (interpreter.reader == Reader::Vim) {
        return judgeVim(name, words, i);
    }
    const ParsedOptions parsed = parseOptions(words, i + 1, interpreter.rules);
    const bool given = parsed.programOption || parsed.programFile;
    const bool operandIsProgram = interpreter.programOperand && !given;
    const bool hasOperand = parsed.operand < words.size();
    Verdict verdict;
    // The first operand names its script (or is its program) unless an
    // option gave one: a value there chooses the program, or an option.
    const bool scriptOperand = !given && (operandIsProgram || interpreter.input == Input::Script);
    // A program file a value names (a part file, the message) is read as
    // its program, as a script operand is.
    const bool valueFile = std::any_of(parsed.files.cbegin(), parsed.files.cend(), [](const QString &file) {
        return holdsPlaceholder(file);
    });
    if (parsed.programHoldsPlaceholder || valueFile) {
        verdict.refusal = interpreter.refusal;
    } else if (scriptOperand && hasOperand && holdsPlaceholder(words.at(parsed.operand))) {
        // The reason names what the user wrote: a script operand, not an option.
        verdict.refusal = interpreter.refusal.contains(QLatin1String(" -")) ? name + QLatin1String(" script") : interpreter.refusal;
    }
    // The operands after the program, or after the script.
    const qsizetype files = parsed.operand + (scriptOperand ? 1 : 0);
    if (verdict.refusal.isEmpty() && interpreter.reader == Reader::Perl && anyHoldsPlaceholder(words, files)) {
        if (const QString reader = perlReadsOperands(parsed); !reader.isEmpty()) {
            verdict.refusal = u"perl "_s + reader + u" file operand"_s;
        }
    }
    if (verdict.refusal.isEmpty() && interpreter.reader == Reader::Ed && anyHoldsPlaceholder(words, parsed.operand)) {
        verdict.refusal = name + QLatin1String(" file operand");
    }
    if (scriptOperand && hasOperand) {
        verdict.operand = parsed.operand;
    }
    bool fromInput = false;
    switch (interpreter.input) {
    case Input::Script:
        fromInput = !given && (!hasOperand || mayBeInput(words.at(parsed.operand)));
        break;
    case Input::ProgramFile:
        fromInput = std::any_of(parsed.files.cbegin(), parsed.files.cend(), mayBeInput);
        break;
    case Input::Always:
        fromInput = true;
        break;
    case Input::UnlessFile:
        fromInput = !parsed.programFile;
        break;
    case Input::UnlessProgram:
        fromInput = !parsed.programOption;
        break;
    case Input::Sql:
        break;
    }
    if (fromInput) {
        verdict.fedRefusal = name + QLatin1String(" reading its program from standard input");
    }
    // xargs and find put what they read or find after its words: into its
    // program where no word gives one, or where a replaced string stands in it.
    const bool programGiven = given || verdict.operand >= 0 || (!interpreter.programOperand && interpreter.input != Input::Script);
    if (feed.active && (!feed.known || !programGiven || mayReplace(feed, words, verdict.operand >= 0 ? verdict.operand : parsed.operand - 1))) {
        verdict.fedRefusal = interpreter.refusal;
        verdict.fed = true;
    }
    return verdict;
}

// declare, typeset, local, readonly and export.
Verdict judgeDeclaration(const QStringList &words, qsizetype i)
{
    Verdict verdict;
    bool nameReference = false;
    const QString name = baseName(words.at(i));
    const bool mayReference = name != QLatin1String("export") && name != QLatin1String("readonly");
    for (++i; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--")) {
            ++i;
            break;
        }
        if (word.size() < 2 || (word.front() != QLatin1Char('-') && word.front() != QLatin1Char('+'))) {
            break;
        }
        verdict.integer = verdict.integer || word.contains(QLatin1Char('i'));
        nameReference = nameReference || (mayReference && word.front() == QLatin1Char('-') && word.contains(QLatin1Char('n')));
    }
    for (; i < words.size() && verdict.refusal.isEmpty(); ++i) {
        const QString &word = words.at(i);
        const qsizetype op = assignmentOperator(word);
        const QStringView name = op < 0 ? QStringView(word) : QStringView(word).left(op);
        if (holdsPlaceholder(name)) {
            verdict.refusal = QStringLiteral("a variable name (declare)");
        } else if (op >= 0 && nameReference && holdsPlaceholder(QStringView(word).mid(op))) {
            verdict.refusal = QStringLiteral("a variable name (declare -n)");
        } else if (op >= 0) {
            verdict.refusal = checkAssignment(word);
        }
    }
    return verdict;
}

// The operand of -v (is set) or -R (is a name reference) in the words of
// test, [ or [[ from words[from] on: a variable name.
QString checkTestedName(const QStringList &words, qsizetype from)
{
    for (qsizetype k = from; k + 1 < words.size(); ++k) {
        if ((words.at(k) == QLatin1String("-v") || words.at(k) == QLatin1String("-R")) && holdsPlaceholder(words.at(k + 1))) {
            return QStringLiteral("a variable name (test -v)");
        }
    }
    return {};
}

Verdict judge(QStringList words, qsizetype i, Feed feed);

// find -exec inside find -exec beyond this many levels is not followed.
constexpr int kFindNesting = 16;

// The commands run by find's -exec, -execdir, -ok and -okdir; outer is what
// runs find itself.
Verdict judgeFind(const QStringList &words, qsizetype i, const Feed &outer)
{
    Verdict verdict;
    if (outer.depth >= kFindNesting) {
        // Nothing it runs is known: neither a value in it nor one flowing into it.
        const QString reason = QStringLiteral("find -exec nested too deeply");
        if (anyHoldsPlaceholder(words, 0)) {
            verdict.refusal = reason;
        }
        verdict.fedRefusal = reason;
        verdict.fed = true;
        return verdict;
    }
    static const QStringList runners = u"-exec -execdir -ok -okdir"_s.split(u' ');
    for (; i < words.size(); ++i) {
        if (!runners.contains(words.at(i))) {
            continue;
        }
        // "+" ends the command only right after a {} of its own.
        QStringList command;
        for (++i; i < words.size() && words.at(i) != QLatin1String(";") && !(words.at(i) == QLatin1String("+") && command.endsWith(u"{}"_s)); ++i) {
            command.append(words.at(i));
        }
        const Verdict inner =
            judge(command, 0, Feed{.active = true, .known = !outer.active, .replacements = {u"{}"_s}, .start = 0, .depth = outer.depth + 1, .paths = true});
        if (verdict.refusal.isEmpty()) {
            verdict.refusal = inner.refusal;
        }
        if (verdict.fedRefusal.isEmpty()) {
            verdict.fedRefusal = inner.fedRefusal;
        }
        verdict.fed = verdict.fed || inner.fed;
    }
    return verdict;
}

// The builtins that take a variable's name in an option or operand: bash
// evaluates a subscript in it as arithmetic.
struct NameTaker {
    QString refusal;
    QStringView argumentLetters; // options taking an argument
    QStringView nameLetters; // of those, the ones whose argument is a name
    qsizetype firstName; // the first operand that is a name, or -1
    qsizetype lastName; // the last one (-1: through the end)
};

const NameTaker *nameTakerNamed(const QString &name)
{
    static const NameTaker unset{QStringLiteral("a variable name (unset)"), u"", u"", 0, -1};
    static const NameTaker wait{QStringLiteral("a variable name (wait -p)"), u"p", u"p", -1, -1};
    static const NameTaker getopts{QStringLiteral("a variable name (getopts)"), u"", u"", 1, 1};
    static const NameTaker read{QStringLiteral("a variable name (read)"), u"adinNptu", u"a", 0, -1};
    static const NameTaker printf{QStringLiteral("a variable name (printf -v)"), u"v", u"v", -1, -1};
    static const NameTaker mapfile{QStringLiteral("a variable name (mapfile)"), u"dnOsuCc", u"", 0, 0};
    static const QHash<QString, const NameTaker *> named = {
        {u"unset"_s, &unset}, {u"wait"_s, &wait},       {u"getopts"_s, &getopts},   {u"read"_s, &read},
        {u"printf"_s, &printf}, {u"mapfile"_s, &mapfile}, {u"readarray"_s, &mapfile},
    };
    return named.value(name);
}

Verdict judgeNames(const NameTaker &taker, const QStringList &words, qsizetype i)
{
    const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(taker.argumentLetters));
    if (std::any_of(parsed.arguments.cbegin(), parsed.arguments.cend(), [&taker](const QString &argument) {
            return taker.nameLetters.contains(argument.front()) && holdsPlaceholder(argument);
        })) {
        return refusedFor(taker.refusal);
    }
    // bash runs the -C callback of mapfile as code.
    if (std::any_of(parsed.arguments.cbegin(), parsed.arguments.cend(), [&taker](const QString &argument) {
            return taker.argumentLetters.contains(QLatin1Char('C')) && argument.startsWith(QLatin1Char('C')) && holdsPlaceholder(argument);
        })) {
        return refusedFor(QStringLiteral("mapfile -C callback"));
    }
    if (taker.firstName >= 0
        && anyHoldsPlaceholder(words, parsed.operand + taker.firstName, taker.lastName < 0 ? -1 : parsed.operand + taker.lastName + 1)) {
        return refusedFor(taker.refusal);
    }
    return {};
}

// Why a command named by an expansion, or by a value, is judged as any
// program could be.
QString namedByExpansion()
{
    return QStringLiteral("a program not known: named by an expansion");
}

// The options of shells and interpreters whose argument, or the first
// operand after them, is program text or names the program's file.
bool isProgramLetter(QChar letter)
{
    return QStringView(u"ceErf").contains(letter);
}

bool isProgramLong(QStringView name)
{
    static const QStringList names = u"eval print source expression command file exec rcfile init-file split-string"_s.split(u' ');
    return names.contains(name);
}

// The command at words[i] is named by an expansion: it may be any shell or
// interpreter. A value is refused where one would read it as program text:
// the argument of an option that takes a program, the first operand after
// such an option (sh -c), or standard input fed from the command line (said
// by fedRefusal; the message there is every command's).
Verdict judgeUnknown(const QStringList &words, qsizetype i, const Feed &feed, const QString &reason = namedByExpansion())
{
    Verdict verdict;
    verdict.unknown = true;
    verdict.fedRefusal = reason;
    if (words.at(i).contains(kSplitting)) {
        // Its own options and program may come from the expansion.
        if (anyHoldsPlaceholder(words, i + 1)) {
            return refusedFor(reason);
        }
        verdict.fed = feed.active;
        return verdict;
    }
    bool awaiting = false; // the next word is an option's program
    bool firstOperand = false; // the first operand is the program
    bool options = true;
    QList<qsizetype> programs; // the words that are program text
    for (++i; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const bool option = options && word.size() > 1 && (word.front() == QLatin1Char('-') || word.front() == QLatin1Char('+'));
        if (awaiting && !option) {
            programs.append(i);
            awaiting = false;
            firstOperand = false;
            continue;
        }
        if (option && word == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (option && word.startsWith(QLatin1String("--"))) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            if (isProgramLong(QStringView(word).mid(2, equals < 0 ? -1 : equals - 2))) {
                if (equals < 0) {
                    awaiting = true;
                } else {
                    programs.append(i);
                }
            }
            continue;
        }
        if (option) {
            for (qsizetype j = 1; j < word.size(); ++j) {
                if (word.at(j) == kPlaceholder && (j == 1 || awaiting)) {
                    // The value's own letters read as options, or as the program.
                    programs.append(i);
                    break;
                }
                if (isProgramLetter(word.at(j))) {
                    awaiting = awaiting || j + 1 == word.size();
                    firstOperand = true;
                    if (j + 1 < word.size()) {
                        // "-eCODE", or more options after sh's "-c".
                        awaiting = true;
                        if (holdsPlaceholder(QStringView(word).mid(j + 1))) {
                            programs.append(i);
                        }
                    }
                }
            }
            continue;
        }
        if (firstOperand) {
            programs.append(i);
            firstOperand = false;
            awaiting = false;
        }
        // Shells and interpreters end their options at the first operand.
        options = false;
    }
    if (std::any_of(programs.cbegin(), programs.cend(), [&words](qsizetype k) {
            return holdsPlaceholder(words.at(k));
        })) {
        return refusedFor(reason);
    }
    // xargs and find put what they read or find after its words, or where
    // a replaced string stands.
    const bool replaced = std::any_of(programs.cbegin(), programs.cend(), [&feed, &words](qsizetype k) {
        return !isLiteral(words.at(k)) || std::any_of(feed.replacements.cbegin(), feed.replacements.cend(), [&words, k](const QString &replacement) {
                   return replacement.isEmpty() || words.at(k).contains(replacement);
               });
    });
    verdict.fed = feed.active && (!feed.known || awaiting || firstOperand || replaced);
    return verdict;
}

// A program the scan does not know may run its operands as a command: each
// shell or interpreter named among them is judged as one, for what its own
// options and operands make its program. Standard input stays the
// program's own.
Verdict judgeOperands(const QStringList &words, qsizetype i, const Feed &feed)
{
    // A name right after another may be that one's option argument, as
    // in "strace -o sh sh -c ...": followed this many times.
    int hops = 8;
    for (qsizetype k = i + 1; k < words.size(); ++k) {
        if (!isLiteral(words.at(k)) && !holdsPlaceholder(words.at(k))) {
            // A program named by an expansion, if it runs its operands.
            Verdict verdict = judgeUnknown(words, k, feed);
            if (!verdict.refusal.isEmpty() || verdict.fed) {
                return verdict;
            }
            continue;
        }
        if (!isLiteral(words.at(k)) || !isShellOrInterpreter(baseName(words.at(k)))) {
            continue;
        }
        Verdict verdict = judge(words, k, feed);
        if (verdict.fed && feed.paths && feed.known && verdict.operand >= 0 && !mayReplace(feed, words, verdict.operand - 1)) {
            // A found path as its script, as in "grep -l python {}": the
            // path names a file, not an option, and not the value.
            verdict.fed = false;
        }
        if (!verdict.fed) {
            verdict.fedRefusal.clear();
        }
        const qsizetype next = verdict.operand;
        if (!verdict.refusal.isEmpty() || verdict.fed || next < 0 || !isLiteral(words.at(next)) || !isShellOrInterpreter(baseName(words.at(next)))) {
            return verdict;
        }
        if (--hops == 0) {
            return anyHoldsPlaceholder(words, next) ? refusedFor(QStringLiteral("a construct the scan cannot follow")) : Verdict{};
        }
        k = next - 1;
    }
    return {};
}

// env -S beyond this many levels is not followed: each level copies the
// words after it.
constexpr int kEnvSplitNesting = 16;

// The words env -S makes of its argument: blanks and \_ separate them,
// single quotes keep all but \\ and \', double quotes and the rest take
// env's escapes (\_ is a blank inside double quotes), '#' at the start of a
// word comments out the rest and \c ends the line. Nothing when the line
// holds what env expands (${NAME}) or refuses.
std::optional<QStringList> splitEnvString(QStringView text)
{
    QStringList words;
    QString word;
    bool active = false;
    const auto finish = [&]() {
        if (active) {
            words.append(std::exchange(word, QString()));
            active = false;
        }
    };
    // The character a backslash and next stand for.
    const auto escaped = [](QChar next) -> std::optional<QChar> {
        static const QString plain = u"\\\"'#$"_s;
        static const QString controls = u"ftnrv"_s;
        static const QString controlled = u"\f\t\n\r\v"_s;
        if (plain.contains(next)) {
            return next;
        }
        if (const qsizetype k = controls.indexOf(next); k >= 0) {
            return controlled.at(k);
        }
        return std::nullopt;
    };
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c == QLatin1Char('$')) {
            return std::nullopt;
        }
        if (c == QLatin1Char('\'')) {
            active = true;
            for (++k; k < text.size() && text.at(k) != QLatin1Char('\''); ++k) {
                if (text.at(k) == QLatin1Char('\\') && k + 1 < text.size() && (text.at(k + 1) == QLatin1Char('\\') || text.at(k + 1) == QLatin1Char('\''))) {
                    ++k;
                }
                word += text.at(k);
            }
            if (k >= text.size()) {
                return std::nullopt;
            }
        } else if (c == QLatin1Char('"')) {
            active = true;
            for (++k; k < text.size() && text.at(k) != QLatin1Char('"'); ++k) {
                QChar kept = text.at(k);
                if (kept == QLatin1Char('$')) {
                    return std::nullopt;
                }
                if (kept == QLatin1Char('\\')) {
                    const QChar next = k + 1 < text.size() ? text.at(++k) : QChar();
                    const std::optional<QChar> meant = next == QLatin1Char('_') ? QLatin1Char(' ') : escaped(next);
                    if (!meant || next == QLatin1Char('c')) {
                        return std::nullopt;
                    }
                    kept = *meant;
                }
                word += kept;
            }
            if (k >= text.size()) {
                return std::nullopt;
            }
        } else if (c == QLatin1Char('\\')) {
            const QChar next = k + 1 < text.size() ? text.at(++k) : QChar();
            if (next == QLatin1Char('c')) {
                break;
            }
            if (next == QLatin1Char('_')) {
                finish();
                continue;
            }
            const std::optional<QChar> meant = escaped(next);
            if (!meant) {
                return std::nullopt;
            }
            active = true;
            word += *meant;
        } else if (QStringView(u" \t\n\v\f\r").contains(c)) {
            finish();
        } else if (c == QLatin1Char('#') && !active) {
            break;
        } else {
            active = true;
            word += c;
        }
    }
    finish();
    return words;
}

// env's options from words[from]: the argument of the first -S, which ends
// them, and the index after it; or the index of its first operand.
struct EnvOptions {
    std::optional<QString> split;
    qsizetype next = 0;
};

EnvOptions readEnvOptions(const QStringList &words, qsizetype k)
{
    static const OptionRules rules{.argumentLetters = u"uC", .programLetters = u"S", .argumentLongs = {u"unset"_s, u"chdir"_s}, .programLongs = {u"split-string"_s}};
    for (; k < words.size(); ++k) {
        const QString &word = words.at(k);
        if (word == QLatin1String("--")) {
            return {std::nullopt, k + 1};
        }
        if (word.startsWith(QLatin1String("--"))) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            const QString name = longOptionNamed(word.mid(2, equals < 0 ? -1 : equals - 2), rules);
            const bool takes = rules.argumentLongs.contains(name) || rules.programLongs.contains(name);
            const QString value = equals >= 0 ? word.mid(equals + 1) : (takes && k + 1 < words.size() ? words.at(++k) : QString());
            if (rules.programLongs.contains(name)) {
                return {value, k + 1};
            }
            continue;
        }
        if (word.size() < 2 || word.front() != QLatin1Char('-')) {
            break;
        }
        for (qsizetype j = 1; j < word.size(); ++j) {
            const QChar letter = word.at(j);
            if (!rules.argumentLetters.contains(letter) && !rules.programLetters.contains(letter)) {
                continue;
            }
            QString value = word.mid(j + 1);
            if (value.isEmpty()) {
                value = k + 1 < words.size() ? words.at(++k) : QString();
            }
            if (rules.programLetters.contains(letter)) {
                return {value, k + 1};
            }
            break;
        }
    }
    return {std::nullopt, k};
}

// Programs whose operands are patterns, texts, addresses or files to read,
// never a command they start: a shell or interpreter named among them is
// not run. Programs that start one named in an operand or option (sort
// --compress-program, wget --use-askpass, rg --pre) are not among them.
bool treatsOperandsAsData(const QString &name)
{
    static const QStringList names = u"grep egrep fgrep rgrep zgrep zegrep zfgrep bzgrep xzgrep notify-send logger printf echo mail mailx bsd-mailx curl "
                                     u"cat head tail wc tee touch mkdir basename dirname cut tr uniq true false"_s.split(u' ');
    return names.contains(name);
}

// The terminal emulators that run the words after -e.
bool isTerminal(const QString &name)
{
    static const QStringList terminals = u"xterm uxterm x-terminal-emulator urxvt rxvt konsole"_s.split(u' ');
    return terminals.contains(name);
}

// The command word at words[i] and its arguments; feed tells whether xargs or
// find runs it with words of their own. The words are its own: env -S puts
// the words of its line in their place.
Verdict judge(QStringList words, qsizetype i, Feed feed)
{
    // The wrappers that run their operands as a command; "--" ends their options.
    while (i < words.size()) {
        if (holdsPlaceholder(words.at(i))) {
            // The message names the program, or the output of a
            // substitution it reaches: any program, with any options.
            return refusedFor(QStringLiteral("a program not known: named by the message"));
        }
        if (!isLiteral(words.at(i))) {
            return judgeUnknown(words, i, feed);
        }
        if (words.at(i).startsWith(QLatin1String("/proc/")) || words.at(i).startsWith(QLatin1String("/dev/"))) {
            // /proc/self/exe is the shell itself, /dev/fd/N any file.
            return judgeUnknown(words, i, feed, QStringLiteral("a program not known: named by a path under /proc or /dev"));
        }
        const QString name = baseName(words.at(i));
        if (name == QLatin1String("command") || name == QLatin1String("builtin") || name == QLatin1String("nohup")) {
            const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(u""));
            if (name == QLatin1String("command") && (parsed.flags.contains(QLatin1Char('v')) || parsed.flags.contains(QLatin1Char('V')))) {
                return {}; // only says what the name is
            }
            i = parsed.operand;
        } else if (name == QLatin1String("busybox") || name == QLatin1String("coproc")) {
            ++i;
        } else if (name == QLatin1String("exec")) {
            i = parseOptions(words, i + 1, withArguments(u"a")).operand;
        } else if (name == QLatin1String("nice")) {
            i = parseOptions(words, i + 1, withArguments(u"n", {u"adjustment"_s})).operand;
        } else if (name == QLatin1String("time")) {
            i = parseOptions(words, i + 1, withArguments(u"fo", {u"format"_s, u"output"_s})).operand;
        } else if (name == QLatin1String("timeout")) {
            i = parseOptions(words, i + 1, withArguments(u"sk", {u"signal"_s, u"kill-after"_s})).operand + 1;
        } else if (name == QLatin1String("flock")) {
            // flock FILE -c TEXT runs TEXT with sh -c; flock FILE COMMAND... runs the command.
            const qsizetype file = parseOptions(words, i + 1, withArguments(u"wE", {u"timeout"_s, u"conflict-exit-code"_s})).operand;
            i = file + 1;
            if (i < words.size() && (words.at(i) == QLatin1String("-c") || words.at(i) == QLatin1String("--command"))) {
                if (anyHoldsPlaceholder(words, i + 1, i + 2)) {
                    return refusedFor(QStringLiteral("sh -c program text"));
                }
                Verdict verdict;
                if (feed.active && (!feed.known || mayReplace(feed, words, i + 1))) {
                    verdict.fedRefusal = shellReadingInput();
                    verdict.fed = true;
                }
                return verdict;
            }
        } else if (name == QLatin1String("watch")) {
            // Its operands joined run with sh -c, or, with -x, as a command.
            const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(u"nd", {u"interval"_s}));
            const bool exec = parsed.flags.contains(QLatin1Char('x'))
                || std::any_of(words.cbegin() + i + 1, words.cbegin() + parsed.operand, [](const QString &word) {
                                  return word == QLatin1String("--exec");
                              });
            if (!exec) {
                return anyHoldsPlaceholder(words, parsed.operand) ? refusedFor(QStringLiteral("sh -c program text")) : Verdict{};
            }
            i = parsed.operand;
        } else if (isTerminal(name)) {
            // -e runs the words after it: one word alone through a shell.
            const qsizetype e = words.indexOf(u"-e"_s, i + 1);
            if (e < 0) {
                return {};
            }
            if (anyHoldsPlaceholder(words, e + 1, e + 2)) {
                return refusedFor(QStringLiteral("sh -c program text"));
            }
            i = e + 1;
        } else if (name == QLatin1String("env")) {
            const EnvOptions options = readEnvOptions(words, i + 1);
            if (!options.split) {
                i = options.next;
                for (; i < words.size() && assignmentOperator(words.at(i)) >= 0; ++i) {
                    if (QString refusal = checkAssignment(words.at(i)); !refusal.isEmpty()) {
                        return refusedFor(refusal);
                    }
                }
                continue;
            }
            // -S splits its argument into words that take its place: env
            // reads them for options again, then runs the command they name
            // with the words after the argument.
            const QString &text = *options.split;
            if (holdsPlaceholder(text)) {
                return refusedFor(QStringLiteral("env -S command line"));
            }
            if (feed.active && (!feed.known || mayReplace(feed, words, options.next - 1))) {
                // xargs or find put what they read or find into that line.
                Verdict verdict;
                verdict.fedRefusal = shellReadingInput();
                verdict.fed = true;
                return verdict;
            }
            const std::optional<QStringList> split = isLiteral(text) ? splitEnvString(text) : std::nullopt;
            if (!split || feed.splits >= kEnvSplitNesting) {
                // A line whose words are not known, or split too many times
                // to follow: any program may read what it is given.
                const QString reason = split ? QStringLiteral("env -S nested too deeply") : QStringLiteral("env -S command line");
                Verdict verdict;
                if (anyHoldsPlaceholder(words, options.next)) {
                    verdict.refusal = reason;
                }
                verdict.fedRefusal = reason;
                verdict.fed = feed.active;
                return verdict;
            }
            // In place, so that each level moves the words after it once
            // rather than copying them.
            words.remove(i + 1, options.next - i - 1);
            words.insert(i + 1, split->size(), QString());
            std::copy(split->cbegin(), split->cend(), words.begin() + i + 1);
            feed.start = i;
            ++feed.splits;
        } else if (name == QLatin1String("sudo")) {
            const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(u"ugpCDrtTUh", {u"user"_s, u"group"_s, u"prompt"_s}));
            if ((parsed.flags.contains(QLatin1Char('s')) || parsed.flags.contains(QLatin1Char('i'))) && anyHoldsPlaceholder(words, parsed.operand)) {
                return refusedFor(QStringLiteral("sh -c program text"));
            }
            i = parsed.operand;
        } else if (name == QLatin1String("xargs")) {
            // xargs run by xargs or find: not followed.
            feed.known = !feed.active;
            feed.active = true;
            i = readXargsOptions(words, i + 1, feed);
            feed.start = i;
        } else if (name == QLatin1String("find")) {
            return judgeFind(words, i + 1, feed);
        } else {
            break;
        }
    }
    if (i >= words.size()) {
        // A wrapper xargs runs with no command of its own runs what xargs
        // reads, split into words: a shell, its option -c and a program.
        Verdict verdict;
        if (feed.active && (feed.replacements.isEmpty() || !feed.known) && i > feed.start) {
            verdict.fedRefusal = shellReadingInput();
            verdict.fed = true;
        }
        return verdict;
    }
    const QString name = baseName(words.at(i));
    Verdict verdict;
    if (name == QLatin1String("eval") || name == QLatin1String("let") || name == QLatin1String("trap")) {
        if (anyHoldsPlaceholder(words, i + 1)) {
            verdict.refusal = name;
        }
    } else if (name == QLatin1String("su") || (name == QLatin1String("runuser") && !words.mid(i + 1).contains(u"-u"_s))) {
        if (anyHoldsPlaceholder(words, i + 1)) {
            verdict.refusal = QStringLiteral("su -c program text");
        }
    } else if (name == QLatin1String("ssh")) {
        // The remote shell parses the words it is given.
        if (anyHoldsPlaceholder(words, i + 1)) {
            verdict.refusal = QStringLiteral("ssh remote command");
        }
    } else if (name == QLatin1String("alias")) {
        verdict.lost = true;
    } else if (const NameTaker *taker = nameTakerNamed(name)) {
        verdict = judgeNames(*taker, words, i);
    } else if (name == QLatin1String("test") || name == QLatin1String("[")) {
        verdict.refusal = checkTestedName(words, i + 1);
    } else if (name == QLatin1String("declare") || name == QLatin1String("typeset") || name == QLatin1String("local") || name == QLatin1String("readonly")
               || name == QLatin1String("export")) {
        verdict = judgeDeclaration(words, i);
    } else if (isShell(name)) {
        verdict = judgeShell(words, i, feed);
    } else if (name == QLatin1String(".") || name == QLatin1String("source")) {
        const QString file = i + 1 < words.size() ? words.at(i + 1) : QString();
        if (holdsPlaceholder(file)) {
            // A file named, or written by a process substitution, from the value.
            verdict.refusal = shellReadingInput();
        } else if (mayBeInput(file)) {
            verdict.fedRefusal = shellReadingInput();
        }
    } else if (const Interpreter *interpreter = interpreterNamed(name)) {
        verdict = judgeInterpreter(*interpreter, name, words, i, feed);
    } else if (treatsOperandsAsData(name)) {
        // "grep -qi python %0": a word naming an interpreter is a pattern,
        // a tag or a text here, and the file after it is searched, not run.
    } else {
        verdict = judgeOperands(words, i, feed);
    }
    return verdict;
}
}

// For NAME=value, NAME+=value and NAME[subscript]=value: the index of the
// operator ('=' or "+="), or -1 when word is no assignment.
qsizetype assignmentOperator(QStringView word)
{
    if (word.isEmpty() || !isNameStart(word.front())) {
        return -1;
    }
    qsizetype i = 1;
    while (i < word.size() && isNameChar(word.at(i))) {
        ++i;
    }
    if (i < word.size() && word.at(i) == QLatin1Char('[')) {
        const qsizetype close = word.indexOf(QLatin1String("]="), i);
        const qsizetype appendingClose = word.indexOf(QLatin1String("]+="), i);
        if (close < 0 && appendingClose < 0) {
            return -1;
        }
        i = (close < 0 || (appendingClose >= 0 && appendingClose < close)) ? appendingClose + 1 : close + 1;
    }
    if (word.mid(i).startsWith(QLatin1String("+="))) {
        return i;
    }
    return i < word.size() && word.at(i) == QLatin1Char('=') ? i : -1;
}

// Whether words[from] to words[to - 1] (to the end when to is -1) hold one.
bool anyHoldsPlaceholder(const QStringList &words, qsizetype from, qsizetype to)
{
    const qsizetype end = to < 0 ? words.size() : std::min(to, words.size());
    return std::any_of(words.cbegin() + std::min(from, end), words.cbegin() + end, [](const QString &word) {
        return holdsPlaceholder(word);
    });
}

// Why a placeholder may not flow into a program that runs what it reads.
QString shellReadingInput()
{
    return QStringLiteral("a shell reading its program from standard input");
}

// Whether the simple command surely leaves its standard input unread: the
// programs that print what they are asked, never what they read.
bool readsNoInput(const QStringList &words)
{
    static const QStringList programs =
        u"echo printf date hostname basename dirname pwd id whoami uname true false test [ : type which getconf nproc seq stat readlink realpath"_s
            .split(u' ');
    qsizetype i = 0;
    while (i < words.size() && assignmentOperator(words.at(i)) >= 0) {
        ++i;
    }
    if (i >= words.size() || !isLiteral(words.at(i))) {
        return i >= words.size();
    }
    const QString name = baseName(words.at(i));
    if (name == QLatin1String("command")) {
        const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(u""));
        return parsed.flags.contains(QLatin1Char('v')) || parsed.flags.contains(QLatin1Char('V'));
    }
    return programs.contains(name);
}

// A simple command as read: assignments first, then the command word.
Verdict judgeCommand(const QStringList &words)
{
    qsizetype i = 0;
    for (; i < words.size() && assignmentOperator(words.at(i)) >= 0; ++i) {
        if (QString refusal = checkAssignment(words.at(i)); !refusal.isEmpty()) {
            return refusedFor(refusal);
        }
    }
    return judge(words, i, Feed{});
}

// The words of a [[ ... ]]: bash evaluates the operands of an arithmetic
// comparison, and the name of a -v test, as arithmetic.
QString judgeConditional(const QStringList &words)
{
    static const QStringList arithmetic = u"-eq -ne -lt -le -gt -ge"_s.split(u' ');
    const bool evaluates = std::any_of(words.cbegin(), words.cend(), [](const QString &word) {
        return arithmetic.contains(word);
    });
    if (evaluates && anyHoldsPlaceholder(words, 0)) {
        return QStringLiteral("arithmetic");
    }
    return checkTestedName(words, 0);
}
}
