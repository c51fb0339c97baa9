#include "filters/shellplaceholders_p.h"

#include <algorithm>
#include <deque>
#include <vector>

using namespace Travik;

// Quoted, the value is neither split nor globbed, and in a case pattern or
// after ${x#...} it matches literally.
QString Travik::quotedShellReference(const QString &variable)
{
    return QLatin1String("\"${") + variable + QLatin1String("}\"");
}

namespace
{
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

struct HereDocument {
    QString delimiter;
    bool stripTabs = false;
    bool quoted = false; // the body is taken literally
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
        Paren, // $( ... )
        Backtick, // ` ... `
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

    // Command lists (Top, Paren, Backtick).
    bool commandStart = true;
    bool evaluating = false; // arguments of eval or let
    qsizetype evaluatingEnd = -1; // end of a [[ ... ]] that evaluates its words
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

    bool inPattern() const
    {
        return !cases.empty() && cases.back().state == CaseClause::Pattern && cases.back().depth == depth;
    }
};

class Scanner
{
public:
    Scanner(const QString &command, const QRegularExpression &pattern, const std::function<QString(const QRegularExpressionMatch &)> &variableFor)
        : mCommand(command)
        , mPattern(pattern)
        , mVariableFor(variableFor)
    {
        mResult.reserve(command.size());
        mFrames.emplace_back(Frame::Top);
    }

    std::optional<QString> run()
    {
        while (mPos < mCommand.size()) {
            Frame &frame = mFrames.back();
            if (frame.kind == Frame::Body && frame.lineStart && endHereDocument()) {
                continue;
            }
            if (frame.kind == Frame::Body) {
                frame.lineStart = false;
            }
            if (at() == QLatin1Char('%')) {
                const Place place = currentPlace();
                if (place != Place::Operator) {
                    const QRegularExpressionMatch match =
                        mPattern.match(mCommand, mPos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                    if (match.hasMatch()) {
                        if (place == Place::Refused) {
                            return std::nullopt;
                        }
                        const QString variable = mVariableFor(match);
                        if (!variable.isEmpty()) {
                            mResult += reference(variable, place);
                        }
                        mPos += match.capturedLength();
                        continue;
                    }
                }
            }
            step();
        }
        return mResult;
    }

private:
    const QString &mCommand;
    const QRegularExpression &mPattern;
    const std::function<QString(const QRegularExpressionMatch &)> &mVariableFor;
    QString mResult;
    qsizetype mPos = 0;
    std::vector<Frame> mFrames;
    bool mLost = false; // the scan no longer knows where it stands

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

    void push(Frame::Kind kind, qsizetype length)
    {
        const Frame &owner = mFrames.back();
        const bool inDoubleQuotes = owner.quote == Quote::Double || owner.kind == Frame::Body;
        // In a here-document body quotes are text, yet in ${x#"a"} bash takes
        // them as quotes: no spot of such a word is certain.
        const bool ambiguous = owner.kind == Frame::Body;
        take(length);
        Frame frame(kind);
        frame.start = mPos;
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
            mLost = true;
        }
        mFrames.pop_back();
        mFrames.back().commandStart = false;
    }

    Place currentPlace() const
    {
        const Frame &frame = mFrames.back();
        if (mLost) {
            return Place::Refused;
        }
        switch (frame.kind) {
        case Frame::Body:
            return frame.document.quoted ? Place::Refused : Place::DoubleQuoted;
        case Frame::Arith:
        case Frame::ArithBracket:
            return Place::Refused;
        case Frame::Brace:
            if (frame.brace == Frame::BraceState::AfterName || (frame.brace == Frame::BraceState::Name && frame.nameStarted)) {
                return Place::Operator;
            }
            if (frame.brace != Frame::BraceState::Word || frame.ambiguous) {
                return Place::Refused;
            }
            break;
        case Frame::Top:
        case Frame::Paren:
        case Frame::Backtick:
            if (frame.evaluating || mPos < frame.evaluatingEnd) {
                return Place::Refused;
            }
            break;
        }
        switch (frame.quote) {
        case Quote::None:
            return Place::Unquoted;
        case Quote::Double:
            return Place::DoubleQuoted;
        case Quote::Single:
            // Single quotes inside a double-quoted ${...} were refused above
            // (the frame is ambiguous).
            return Place::SingleQuoted;
        case Quote::AnsiC:
            break;
        }
        return Place::Refused;
    }

    void step()
    {
        switch (mFrames.back().kind) {
        case Frame::Top:
        case Frame::Paren:
        case Frame::Backtick:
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
            take(2);
            mFrames.back().quote = Quote::AnsiC;
        } else {
            take();
        }
    }

    // A character outside single quotes: '$' and '`' open an expansion, any
    // other is text.
    void takeExpanding()
    {
        if (at() == QLatin1Char('$')) {
            dollar(false);
        } else if (at() == QLatin1Char('`')) {
            push(Frame::Backtick, 1);
        } else {
            take();
        }
    }

    // Inside double quotes, of a command list or of a ${...} word.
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

    bool isWordStart() const
    {
        const Frame &frame = mFrames.back();
        return mPos == frame.start || mPos == 0 || isDelimiter(mCommand.at(mPos - 1));
    }

    void endCommand(Frame &frame)
    {
        frame.commandStart = true;
        frame.evaluating = false;
    }

    void commandListStep()
    {
        Frame &frame = mFrames.back();
        if (singleQuotedStep(frame)) {
            return;
        }
        if (frame.quote == Quote::Double) {
            doubleQuotedStep();
            return;
        }
        const QChar c = at();
        const QChar next = at(1);
        if (c == QLatin1Char('\\')) {
            frame.commandStart = false;
            take(2);
        } else if (c == QLatin1Char('\n')) {
            take();
            endCommand(frame);
            startPendingBody(frame);
        } else if (isBlank(c)) {
            take();
        } else if (c == QLatin1Char('#') && isWordStart()) {
            // A comment runs to the end of the line and is never run.
            const qsizetype end = mCommand.indexOf(QLatin1Char('\n'), mPos);
            take((end < 0 ? mCommand.size() : end) - mPos);
        } else if (c == QLatin1Char(';')) {
            // ";;", ";&" and ";;&" end a case pattern's commands.
            const qsizetype length = next == QLatin1Char(';') ? (at(2) == QLatin1Char('&') ? 3 : 2) : (next == QLatin1Char('&') ? 2 : 1);
            take(length);
            if (length > 1 && !frame.cases.empty() && frame.cases.back().state == CaseClause::Body) {
                frame.cases.back().state = CaseClause::Pattern;
            }
            endCommand(frame);
        } else if (c == QLatin1Char('&') || c == QLatin1Char('|')) {
            take();
            endCommand(frame);
        } else if (c == QLatin1Char('(')) {
            if (frame.inPattern()) {
                take();
            } else if (frame.commandStart && next == QLatin1Char('(')) {
                push(Frame::Arith, 2);
            } else {
                take();
                ++frame.depth;
                endCommand(frame);
            }
        } else if (c == QLatin1Char(')')) {
            if (frame.inPattern()) {
                take();
                frame.cases.back().state = CaseClause::Body;
                endCommand(frame);
            } else if (frame.kind == Frame::Paren && frame.depth == 0) {
                pop(1);
            } else {
                take();
                frame.depth = std::max(0, frame.depth - 1);
                frame.commandStart = false;
            }
        } else if (c == QLatin1Char('<') && next == QLatin1Char('<')) {
            if (at(2) == QLatin1Char('<')) {
                take(3); // a here-string: an ordinary word follows
            } else {
                hereDocumentOperator(frame);
            }
        } else if (c == QLatin1Char('`')) {
            if (frame.kind == Frame::Backtick) {
                pop(1);
            } else {
                frame.commandStart = false;
                push(Frame::Backtick, 1);
            }
        } else if (c == QLatin1Char('\'')) {
            frame.commandStart = false;
            frame.quote = Quote::Single;
            take();
        } else if (c == QLatin1Char('"')) {
            frame.commandStart = false;
            frame.quote = Quote::Double;
            take();
        } else if (c == QLatin1Char('$')) {
            frame.commandStart = false;
            dollar(true);
        } else if (isWordStart()) {
            word(frame);
        } else {
            take();
        }
    }

    // A word at its start: the reserved words that change how the rest reads.
    void word(Frame &frame)
    {
        qsizetype end = mPos;
        while (end < mCommand.size() && !isDelimiter(mCommand.at(end)) && !QStringView(u"'\"\\$`%").contains(mCommand.at(end))) {
            ++end;
        }
        const bool bare = end > mPos && (end == mCommand.size() || isDelimiter(mCommand.at(end)));
        const QStringView text = QStringView(mCommand).mid(mPos, end - mPos);
        const bool atStart = frame.commandStart;
        frame.commandStart = false;
        if (!bare) {
            take();
            return;
        }
        take(end - mPos);
        CaseClause *clause = frame.cases.empty() ? nullptr : &frame.cases.back();
        if (clause && clause->state == CaseClause::Subject) {
            if (text == u"in") {
                clause->state = CaseClause::Pattern;
                frame.commandStart = true;
            }
            return;
        }
        if (!atStart) {
            return;
        }
        if (clause && text == u"esac" && clause->depth == frame.depth) {
            frame.cases.pop_back();
        } else if (clause && clause->state == CaseClause::Pattern) {
            // A pattern word, never a command.
        } else if (text == u"case") {
            frame.cases.push_back(CaseClause{CaseClause::Subject, frame.depth});
        } else if (text == u"eval" || text == u"let") {
            frame.evaluating = true;
        } else if (text == u"[[") {
            // Bash evaluates the words of an arithmetic comparison, and the
            // name of a -v test, as arithmetic, running a[$(...)].
            const qsizetype close = mCommand.indexOf(QLatin1String("]]"), mPos);
            const qsizetype stop = close < 0 ? mCommand.size() : close;
            static const QRegularExpression evaluatingTest(QStringLiteral("(^|\\s)-(eq|ne|lt|le|gt|ge|v|R)(\\s|$)"));
            if (evaluatingTest.match(QStringView(mCommand).mid(mPos, stop - mPos)).hasMatch()) {
                frame.evaluatingEnd = stop;
            }
        } else {
            static const QStringList continuing = {QStringLiteral("if"),
                                                   QStringLiteral("then"),
                                                   QStringLiteral("else"),
                                                   QStringLiteral("elif"),
                                                   QStringLiteral("while"),
                                                   QStringLiteral("until"),
                                                   QStringLiteral("do"),
                                                   QStringLiteral("!"),
                                                   QStringLiteral("{"),
                                                   QStringLiteral("time")};
            frame.commandStart = continuing.contains(text);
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
            mLost = true;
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
                                                           const std::function<QString(const QRegularExpressionMatch &)> &variableFor,
                                                           QString *refusal)
{
    std::optional<QString> result = Scanner(command, pattern, variableFor).run();
    if (!result && refusal) {
        *refusal = QStringLiteral("a construct the scan cannot follow");
    }
    return result;
}
