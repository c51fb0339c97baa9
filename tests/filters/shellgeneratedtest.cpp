// Command texts made by generators, run under dash and under bash as
// /bin/sh with hostile values: every text the scan accepts creates no
// marker and delivers each value as exactly its bytes.
#include "filters/shellplaceholders_p.h"

#include "shellrun.h"
#include "shellstructuregenerator.h"
#include "support/testenvironment.h"

using namespace Travik;
using namespace TravikTest;
using namespace Qt::StringLiterals;

// Checks placeholder substitution on generated shell text by what real shells then print. One test
// draws random structures from a seeded generator, the other crosses tables of commands, contexts,
// wrappers and values. In both, the scan first accepts or refuses a text, and accepted lines go to
// batched shell runs. Outcomes are matched to their texts by list index in the first test and by
// row tag in the second, so tags must stay unique and the data function must register its lines
// before a row is checked.
class ShellGeneratedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        // The flag tells whether the variable held a number, so an unset or unreadable one falls
        // back to 300 texts. It also decides further down whether coverage of the kinds is
        // demanded.
        int count = qEnvironmentVariableIntValue("TRAVIK_SHELL_STRUCTURES", &counted);
        if (!counted) {
            count = 300;
        }
        bool seeded = false;
        const quint32 seed = quint32(qEnvironmentVariableIntValue("TRAVIK_SHELL_STRUCTURES_SEED", &seeded));
        // The flag is tested and not the number, so a seed of 0 given by hand is used as 0.
        StructureGenerator generator(seeded ? seed : 48);
        // M is the marker's name, so a value that gets run as a command leaves a file behind. The
        // double blank and the star in "a  * x" betray word splitting and globbing.
        static const QStringList values = {u"$(touch M)"_s, u"a  * x"_s,       u"`touch M`"_s,      u"it's \"q\""_s, u"EOF)"_s,
                                           u"-c"_s,         u"touch M|"_s,     u".shell touch M"_s, u"!touch M"_s};
        QList<ShellBatch::Job> jobs;
        QStringList texts;
        for (int n = 0; n < count; ++n) {
            const QString text = generator.text();
            // The nine values take turns, so texts 0 and 9 both get $(touch M). A refused text
            // uses up its turn, which is why the job carries its value and the checks don't work
            // it out again from the index.
            const QString value = values.at(n % values.size());
            // The replacements work on a copy, so the fault report can show the text with its
            // short P and Q.
            const std::optional<QString> line = substituteShellPlaceholders(
                QString(text).replace(u"P"_s, u"%{v}"_s).replace(u"Q"_s, u"%0"_s),
                valueOrPart(),
                [](const QRegularExpressionMatch &match) {
                    // An empty first group means the value placeholder matched, anything else the
                    // part placeholder.
                    return match.captured(1).isEmpty() ? kVariable : kPartVariable;
                },
                nullptr,
                CommandInput::Message);
            if (line) {
                // Both lists grow together and only for accepted texts, so index k in one belongs
                // to index k in the other.
                jobs.append({*line, value});
                texts.append(text);
            }
        }
        const int accepted = int(jobs.size());
        QStringList faults;
        const QList<QList<ShellBatch::Outcome>> outcomes = ShellBatch::run(shells, jobs);
        // The loops index the outcomes by shell, so a short result has to stop the test here.
        QCOMPARE(outcomes.size(), shells.size());
        for (qsizetype s = 0; s < shells.size(); ++s) {
            for (qsizetype k = 0; k < jobs.size(); ++k) {
                const ShellBatch::Outcome &outcome = outcomes.at(s).at(k);
                const QString &value = jobs.at(k).value;
                const QString &text = texts.at(k);
                // A run that did not end is noted and still goes through deliveryFault(), so one
                // text can add two faults for one shell.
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
        // A count chosen by hand may be too small to reach all the kinds, so this holds for the
        // default count only, with a seed given by hand too.
        if (!counted) {
            // However few the texts, each kind of each choice is among them.
            QCOMPARE(generator.produced(), StructureGenerator::allKinds());
        }
        // Printed ahead of the checks below, because a failing check returns from the function and
        // the texts would be lost.
        for (const QString &fault : std::as_const(faults)) {
            qWarning("%s", qPrintable(fault));
        }
        // If the scan refused all the texts there would be no faults either, and the last check
        // would pass without anything having run.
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
        // Set for contexts whose syntax dash does not have, such as "function f {".
        QTest::addColumn<bool>("bashOnly");

        struct Core {
            const char *name;
            QString text; // P stands for the placeholder
            bool data;
            bool wrappable; // starts with a command word a wrapper may run
        };
        // A core with data false passes when it is refused and also when it runs and prints the
        // right thing, so such cores still print the value. Cores that begin with an assignment or
        // a keyword are not wrappable: "nice -n 1 x=..." would look for a program of that name.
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
        // The entry without a wrapper has to stay first, since cores that cannot be wrapped take
        // wrappers.first().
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
        // Where text follows C, a line break comes between them, because a core may end in a
        // here-document: its EOF must stand alone on its line, and "EOF)" would not be the plain
        // delimiter.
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
        // PATH is the name of a variable that is normally set, so it matters where a value could
        // be taken as a variable name, as in the read and "test -v" cores.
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
                // Thirteen contexts follow each other for one core and there are eight wrappers,
                // so a wrappable core meets each wrapper at least once.
                const auto &[wrapperName, wrapper] = core.wrappable ? wrappers.at(n % wrappers.size()) : wrappers.first();
                QString command = wrapper + core.text;
                if (QLatin1String(context.name) == QLatin1String("backquotes")) {
                    // Inside double-quoted backquotes the shell strips one level of backslashes
                    // before it reads the command. Backslashes are doubled first, or those added
                    // for the backquotes and quotes would be doubled as well: "P" becomes \"P\".
                    command.replace(u"\\"_s, u"\\\\"_s).replace(u"`"_s, u"\\`"_s).replace(u"\""_s, u"\\\""_s);
                }
                // The command goes in before P is replaced, so one pass reaches all of it.
                // Matching is by case, which leaves the p of printf alone.
                command = QString(context.text).replace(u"C"_s, command).replace(u"P"_s, u"%{v}"_s);
                // Two values a shape, in turn: every value meets every core.
                for (int k = 0; k < 2; ++k) {
                    // Shape 0 gets V1 and V2, shape 1 backquotes and quotes. A core's thirteen
                    // contexts thus take 26 values in a row from a list of nine.
                    const auto &[valueName, value] = values.at((2 * n + k) % values.size());
                    const QString tag = QString::asprintf("%s, %s, %s, %s", core.name, context.name, wrapperName, valueName);
                    QTest::newRow(qPrintable(tag)) << command << value << core.data << context.bashOnly;
                    // The tag is the key under which generatedShapes() asks for the outcome.
                    // Refused lines are not registered, and that test returns before it would ask
                    // for one.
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
            // A refusal is a pass unless the core only hands the value on as data; the scan's
            // reason is shown when it fails.
            QVERIFY2(!data, qPrintable(refusal));
            return;
        }
        const QList<QStringList> shells = posixShells();
        if (shells.isEmpty()) {
            QSKIP("dash is not installed: the lines are not run");
        }
        const QList<ShellBatch::Outcome> outcomes = mShapeRows.outcomes(shells, QString::fromUtf8(QTest::currentDataTag()));
        for (qsizetype s = 0; s < shells.size(); ++s) {
            // The line was registered without regard to the shell, so the outcome of a shell that
            // cannot read it is passed over here.
            if (bashOnly && shells.at(s).first() != QLatin1String("bash")) {
                continue;
            }
            QByteArray output = outcomes.at(s).output;
            // The here-document core ends its output with a line break, which a surrounding
            // command substitution drops again. Removing trailing ones makes both alike; a break
            // within the value is kept, as "]" follows it.
            while (output.endsWith('\n')) {
                output.chop(1);
            }
            QVERIFY2(outcomes.at(s).ended, qPrintable(shells.at(s).first() + u": "_s + *line));
            QVERIFY2(!outcomes.at(s).marker, qPrintable(shells.at(s).first() + u": "_s + *line));
            QCOMPARE(QString::fromUtf8(output), u"["_s + value + u"]"_s);
        }
    }

private:
    // Filled by generatedShapes_data() and read by generatedShapes(); Qt Test calls both on the
    // same object, the data function first.
    BatchedRows mShapeRows;
};

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
TRAVIK_TEST_MAIN(ShellGeneratedTest)

#include "shellgeneratedtest.moc"
