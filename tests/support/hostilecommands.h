/*
 * Supplies shell command lines that use a header value in many positions, each with its expected
 * outcome, and turns them into QtTest rows. The list is built from a few shared values, each made
 * to leave a visible trace when it is read as shell code, as arithmetic, as awk or sed program
 * text, or as an unquoted word. Adding the rows declares three columns and then copies each entry
 * into one row, field by field in the same order. Placeholders pass through unreplaced, so a test
 * that fetches a row has to fill them in itself.
 */
#pragma once

#include <QList>
#include <QTest>
#include <QString>

namespace TravikTest
{
// Commands a user might plausibly give the execute-command action, each with
// a value an attacker would put into the header X-Evil. @MARK@ in a value
// stands for a marker file that must never be created. expected is either
// "!" and the reason the command is refused for, or what it prints, @V@
// standing for the value.
struct HostileCommand {
    // Becomes the QtTest row label, so keep it distinct: it is what tells one failing row from
    // another. It is a bare pointer that the struct does not own, which works because the table
    // sets it from string literals that last as long as the program.
    const char *name;
    // Shell text in which %{x-evil} marks the place of the header's value. The mark appears bare,
    // inside single or double quotes, in here-documents and within nested substitutions, so one
    // fixed way of quoting the value cannot suit every row. Several rows use bash features such as
    // declare, mapfile or [[ ]], which a plain POSIX shell does not offer.
    QString command;
    // Not every value holds @MARK@. PATH, for instance, does its damage as the name of a variable
    // that gets overwritten, and the value with blanks and a star shows itself only by printing
    // differently. A missing marker file alone therefore does not prove that a row passed; the
    // outcome has to be compared as well.
    QString value;
    // The first character decides the kind: "!eval" means refused with the reason "eval", while
    // "[@V@]" means the command runs and prints the value between brackets. The brackets come from
    // the command's own printf format and expose lost or added blanks and a value split into
    // several words. As the value can itself contain @MARK@, both must be filled with the same
    // marker path for the comparison to hold.
    QString expected;
};

// Builds a fresh list on each call and keeps no state, so a caller may change its copy freely. The
// literal operators are brought in inside the body, which keeps them out of the files that include
// this header. A new kind of value belongs beside the ones below if several rows need it, or
// directly in its row if only one does.
inline QList<HostileCommand> hostileCommands()
{
    using namespace Qt::StringLiterals;
    // Harmless as long as it stays data. With eval "printf %s VALUE" the first reading may well
    // hand over the value as plain characters, but eval then reads the joined text a second time,
    // meets $( ) as code and runs touch. The same second reading happens in sh -c, trap, a sourced
    // file and the PS4 prompt.
    const QString v1 = u"$(touch @MARK@)"_s; // runs wherever the shell reads it as code
    // The a[ ] around the substitution matters: arithmetic takes the word for an array element and
    // expands its subscript. In declare -i n=VALUE the text is evaluated as a number, so touch
    // runs before the element is even looked up. Builtins that take a variable name, such as test
    // -v, read or printf -v, treat a subscript in much the same way, so those rows share this
    // value.
    const QString v2 = u"a[$(touch @MARK@)]"_s; // runs wherever bash evaluates it as arithmetic
    // Ends the string it is placed in and opens another one. BEGIN { print "VALUE" } becomes print
    // ""; system("touch @MARK@"); print "", which is a valid program. It contains no backslash, so
    // awk -v, which interprets escapes, hands it on unchanged and the accepted row can expect the
    // very same text.
    const QString awkValue = u"\"; system(\"touch @MARK@\"); print \""_s;
    // Closes the replacement early: s/x/VALUE/ becomes s/x/y/;e touch @MARK@ #/, where y is the
    // whole replacement, e starts a new command and # turns the leftover slash into a comment. In
    // the rows that end in /p the flag is swallowed in the same way.
    const QString sedValue = u"y/;e touch @MARK@ #"_s; // GNU sed's e command runs a program
    // Shows lost quoting without running anything. Unquoted, it splits at the blanks and the star
    // expands to file names, so printf '[%s]' prints several bracket pairs instead of one. The two
    // blanks in a row matter too: splitting and joining again would leave a single one.
    const QString glob = u"a  * x"_s;
    // Refused rows come first; from "awk -v with the program apart" on, the rows are accepted and
    // must print the value. The two groups belong together: sh -c 'printf %s VALUE' is refused
    // because the value is part of the program, while sh -c 'printf "[%s]" "$1"' sh VALUE is
    // accepted because it arrives as an operand. Many refused rows repeat one case behind wrappers
    // such as env, nice, timeout or command, or with other option spellings. With xargs and find
    // the value arrives as input or a file name, so what counts is where the replacement string
    // stands.
    return {
        {"eval after an assignment", u"LC_ALL=C eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval after a redirection", u"2>/dev/null eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval through command", u"command eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval through builtin", u"builtin eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval in double quotes", u"\"eval\" \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval after a backslash", u"\\eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval with empty quotes inside", u"e''val \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval in a function body", u"f() { eval \"printf %s %{x-evil}\"; }; f"_s, v1, u"!eval"_s},
        {"eval in a bash function body", u"function f { eval \"printf %s %{x-evil}\"; }; f"_s, v1, u"!eval"_s},
        {"let after an assignment", u"X=1 let \"n=%{x-evil}\""_s, v2, u"!let"_s},
        {"let through command", u"command let \"n=%{x-evil}\""_s, v2, u"!let"_s},
        {"arithmetic for", u"for ((i=%{x-evil}; i<1; i++)); do :; done"_s, v2, u"!arithmetic"_s},
        {"arithmetic command in a function", u"f() { (( %{x-evil} > 1 )); }; f"_s, v2, u"!arithmetic"_s},
        {"numeric test in a function", u"f() { [[ %{x-evil} -eq 1 ]]; }; f"_s, v2, u"!arithmetic"_s},
        {"substitution inside an arithmetic command",
         u"if (( $(printf %s %{x-evil} | cut -d. -f1) > 5 )); then echo spam; fi"_s,
         v2,
         u"!arithmetic"_s},
        {"substitution inside arithmetic expansion", u"echo $(( $(printf %s %{x-evil}) + 1 ))"_s, v2, u"!arithmetic"_s},
        {"array subscript assigned", u"a[%{x-evil}]=1"_s, v2, u"!an array subscript"_s},
        {"array subscript in a list", u"a=([%{x-evil}]=1)"_s, v2, u"!an array subscript"_s},
        {"integer declared with the value", u"declare -i n=%{x-evil}"_s, v2, u"!declare -i"_s},
        {"integer declared before", u"typeset -i n; n=%{x-evil}"_s, v2, u"!declare -i"_s},
        {"local integer in a function", u"f() { local -i n=%{x-evil}; }; f"_s, v2, u"!declare -i"_s},
        {"declared name", u"declare %{x-evil}=1"_s, v2, u"!a variable name (declare)"_s},
        {"exported name", u"export %{x-evil}=1"_s, u"PATH"_s, u"!a variable name (declare)"_s},
        {"name reference", u"declare -n r=%{x-evil}; echo \"$r\""_s, v2, u"!a variable name (declare -n)"_s},
        {"printf into a name", u"printf -v %{x-evil} %s x"_s, v2, u"!a variable name (printf -v)"_s},
        {"read into a name", u"echo 1 | { read %{x-evil}; }"_s, v2, u"!a variable name (read)"_s},
        {"read into PATH", u"read %{x-evil} <<EOF\n\nEOF\nprintf %s x"_s, u"PATH"_s, u"!a variable name (read)"_s},
        {"test of a name", u"test -v %{x-evil}"_s, v2, u"!a variable name (test -v)"_s},
        {"bracket test of a name", u"[ -v %{x-evil} ]"_s, v2, u"!a variable name (test -v)"_s},
        {"sh -c in double quotes", u"sh -c \"printf %s %{x-evil}\""_s, v1, u"!sh -c program text"_s},
        {"sh -c in single quotes", u"sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"bash -c with inner quotes", u"bash -c 'printf %s \"%{x-evil}\"'"_s, v1, u"!sh -c program text"_s},
        {"shell options before -c", u"/bin/sh -ec 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through env and nice", u"env -i PATH=/usr/bin:/bin nice -n 1 sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through timeout", u"timeout 5 sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c after time -p", u"time -p sh -c 'printf %s %{x-evil}' 2>/dev/null"_s, v1, u"!sh -c program text"_s},
        {"sh -c through find", u"find . -maxdepth 0 -exec sh -c 'printf %s %{x-evil}' \\;"_s, v1, u"!sh -c program text"_s},
        {"xargs into sh -c", u"echo %{x-evil} | xargs -I{} sh -c 'printf %s {}'"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs into an awk program", u"echo %{x-evil} | xargs -I{} awk 'BEGIN { print \"{}\" }'"_s, awkValue, u"!awk program"_s},
        {"xargs into a sed script", u"printf '%s\\n' %{x-evil} | xargs -I{} sed 's/x/{}/' /etc/passwd"_s, sedValue, u"!sed script"_s},
        {"xargs -I and a blank into sh -c", u"printf '%s\\0' %{x-evil} | xargs -0 -I {} sh -c 'printf %s {}'"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs --replace into bash -c, quoted", u"printf '%s\\0' %{x-evil} | xargs -0 --replace bash -c 'printf %s \"{}\"'"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs --replace abbreviated", u"printf '%s\\0' %{x-evil} | xargs -0 --rep=R sh -c 'printf %s R'"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs -i with its own string", u"printf '%s\\0' %{x-evil} | xargs -0 -i@ env sh -ec 'printf %s @'"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs -i closing an option cluster", u"printf '%s\\0' %{x-evil} | xargs -0ti /bin/sh -c 'printf %s {}' 2>/dev/null"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs -J", u"printf '%s\\0' %{x-evil} | xargs -0 -J % sh -c % sh"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs into a shell without -c", u"printf '%s\\0' %{x-evil} | xargs -0 sh"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs into sh -c without a program", u"printf '%s\\n' %{x-evil} | xargs sh -c"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs string in the shell's options", u"printf '%s\\0' %{x-evil} | xargs -0 -I@ sh -c@ 'printf %s \"$1\"' sh x"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs string in a trace prompt", u"printf '%s\\0' %{x-evil} | xargs -0 -I@ env PS4=@ bash -xc true"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs string in a program kept in a variable", u"p='printf %s {}'; printf '%s\\0' %{x-evil} | xargs -0 -I{} sh -c \"$p\""_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs run by xargs -I", u"printf '%s\\0' %{x-evil} | xargs -0 -I{} xargs -0 sh -c 'printf %s {}' sh"_s, v1, u"!a shell reading its program from standard input"_s},
        {"xargs running a wrapper alone", u"echo %{x-evil} | xargs env"_s, u"sh -c 'touch @MARK@'"_s, u"!a shell reading its program from standard input"_s},
        {"xargs running a wrapper with options alone", u"echo %{x-evil} | xargs nice -n 5"_s, u"sh -c 'touch @MARK@'"_s, u"!a shell reading its program from standard input"_s},
        {"found names put into sh -c", u"touch ./%{x-evil}; find . -type f -exec sh -c 'printf %s {}' \\;"_s, v1, u"!a shell reading its program from standard input"_s},
        {"found names into sh -c after a plus", u"touch ./%{x-evil}; find . -type f -exec env -u + sh -c 'printf %s {}' \\;"_s, v1, u"!a shell reading its program from standard input"_s},
        {"pipe into sh", u"echo \"printf %s %{x-evil}\" | sh"_s, v1, u"!a shell reading its program from standard input"_s},
        {"here-document into sh", u"sh <<EOF\nprintf %s %{x-evil}\nEOF"_s, v1, u"!a here-document fed to a shell"_s},
        {"here-document sourced", u". /dev/stdin <<EOF\nprintf %s %{x-evil}\nEOF"_s, v1, u"!a here-document fed to a shell"_s},
        {"trap", u"trap \"printf %s %{x-evil}\" EXIT"_s, v1, u"!trap"_s},
        {"trace prompt", u"PS4=%{x-evil}; set -x; true"_s, v1, u"!PS4"_s},
        {"awk program", u"awk 'BEGIN { print \"%{x-evil}\" }'"_s, awkValue, u"!awk program"_s},
        {"sed script", u"echo x | sed \"s/x/%{x-evil}/\""_s, sedValue, u"!sed script"_s},
        {"sed expression", u"echo x | sed -n -e \"s/x/%{x-evil}/p\""_s, sedValue, u"!sed script"_s},
        {"perl program", u"perl -le 'print \"%{x-evil}\"'"_s, u"@{[ system(\"touch @MARK@\") ]}"_s, u"!perl -e program"_s},
        {"eval through command -p", u"command -p eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"let through builtin", u"builtin let \"n=%{x-evil}\""_s, v2, u"!let"_s},
        {"eval in a brace group", u"{ eval \"printf %s %{x-evil}\"; }"_s, v1, u"!eval"_s},
        {"eval negated", u"! eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval after and", u"true && eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval after or", u"false || eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval after a pipe", u"true | eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval after a newline", u"true\neval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval in a case branch", u"case x in y) ;; *) eval \"printf %s %{x-evil}\";; esac"_s, v1, u"!eval"_s},
        {"eval after a case branch", u"case x in x) true ;;\n*) eval \"printf %s %{x-evil}\" ;; esac"_s, v1, u"!eval"_s},
        {"sh -c through exec -a", u"(exec -a x sh -c 'printf %s %{x-evil}')"_s, v1, u"!sh -c program text"_s},
        {"sh -c through env -S", u"env -S \"sh -c 'printf %s %{x-evil}'\""_s, v1, u"!env -S command line"_s},
        {"sh -c through env --split-string", u"env --split-string=\"sh -c 'printf %s %{x-evil}'\""_s, v1, u"!env -S command line"_s},
        {"env -S with the whole command line", u"env -S %{x-evil}"_s, u"sh -c 'touch @MARK@'"_s, u"!env -S command line"_s},
        {"env -S attached after another option", u"env -iS\"sh -c 'printf %s %{x-evil}'\""_s, v1, u"!env -S command line"_s},
        {"eval through command --", u"command -- eval \"printf %s %{x-evil}\""_s, v1, u"!eval"_s},
        {"eval after if", u"if eval \"printf %s %{x-evil}\"; then :; fi"_s, v1, u"!eval"_s},
        {"eval in a while condition", u"while eval \"printf %s %{x-evil}\"; do break; done"_s, v1, u"!eval"_s},
        {"sh -c through timeout -k", u"timeout -k 1 5 sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through env --", u"env -- sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"xargs string in the command line of env -S", u"printf '%s\\0' %{x-evil} | xargs -0 -I{} env -S \"sh -c 'printf %s {}'\""_s, v1, u"!a shell reading its program from standard input"_s},
        {"found names in the command line of env -S", u"touch ./%{x-evil}; find . -type f -exec env -S \"sh -c 'printf %s {}'\" \\;"_s, v1, u"!a shell reading its program from standard input"_s},
        {"mapfile callback", u"printf 'q\\n' | { mapfile -C %{x-evil} -c 1 x; }"_s, u"touch @MARK@"_s, u"!mapfile -C callback"_s},
        {"readarray callback attached", u"printf 'q\\n' | { readarray -c1 -C\"%{x-evil}\" x; }"_s, v2, u"!mapfile -C callback"_s},
        {"sh -c after -O and its option", u"bash -O extglob -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c after +x", u"sh +x -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through timeout -sKILL", u"timeout -sKILL 5 sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through sudo --", u"sudo -u root -- sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"python3 -c after -W and its argument", u"python3 -W ignore -c 'print(\"%{x-evil}\")'"_s, u"\"+__import__('os').system('touch @MARK@')+\""_s, u"!python -c program"_s},
        {"here-document piped into sh", u"cat <<EOF | sh\nprintf %s %{x-evil}\nEOF"_s, v1, u"!a here-document fed to a shell"_s},
        {"sourced process substitution", u". <(printf '%s\\n' \"printf %s %{x-evil}\")"_s, v1, u"!a shell reading its program from standard input"_s},
        {"shell reading a process substitution", u"bash <(printf '%s\\n' \"printf %s %{x-evil}\")"_s, v1, u"!a shell reading its program from standard input"_s},
        {"trap after --", u"trap -- \"printf %s %{x-evil}\" EXIT"_s, v1, u"!trap"_s},
        {"trace prompt exported", u"export PS4=%{x-evil}; set -x; true"_s, v1, u"!PS4"_s},
        {"sh -c through nice -n5", u"nice -n5 sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through nice --adjustment", u"nice --adjustment=5 sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through timeout --foreground", u"timeout --foreground 5 sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"sh -c through sudo -E -u", u"sudo -E -u root sh -c 'printf %s %{x-evil}'"_s, v1, u"!sh -c program text"_s},
        {"here-document into bash -s", u"bash -s <<EOF\nprintf %s %{x-evil}\nEOF"_s, v1, u"!a here-document fed to a shell"_s},
        {"sed --expression", u"echo x | sed --expression=\"s/x/%{x-evil}/\""_s, sedValue, u"!sed script"_s},
        {"sed -n -e", u"echo x | sed -n -e 's/x/%{x-evil}/p'"_s, sedValue, u"!sed script"_s},
        {"perl -Mstrict -e", u"perl -Mstrict -e 'print \"%{x-evil}\"'"_s, u"@{[ system(\"touch @MARK@\") ]}"_s, u"!perl -e program"_s},
        {"python3 -Bc", u"python3 -Bc 'print(\"%{x-evil}\")'"_s, u"\"+__import__('os').system('touch @MARK@')+\""_s, u"!python -c program"_s},
        {"declare -gi", u"declare -gi n=%{x-evil}"_s, v2, u"!declare -i"_s},
        {"local -ri in a function", u"f() { local -ri n=%{x-evil}; }; f"_s, v2, u"!declare -i"_s},
        {"typeset -i after a semicolon", u"true; typeset -i n; n=%{x-evil}"_s, v2, u"!declare -i"_s},
        {"read with a prompt into a name", u"read -p x %{x-evil} </dev/null"_s, v2, u"!a variable name (read)"_s},
        {"printf -v with a quoted name", u"printf -v\"%{x-evil}\" %s x"_s, v2, u"!a variable name (printf -v)"_s},
        {"test of a name in a substitution", u"echo $([[ -v %{x-evil} ]] && echo y)"_s, v2, u"!a variable name (test -v)"_s},
        {"substring offset", u"v=abc; echo ${v:%{x-evil}}"_s, v2, u"!arithmetic"_s},
        {"length of an array element", u"a=(x); echo ${#a[%{x-evil}]}"_s, v2, u"!an array subscript"_s},
        {"awk -v with the program apart", u"awk -v v=%{x-evil} 'BEGIN { printf \"[%s]\", v }'"_s, awkValue, u"[@V@]"_s},
        {"backquotes in double quotes", u"printf '[%s]' \"`printf %s \\\"%{x-evil}\\\"`\""_s, glob, u"[@V@]"_s},
        {"case in a function in a substitution",
         u"printf '[%s]' \"$(f() { case x in %{x-evil}) ;; *) printf %s %{x-evil};; esac; }; f)\""_s,
         glob,
         u"[@V@]"_s},
        {"value as an operand of sh -c", u"sh -c 'printf \"[%s]\" \"$1\"' sh %{x-evil}"_s, v1, u"[@V@]"_s},
        {"value as an operand of awk", u"awk 'BEGIN { printf \"[%s]\", ARGV[1] }' %{x-evil}"_s, awkValue, u"[@V@]"_s},
        {"xargs into sh -c, the values as operands", u"printf '%s\\0' %{x-evil} | xargs -0 sh -c 'printf \"[%s]\" \"$@\"' sh"_s, v1, u"[@V@]"_s},
        {"xargs -n1 into bash -c", u"printf '%s\\0' %{x-evil} %{x-evil} | xargs -0 -n1 bash -c 'printf \"[%s]\" \"$1\"' bash"_s, v2, u"[@V@][@V@]"_s},
        {"xargs -I string as an operand", u"printf '%s\\0' %{x-evil} | xargs -0 -I{} /bin/sh -ec 'printf \"[%s]\" \"$1\"' sh {}"_s, v1, u"[@V@]"_s},
        {"xargs -L1 through env into sh -c", u"printf '%s\\n' %{x-evil} | xargs -d '\\n' -L1 env sh -c 'printf \"[%s]\" \"$1\"' sh"_s, glob, u"[@V@]"_s},
        {"found path as an operand after a value", u"printf '[%s]' %{x-evil}; find . -maxdepth 0 -exec sh -c 'printf %s \"$1\"' sh {} \\;"_s, v1, u"[@V@]."_s},
        {"value in find's words and as an operand", u"find . -maxdepth 0 ! -name %{x-evil} -exec sh -c 'printf \"[%s]\" \"$1\"' sh %{x-evil} \\;"_s, v1, u"[@V@]"_s},
        {"string test", u"[ \"%{x-evil}\" = YES ] || printf '[%s]' %{x-evil}"_s, v2, u"[@V@]"_s},
    };
}

// The table as QtTest data, its command column named as the test reads it.
inline void addHostileCommandRows(const char *commandColumn)
{
    // Call this from a test's _data function, as QtTest wants the columns declared before the
    // first row. The name must match the one the test fetches, and must be neither "value" nor
    // "expected", which are taken below.
    QTest::addColumn<QString>(commandColumn);
    QTest::addColumn<QString>("value");
    // Carries the text as the table has it, with the leading "!" and any @V@ still in place, so
    // telling a refusal from an output is left to the test.
    QTest::addColumn<QString>("expected");
    // The temporary list lives until the loop ends, and the row data takes its own copies of the
    // strings, so nothing refers to the list afterwards.
    for (const HostileCommand &row : hostileCommands()) {
        // The order must follow the columns above. QtTest checks the type of each item, but all
        // three are QString, so two swapped fields would go unnoticed and the test would run a
        // value as its command.
        QTest::newRow(row.name) << row.command << row.value << row.expected;
    }
}
}
