#include "filters/shellplaceholders_p.h"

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
    QStringList arguments; // the arguments of argument letters, in order, as "<letter><argument>"
};

ParsedOptions parseOptions(const QStringList &words, qsizetype start, const OptionRules &rules)
{
    ParsedOptions parsed;
    qsizetype i = start;
    const auto program = [&parsed](QStringView text) {
        parsed.programOption = true;
        parsed.programHoldsPlaceholder = parsed.programHoldsPlaceholder || holdsPlaceholder(text);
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

bool anyHoldsPlaceholder(const QStringList &words, qsizetype from)
{
    return std::any_of(words.cbegin() + std::min(from, words.size()), words.cend(), [](const QString &word) {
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
    static const QStringList shells = u"sh bash rbash dash ash zsh ksh ksh93 mksh lksh posh yash"_s.split(u' ');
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
        && (!feed.known || !program || i >= words.size() || mayReplace(feed, words, i) || anyHoldsPlaceholder(words.mid(0, i + 1), 0));
    // Without a program or a script it reads standard input.
    if ((!program && (fromInput || i >= words.size() || mayBeInput(words.at(i)))) || fedProgram) {
        verdict.fedRefusal = shellReadingInput();
    }
    verdict.fed = fedProgram;
    return verdict;
}

// The interpreters that take program text in an option or operand.
struct Interpreter {
    QString refusal;
    bool programOperand; // the first operand is the program unless an option gave one
    OptionRules rules;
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
                                  .fileLongs = {u"file"_s, u"exec"_s}}};
    static const Interpreter sed{QStringLiteral("sed script"),
                                 true,
                                 {.argumentLetters = u"l",
                                  .attachedLetters = u"i",
                                  .programLetters = u"e",
                                  .fileLetters = u"f",
                                  .argumentLongs = {u"line-length"_s},
                                  .programLongs = {u"expression"_s},
                                  .fileLongs = {u"file"_s}}};
    static const Interpreter perl{QStringLiteral("perl -e program"), false, {.argumentLetters = u"I", .attachedLetters = u"MmxiCdDV", .programLetters = u"eE", .numberLetters = u"l0"}};
    static const Interpreter python{QStringLiteral("python -c program"), false, {.argumentLetters = u"WXm", .programLetters = u"c"}};
    static const Interpreter ruby{QStringLiteral("ruby -e program"), false, {.argumentLetters = u"rIC", .attachedLetters = u"EFxKTW", .programLetters = u"e", .numberLetters = u"0"}};
    static const Interpreter php{QStringLiteral("php -r program"), false, {.argumentLetters = u"cdfFtz", .programLetters = u"rBRE"}};
    static const Interpreter node{QStringLiteral("node -e program"),
                                  false,
                                  {.argumentLetters = u"r", .programLetters = u"ep", .argumentLongs = {u"require"_s, u"import"_s}, .programLongs = {u"eval"_s, u"print"_s}}};
    if (name == QLatin1String("awk") || name == QLatin1String("gawk") || name == QLatin1String("mawk") || name == QLatin1String("nawk")) {
        return &awk;
    }
    if (name == QLatin1String("sed")) {
        return &sed;
    }
    if (name == QLatin1String("perl")) {
        return &perl;
    }
    if (name == QLatin1String("python") || name == QLatin1String("python2") || name == QLatin1String("python3")
        || name.startsWith(QLatin1String("python3."))) {
        return &python;
    }
    if (name == QLatin1String("ruby")) {
        return &ruby;
    }
    if (name == QLatin1String("php")) {
        return &php;
    }
    if (name == QLatin1String("node") || name == QLatin1String("nodejs")) {
        return &node;
    }
    return nullptr;
}

Verdict judgeInterpreter(const Interpreter &interpreter, const QStringList &words, qsizetype i)
{
    const ParsedOptions parsed = parseOptions(words, i + 1, interpreter.rules);
    const bool operandIsProgram = interpreter.programOperand && !parsed.programOption && !parsed.programFile;
    Verdict verdict;
    if (parsed.programHoldsPlaceholder || (operandIsProgram && parsed.operand < words.size() && holdsPlaceholder(words.at(parsed.operand)))) {
        verdict.refusal = interpreter.refusal;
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

// The commands run by find's -exec, -execdir, -ok and -okdir; outer is what
// runs find itself.
Verdict judgeFind(const QStringList &words, qsizetype i, const Feed &outer)
{
    Verdict verdict;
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
        const Verdict inner = judge(command, 0, Feed{.active = true, .known = !outer.active, .replacements = {u"{}"_s}, .start = 0});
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

// The command word at words[i] and its arguments; feed tells whether xargs or
// find runs it with words of their own.
Verdict judge(const QStringList &words, qsizetype i, Feed feed)
{
    // The wrappers that run their operands as a command.
    while (i < words.size()) {
        if (!isLiteral(words.at(i))) {
            return {}; // a command named by an expansion: nothing is known of it
        }
        const QString name = baseName(words.at(i));
        if (name == QLatin1String("command")) {
            i = parseOptions(words, i + 1, withArguments(u"")).operand;
        } else if (name == QLatin1String("builtin") || name == QLatin1String("nohup") || name == QLatin1String("busybox") || name == QLatin1String("coproc")) {
            ++i;
        } else if (name == QLatin1String("exec")) {
            i = parseOptions(words, i + 1, withArguments(u"a")).operand;
        } else if (name == QLatin1String("nice")) {
            i = parseOptions(words, i + 1, withArguments(u"n", {u"adjustment"_s})).operand;
        } else if (name == QLatin1String("time")) {
            i = parseOptions(words, i + 1, withArguments(u"fo", {u"format"_s, u"output"_s})).operand;
        } else if (name == QLatin1String("timeout")) {
            i = parseOptions(words, i + 1, withArguments(u"sk", {u"signal"_s, u"kill-after"_s})).operand + 1;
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
    } else if (name == QLatin1String("su")) {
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
    } else if (name == QLatin1String("read")) {
        const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(u"adinNptu"));
        const bool arrayNamed = std::any_of(parsed.arguments.cbegin(), parsed.arguments.cend(), [](const QString &argument) {
            return argument.startsWith(QLatin1Char('a')) && holdsPlaceholder(argument);
        });
        if (arrayNamed || anyHoldsPlaceholder(words, parsed.operand)) {
            verdict.refusal = QStringLiteral("a variable name (read)");
        }
    } else if (name == QLatin1String("mapfile") || name == QLatin1String("readarray")) {
        // bash runs the -C callback as code.
        const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(u"dnOsuCc"));
        if (std::any_of(parsed.arguments.cbegin(), parsed.arguments.cend(), [](const QString &argument) {
                return argument.startsWith(QLatin1Char('C')) && holdsPlaceholder(argument);
            })) {
            verdict.refusal = QStringLiteral("mapfile -C callback");
        }
    } else if (name == QLatin1String("printf")) {
        const ParsedOptions parsed = parseOptions(words, i + 1, withArguments(u"v"));
        if (!parsed.arguments.isEmpty() && holdsPlaceholder(parsed.arguments.first())) {
            verdict.refusal = QStringLiteral("a variable name (printf -v)");
        }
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
        verdict = judgeInterpreter(*interpreter, words, i);
        if (feed.active) {
            // xargs -I puts what it reads into the program text.
            verdict.fedRefusal = interpreter->refusal;
            verdict.fed = true;
        }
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
    bool feedsShell = false; // a shell may read the body as its program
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
    bool lineFeedsShell = false; // a shell on this line may read its program from standard input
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
    bool lineStart = true;

    bool isCommandList() const
    {
        return kind == Top || kind == Paren;
    }

    bool inPattern() const
    {
        return !cases.empty() && cases.back().state == CaseClause::Pattern && cases.back().depth == depth;
    }
};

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
            Frame &frame = mFrames.back();
            if (frame.kind == Frame::Body && frame.lineStart && endHereDocument()) {
                continue;
            }
            if (frame.kind == Frame::Body) {
                frame.lineStart = false;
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

    QChar at(qsizetype offset = 0) const
    {
        const qsizetype index = mPos + offset;
        return index < mCommand.size() ? mCommand.at(index) : QChar();
    }

    void take(qsizetype count = 1)
    {
        count = std::min(count, mCommand.size() - mPos);
        mResult += QStringView(mCommand).mid(mPos, count);
        mPos += count;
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
            if (holding && frame.document.feedsShell) {
                mShared.refuse(QStringLiteral("a here-document fed to a shell"));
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
        mFrames.push_back(std::move(frame));
    }

    void pushBody(const HereDocument &document)
    {
        Frame frame(Frame::Body);
        frame.start = mPos;
        frame.document = document;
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
        if (mShared.lost) {
            return {Place::Refused, unknown};
        }
        switch (frame.kind) {
        case Frame::Body:
            if (frame.document.quoted) {
                return {Place::Refused, QStringLiteral("a quoted here-document")};
            }
            if (frame.document.feedsShell) {
                return {Place::Refused, QStringLiteral("a here-document fed to a shell")};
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
        if (std::exchange(frame.afterTime, false) && plain && text == QLatin1String("-p")) {
            return; // an option of the reserved word, and the command follows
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
            frame.lineFeedsShell = true;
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
                document.feedsShell = frame.lineFeedsShell || pipeOpen;
            }
            frame.lineFeedsShell = false;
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
    // "<<" or "<<-" and the delimiter word; the body follows the next newline.
    void hereDocumentOperator(Frame &frame)
    {
        HereDocument document;
        take(2);
        if (at() == QLatin1Char('-')) {
            document.stripTabs = true;
            take();
        }
        while (isBlank(at())) {
            take();
        }
        while (mPos < mCommand.size() && !isDelimiter(at())) {
            const QChar c = at();
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                document.quoted = true;
                take();
                while (mPos < mCommand.size() && at() != c) {
                    if (c == QLatin1Char('"') && at() == QLatin1Char('\\') && mPos + 1 < mCommand.size()) {
                        take();
                    }
                    document.delimiter += at();
                    take();
                }
                take();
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
        if (document.delimiter.isEmpty()) {
            mShared.lost = true;
        }
        frame.commandStart = false;
        frame.pending.push_back(document);
    }

    // At the start of a body line: the delimiter line ends the body.
    bool endHereDocument()
    {
        const Frame &frame = mFrames.back();
        const qsizetype newline = mCommand.indexOf(QLatin1Char('\n'), mPos);
        const qsizetype end = newline < 0 ? mCommand.size() : newline;
        QStringView line = QStringView(mCommand).mid(mPos, end - mPos);
        if (frame.document.stripTabs) {
            while (line.startsWith(QLatin1Char('\t'))) {
                line = line.mid(1);
            }
        }
        if (line != frame.document.delimiter) {
            return false;
        }
        take(end - mPos + (newline < 0 ? 0 : 1));
        mFrames.pop_back();
        startPendingBody(mFrames.back());
        return true;
    }

    void bodyStep()
    {
        Frame &frame = mFrames.back();
        const QChar c = at();
        const QChar next = at(1);
        if (c == QLatin1Char('\n')) {
            take();
            frame.lineStart = true;
        } else if (c == QLatin1Char('\\') && (next == QLatin1Char('%') || (!frame.document.quoted && QStringView(u"$`\\").contains(next)))) {
            take(2);
        } else if (frame.document.quoted) {
            take();
        } else {
            takeExpanding();
        }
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
            } else if (!frame.nameStarted && mPos == frame.start && (c == QLatin1Char('#') || c == QLatin1Char('!')) && next != QLatin1Char('}')) {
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
    if (!result && refusal) {
        *refusal = shared.refusal;
    }
    return result;
}
