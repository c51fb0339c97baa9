#include "filters/filterimporterprocmail.h"

#include "filters/importerrules_p.h"
#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>

#include <optional>

using namespace Travik;

namespace
{
// Blocks of recipes nested deeper than this are not followed.
constexpr int kMaximumNesting = 32;

// What a recipe's flags ask for.
struct Flags {
    bool body = false; // conditions tested against the body
    bool header = true; // ... against the header
    bool caseSensitive = false;
    bool copy = false; // the message goes on after the delivery
    bool filter = false; // the action rewrites the message
    bool dependsOnEarlierRecipe = false; // A, a, E, e
};

Flags parseFlags(const QString &text)
{
    Flags flags;
    bool bodyGiven = false;
    bool headerGiven = false;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 'B':
            bodyGiven = true;
            break;
        case 'H':
            headerGiven = true;
            break;
        case 'D':
            flags.caseSensitive = true;
            break;
        case 'c':
            flags.copy = true;
            break;
        case 'f':
            flags.filter = true;
            break;
        case 'A':
        case 'a':
        case 'E':
        case 'e':
            flags.dependsOnEarlierRecipe = true;
            break;
        default:
            // h, b, w, W, i, r and blanks change nothing that can be imported.
            break;
        }
    }
    // Without B the header is tested; B alone tests the body, H and B both.
    flags.body = bodyGiven;
    flags.header = headerGiven || !bodyGiven;
    return flags;
}

// A condition as rules, or the reason why it has no faithful counterpart.
struct Converted {
    ImporterRules::RuleList rules;
    SearchPattern::Operator matchOperator = SearchPattern::MatchAllOf;
    QString lost;
};

Converted lostCondition(const QString &reason)
{
    Converted converted;
    converted.lost = reason;
    return converted;
}

// Procmail's own regular-expression marks: "\/" only marks where the match
// to be kept starts; "\<" and "\>" are word edges.
QString procmailRegExp(QString expression)
{
    expression.replace(QLatin1String("\\/"), QString());
    expression.replace(QLatin1String("\\<"), QLatin1String("\\b"));
    expression.replace(QLatin1String("\\>"), QLatin1String("\\b"));
    return expression;
}

// Procmail's "^^" anchors at the very start or end of the text searched, a
// place no rule here can name; a regular expression would read it as the
// start of any line. "[^^]" (not a caret) is no such anchor.
bool anchorsAtTextEdge(const QString &expression)
{
    const qsizetype size = expression.size();
    bool inClass = false;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = expression.at(i);
        if (inClass) {
            inClass = c != QLatin1Char(']');
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            inClass = true;
            // A "]" right after "[" or "[^" belongs to the class.
            if (i + 1 < size && expression.at(i + 1) == QLatin1Char('^')) {
                ++i;
            }
            if (i + 1 < size && expression.at(i + 1) == QLatin1Char(']')) {
                ++i;
            }
        } else if (c == QLatin1Char('^') && i + 1 < size && expression.at(i + 1) == QLatin1Char('^')) {
            return true;
        }
    }
    return false;
}

bool isValidRegExp(const QString &expression)
{
    return QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption).isValid();
}

// The recipients rule tests To, Cc and Bcc joined by ", ". An expression
// whose "." may not match a comma, and which has no other way to match one,
// cannot reach from one header into the next.
QString withinOneValue(const QString &expression, bool &possible)
{
    QString result;
    possible = true;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (c == QLatin1Char('\\') && i + 1 < expression.size()) {
            const QChar next = expression.at(i + 1);
            if (QStringLiteral("sSwWdDhHvVNRXCpPQ").contains(next) && next != QLatin1Char('w') && next != QLatin1Char('d')) {
                possible = false;
            }
            result += c;
            result += next;
            ++i;
        } else if (c == QLatin1Char('.')) {
            result += QLatin1String("[^,]");
        } else if (c == QLatin1Char('[') || c == QLatin1Char(',') || c == QLatin1Char(' ')) {
            possible = false;
            result += c;
        } else {
            result += c;
        }
    }
    return result;
}

// A blank after the header's colon is not part of the value this library
// compares with; a blank with a quantifier after it may match nothing.
QString valueExpression(QString rest)
{
    while (!rest.isEmpty() && (rest.at(0) == QLatin1Char(' ') || rest.at(0) == QLatin1Char('\t'))) {
        if (rest.size() > 1 && QStringLiteral("*?+{").contains(rest.at(1))) {
            break;
        }
        rest.remove(0, 1);
    }
    // Anchored at the start of the value, as procmail's expression is at the
    // start of the header line.
    return QLatin1Char('^') + rest;
}

Converted convertHeaderCondition(const QString &expression, bool negated, const Flags &flags, int conditionCount)
{
    const SearchRule::Function regexp = negated ? SearchRule::FuncNotRegExp : SearchRule::FuncRegExp;
    if (flags.caseSensitive && !negated) {
        return lostCondition(zvTr("the condition \"%1\" tells upper from lower case, which is not supported", expression));
    }

    // The destination macros: To, Cc, Bcc and the resent and envelope
    // variants, the address starting at a word edge.
    static const QRegularExpression toMacro(QStringLiteral("^\\^TO(_?)(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = toMacro.match(expression); m.hasMatch()) {
        if (negated) {
            return lostCondition(zvTr("the condition \"%1\" also looks at destination headers other than To, Cc and Bcc", expression));
        }
        const QString edge = m.captured(1).isEmpty() ? QStringLiteral("(^|[^a-zA-Z])") : QStringLiteral("(^|[^-a-zA-Z0-9_.])");
        const QString rest = m.captured(2);
        Converted converted;
        if (conditionCount == 1) {
            converted.matchOperator = SearchPattern::MatchAnyOf;
            for (const char *header : {"to", "cc", "bcc"}) {
                converted.rules.append({QByteArray(header), regexp, edge + rest});
            }
        } else {
            bool possible = false;
            const QString contents = edge + withinOneValue(rest, possible);
            if (!possible) {
                return lostCondition(zvTr("the condition \"%1\" on the destination headers cannot be combined with the other conditions of the recipe", expression));
            }
            converted.rules.append({"<recipients>", regexp, contents});
        }
        return converted;
    }
    if (expression.startsWith(QLatin1String("^FROM_DAEMON")) || expression.startsWith(QLatin1String("^FROM_MAILER"))) {
        return lostCondition(zvTr("the condition \"%1\" is not supported", expression));
    }

    // "^From.*..." without a colon: the From header.
    static const QRegularExpression fromWithoutColon(QStringLiteral("^\\^From(\\..*)$"), QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = fromWithoutColon.match(expression); m.hasMatch()) {
        if (negated) {
            // Procmail also sees the envelope's "From " line here.
            return lostCondition(zvTr("the condition \"%1\" is not supported", expression));
        }
        Converted converted;
        converted.rules.append({"from", regexp, QLatin1Char('^') + m.captured(1)});
        return converted;
    }

    // "^Name:" or "^(Name|Name):" followed by the value's expression.
    static const QRegularExpression headerForm(QStringLiteral("^\\^(?:([A-Za-z0-9_-]+)|\\(([A-Za-z0-9_|-]+)\\)):(.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = headerForm.match(expression); m.hasMatch()) {
        const QStringList names = m.captured(1).isEmpty() ? m.captured(2).split(QLatin1Char('|'), Qt::SkipEmptyParts) : QStringList{m.captured(1)};
        const QString contents = valueExpression(m.captured(3));
        Converted converted;
        if (names.size() == 1) {
            converted.rules.append({ImporterRules::headerField(names.first()), regexp, contents});
            return converted;
        }
        // One of several headers: "any of" for a match, "all of" for a
        // negation; procmail joins the conditions of a recipe by "and".
        if (!negated && conditionCount != 1) {
            return lostCondition(zvTr("the condition \"%1\" on several headers cannot be combined with the other conditions of the recipe", expression));
        }
        converted.matchOperator = negated ? SearchPattern::MatchAllOf : SearchPattern::MatchAnyOf;
        for (const QString &name : names) {
            const QByteArray field = ImporterRules::headerField(name);
            if (field.isEmpty()) {
                return lostCondition(zvTr("the condition \"%1\" is not supported", expression));
            }
            converted.rules.append({field, regexp, contents});
        }
        return converted;
    }

    // Any other expression is looked for in the whole header, "^" and "$"
    // at the ends of its lines.
    if (negated) {
        // Procmail also sees the envelope's "From " line here.
        return lostCondition(zvTr("the condition \"%1\" is not supported", expression));
    }
    Converted converted;
    converted.rules.append({"<any header>", regexp, QLatin1String("(?m)") + expression});
    return converted;
}

Converted convertCondition(QString text, const Flags &flags, int conditionCount)
{
    const QString original = text;
    bool negated = false;
    while (text.startsWith(QLatin1Char('!'))) {
        negated = !negated;
        text = text.mid(1).trimmed();
    }
    if (text.isEmpty()) {
        return lostCondition(zvTr("the condition \"%1\" is empty", original));
    }
    if (text.startsWith(QLatin1Char('$'))) {
        return lostCondition(zvTr("the condition \"%1\" uses variables, which cannot be resolved", original));
    }
    if (text.startsWith(QLatin1Char('?'))) {
        return lostCondition(zvTr("the condition \"%1\" tests the exit code of a program", original));
    }
    static const QRegularExpression weighted(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*\\^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    if (weighted.match(text).hasMatch()) {
        return lostCondition(zvTr("the condition \"%1\" is weighted, which is not supported", original));
    }
    if (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('>'))) {
        bool ok = false;
        const qint64 size = text.mid(1).trimmed().toLongLong(&ok);
        if (!ok || size < 0) {
            return lostCondition(zvTr("the size condition \"%1\" is not understood", original));
        }
        const bool less = text.startsWith(QLatin1Char('<'));
        SearchRule::Function function = less ? SearchRule::FuncLess : SearchRule::FuncGreater;
        if (negated) {
            function = less ? SearchRule::FuncGreaterOrEqual : SearchRule::FuncLessOrEqual;
        }
        Converted converted;
        converted.rules.append({"<size>", function, QString::number(size)});
        return converted;
    }

    Flags scope = flags;
    static const QRegularExpression variableTest(QStringLiteral("^(\\S+)\\s*\\?\\?\\s*(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = variableTest.match(text); m.hasMatch()) {
        const QString variable = m.captured(1);
        if (variable == QLatin1String("B")) {
            scope.body = true;
            scope.header = false;
        } else if (variable == QLatin1String("H")) {
            scope.body = false;
            scope.header = true;
        } else if (variable == QLatin1String("HB") || variable == QLatin1String("BH")) {
            scope.body = true;
            scope.header = true;
        } else {
            return lostCondition(zvTr("the condition \"%1\" tests the variable %2", original, variable));
        }
        text = m.captured(2);
    }

    const QString expression = procmailRegExp(text);
    if (anchorsAtTextEdge(expression)) {
        return lostCondition(zvTr("the condition \"%1\" is anchored at the start or end of the whole text (\"^^\"), which is not supported", original));
    }
    Converted converted;
    if (scope.body) {
        if (scope.caseSensitive && !negated) {
            return lostCondition(zvTr("the condition \"%1\" tells upper from lower case, which is not supported", original));
        }
        converted.rules.append({scope.header ? QByteArray("<message>") : QByteArray("<body>"), negated ? SearchRule::FuncNotRegExp : SearchRule::FuncRegExp,
                                QLatin1String("(?m)") + expression});
    } else {
        converted = convertHeaderCondition(expression, negated, scope, conditionCount);
        if (!converted.lost.isEmpty()) {
            return converted;
        }
    }
    for (const ImporterRules::Rule &rule : std::as_const(converted.rules)) {
        if (rule.field.isEmpty() || !isValidRegExp(rule.contents)) {
            // An expression that does not compile would make a negated rule
            // hold for every message.
            return lostCondition(zvTr("the condition \"%1\" is not supported", original));
        }
    }
    return converted;
}

bool isAssignment(const QString &line)
{
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\s*="));
    return assignment.match(line).hasMatch();
}

// Drops a comment that follows a blank.
QString withoutComment(const QString &line)
{
    static const QRegularExpression comment(QStringLiteral("\\s#.*$"));
    QString result = line;
    result.remove(comment);
    return result.trimmed();
}

// The enclosing blocks of a nested recipe: their conditions hold for every
// recipe inside.
struct Block {
    ImporterRules::RuleList rules;
    QStringList lost;
    QString rejected;
};

struct Recipe {
    QString name;
    Flags flags;
    QStringList conditions;
};
}

class TRAVIK_NO_EXPORT FilterImporterProcmail::Private
{
public:
    explicit Private(FilterImporterProcmail *qq)
        : q(qq)
    {
    }

    void readText(const QString &text);
    void parseLine(const QString &line);
    void finishRecipe(const QString &action);
    QString nextFilterName();

    FilterImporterProcmail *const q;
    int mFilterCount = 0;
    std::optional<Recipe> mRecipe;
    QList<Block> mBlocks;
};

FilterImporterProcmail::FilterImporterProcmail(QIODevice *device)
    : FilterImporterAbstract(true)
    , d(std::make_unique<Private>(this))
{
    QString text;
    if (device && readText(device, text)) {
        d->readText(text);
    }
}

FilterImporterProcmail::FilterImporterProcmail(const QString &text)
    : FilterImporterAbstract(true)
    , d(std::make_unique<Private>(this))
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    d->readText(normalized);
}

FilterImporterProcmail::~FilterImporterProcmail() = default;

QString FilterImporterProcmail::defaultFiltersSettingsPath()
{
    return QDir::homePath();
}

QString FilterImporterProcmail::Private::nextFilterName()
{
    ++mFilterCount;
    return zvTr("Procmail filter %1", QString::number(mFilterCount));
}

void FilterImporterProcmail::Private::readText(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // A backslash at the end continues the line; the next line's
        // indentation is not part of it.
        while (line.endsWith(QLatin1Char('\\')) && i + 1 < lines.size()) {
            line.chop(1);
            line += lines.at(++i).trimmed();
        }
        qCDebug(TRAVIK_LOG) << " line :" << line;
        parseLine(line.trimmed());
    }
    if (mRecipe) {
        finishRecipe(QString());
    }
}

void FilterImporterProcmail::Private::parseLine(const QString &line)
{
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
        return;
    }
    if (line.startsWith(QLatin1String(":0"))) {
        if (mRecipe) {
            finishRecipe(QString());
        }
        // ":0 flags: lockfile"; the lock file is of no use here.
        const QString rest = withoutComment(line.mid(2));
        Recipe recipe;
        recipe.name = nextFilterName();
        recipe.flags = parseFlags(rest.section(QLatin1Char(':'), 0, 0));
        mRecipe = recipe;
        return;
    }
    if (mRecipe && line.startsWith(QLatin1Char('*'))) {
        mRecipe->conditions.append(line.mid(1).trimmed());
        return;
    }
    if (line.startsWith(QLatin1Char('}'))) {
        if (mRecipe) {
            finishRecipe(QString());
        }
        if (!mBlocks.isEmpty()) {
            mBlocks.removeLast();
        }
        const QString rest = line.mid(1).trimmed();
        if (!rest.isEmpty()) {
            parseLine(rest);
        }
        return;
    }
    if (!mRecipe) {
        if (!isAssignment(line)) {
            qCDebug(TRAVIK_LOG) << " line outside of a recipe ignored:" << line;
        }
        return;
    }
    finishRecipe(line);
}

void FilterImporterProcmail::Private::finishRecipe(const QString &action)
{
    const Recipe recipe = *mRecipe;
    mRecipe.reset();
    auto *filter = new MailFilter();
    filter->pattern()->setName(recipe.name);
    filter->setToolbarName(recipe.name);
    // Procmail stops at a delivering recipe and goes on after any other.
    filter->setStopProcessingHere(false);

    // The innermost block already holds the conditions of every block
    // around it; adding the outer ones again would repeat them, doubling
    // with each level.
    ImporterRules::RuleList rules;
    QStringList lost;
    QString rejected;
    if (!mBlocks.isEmpty()) {
        const Block &innermost = mBlocks.constLast();
        rules = innermost.rules;
        lost = innermost.lost;
        rejected = innermost.rejected;
    }
    if (recipe.flags.dependsOnEarlierRecipe && rejected.isEmpty()) {
        rejected = zvTr("the recipe depends on the outcome of an earlier recipe (flags A, a, E or e)");
    }
    const bool block = action.startsWith(QLatin1Char('{'));
    int conditionCount = int(rules.size() + lost.size() + recipe.conditions.size());
    if (block && conditionCount == 1) {
        // The recipes inside add their conditions with "and": a lone
        // condition of the block must not be split over headers by "any of".
        conditionCount = 2;
    }
    SearchPattern::Operator matchOperator = conditionCount == 0 ? SearchPattern::MatchAllMessages : SearchPattern::MatchAllOf;
    for (const QString &condition : recipe.conditions) {
        const Converted converted = convertCondition(condition, recipe.flags, conditionCount);
        if (!converted.lost.isEmpty()) {
            qCDebug(TRAVIK_LOG) << " line condition not parsed :" << condition;
            lost.append(converted.lost);
            continue;
        }
        rules += converted.rules;
        if (converted.matchOperator == SearchPattern::MatchAnyOf) {
            matchOperator = SearchPattern::MatchAnyOf;
        }
    }
    filter->pattern()->setMatchOperator(matchOperator);
    for (const ImporterRules::Rule &rule : std::as_const(rules)) {
        q->appendRule(filter, rule.field, rule.function, rule.contents);
    }
    for (const QString &reason : std::as_const(lost)) {
        q->conditionNotConverted(filter, reason);
    }

    const bool delivers = !recipe.flags.copy && !recipe.flags.filter;
    if (block) {
        // The recipes inside run only where this recipe's conditions hold:
        // each of them takes these conditions along.
        Block block;
        block.rules = rules;
        block.lost = lost;
        block.rejected = rejected;
        if (mBlocks.size() >= kMaximumNesting && block.rejected.isEmpty()) {
            block.rejected = zvTr("the recipe is nested too deeply");
        }
        mBlocks.append(block);
        q->rejectFilter(filter, zvTr("the recipe's action is a block of further recipes; each of them is imported on its own with this recipe's conditions"));
        q->appendFilter(filter);
        // A block on one line: "{ ... }".
        QString rest = action.mid(1).trimmed();
        const bool closed = rest.endsWith(QLatin1Char('}'));
        if (closed) {
            rest.chop(1);
        }
        if (!rest.trimmed().isEmpty()) {
            parseLine(rest.trimmed());
        }
        if (closed) {
            parseLine(QStringLiteral("}"));
        }
        return;
    }

    if (action.isEmpty()) {
        qCDebug(TRAVIK_LOG) << " recipe without action";
    } else if (action.startsWith(QLatin1Char('|'))) {
        const QString command = action.mid(1).trimmed();
        const QString name = recipe.flags.filter ? QStringLiteral("filter app") : QStringLiteral("execute");
        if (command.isEmpty() || !q->createFilterAction(filter, name, command)) {
            q->actionNotConverted(filter, zvTr("the command \"%1\" could not be carried over", command));
        }
        filter->setStopProcessingHere(delivers);
    } else if (action.startsWith(QLatin1Char('!'))) {
        q->actionNotConverted(filter, zvTr("forwarding to \"%1\" is not carried over", withoutComment(action.mid(1))));
        filter->setStopProcessingHere(delivers);
    } else {
        QString folder = withoutComment(action);
        if (folder == QLatin1String("/dev/null")) {
            if (!recipe.flags.copy) {
                q->createFilterAction(filter, QStringLiteral("delete"), QString());
            }
        } else if (folder.contains(QLatin1Char('$')) || folder.contains(QLatin1Char('`'))) {
            q->actionNotConverted(filter, zvTr("the folder \"%1\" names a variable, which cannot be resolved", folder));
        } else {
            // Trailing "/" and "/." only say how procmail stores the folder.
            if (folder.endsWith(QLatin1String("/."))) {
                folder.chop(2);
            }
            while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
                folder.chop(1);
            }
            if (!q->createFilterAction(filter, recipe.flags.copy ? QStringLiteral("copy") : QStringLiteral("transfer"), folder)) {
                q->actionNotConverted(filter, zvTr("the folder \"%1\" could not be carried over", folder));
            }
        }
        filter->setStopProcessingHere(delivers);
    }
    if (!rejected.isEmpty()) {
        q->rejectFilter(filter, rejected);
    }
    q->appendFilter(filter);
}
