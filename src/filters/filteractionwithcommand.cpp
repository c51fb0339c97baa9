#include "filters/filteractionwithcommand.h"

#include "filters/actionlog_p.h"
#include "filters/itemcontext.h"
#include "filters/shellplaceholders_p.h"
#include "kernel/filterlog.h"
#include "kernel/travik_debug.h"

#include "ombrel/item.h"
#include "zvcoreaddons/zvprocess.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"

#include <QRegularExpression>

#include <set>

using namespace Travik;

namespace
{
// "%-1" (the whole message) and "%0" to "%99" (one MIME part each); a third
// digit is text after the marker.
const QRegularExpression &numberedPlaceholder()
{
    static const QRegularExpression pattern(QStringLiteral("%(-1|[0-9]{1,2})"));
    return pattern;
}

const QRegularExpression &namedPlaceholder()
{
    static const QRegularExpression pattern(QStringLiteral("%\\{([A-Za-z0-9-]+)\\}"));
    return pattern;
}

const QString kMessageFileVariable = QStringLiteral("TRAVIK_MESSAGE_FILE");

// The action does not run: no quoting would keep a value out of the shell's
// hands where the placeholder stands.
void logUnsafePlaceholder(const QString &label, const QString &reason)
{
    const QString text = zvTr("%1: not run, a placeholder stands where the shell would take its value as code or "
                              "arithmetic (%2).",
                              label,
                              reason);
    logActionProblem(FilterLog::recode(text));
}

QString partFileVariable(int number)
{
    return number < 0 ? QStringLiteral("TRAVIK_MESSAGE_COPY") : QStringLiteral("TRAVIK_PART_%1").arg(number);
}

// The node numbered index when the tree under node is numbered in pre-order
// from node itself as 0; null when there is none.
ZvMime::Content *contentByPreorderIndex(ZvMime::Content *node, int &index)
{
    if (index <= 0) {
        return node;
    }
    const QList<ZvMime::Content *> children = node->contents();
    for (ZvMime::Content *child : children) {
        --index;
        if (ZvMime::Content *found = contentByPreorderIndex(child, index)) {
            return found;
        }
    }
    return nullptr;
}

QByteArray partData(ZvMime::Message *message, int number)
{
    if (number < 0) {
        return message->encodedContent(false);
    }
    if (message->contents().isEmpty()) {
        return message->decodedContent();
    }
    int index = number;
    const ZvMime::Content *part = contentByPreorderIndex(message, index);
    return part ? part->decodedContent() : QByteArray();
}

// A new temporary file holding data, or null (logged) when it cannot be
// created or written.
std::unique_ptr<QTemporaryFile> writeTemporaryFile(const QByteArray &data, bool *created)
{
    auto file = std::make_unique<QTemporaryFile>();
    *created = file->open();
    if (!*created) {
        return nullptr;
    }
    if (file->write(data) != data.size() || !file->flush()) {
        qCWarning(TRAVIK_LOG) << "Failed to write message to file:" << file->errorString();
        return file;
    }
    file->close();
    return file;
}
}

FilterActionWithCommand::FilterActionWithCommand(const QString &name, const QString &label, QObject *parent)
    : FilterActionWithUrl(name, label, parent)
{
}

FilterActionWithCommand::~FilterActionWithCommand() = default;

QWidget *FilterActionWithCommand::createParamWidget(QWidget *parent) const
{
    return FilterActionWithUrl::createParamWidget(parent);
}

void FilterActionWithCommand::applyParamWidgetValue(QWidget *paramWidget)
{
    FilterActionWithUrl::applyParamWidgetValue(paramWidget);
}

void FilterActionWithCommand::setParamWidgetValue(QWidget *paramWidget) const
{
    FilterActionWithUrl::setParamWidgetValue(paramWidget);
}

void FilterActionWithCommand::clearParamWidget(QWidget *paramWidget) const
{
    FilterActionWithUrl::clearParamWidget(paramWidget);
}

QString FilterActionWithCommand::expandCommandPlaceholders(const std::shared_ptr<ZvMime::Message> &message, TemporaryFiles &files,
                                                           QProcessEnvironment &environment) const
{
    // The numbers the command really uses, so that each gets one file, made
    // in ascending order.
    std::set<int> numbers;
    QString refusal;
    const std::optional<QString> expanded =
        substituteShellPlaceholders(mParameter, numberedPlaceholder(), [&numbers](const QRegularExpressionMatch &match) {
            const int number = match.captured(1).toInt();
            numbers.insert(number);
            return partFileVariable(number);
        }, &refusal);
    if (!expanded) {
        logUnsafePlaceholder(label(), refusal);
        return {};
    }
    for (int number : numbers) {
        bool created = false;
        std::unique_ptr<QTemporaryFile> file = writeTemporaryFile(partData(message.get(), number), &created);
        if (!created) {
            qCDebug(TRAVIK_LOG) << "FilterActionWithCommand: Could not create temp file!";
            return {};
        }
        const bool written = !file->isOpen();
        environment.insert(partFileVariable(number), file->fileName());
        files.push_back(std::move(file));
        if (!written) {
            // A marker without its own part must not run with another file.
            return {};
        }
    }
    return *expanded;
}

FilterAction::ReturnCode FilterActionWithCommand::runCommand(ItemContext &context, bool withOutput) const
{
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        qCWarning(TRAVIK_LOG) << "FilterActionWithCommand: message payload not found";
        return NeedFullMessage;
    }
    if (mParameter.isEmpty()) {
        return FailedProceed;
    }

    // Every file of this list is removed from disk when the list goes, on
    // every way out of this function.
    TemporaryFiles files;
    auto messageFile = std::make_unique<QTemporaryFile>();
    if (!messageFile->open()) {
        return FailedProceed;
    }
    files.push_back(std::move(messageFile));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString commandLine = expandCommandPlaceholders(msg, files, environment);
    if (commandLine.isEmpty()) {
        return FailedProceed;
    }

    int headerCount = 0;
    QString refusal;
    const std::optional<QString> substituted = substituteShellPlaceholders(commandLine, namedPlaceholder(), [&](const QRegularExpressionMatch &match) {
        const QString name = match.captured(1);
        QString variable;
        QString value;
        if (name == QLatin1String("itemurl")) {
            variable = QStringLiteral("TRAVIK_ITEM_URL");
            value = context.item().url(Ombrel::Item::UrlWithMimeType).toString();
        } else if (name == QLatin1String("itemid")) {
            variable = QStringLiteral("TRAVIK_ITEM_ID");
            value = QString::number(context.item().id());
        } else {
            const ZvMime::Headers::Base *header = msg->headerByType(name.toLatin1());
            if (!header) {
                // An absent header leaves nothing behind, not even an empty word.
                return QString();
            }
            variable = QStringLiteral("TRAVIK_HEADER_%1").arg(++headerCount);
            value = QString::fromLatin1(header->as7BitString(false));
        }
        environment.insert(variable, value);
        return variable;
    }, &refusal);
    if (!substituted) {
        logUnsafePlaceholder(label(), refusal);
        return FailedProceed;
    }
    commandLine = *substituted;

    // The closing parenthesis goes on a line of its own, so that a trailing
    // comment in the user's command cannot swallow it.
    environment.insert(kMessageFileVariable, files.front()->fileName());
    commandLine = QLatin1Char('(') + commandLine + QLatin1String("\n) <") + quotedShellReference(kMessageFileVariable);

    QTemporaryFile &stdinFile = *files.front();
    const QByteArray content = msg->encodedContent(false);
    if (stdinFile.write(content) != content.size() || !stdinFile.flush()) {
        qCWarning(TRAVIK_LOG) << "Failed to write message to file:" << stdinFile.errorString();
        return FailedAbort;
    }
    stdinFile.close();

    ZvProcess shProc;
    shProc.setOutputChannelMode(ZvProcess::SeparateChannels);
    shProc.setProcessEnvironment(environment);
    shProc.setShellCommand(commandLine);
    if (shProc.execute() != 0) {
        return FailedProceed;
    }
    if (!withOutput) {
        return Proceed;
    }

    QByteArray output = shProc.readAllStandardOutput();
    if (output.trimmed().isEmpty()) {
        return FailedProceed;
    }

    const ZvMime::Headers::Base *oldUidHeader = msg->headerByType("X-UID");
    const QString uid = oldUidHeader ? oldUidHeader->asUnicodeString() : QString();
    const bool hadUid = oldUidHeader != nullptr;
    output.replace("\r\n", "\n");
    msg->setContent(output);
    msg->setFrozen(true);
    msg->parse();

    const ZvMime::Headers::Base *newUidHeader = msg->headerByType("X-UID");
    const bool hasUid = newUidHeader != nullptr;
    if (hasUid != hadUid || (hasUid && newUidHeader->asUnicodeString() != uid)) {
        msg->setFrozen(false);
        auto header = std::make_unique<ZvMime::Headers::Generic>("X-UID");
        header->fromUnicodeString(uid);
        msg->setHeader(std::move(header));
        msg->assemble();
    }
    context.item().setMessagePayload(msg);
    context.setNeedsPayloadStore();
    return Proceed;
}
