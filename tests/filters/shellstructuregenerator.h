#pragma once

#include <QRandomGenerator>
#include <QSet>
#include <QString>

namespace TravikTest
{
using namespace Qt::StringLiterals;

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
inline QString deliveryFault(const QByteArray &output, const QString &value, bool marker)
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
}
