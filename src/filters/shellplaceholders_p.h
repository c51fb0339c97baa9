#pragma once

#include "travik_tests_export_p.h"

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>

namespace Travik
{
// What the command line's standard input holds.
enum class CommandInput {
    Plain, // nothing a sender chose
    // A message: every command that reads it, directly or through a pipe,
    // is judged as if a placeholder's value flowed into it.
    Message,
};

// A reference to the environment variable that an unquoted shell word reads
// as exactly the variable's value: "${NAME}".
QString quotedShellReference(const QString &variable);

// Puts references to environment variables into a shell command line in place
// of the user's placeholders, each quoted for the spot where it stands, so
// that /bin/sh and bash read the variable's value as exactly its bytes in one
// word, never as shell code.
//
// The scan follows the shell's grammar as far as it decides that spot: bare,
// single or double quoted, a here-document body, a case pattern, inside
// $(...), `...` and ${...}. variableFor gives the variable for a match of
// pattern, or an empty name to drop the placeholder. A match right after a
// backslash or inside a comment stays as written.
//
// Returns nothing, and writes a short reason naming the construct into
// refusal, when a placeholder stands where its value would be taken as code,
// arithmetic or a variable name whatever its quoting: a quoted here-document
// body, arithmetic (also a substitution inside it, an array subscript, a
// [[ ... ]] comparing numbers), $'...', the arguments of eval, let and trap,
// the callback of mapfile -C, a name that read, printf -v, unset, wait -p,
// getopts, mapfile, test -v or declare set, any placeholder of a text that
// gives a variable the integer attribute, the program text of a shell (-c,
// a script it names, or standard input fed from before it), of awk, sed,
// perl, python, ruby, php, node and the other interpreters of the one list
// (also when they read their program from standard input), the SQL operands,
// -cmd and -init of sqlite3, a file operand perl opens as a command (-n, -p,
// -a, -F, or a program reading <>, <ARGV>, readline or eof()), the commands
// of vi, vim and ex (-c, --cmd, + and any operand) and a file operand of ed,
// su, ssh, flock -c, script -c, watch and terminal -e commands, the command
// line env -S splits (read as env splits it; one holding ${NAME}, or nested
// too deeply to follow, refuses the values after it), assignments to the
// prompt and start-up variables, a text where dash and bash end a
// here-document at different lines (each delimiter read as each shell reads
// it, $'...' and $"..." included), find -exec nested too deeply to follow,
// or anywhere after a construct the scan cannot follow; a command named by
// an expansion (which may be any shell or interpreter) where one would take
// the value as program text (an option's program, the operand after -c,
// standard input fed from the command line, the words after an expansion
// that may give its options), and a command word holding a value, itself
// or through a substitution or a variable the text sets from one. With
// CommandInput::Message, standard input holds text a sender chose: a
// command reading it as it comes, first in a pipeline or after one that
// read it, and a redirection from a file a value names, count as a value
// flowing in, as does the output of a substitution that may read it; a
// program named by an expansion takes the message on its own standard
// input as every command does, a value piped or redirected in it does not,
// and a program file a value names is its program. Commands are
// recognised as the shell finds them: line continuations removed, quotes
// removed, after assignments and redirections, through command, builtin and
// the wrappers that run their operands (env, exec, flock, nice, nohup, sudo,
// time, timeout, watch -x, xargs, find -exec; "--" ends their options); a
// shell or interpreter of the list named among the operands of any other
// program is judged as a command of its own, unless the program reads its
// operands as data only (grep, notify-send, logger, echo, mail, curl, ...).
// A here-document on a line that ends in a pipe is judged with the command
// after its body, which reads it.
TRAVIK_TESTS_EXPORT std::optional<QString> substituteShellPlaceholders(const QString &command, const QRegularExpression &pattern,
                                                                       const std::function<QString(const QRegularExpressionMatch &)> &variableFor,
                                                                       QString *refusal = nullptr, CommandInput input = CommandInput::Plain);
}
