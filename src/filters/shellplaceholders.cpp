// The placeholder scan: a tokenizer of shell syntax that follows quoting,
// here-documents, case clauses and substitutions far enough to know where
// each placeholder stands, writes its quoted reference there, and hands each
// command it reads to the judges of shellcommandrules.cpp.
#include "filters/shellplaceholders_p.h"
#include "filters/shellcommandrules_p.h"

#include <QHash>
#include <QSet>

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
using ShellRules::kExpansion;
using ShellRules::kPlaceholder;
using ShellRules::kSplitting;
using ShellRules::holdsPlaceholder;
using ShellRules::isLiteral;
using ShellRules::isBlank;
using ShellRules::isDelimiter;
using ShellRules::isNameChar;
using ShellRules::isNameStart;
using ShellRules::Verdict;
using ShellRules::assignmentOperator;
using ShellRules::anyHoldsPlaceholder;
using ShellRules::shellReadingInput;
using ShellRules::judgeCommand;
using ShellRules::judgeConditional;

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
    QString delimiter; // as dash reads it
    QString bashDelimiter; // as bash reads it: $'...' and $"..." are quotes to bash alone
    bool stripTabs = false;
    bool quoted = false; // the body is taken literally
    QString feeds; // why not, when a shell or interpreter may read the body as its program
    bool piped = false; // its line ends in a pipe: the command after the body reads it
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
    // The standard input of the command being read: redirected from a file
    // or a here-document that holds no value, or from a file a value names
    // (any descriptor, as a program may open /dev/fd/N).
    bool inputRedirected = false;
    bool inputFromValue = false;
    bool afterPipe = false; // the command reads what the one before writes
    bool lastCarried = false; // that one may have read a value on its standard input
    bool redirectReads = false; // the next word names a file the command reads
    bool redirectsInput = false; // on its standard input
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
    bool messageOnInput = false; // the text's standard input holds a message
    // The variables whose unquoted value may split into several words:
    // every one when IFS is set or a name is read from elsewhere.
    QSet<QString> splittingNames;
    QSet<QString> valueNames; // set to a value that holds a placeholder
    bool everyNameSplits = false;
    bool messageRead = false; // a command may read it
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
        const QString &delimiter = body.document.bashDelimiter;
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
    // splitting: 1 when unquoted the expansion may give several words, 2
    // when it may even in double quotes ("$@").
    void land(bool holding, int splitting = 0)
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
            frame.word += holding ? kPlaceholder : (splitting > (frame.quote == Quote::None ? 0 : 1) ? kSplitting : kExpansion);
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
            if (holding && frame.document.piped) {
                // Judged with the command after the body, as a value piped into it.
                mFrames.at(frame.bodyIndex - 1).placeholdersBefore = mShared.placeholders;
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
        const Frame &closed = mFrames.back();
        const bool holding = closed.holdsPlaceholder;
        int splitting = closed.kind == Frame::Paren ? 1 : 0;
        bool value = false;
        if (closed.kind == Frame::Brace) {
            const QStringView text = QStringView(mCommand).mid(closed.start, mPos - length - closed.start);
            splitting = splits(text);
            value = holdsValue(text);
        }
        mFrames.pop_back();
        land(holding || value, splitting);
    }

    // Whether the parameter expansion whose text (after "$" or "${") this is
    // may give several words when unquoted: "$@" and "$*", the elements of
    // an array, the positional parameters, a default holding blanks, and a
    // variable the text sets to something other than one plain word.
    // Whether the parameter expansion whose text this is reads a variable
    // the text sets to a value holding a placeholder.
    bool holdsValue(QStringView text) const
    {
        qsizetype end = 0;
        while (end < text.size() && isNameChar(text.at(end))) {
            ++end;
        }
        return end > 0 && mShared.valueNames.contains(text.left(end).toString());
    }

    // As land() takes it: 2 for "$@" and the elements of an array, which
    // split even in double quotes.
    int splits(QStringView text) const
    {
        if (text.startsWith(QLatin1Char('@')) || text.contains(QLatin1String("[@]"))) {
            return 2;
        }
        if (text.startsWith(QLatin1Char('*')) || text.contains(QLatin1String("[*]")) || (!text.isEmpty() && text.front().isDigit())) {
            return 1;
        }
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                return isBlank(c) || c == QLatin1Char('\n') || c == QLatin1Char('$') || c == QLatin1Char('`');
            })) {
            return 1;
        }
        qsizetype end = 0;
        while (end < text.size() && isNameChar(text.at(end))) {
            ++end;
        }
        return mShared.everyNameSplits || mShared.splittingNames.contains(text.left(end).toString()) ? 1 : 0;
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
            const QStringView name = QStringView(mCommand).mid(mPos + 1, length - 1);
            take(length);
            land(holdsValue(name), splits(name));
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
        land(scanner.holdsAnyPlaceholder(), 1);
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
            // A file a value names (a part file, the message) reads as that
            // file piped in would.
            if (frame.redirectReads && holdsPlaceholder(text)) {
                frame.inputFromValue = true;
            } else if (frame.redirectsInput) {
                frame.inputRedirected = true;
            }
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
        // The message reaches a command that takes standard input as it
        // comes, first in a pipeline or after one that read it.
        const bool message = mShared.messageOnInput && !frame.inputRedirected && (!frame.afterPipe || frame.lastCarried);
        const bool reads = !frame.words.isEmpty() && (frame.inputFromValue || (message && !ShellRules::readsNoInput(frame.words)));
        if (reads) {
            mShared.messageRead = true;
            if (frame.kind == Frame::Paren) {
                // What it writes is what the substitution stands for.
                frame.holdsPlaceholder = true;
                mHoldsPlaceholder = true;
            }
        }
        if (!verdict.fedRefusal.isEmpty()) {
            // Whatever came before may flow into its standard input, and so
            // may the here-documents of its line. A program named by an
            // expansion takes the message on its own standard input as
            // every command does, yet not a value piped or redirected in.
            const bool piped = frame.afterPipe && (frame.lastCarried || frame.placeholdersBefore > 0 || mShared.messageOnInput);
            const bool before = verdict.unknown ? piped : frame.placeholdersBefore > 0 || message;
            const bool upstream =
                before || frame.hereStringPlaceholder || frame.inputFromValue || (verdict.fed && anyHoldsPlaceholder(frame.words, 0));
            if (upstream) {
                mShared.refuse(verdict.fedRefusal);
            }
            if (frame.lineFeeds.isEmpty()) {
                frame.lineFeeds = verdict.unknown                         ? verdict.fedRefusal
                    : verdict.fedRefusal == shellReadingInput() ? hereDocumentFedToShell()
                                                                : QStringLiteral("a here-document fed to an interpreter");
            }
        }
        mShared.integer = mShared.integer || verdict.integer;
        mShared.lost = mShared.lost || verdict.lost;
        // What it writes into a pipe may hold a value: one it read, or one
        // among its own words; a subshell's, whatever its commands wrote.
        frame.lastCarried = reads || frame.words.isEmpty() || mShared.placeholders > frame.placeholdersBefore;
        frame.words.clear();
        frame.placeholdersBefore = mShared.placeholders;
        frame.hereStringPlaceholder = false;
        frame.afterPipe = false;
        frame.inputRedirected = false;
        frame.inputFromValue = false;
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
        // "<&N" takes another descriptor, which may hold anything.
        const bool reads = at() == QLatin1Char('<');
        const bool input = reads && at(1) != QLatin1Char('&') && (!descriptor || frame.word == QLatin1String("0"));
        if (descriptor) {
            frame.word.clear();
            frame.wordActive = false;
        } else {
            finishWord(frame);
        }
        take(length);
        frame.redirect = redirect;
        frame.redirectReads = reads;
        frame.redirectsInput = input;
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
                document.feeds = frame.lineFeeds;
                document.piped = frame.lineFeeds.isEmpty() && pipeOpen;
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
            frame.afterPipe = pipe;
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
                // The body is judged where it is read.
                frame.inputRedirected = frame.inputRedirected || frame.redirectsInput;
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
        // Quote removal as each shell does it: inside double quotes a
        // backslash goes only before '$', '`', '"', '\\' and a newline; dash
        // takes the '$' of $'...' and $"..." as text, bash removes it, and
        // only bash reads the escapes of $'...'.
        bool bashUnknown = false;
        // A substitution in the word: dash refuses $( ), and removes the
        // quotes inside ${ } where bash keeps them.
        const auto substitutionAt = [this](qsizetype index) {
            qsizetype next = index + 1;
            while (continuationAt(next)) {
                next += 2;
            }
            const QChar c = mCommand.at(index);
            return c == QLatin1Char('`') || (c == QLatin1Char('$') && next < mCommand.size() && QStringView(u"([{").contains(mCommand.at(next)));
        };
        const auto add = [&document](QChar c, bool dash = true, bool bash = true) {
            if (dash) {
                document.delimiter += c;
            }
            if (bash) {
                document.bashDelimiter += c;
            }
        };
        while (mPos < mCommand.size() && !isDelimiter(at())) {
            const QChar c = at();
            if (continuationAt(mPos)) {
                take(2);
            } else if (substitutionAt(mPos)) {
                bashUnknown = true;
                add(c);
                take();
            } else if (c == QLatin1Char('$') && (at(1) == QLatin1Char('\'') || at(1) == QLatin1Char('"'))) {
                const bool ansi = at(1) == QLatin1Char('\'');
                add(c, true, false);
                take();
                const qsizetype end = mCommand.indexOf(at(), mPos + 1);
                if (ansi && (end < 0 || QStringView(mCommand).mid(mPos + 1, end - mPos - 1).contains(QLatin1Char('\\')))) {
                    bashUnknown = true;
                }
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                document.quoted = true;
                take();
                while (mPos < mCommand.size() && mCommand.at(mPos) != c) {
                    bashUnknown = bashUnknown || (c == QLatin1Char('"') && substitutionAt(mPos));
                    if (c == QLatin1Char('"') && continuationAt(mPos)) {
                        mResult += QStringView(mCommand).mid(mPos, 2);
                        mPos += 2;
                        continue;
                    }
                    if (c == QLatin1Char('"') && mCommand.at(mPos) == QLatin1Char('\\') && mPos + 1 < mCommand.size()
                        && QStringView(u"$`\"\\").contains(mCommand.at(mPos + 1))) {
                        mResult += mCommand.at(mPos++);
                    }
                    add(mCommand.at(mPos));
                    mResult += mCommand.at(mPos++);
                }
                if (mPos < mCommand.size()) {
                    mResult += mCommand.at(mPos++);
                }
            } else if (c == QLatin1Char('\\')) {
                document.quoted = true;
                take();
                add(at());
                take();
            } else {
                add(c);
                take();
            }
        }
        if (bashUnknown) {
            // Where bash ends the body is not known.
            mShared.desync = true;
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
                if (!bashEnds) {
                    // dash ends the body here, bash reads on.
                    mShared.desync = true;
                }
                mResult += QStringView(mCommand).mid(mPos, end - mPos + (newline < 0 ? 0 : 1));
                mPos = end + (newline < 0 ? 0 : 1);
                const bool holding = mFrames.back().holdsPlaceholder;
                mFrames.pop_back();
                // The body is read by a command of the frame around it: a
                // substitution holding that command holds the value.
                mFrames.back().holdsPlaceholder = mFrames.back().holdsPlaceholder || holding;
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

namespace
{
// The variables the text may set to more than one plain word, wherever it
// sets them (a function may run before or after): a value quoted, expanded
// or holding other than name characters, any variable once IFS is set, and
// any once a name is read, looped over or assigned by a builtin the text
// uses.
void findSplittingNames(const QString &command, Shared &shared)
{
    static const QRegularExpression assignment(QStringLiteral("(?<![\\w$-])([A-Za-z_]\\w*)\\+?=([^\\s;&|()<>]*)"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+-]+$"));
    static const QRegularExpression setters(QStringLiteral("(?<![\\w$-])(read|for|select|getopts|mapfile|readarray|set)(?![\\w=-])"));
    shared.everyNameSplits = command.contains(setters);
    for (const QRegularExpressionMatch &match : assignment.globalMatch(command)) {
        if (match.captured(1) == QLatin1String("IFS")) {
            shared.everyNameSplits = true;
        } else if (!plain.match(match.captured(2)).hasMatch()) {
            shared.splittingNames.insert(match.captured(1));
        }
        if (match.captured(2).contains(shared.pattern)) {
            // Used as a command word later, the message names the program.
            shared.valueNames.insert(match.captured(1));
        }
    }
}
}

std::optional<QString> Travik::substituteShellPlaceholders(const QString &command, const QRegularExpression &pattern,
                                                           const std::function<QString(const QRegularExpressionMatch &)> &variableFor, QString *refusal,
                                                           CommandInput input)
{
    Shared shared(pattern, variableFor);
    shared.messageOnInput = input == CommandInput::Message;
    findSplittingNames(command, shared);
    std::optional<QString> result = Scanner(command, shared).run();
    // The message read is a value as a placeholder's is.
    const bool values = shared.placeholders > 0 || shared.messageRead;
    if (result && shared.integer && values) {
        // The attribute follows the name wherever a value is later assigned.
        shared.refuse(QStringLiteral("declare -i"));
        result.reset();
    }
    if (result && shared.desync && values) {
        // Where bash ends the body, what follows may take in what came before.
        shared.refuse(hereDocumentEnd());
        result.reset();
    }
    if (!result && refusal) {
        *refusal = shared.refusal;
    }
    return result;
}
