#include "filters/shellplaceholders_p.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

using namespace Travik;
using namespace Qt::StringLiterals;

// Quoted, the value is neither split nor globbed, and in a case pattern or
// after ${x#...} it matches literally.
QString Travik::quotedShellReference(const QString &variable)
{
    return QLatin1String("\"${") + variable + QLatin1String("}\"");
}

namespace
{
// In the text kept of a word (its quotes removed), what an expansion stands
// for: its value is not known when the command is read, so no name compares
// equal to it, and a placeholder stays visible wherever it ends up.
constexpr QChar kExpansion(0xE000);
constexpr QChar kPlaceholder(0xE001);

bool holdsPlaceholder(QStringView word)
{
    return word.contains(kPlaceholder);
}

bool isLiteral(QStringView word)
{
    return !word.contains(kExpansion) && !holdsPlaceholder(word);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Characters that end an unquoted word.
bool isDelimiter(QChar c)
{
    return isBlank(c) || c == QLatin1Char('\n') || QStringView(u";&|()<>").contains(c);
}

bool isNameChar(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
}

bool isNameStart(QChar c)
{
    return isNameChar(c) && !c.isDigit();
}

// ---------------------------------------------------------------------------
// What a command does with its words, judged from the words as the shell
// sees them once quotes are removed.

// Everything a finished command asks of the scan.
struct Verdict {
    QString refusal; // why none of its placeholders may run; empty when they may
    // Set when the program the command runs may come from what flows into it
    // (standard input, or the words xargs and find put into it): the reason
    // to give when a placeholder can get there.
    QString fedRefusal;
    bool fed = false; // xargs or find may put what they read or find into its program
    bool integer = false; // gives a variable the integer attribute
    bool lost = false; // later lines may not read as they are written (aliases)
    // For a shell or interpreter: the word naming its script, or holding its
    // program, when no option gave one; -1 otherwise.
    qsizetype operand = -1;
};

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
    QStringList arguments; // the arguments of argument letters, in order, as "<letter><argument>"
    QStringList files; // the program files named by options
};

ParsedOptions parseOptions(const QStringList &words, qsizetype start, const OptionRules &rules)
{
    ParsedOptions parsed;
    qsizetype i = start;
    const auto program = [&parsed](QStringView text) {
        parsed.programOption = true;
        parsed.programHoldsPlaceholder = parsed.programHoldsPlaceholder || holdsPlaceholder(text);
        parsed.program = text.toString();
    };
    while (i < words.size()) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--")) {
            ++i;
            break;
        }
        if (word.startsWith(QLatin1String("--"))) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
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

// Whether words[from] to words[to - 1] (to the end when to is -1) hold one.
bool anyHoldsPlaceholder(const QStringList &words, qsizetype from, qsizetype to = -1)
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
            i += word == QLatin1String("--rcfile") || word == QLatin1String("--init-file") ? 2 : 1;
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
struct Interpreter {
    QString refusal;
    bool programOperand; // the first operand is the program unless an option gave one
    OptionRules rules;
    Input input = Input::Script;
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
    static const Interpreter perl{QStringLiteral("perl -e program"), false, {.argumentLetters = u"I", .attachedLetters = u"MmxiCdDV", .programLetters = u"eE", .numberLetters = u"l0"}};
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
    static const Interpreter editor{QStringLiteral("editor commands"), false, {.argumentLetters = u"pcSTwiu"}, Input::Always};
    static const Interpreter at{QStringLiteral("at job"), false, {.argumentLetters = u"qtuM", .fileLetters = u"f"}, Input::UnlessFile};
    static const Interpreter script{
        QStringLiteral("sh -c program text"), false, {.argumentLetters = u"IOBTEm", .programLetters = u"c", .programLongs = {u"command"_s}}, Input::UnlessProgram};
    static const Interpreter sqlite{QStringLiteral("sqlite3 -cmd command"), false, {}, Input::Sql};
    static const QHash<QString, const Interpreter *> named = {
        {u"awk"_s, &awk},         {u"gawk"_s, &awk},       {u"mawk"_s, &awk},     {u"nawk"_s, &awk},     {u"busybox-awk"_s, &awk},
        {u"sed"_s, &sed},         {u"perl"_s, &perl},      {u"python"_s, &python}, {u"python2"_s, &python}, {u"python3"_s, &python},
        {u"ruby"_s, &ruby},       {u"php"_s, &php},        {u"node"_s, &node},    {u"nodejs"_s, &node},  {u"lua"_s, &lua},
        {u"luajit"_s, &lua},      {u"tclsh"_s, &tcl},      {u"wish"_s, &tcl},     {u"expect"_s, &expect}, {u"dc"_s, &dc},
        {u"m4"_s, &m4},           {u"ed"_s, &editor},      {u"red"_s, &editor},   {u"ex"_s, &editor},    {u"at"_s, &at},
        {u"batch"_s, &at},        {u"script"_s, &script},  {u"sqlite3"_s, &sqlite},
    };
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

// sqlite3 takes its options with one dash; -cmd runs its argument.
Verdict judgeSqlite(const Interpreter &interpreter, const QStringList &words, qsizetype i)
{
    static const QStringList argumentOptions = u"init separator newline nullvalue vfs maxsize mmap lookaside pagecache heap escape"_s.split(u' ');
    Verdict verdict;
    qsizetype operands = 0;
    for (++i; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (word.size() > 1 && word.front() == QLatin1Char('-') && operands == 0) {
            const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
            if (name == QLatin1String("cmd") && i + 1 < words.size() && holdsPlaceholder(words.at(i + 1))) {
                verdict.refusal = interpreter.refusal;
            }
            i += name == QLatin1String("cmd") || argumentOptions.contains(name) ? 1 : 0;
            continue;
        }
        ++operands;
    }
    if (operands < 2) {
        verdict.fedRefusal = QStringLiteral("sqlite3 reading its program from standard input");
    }
    return verdict;
}

Verdict judgeInterpreter(const Interpreter &interpreter, const QString &name, const QStringList &words, qsizetype i, const Feed &feed)
{
    if (interpreter.input == Input::Sql) {
        return judgeSqlite(interpreter, words, i);
    }
    const ParsedOptions parsed = parseOptions(words, i + 1, interpreter.rules);
    const bool given = parsed.programOption || parsed.programFile;
    const bool operandIsProgram = interpreter.programOperand && !given;
    const bool hasOperand = parsed.operand < words.size();
    Verdict verdict;
    // The first operand names its script (or is its program) unless an
    // option gave one: a value there chooses the program, or an option.
    const bool scriptOperand = !given && (operandIsProgram || interpreter.input == Input::Script);
    if (parsed.programHoldsPlaceholder || (scriptOperand && hasOperand && holdsPlaceholder(words.at(parsed.operand)))) {
        verdict.refusal = interpreter.refusal;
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

Verdict judge(const QStringList &words, qsizetype i, Feed feed);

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

// The terminal emulators that run the words after -e.
bool isTerminal(const QString &name)
{
    static const QStringList terminals = u"xterm uxterm x-terminal-emulator urxvt rxvt konsole"_s.split(u' ');
    return terminals.contains(name);
}

// The command word at words[i] and its arguments; feed tells whether xargs or
// find runs it with words of their own.
Verdict judge(const QStringList &words, qsizetype i, Feed feed)
{
    // The wrappers that run their operands as a command; "--" ends their options.
    while (i < words.size()) {
        if (!isLiteral(words.at(i))) {
            return {}; // a command named by an expansion: nothing is known of it
        }
        const QString name = baseName(words.at(i));
        if (name == QLatin1String("command") || name == QLatin1String("builtin") || name == QLatin1String("nohup")) {
            i = parseOptions(words, i + 1, withArguments(u"")).operand;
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
            // -S splits its argument into the words of the command to run.
            const ParsedOptions parsed = parseOptions(
                words, i + 1, {.argumentLetters = u"uC", .programLetters = u"S", .argumentLongs = {u"unset"_s, u"chdir"_s}, .programLongs = {u"split-string"_s}});
            if (parsed.programHoldsPlaceholder) {
                return refusedFor(QStringLiteral("env -S command line"));
            }
            if (parsed.programOption && feed.active && (!feed.known || mayReplace(feed, words, parsed.operand - 1))) {
                // xargs or find put what they read or find into that line.
                Verdict verdict;
                verdict.fedRefusal = shellReadingInput();
                verdict.fed = true;
                return verdict;
            }
            if (parsed.programOption && isLiteral(parsed.program)) {
                // The command it runs: the split line, then its operands.
                static const QRegularExpression blanks(QStringLiteral("[ \t\n]+"));
                Feed split = feed;
                split.start = 0;
                return judge(parsed.program.split(blanks, Qt::SkipEmptyParts) + words.mid(parsed.operand), 0, split);
            }
            i = parsed.operand;
            for (; i < words.size() && assignmentOperator(words.at(i)) >= 0; ++i) {
                if (QString refusal = checkAssignment(words.at(i)); !refusal.isEmpty()) {
                    return refusedFor(refusal);
                }
            }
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
    } else {
        verdict = judgeOperands(words, i, feed);
    }
    return verdict;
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

// ---------------------------------------------------------------------------
// The scan.

enum class Quote {
    None,
    Single,
    Double,
    AnsiC, // $'...', where a backslash escapes and bash alone knows the form
};

// How the value of a placeholder is written where it stands.
enum class Place {
    Unquoted,
    DoubleQuoted,
    SingleQuoted,
    Refused, // no quoting keeps the value data here
    Operator, // a '%' here is shell syntax, never a placeholder
};

QString reference(const QString &variable, Place place)
{
    const QString expansion = QLatin1String("${") + variable + QLatin1Char('}');
    switch (place) {
    case Place::SingleQuoted:
        // Closes the quotes, expands in double quotes, opens them again: the
        // rest of the user's text reads as before.
        return QLatin1String("'\"") + expansion + QLatin1String("\"'");
    case Place::DoubleQuoted:
        return expansion;
    case Place::Unquoted:
    case Place::Refused:
    case Place::Operator:
        break;
    }
    return Travik::quotedShellReference(variable);
}

struct HereDocument {
    QString delimiter;
    bool stripTabs = false;
    bool quoted = false; // the body is taken literally
    QString feeds; // why not, when a shell or interpreter may read the body as its program
};

struct CaseClause {
    enum State {
        Subject, // between "case" and "in"
        Pattern, // before a pattern's ')'
        Body, // the commands of a pattern
    } state;
    int depth; // the parenthesis depth of the frame at "case"
};

struct Frame {
    enum Kind {
        Top,
        Paren, // $( ... ), <( ... ) and >( ... )
        Brace, // ${ ... }
        Arith, // $(( ... )) and (( ... ))
        ArithBracket, // $[ ... ]
        Body, // a here-document body
    };
    explicit Frame(Kind frameKind)
        : kind(frameKind)
    {
    }

    Kind kind;
    qsizetype start = 0;
    Quote quote = Quote::None;
    int depth = 0; // open parentheses (or brackets) inside the frame
    bool holdsPlaceholder = false; // a placeholder stands in it, however deep

    // Command lists (Top, Paren).
    bool commandStart = true;
    QString word; // the word being read, its quotes removed
    bool wordActive = false;
    bool wordPlain = true; // no quotes, escapes or expansions: may be a reserved word
    QStringList words; // of the command being read
    int placeholdersBefore = 0; // placeholders in the text before that command
    bool hereStringPlaceholder = false; // in a here-string of that command
    enum class Redirect {
        None,
        Target,
        HereString,
    } redirect = Redirect::None; // what the next word is for
    bool conditional = false; // inside [[ ... ]]
    bool arrayList = false; // inside NAME=( ... )
    bool functionName = false; // after "function"
    bool afterFor = false; // "for" or "select" was the last word
    bool afterTime = false; // "time" was the last word
    bool pipeOpen = false; // a '|' waits for its next command
    QString lineFeeds; // set when a shell or interpreter on this line may read its program from standard input
    std::vector<CaseClause> cases;
    std::deque<HereDocument> pending; // bodies that start at the next newline

    // Brace.
    enum class BraceState {
        Name,
        AfterName,
        Subscript,
        Offset,
        Word,
    } brace = BraceState::Name;
    bool nameStarted = false;
    bool inDoubleQuotes = false;
    bool ambiguous = false; // single quotes whose meaning differs by shell

    // Body.
    HereDocument document;
    // The innermost here-document body this frame stands in (its index in
    // the frames), or -1: its lines are read before anything in it is parsed.
    qsizetype bodyIndex = -1;

    bool isCommandList() const
    {
        return kind == Top || kind == Paren;
    }

    bool inPattern() const
    {
        return !cases.empty() && cases.back().state == CaseClause::Pattern && cases.back().depth == depth;
    }
};

QString hereDocumentFedToShell()
{
    return QStringLiteral("a here-document fed to a shell");
}

// Why a placeholder may not stand after, or flow into, a here-document that
// dash and bash end at different lines.
QString hereDocumentEnd()
{
    return QStringLiteral("a here-document end that dash and bash read differently");
}

// What the scans of one command line share, the scans of `...` bodies
// included.
struct Shared {
    Shared(const QRegularExpression &matching, const std::function<QString(const QRegularExpressionMatch &)> &naming)
        : pattern(matching)
        , variableFor(naming)
    {
    }

    const QRegularExpression &pattern;
    const std::function<QString(const QRegularExpressionMatch &)> &variableFor;
    QString refusal;
    bool refused = false;
    int placeholders = 0;
    bool integer = false; // a variable was given the integer attribute
    bool lost = false; // the scan no longer knows where it stands
    // dash and bash end a here-document at different lines: what follows,
    // and what flowed into it, reads differently in each.
    bool desync = false;

    void refuse(const QString &reason)
    {
        if (!refused) {
            refused = true;
            refusal = reason;
        }
    }
};

// The text inside `...` as the shell parses it: a backslash before '$', '`'
// and '\' (and '"' when the backquotes stand in double quotes) is removed
// first.
QString unescapeBackquoted(QStringView raw, bool inDoubleQuotes)
{
    QString inner;
    inner.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar next = raw.at(i + 1);
            if (QStringView(u"$`\\").contains(next) || (inDoubleQuotes && next == QLatin1Char('"'))) {
                inner += next;
                ++i;
                continue;
            }
        }
        inner += c;
    }
    return inner;
}

// The inverse: text that reads as inner once the backslashes are removed.
QString escapeBackquoted(QStringView inner, bool inDoubleQuotes)
{
    QString raw;
    raw.reserve(inner.size() + inner.size() / 8);
    for (const QChar c : inner) {
        if (QStringView(u"$`\\").contains(c) || (inDoubleQuotes && c == QLatin1Char('"'))) {
            raw += QLatin1Char('\\');
        }
        raw += c;
    }
    return raw;
}

class Scanner
{
public:
    Scanner(const QString &command, Shared &shared)
        : mCommand(command)
        , mShared(shared)
        // Checked once here: Qt would check the whole text again on every match.
        , mMatchOptions(QStringView(command).isValidUtf16() ? QRegularExpression::AnchorAtOffsetMatchOption | QRegularExpression::DontCheckSubjectStringMatchOption
                                                            : QRegularExpression::AnchorAtOffsetMatchOption)
    {
        mResult.reserve(command.size());
        mFrames.emplace_back(Frame::Top);
        mFrames.back().placeholdersBefore = shared.placeholders;
    }

    // True when a placeholder stands anywhere in the scanned text.
    bool holdsAnyPlaceholder() const
    {
        return mHoldsPlaceholder;
    }

    std::optional<QString> run()
    {
        while (mPos < mCommand.size() && !mShared.refused) {
            const Frame &frame = mFrames.back();
            if (frame.bodyIndex >= 0 && mPos != mCheckedLine && atBodyLineStart(mPos, mFrames.at(frame.bodyIndex))) {
                mCheckedLine = mPos;
                if (hereDocumentLine()) {
                    continue;
                }
            }
            if (joins() && continuationAt(mPos)) {
                // Removed before the shell reads any word or operator.
                take(2);
                continue;
            }
            if (at() == QLatin1Char('%') && placeholder()) {
                continue;
            }
            step();
        }
        if (!mShared.refused) {
            finishLine();
        }
        if (mShared.refused) {
            return std::nullopt;
        }
        return mResult;
    }

private:
    const QString &mCommand;
    Shared &mShared;
    const QRegularExpression::MatchOptions mMatchOptions;
    QString mResult;
    qsizetype mPos = 0;
    std::vector<Frame> mFrames;
    bool mHoldsPlaceholder = false;

    qsizetype mCheckedLine = -1; // the last body line start checked for a delimiter

    bool continuationAt(qsizetype index) const
    {
        return index + 1 < mCommand.size() && mCommand.at(index) == QLatin1Char('\\') && mCommand.at(index + 1) == QLatin1Char('\n');
    }

    // Whether a backslash and newline here join two lines, as they do
    // everywhere but in single quotes, $'...' and a quoted here-document.
    bool joins() const
    {
        const Frame &frame = mFrames.back();
        if (frame.kind == Frame::Body) {
            return !frame.document.quoted;
        }
        return frame.quote != Quote::Single && frame.quote != Quote::AnsiC;
    }

    // The index in the text of the character count characters ahead, the
    // line continuations between them skipped where they join lines; with
    // skipLast also those after the last one.
    qsizetype ahead(qsizetype count, bool skipLast) const
    {
        const bool joining = joins();
        qsizetype index = mPos;
        bool escaping = false; // the character before escapes the one at index
        for (qsizetype k = 0; k < count && index < mCommand.size(); ++k) {
            escaping = !escaping && mCommand.at(index) == QLatin1Char('\\');
            ++index;
            if (joining && !escaping && (skipLast || k + 1 < count)) {
                while (continuationAt(index)) {
                    index += 2;
                }
            }
        }
        return std::min(index, mCommand.size());
    }

    QChar at(qsizetype offset = 0) const
    {
        if (offset == 1 && mPos + 1 < mCommand.size() && mCommand.at(mPos + 1) != QLatin1Char('\\')) {
            return mCommand.at(mPos + 1); // no continuation can start there
        }
        const qsizetype index = offset == 0 ? mPos : ahead(offset, true);
        return index < mCommand.size() ? mCommand.at(index) : QChar();
    }

    void take(qsizetype count = 1)
    {
        if (count == 1 && mPos < mCommand.size()) {
            mResult += mCommand.at(mPos++);
            return;
        }
        const qsizetype end = ahead(count, false);
        mResult += QStringView(mCommand).mid(mPos, end - mPos);
        mPos = end;
    }

    // Whether a line of the body starts at index: in an unquoted body a
    // backslash before the newline joins the lines, as dash and bash read it.
    bool atBodyLineStart(qsizetype index, const Frame &body) const
    {
        if (index == body.start) {
            return true;
        }
        if (index == 0 || mCommand.at(index - 1) != QLatin1Char('\n')) {
            return false;
        }
        if (body.document.quoted) {
            return true;
        }
        qsizetype backslashes = 0;
        while (index - 2 - backslashes >= 0 && mCommand.at(index - 2 - backslashes) == QLatin1Char('\\')) {
            ++backslashes;
        }
        return backslashes % 2 == 0;
    }

    // Whether bash ends the body at the line starting at index: it joins
    // continued lines first, and inside $( ), <( ) and >( ) it also ends a
    // body at a line that starts with the delimiter and holds a ')' later.
    bool bashEndsBody(qsizetype index, qsizetype bodyIndex) const
    {
        const Frame &body = mFrames.at(bodyIndex);
        const QString &delimiter = body.document.delimiter;
        QString line;
        while (index < mCommand.size() && mCommand.at(index) != QLatin1Char('\n')) {
            if (!body.document.quoted && mCommand.at(index) == QLatin1Char('\\') && index + 1 < mCommand.size()) {
                if (mCommand.at(index + 1) != QLatin1Char('\n')) {
                    line += mCommand.at(index);
                    line += mCommand.at(index + 1);
                }
                index += 2;
                continue;
            }
            line += mCommand.at(index++);
        }
        QStringView text(line);
        if (body.document.stripTabs) {
            while (text.startsWith(QLatin1Char('\t'))) {
                text = text.mid(1);
            }
        }
        if (text == delimiter) {
            return true;
        }
        const bool inSubstitution = bodyIndex > 0 && mFrames.at(bodyIndex - 1).kind == Frame::Paren;
        return inSubstitution && text.startsWith(delimiter) && text.mid(delimiter.size()).contains(QLatin1Char(')'));
    }

    // True (and the placeholder written) when one starts at '%'.
    bool placeholder()
    {
        const auto [place, reason] = currentPlace();
        if (place == Place::Operator) {
            return false;
        }
        const QRegularExpressionMatch match = mShared.pattern.match(mCommand, mPos, QRegularExpression::NormalMatch, mMatchOptions);
        if (!match.hasMatch()) {
            return false;
        }
        if (place == Place::Refused) {
            mShared.refuse(reason);
            return true;
        }
        const QString variable = mShared.variableFor(match);
        if (!variable.isEmpty()) {
            mResult += reference(variable, place);
        }
        mPos += match.capturedLength();
        // Where the value ends up is judged by where the placeholder stands,
        // whether or not it has a value this time.
        ++mShared.placeholders;
        land(true);
        return true;
    }

    // An expansion ends in the current frame: a placeholder, or the result
    // of a substitution that holds one (holding) or not.
    void land(bool holding)
    {
        Frame &frame = mFrames.back();
        if (holding) {
            frame.holdsPlaceholder = true;
            mHoldsPlaceholder = true;
        }
        switch (frame.kind) {
        case Frame::Top:
        case Frame::Paren:
            startWord(frame);
            frame.wordPlain = false;
            frame.word += holding ? kPlaceholder : kExpansion;
            break;
        case Frame::Brace:
            if (holding && frame.brace == Frame::BraceState::Subscript) {
                mShared.refuse(QStringLiteral("an array subscript"));
            } else if (holding && frame.brace != Frame::BraceState::Word) {
                mShared.refuse(QStringLiteral("arithmetic"));
            }
            break;
        case Frame::Arith:
        case Frame::ArithBracket:
            if (holding) {
                mShared.refuse(QStringLiteral("arithmetic"));
            }
            break;
        case Frame::Body:
            if (holding && !frame.document.feeds.isEmpty()) {
                mShared.refuse(frame.document.feeds);
            }
            break;
        }
    }

    void push(Frame::Kind kind, qsizetype length)
    {
        Frame &owner = mFrames.back();
        if (owner.isCommandList()) {
            startWord(owner);
            owner.wordPlain = false;
        }
        const bool inDoubleQuotes = owner.quote == Quote::Double || owner.kind == Frame::Body;
        // In a here-document body quotes are text, yet in ${x#"a"} bash takes
        // them as quotes: no spot of such a word is certain.
        const bool ambiguous = owner.kind == Frame::Body;
        take(length);
        Frame frame(kind);
        frame.start = mPos;
        frame.placeholdersBefore = mShared.placeholders;
        frame.inDoubleQuotes = inDoubleQuotes;
        frame.ambiguous = ambiguous;
        frame.bodyIndex = owner.kind == Frame::Body ? qsizetype(mFrames.size()) - 1 : owner.bodyIndex;
        mFrames.push_back(std::move(frame));
    }

    void pushBody(const HereDocument &document)
    {
        Frame frame(Frame::Body);
        frame.start = mPos;
        frame.document = document;
        frame.bodyIndex = qsizetype(mFrames.size());
        mFrames.push_back(std::move(frame));
    }

    // Starts the body of the next here-document that the owner's line
    // announced, if any.
    void startPendingBody(Frame &owner)
    {
        if (owner.pending.empty()) {
            return;
        }
        const HereDocument document = owner.pending.front();
        owner.pending.pop_front();
        pushBody(document);
    }

    void pop(qsizetype length)
    {
        take(length);
        if (!mFrames.back().pending.empty()) {
            // A here-document whose body would follow a newline outside the
            // substitution that names it.
            mShared.lost = true;
        }
        const bool holding = mFrames.back().holdsPlaceholder;
        mFrames.pop_back();
        land(holding);
    }

    // The end of the text: the command being read is complete.
    void finishLine()
    {
        Frame &frame = mFrames.back();
        if (frame.isCommandList()) {
            finishWord(frame);
            endCommand(frame);
        }
        if (!frame.pending.empty() || mFrames.size() > 1) {
            // Bodies never given, or substitutions never closed: the shell
            // refuses the text, or reads it otherwise than the scan did.
            mShared.lost = true;
        }
    }

    std::pair<Place, QString> currentPlace() const
    {
        const Frame &frame = mFrames.back();
        const QString unknown = QStringLiteral("a construct the scan cannot follow");
        if (mShared.desync) {
            return {Place::Refused, hereDocumentEnd()};
        }
        if (mShared.lost) {
            return {Place::Refused, unknown};
        }
        switch (frame.kind) {
        case Frame::Body:
            if (frame.document.quoted) {
                return {Place::Refused, QStringLiteral("a quoted here-document")};
            }
            if (!frame.document.feeds.isEmpty()) {
                return {Place::Refused, frame.document.feeds};
            }
            return {Place::DoubleQuoted, {}};
        case Frame::Arith:
        case Frame::ArithBracket:
            return {Place::Refused, QStringLiteral("arithmetic")};
        case Frame::Brace:
            if (frame.brace == Frame::BraceState::AfterName || (frame.brace == Frame::BraceState::Name && frame.nameStarted)) {
                return {Place::Operator, {}};
            }
            if (frame.brace == Frame::BraceState::Subscript) {
                return {Place::Refused, QStringLiteral("an array subscript")};
            }
            if (frame.brace == Frame::BraceState::Offset) {
                return {Place::Refused, QStringLiteral("arithmetic")};
            }
            if (frame.brace != Frame::BraceState::Word || frame.ambiguous) {
                return {Place::Refused, unknown};
            }
            break;
        case Frame::Top:
        case Frame::Paren:
            break;
        }
        switch (frame.quote) {
        case Quote::None:
            return {Place::Unquoted, {}};
        case Quote::Double:
            return {Place::DoubleQuoted, {}};
        case Quote::Single:
            // Single quotes inside a double-quoted ${...} were refused above
            // (the frame is ambiguous).
            return {Place::SingleQuoted, {}};
        case Quote::AnsiC:
            break;
        }
        return {Place::Refused, QStringLiteral("$'...' quotes")};
    }

    void step()
    {
        switch (mFrames.back().kind) {
        case Frame::Top:
        case Frame::Paren:
            commandListStep();
            break;
        case Frame::Brace:
            braceStep();
            break;
        case Frame::Arith:
        case Frame::ArithBracket:
            arithStep();
            break;
        case Frame::Body:
            bodyStep();
            break;
        }
    }

    // '$' outside single quotes: the expansions that open a frame.
    void dollar(bool ansiQuotes)
    {
        const QChar next = at(1);
        Frame &frame = mFrames.back();
        if (next == QLatin1Char('(')) {
            if (at(2) == QLatin1Char('(')) {
                push(Frame::Arith, 3);
            } else {
                push(Frame::Paren, 2);
            }
        } else if (next == QLatin1Char('{')) {
            push(Frame::Brace, 2);
        } else if (next == QLatin1Char('[')) {
            push(Frame::ArithBracket, 2);
        } else if (next == QLatin1Char('\'') && ansiQuotes) {
            startWord(frame);
            frame.wordPlain = false;
            take(2);
            frame.quote = Quote::AnsiC;
        } else if (isNameStart(next) || QStringView(u"@*#?$!-0123456789").contains(next)) {
            // A parameter: its value is not known here.
            qsizetype length = 2;
            while (isNameStart(next) && isNameChar(at(length))) {
                ++length;
            }
            take(length);
            land(false);
        } else {
            appendToWord(frame, QLatin1Char('$'));
            take();
        }
    }

    // `...`: the body is scanned as the command text it is once the shell has
    // removed its backslashes, then written back with them.
    void backquote()
    {
        Frame &owner = mFrames.back();
        // Only where the backquotes stand right inside double quotes does \"
        // lose its backslash in both shells.
        const bool inDoubleQuotes = owner.quote == Quote::Double;
        qsizetype end = mPos + 1;
        while (end < mCommand.size() && mCommand.at(end) != QLatin1Char('`')) {
            end += mCommand.at(end) == QLatin1Char('\\') ? 2 : 1;
        }
        if (end >= mCommand.size()) {
            mShared.lost = true;
            take();
            return;
        }
        if (owner.isCommandList()) {
            startWord(owner);
            owner.wordPlain = false;
        }
        if (owner.bodyIndex >= 0) {
            // bash reads the lines of the body before the backquotes.
            for (qsizetype k = mPos + 1; k <= end; ++k) {
                if (mCommand.at(k - 1) == QLatin1Char('\n') && atBodyLineStart(k, mFrames.at(owner.bodyIndex)) && bashEndsBody(k, owner.bodyIndex)) {
                    mShared.desync = true;
                }
            }
        }
        const QStringView raw = QStringView(mCommand).mid(mPos + 1, end - mPos - 1);
        // In a here-document body or a double-quoted ${...} word, dash
        // removes the backslash of \" and bash keeps it.
        const bool ambiguous = (owner.kind == Frame::Body || (owner.kind == Frame::Brace && owner.inDoubleQuotes)) && raw.contains(QLatin1String("\\\""));
        const QString inner = unescapeBackquoted(raw, inDoubleQuotes);
        Scanner scanner(inner, mShared);
        const std::optional<QString> scanned = scanner.run();
        if (!scanned) {
            return;
        }
        if (ambiguous && scanner.holdsAnyPlaceholder()) {
            mShared.refuse(QStringLiteral("a construct the scan cannot follow"));
            return;
        }
        mResult += QLatin1Char('`') + escapeBackquoted(*scanned, inDoubleQuotes) + QLatin1Char('`');
        mPos = end + 1;
        land(scanner.holdsAnyPlaceholder());
    }

    // A character outside single quotes: '$' and '`' open an expansion, any
    // other is text.
    void takeExpanding()
    {
        if (at() == QLatin1Char('$')) {
            dollar(false);
        } else if (at() == QLatin1Char('`')) {
            backquote();
        } else {
            take();
        }
    }

    // Inside double quotes of a ${...} word.
    void doubleQuotedStep()
    {
        const QChar c = at();
        if (c == QLatin1Char('\\')) {
            take(2);
        } else if (c == QLatin1Char('"')) {
            take();
            mFrames.back().quote = Quote::None;
        } else {
            takeExpanding();
        }
    }

    // True (and the quote taken) when c opens or closes single quotes.
    bool singleQuotedStep(Frame &frame)
    {
        const QChar c = at();
        if (frame.quote == Quote::AnsiC && c == QLatin1Char('\\')) {
            take(2);
            return true;
        }
        if (frame.quote == Quote::Single || frame.quote == Quote::AnsiC) {
            if (c == QLatin1Char('\'')) {
                frame.quote = Quote::None;
            }
            take();
            return true;
        }
        return false;
    }

    // Words of command lists.

    static void startWord(Frame &frame)
    {
        frame.wordActive = true;
    }

    static void appendToWord(Frame &frame, QChar c)
    {
        if (frame.isCommandList()) {
            frame.wordActive = true;
            frame.word += c;
        }
    }

    // The word being read ends: reserved words change how the rest reads,
    // any other joins the command.
    void finishWord(Frame &frame)
    {
        if (!frame.wordActive) {
            return;
        }
        const QString text = std::exchange(frame.word, QString());
        const bool plain = std::exchange(frame.wordPlain, true);
        frame.wordActive = false;
        frame.pipeOpen = false;
        if (frame.redirect != Frame::Redirect::None) {
            // A file name, or a here-string: that one is read by the command.
            frame.hereStringPlaceholder = frame.hereStringPlaceholder || (frame.redirect == Frame::Redirect::HereString && holdsPlaceholder(text));
            frame.redirect = Frame::Redirect::None;
            return;
        }
        if (frame.arrayList) {
            // ([subscript]=value ...): bash evaluates the subscript.
            if (text.startsWith(QLatin1Char('[')) && holdsPlaceholder(QStringView(text).left(text.indexOf(QLatin1String("]="))))) {
                mShared.refuse(QStringLiteral("an array subscript"));
            }
            return;
        }
        if (frame.conditional) {
            if (plain && text == QLatin1String("]]")) {
                frame.conditional = false;
                if (QString refusal = judgeConditional(frame.words); !refusal.isEmpty()) {
                    mShared.refuse(refusal);
                }
                frame.words.clear();
            } else {
                frame.words.append(text);
            }
            return;
        }
        if (frame.functionName) {
            frame.functionName = false;
            frame.commandStart = true;
            return;
        }
        CaseClause *clause = frame.cases.empty() ? nullptr : &frame.cases.back();
        if (clause && clause->state == CaseClause::Subject) {
            if (plain && text == QLatin1String("in")) {
                clause->state = CaseClause::Pattern;
                frame.commandStart = true;
            }
            return;
        }
        if (std::exchange(frame.afterTime, false) && plain && (text == QLatin1String("-p") || text == QLatin1String("--"))) {
            // An option of the reserved word, or the end of its options; the command follows.
            frame.afterTime = text == QLatin1String("-p");
            return;
        }
        const bool atStart = frame.commandStart;
        frame.commandStart = false;
        frame.afterFor = false;
        if (atStart && plain && clause && text == QLatin1String("esac") && clause->depth == frame.depth) {
            frame.cases.pop_back();
            return;
        }
        if (atStart && clause && clause->state == CaseClause::Pattern) {
            return; // a pattern word, never a command
        }
        if (atStart && plain && frame.words.isEmpty()) {
            static const QStringList continuing = u"if then else elif while until do ! { time"_s.split(u' ');
            if (text == QLatin1String("case")) {
                frame.cases.push_back(CaseClause{CaseClause::Subject, frame.depth});
                return;
            }
            if (text == QLatin1String("[[")) {
                frame.conditional = true;
                return;
            }
            if (text == QLatin1String("function")) {
                frame.functionName = true;
                return;
            }
            if (continuing.contains(text)) {
                frame.commandStart = true;
                frame.afterTime = text == QLatin1String("time");
                return;
            }
            frame.afterFor = text == QLatin1String("for") || text == QLatin1String("select");
        }
        frame.words.append(text);
    }

    // The simple command being read ends.
    void endCommand(Frame &frame)
    {
        const Verdict verdict = judgeCommand(frame.words);
        if (!verdict.refusal.isEmpty()) {
            mShared.refuse(verdict.refusal);
        }
        if (!verdict.fedRefusal.isEmpty()) {
            // Whatever came before may flow into its standard input, and so
            // may the here-documents of its line.
            const bool upstream = frame.placeholdersBefore > 0 || frame.hereStringPlaceholder || (verdict.fed && anyHoldsPlaceholder(frame.words, 0));
            if (upstream) {
                mShared.refuse(verdict.fedRefusal);
            }
            if (frame.lineFeeds.isEmpty()) {
                frame.lineFeeds = verdict.fedRefusal == shellReadingInput() ? hereDocumentFedToShell() : QStringLiteral("a here-document fed to an interpreter");
            }
        }
        mShared.integer = mShared.integer || verdict.integer;
        mShared.lost = mShared.lost || verdict.lost;
        frame.words.clear();
        frame.placeholdersBefore = mShared.placeholders;
        frame.hereStringPlaceholder = false;
        frame.redirect = Frame::Redirect::None;
        frame.conditional = false;
        frame.arrayList = false;
        frame.functionName = false;
        frame.afterFor = false;
        frame.commandStart = true;
    }

    // Digits right before '<' or '>' name a file descriptor, not a word.
    void redirection(Frame &frame, qsizetype length, Frame::Redirect redirect)
    {
        const bool descriptor = frame.wordActive && frame.wordPlain && !frame.word.isEmpty()
            && std::all_of(frame.word.cbegin(), frame.word.cend(), [](QChar c) {
                   return c.isDigit();
               });
        if (descriptor) {
            frame.word.clear();
            frame.wordActive = false;
        } else {
            finishWord(frame);
        }
        take(length);
        frame.redirect = redirect;
    }

    // NAME=( or NAME+=( opens a list of array values.
    static bool opensArrayList(const Frame &frame)
    {
        const qsizetype op = frame.wordActive ? assignmentOperator(frame.word) : -1;
        return op >= 0 && frame.word.size() == op + (frame.word.at(op) == QLatin1Char('+') ? 2 : 1);
    }

    // After "name" (or "function name"): "()" with blanks allowed.
    qsizetype functionParentheses(const Frame &frame) const
    {
        if (frame.words.size() > 1) {
            return 0;
        }
        qsizetype offset = 1;
        while (isBlank(at(offset))) {
            ++offset;
        }
        return at(offset) == QLatin1Char(')') ? offset + 1 : 0;
    }

    void commandListStep()
    {
        Frame &frame = mFrames.back();
        const QChar c = at();
        const QChar next = at(1);
        switch (frame.quote) {
        case Quote::Single:
        case Quote::AnsiC:
            if (frame.quote == Quote::AnsiC && c == QLatin1Char('\\')) {
                appendToWord(frame, c);
                appendToWord(frame, next);
                take(2);
            } else if (c == QLatin1Char('\'')) {
                frame.quote = Quote::None;
                take();
            } else {
                appendToWord(frame, c);
                take();
            }
            return;
        case Quote::Double:
            if (c == QLatin1Char('\\')) {
                if (QStringView(u"$`\"\\").contains(next)) {
                    appendToWord(frame, next);
                } else if (next != QLatin1Char('\n')) {
                    appendToWord(frame, c);
                    appendToWord(frame, next);
                }
                take(2);
            } else if (c == QLatin1Char('"')) {
                frame.quote = Quote::None;
                take();
            } else if (c == QLatin1Char('$')) {
                dollar(false);
            } else if (c == QLatin1Char('`')) {
                backquote();
            } else {
                appendToWord(frame, c);
                take();
            }
            return;
        case Quote::None:
            break;
        }
        if (c == QLatin1Char('\\')) {
            if (next != QLatin1Char('\n')) {
                startWord(frame);
                frame.wordPlain = false;
                if (!next.isNull()) {
                    appendToWord(frame, next);
                }
            }
            take(2);
        } else if (c == QLatin1Char('\n')) {
            if (frame.arrayList) {
                finishWord(frame);
                take();
                return;
            }
            finishWord(frame);
            const bool pipeOpen = frame.pipeOpen;
            endCommand(frame);
            // A body announced on a line with a shell that reads its standard
            // input, or on a pipeline going on past the line, may be code.
            for (HereDocument &document : frame.pending) {
                document.feeds = frame.lineFeeds.isEmpty() && pipeOpen ? hereDocumentFedToShell() : frame.lineFeeds;
            }
            frame.lineFeeds.clear();
            frame.pipeOpen = pipeOpen;
            take();
            startPendingBody(frame);
        } else if (isBlank(c)) {
            finishWord(frame);
            take();
        } else if (c == QLatin1Char('#') && !frame.wordActive) {
            // A comment runs to the end of the line and is never run.
            const qsizetype end = mCommand.indexOf(QLatin1Char('\n'), mPos);
            take((end < 0 ? mCommand.size() : end) - mPos);
        } else if (frame.conditional && QStringView(u"()<>&|").contains(c)) {
            finishWord(frame);
            take();
        } else if (c == QLatin1Char(';')) {
            finishWord(frame);
            // ";;", ";&" and ";;&" end a case pattern's commands.
            const qsizetype length = next == QLatin1Char(';') ? (at(2) == QLatin1Char('&') ? 3 : 2) : (next == QLatin1Char('&') ? 2 : 1);
            take(length);
            if (length > 1 && !frame.cases.empty() && frame.cases.back().state == CaseClause::Body) {
                frame.cases.back().state = CaseClause::Pattern;
            }
            endCommand(frame);
        } else if (c == QLatin1Char('&') && next == QLatin1Char('>')) {
            redirection(frame, at(2) == QLatin1Char('>') ? 3 : 2, Frame::Redirect::Target);
        } else if (c == QLatin1Char('&') || c == QLatin1Char('|')) {
            finishWord(frame);
            const bool pipe = c == QLatin1Char('|') && next != QLatin1Char('|');
            take(next == c || (c == QLatin1Char('|') && next == QLatin1Char('&')) ? 2 : 1);
            endCommand(frame);
            frame.pipeOpen = pipe;
        } else if (c == QLatin1Char('(')) {
            if (frame.inPattern()) {
                finishWord(frame);
                take();
            } else if (opensArrayList(frame)) {
                finishWord(frame);
                frame.arrayList = true;
                take();
            } else if (!frame.wordActive && (frame.commandStart || frame.afterFor) && next == QLatin1Char('(')) {
                frame.afterFor = false;
                frame.commandStart = false;
                push(Frame::Arith, 2);
            } else {
                finishWord(frame);
                if (const qsizetype length = functionParentheses(frame)) {
                    // A function definition: its body is a command list.
                    take(length);
                    frame.words.clear();
                    frame.commandStart = true;
                    return;
                }
                endCommand(frame);
                take();
                ++frame.depth;
            }
        } else if (c == QLatin1Char(')')) {
            finishWord(frame);
            if (frame.arrayList) {
                frame.arrayList = false;
                take();
            } else if (frame.inPattern()) {
                take();
                frame.cases.back().state = CaseClause::Body;
                endCommand(frame);
            } else if (frame.kind == Frame::Paren && frame.depth == 0) {
                endCommand(frame);
                if (!mShared.refused) {
                    pop(1);
                }
            } else {
                endCommand(frame);
                take();
                frame.depth = std::max(0, frame.depth - 1);
                frame.commandStart = false;
            }
        } else if ((c == QLatin1Char('<') || c == QLatin1Char('>')) && next == QLatin1Char('(')) {
            // Process substitution (bash): a word naming a file the commands write or read.
            push(Frame::Paren, 2);
        } else if (c == QLatin1Char('<') && next == QLatin1Char('<')) {
            if (at(2) == QLatin1Char('<')) {
                redirection(frame, 3, Frame::Redirect::HereString);
            } else {
                redirection(frame, 0, Frame::Redirect::None);
                hereDocumentOperator(frame);
            }
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            const bool doubled = QStringView(u"<>&|").contains(next);
            redirection(frame, doubled ? 2 : 1, Frame::Redirect::Target);
        } else if (c == QLatin1Char('`')) {
            backquote();
        } else if (c == QLatin1Char('\'')) {
            startWord(frame);
            frame.wordPlain = false;
            frame.quote = Quote::Single;
            take();
        } else if (c == QLatin1Char('"')) {
            startWord(frame);
            frame.wordPlain = false;
            frame.quote = Quote::Double;
            take();
        } else if (c == QLatin1Char('$')) {
            dollar(true);
        } else {
            appendToWord(frame, c);
            take();
        }
    }
    // Takes the line continuations at the current position.
    void skipContinuations()
    {
        while (joins() && continuationAt(mPos)) {
            take(2);
        }
    }

    // "<<" or "<<-" and the delimiter word; the body follows the next newline.
    void hereDocumentOperator(Frame &frame)
    {
        HereDocument document;
        take(2);
        skipContinuations();
        if (at() == QLatin1Char('-')) {
            document.stripTabs = true;
            take();
        }
        skipContinuations();
        while (isBlank(at())) {
            take();
            skipContinuations();
        }
        while (mPos < mCommand.size() && !isDelimiter(at())) {
            const QChar c = at();
            if (continuationAt(mPos)) {
                take(2);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                document.quoted = true;
                take();
                while (mPos < mCommand.size() && mCommand.at(mPos) != c) {
                    if (c == QLatin1Char('"') && continuationAt(mPos)) {
                        mResult += QStringView(mCommand).mid(mPos, 2);
                        mPos += 2;
                        continue;
                    }
                    if (c == QLatin1Char('"') && mCommand.at(mPos) == QLatin1Char('\\') && mPos + 1 < mCommand.size()) {
                        mResult += mCommand.at(mPos++);
                    }
                    document.delimiter += mCommand.at(mPos);
                    mResult += mCommand.at(mPos++);
                }
                if (mPos < mCommand.size()) {
                    mResult += mCommand.at(mPos++);
                }
            } else if (c == QLatin1Char('\\')) {
                document.quoted = true;
                take();
                document.delimiter += at();
                take();
            } else {
                document.delimiter += c;
                take();
            }
        }
        if (document.delimiter.isEmpty() || frame.bodyIndex >= 0) {
            // No delimiter, or a body inside a substitution inside a body,
            // whose lines each shell reads its own way.
            mShared.lost = true;
        }
        frame.commandStart = false;
        frame.pending.push_back(document);
    }

    // At the start of a line in a body, or in a substitution inside one:
    // the delimiter line ends the body. dash ends it only at a line equal to
    // the delimiter, and inside a substitution of the body not at all; where
    // bash ends it elsewhere, the two shells read the rest differently.
    bool hereDocumentLine()
    {
        const qsizetype bodyIndex = mFrames.back().bodyIndex;
        const bool inBody = bodyIndex == qsizetype(mFrames.size()) - 1;
        const bool bashEnds = bashEndsBody(mPos, bodyIndex);
        if (inBody) {
            const Frame &frame = mFrames.back();
            const qsizetype newline = mCommand.indexOf(QLatin1Char('\n'), mPos);
            const qsizetype end = newline < 0 ? mCommand.size() : newline;
            QStringView line = QStringView(mCommand).mid(mPos, end - mPos);
            if (frame.document.stripTabs) {
                while (line.startsWith(QLatin1Char('\t'))) {
                    line = line.mid(1);
                }
            }
            if (line == frame.document.delimiter) {
                mResult += QStringView(mCommand).mid(mPos, end - mPos + (newline < 0 ? 0 : 1));
                mPos = end + (newline < 0 ? 0 : 1);
                mFrames.pop_back();
                startPendingBody(mFrames.back());
                return true;
            }
        }
        if (bashEnds) {
            mShared.desync = true;
        }
        return false;
    }

    void bodyStep()
    {
        Frame &frame = mFrames.back();
        const QChar c = at();
        const QChar next = at(1);
        if (c == QLatin1Char('\n')) {
            take();
        } else if (c == QLatin1Char('\\') && (next == QLatin1Char('%') || (!frame.document.quoted && QStringView(u"$`\\").contains(next)))) {
            take(2);
        } else if (frame.document.quoted) {
            take();
        } else {
            takeExpanding();
        }
    }

    // Nothing but line continuations read since the frame opened.
    bool atFrameStart(const Frame &frame) const
    {
        qsizetype index = frame.start;
        while (continuationAt(index)) {
            index += 2;
        }
        return index == mPos;
    }

    void braceStep()
    {
        Frame &frame = mFrames.back();
        const QChar c = at();
        const QChar next = at(1);
        switch (frame.brace) {
        case Frame::BraceState::Name:
            if (c == QLatin1Char('}')) {
                pop(1);
            } else if (!frame.nameStarted && atFrameStart(frame) && (c == QLatin1Char('#') || c == QLatin1Char('!')) && next != QLatin1Char('}')) {
                take(); // length or indirection
            } else if (isNameChar(c)) {
                frame.nameStarted = true;
                take();
            } else if (!frame.nameStarted && QStringView(u"@*#?-$!").contains(c)) {
                frame.nameStarted = true;
                frame.brace = Frame::BraceState::AfterName;
                take();
            } else {
                frame.brace = Frame::BraceState::AfterName;
            }
            break;
        case Frame::BraceState::AfterName:
            if (c == QLatin1Char('}')) {
                pop(1);
            } else if (c == QLatin1Char('[')) {
                frame.brace = Frame::BraceState::Subscript;
                take();
            } else if (c == QLatin1Char(':') && !QStringView(u"-=?+").contains(next)) {
                frame.brace = Frame::BraceState::Offset;
                take();
            } else {
                // The operator, doubled for "##", "%%", "//", "^^" and ",,".
                frame.brace = Frame::BraceState::Word;
                take(c == QLatin1Char(':') || (next == c && QStringView(u"#%/^,").contains(c)) ? 2 : 1);
            }
            break;
        case Frame::BraceState::Subscript:
        case Frame::BraceState::Offset:
            if (c == QLatin1Char('\\')) {
                take(2);
            } else if (frame.brace == Frame::BraceState::Offset && c == QLatin1Char('}')) {
                pop(1);
            } else if (frame.brace == Frame::BraceState::Subscript && c == QLatin1Char(']') && frame.depth == 0) {
                frame.brace = Frame::BraceState::AfterName;
                take();
            } else {
                frame.depth += c == QLatin1Char('[') ? 1 : (c == QLatin1Char(']') ? -1 : 0);
                takeExpanding();
            }
            break;
        case Frame::BraceState::Word:
            if (singleQuotedStep(frame)) {
                return;
            }
            if (frame.quote == Quote::Double) {
                doubleQuotedStep();
            } else if (c == QLatin1Char('\\')) {
                take(2);
            } else if (c == QLatin1Char('}')) {
                pop(1);
            } else if (c == QLatin1Char('\'')) {
                // In "${x:-'a'}" bash keeps the quotes as text, in
                // "${x#'a'}" it removes them: no spot inside is certain.
                frame.ambiguous = frame.ambiguous || frame.inDoubleQuotes;
                frame.quote = Quote::Single;
                take();
            } else if (c == QLatin1Char('"')) {
                frame.quote = Quote::Double;
                take();
            } else {
                takeExpanding();
            }
            break;
        }
    }

    void arithStep()
    {
        Frame &frame = mFrames.back();
        const QChar c = at();
        if (c == QLatin1Char('\\')) {
            take(2);
        } else if (frame.kind == Frame::ArithBracket && c == QLatin1Char(']') && frame.depth == 0) {
            pop(1);
        } else if (frame.kind == Frame::Arith && c == QLatin1Char(')') && frame.depth == 0 && at(1) == QLatin1Char(')')) {
            pop(2);
        } else {
            const QChar open = frame.kind == Frame::Arith ? QLatin1Char('(') : QLatin1Char('[');
            const QChar close = frame.kind == Frame::Arith ? QLatin1Char(')') : QLatin1Char(']');
            frame.depth += c == open ? 1 : (c == close ? -1 : 0);
            takeExpanding();
        }
    }
};
}

std::optional<QString> Travik::substituteShellPlaceholders(const QString &command, const QRegularExpression &pattern,
                                                           const std::function<QString(const QRegularExpressionMatch &)> &variableFor, QString *refusal)
{
    Shared shared(pattern, variableFor);
    std::optional<QString> result = Scanner(command, shared).run();
    if (result && shared.integer && shared.placeholders > 0) {
        // The attribute follows the name wherever a value is later assigned.
        shared.refuse(QStringLiteral("declare -i"));
        result.reset();
    }
    if (result && shared.desync && shared.placeholders > 0) {
        // Where bash ends the body, what follows may take in what came before.
        shared.refuse(hereDocumentEnd());
        result.reset();
    }
    if (!result && refusal) {
        *refusal = shared.refusal;
    }
    return result;
}
