#include "filters/filterimporterabstract.h"

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filteractionwithfolder.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"
#include "kernel/util_p.h"
#include "search/searchpattern.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Travik;

namespace
{
// What an importer noted about one filter before handing it over.
struct FilterNotes {
    QStringList lostConditions;
    QStringList lostActions;
    QString disabledReason;
    QString rejectedReason;
};

// Real filter files hold kilobytes; anything near this is not a filter file.
constexpr qint64 kMaximumFileSize = 16 * 1024 * 1024;
constexpr int kMaximumFilterCount = 10000;
constexpr int kMaximumXmlDepth = 64;
}

class TRAVIK_NO_EXPORT FilterImporterAbstract::Private
{
public:
    explicit Private(bool interactive)
        : interactive(interactive)
    {
    }

    FilterNotes &notes(MailFilter *filter)
    {
        return pending[filter];
    }

    void addEntry(const QString &filterName, Outcome outcome, const QString &reason)
    {
        report.append(ReportEntry{filterName, outcome, reason});
        qCDebug(TRAVIK_LOG) << "Import of filter" << filterName << "outcome" << int(outcome) << reason;
    }

    QList<MailFilter *> filters;
    QStringList emptyFilters;
    QList<ReportEntry> report;
    QHash<MailFilter *, FilterNotes> pending;
    // The folder paths of all the import's folder actions are looked up in
    // one reading of the folder tree.
    Util::FolderPathIndex folders;
    int handedOver = 0;
    int surplusFilters = 0;
    const bool interactive;
};

FilterImporterAbstract::FilterImporterAbstract(bool interactive)
    : d(std::make_unique<Private>(interactive))
{
}

FilterImporterAbstract::~FilterImporterAbstract() = default;

QList<MailFilter *> FilterImporterAbstract::importFilter() const
{
    return d->filters;
}

QStringList FilterImporterAbstract::emptyFilter() const
{
    return d->emptyFilters;
}

QList<FilterImporterAbstract::ReportEntry> FilterImporterAbstract::report() const
{
    QList<ReportEntry> entries = d->report;
    if (d->surplusFilters > 0) {
        entries.append(ReportEntry{QString(),
                                   NotImported,
                                   zvTrp("One more filter in the file was not read: a file may hold at most %2 filters.",
                                         "%1 more filters in the file were not read: a file may hold at most %2 filters.",
                                         d->surplusFilters,
                                         kMaximumFilterCount)});
    }
    return entries;
}

QStringList FilterImporterAbstract::reportLines() const
{
    QStringList lines;
    for (const ReportEntry &entry : report()) {
        lines.append(reportLine(entry));
    }
    return lines;
}

QString FilterImporterAbstract::reportLine(const ReportEntry &entry)
{
    if (entry.filterName.isEmpty()) {
        return entry.reason;
    }
    switch (entry.outcome) {
    case NotImported:
        break;
    case ImportedDisabled:
        return zvTr("Filter \"%1\" was imported disabled: %2", entry.filterName, entry.reason);
    case ImportedIncomplete:
        return zvTr("Filter \"%1\" was imported without a part: %2", entry.filterName, entry.reason);
    }
    return zvTr("Filter \"%1\" was not imported: %2", entry.filterName, entry.reason);
}

QString FilterImporterAbstract::folderNotFoundReason(const QString &path)
{
    return zvTr("the folder \"%1\" was not found", path);
}

qint64 FilterImporterAbstract::maximumFileSize()
{
    return kMaximumFileSize;
}

int FilterImporterAbstract::maximumFilterCount()
{
    return kMaximumFilterCount;
}

int FilterImporterAbstract::maximumXmlDepth()
{
    return kMaximumXmlDepth;
}

bool FilterImporterAbstract::isInteractive() const
{
    return d->interactive;
}

void FilterImporterAbstract::appendFilter(MailFilter *filter)
{
    if (!filter) {
        return;
    }
    std::unique_ptr<MailFilter> owned(filter);
    const FilterNotes notes = d->pending.take(filter);
    ++d->handedOver;
    if (filter->name().trimmed().isEmpty()) {
        // Without a name its report line would read as one about the whole
        // file, and the user could not find the filter in the list.
        filter->pattern()->setName(zvTr("Unnamed filter %1", d->handedOver));
    }
    const QString name = filter->name();

    if (!notes.rejectedReason.isEmpty()) {
        d->addEntry(name, NotImported, notes.rejectedReason);
        return;
    }

    // A rule the importer could not give a comparison matches nothing it
    // should; it counts as a condition lost in translation, as does a rule
    // left empty (e.g. a date that did not parse).
    SearchPattern *pattern = filter->pattern();
    const qsizetype rulesBefore = pattern->size();
    pattern->removeIf([](const SearchRule::Ptr &rule) {
        return rule->function() == SearchRule::FuncNone;
    });
    filter->purify(true);
    const qsizetype lostRules = rulesBefore - pattern->size();

    if (filter->isEmpty()) {
        d->emptyFilters.append(name);
        qCDebug(TRAVIK_LOG) << " Empty filter";
        return;
    }

    QStringList lostConditions = notes.lostConditions;
    if (lostRules > 0 && lostConditions.isEmpty()) {
        lostConditions.append(zvTrp("a condition could not be read", "%1 conditions could not be read", int(lostRules)));
    }
    if (!lostConditions.isEmpty()) {
        // Leaving out a condition of "all of" widens what matches; leaving
        // out one of "any of" only narrows it, as long as one remains.
        if (pattern->matchOperator() != SearchPattern::MatchAnyOf) {
            d->addEntry(name, NotImported, lostConditions.join(QStringLiteral("; ")));
            return;
        }
        if (pattern->isEmpty()) {
            d->addEntry(name, NotImported, zvTr("none of its conditions could be carried over (%1)", lostConditions.join(QStringLiteral("; "))));
            return;
        }
    }
    if (pattern->isEmpty() && pattern->matchOperator() != SearchPattern::MatchAllMessages && !filter->actions()->isEmpty()) {
        d->addEntry(name, NotImported, zvTr("it has no condition and would act on every message"));
        return;
    }
    if (pattern->size() > SearchPattern::filterRulesMaximumSize()) {
        d->addEntry(name,
                    NotImported,
                    zvTr("it has %1 conditions, more than the %2 a filter can hold", pattern->size(), SearchPattern::filterRulesMaximumSize()));
        return;
    }
    if (filter->actions()->size() > MailFilter::filterActionsMaximumSize()) {
        d->addEntry(name,
                    NotImported,
                    zvTr("it has %1 actions, more than the %2 a filter can hold", filter->actions()->size(), MailFilter::filterActionsMaximumSize()));
        return;
    }
    if (!notes.lostActions.isEmpty() && filter->actions()->isEmpty()) {
        d->addEntry(name, NotImported, zvTr("none of its actions could be carried over (%1)", notes.lostActions.join(QStringLiteral("; "))));
        return;
    }
    if (d->filters.size() >= kMaximumFilterCount) {
        ++d->surplusFilters;
        return;
    }

    if (pattern->matchOperator() == SearchPattern::MatchAnyOf && !lostConditions.isEmpty()) {
        d->addEntry(name, ImportedIncomplete, lostConditions.join(QStringLiteral("; ")));
    }
    if (!notes.lostActions.isEmpty()) {
        d->addEntry(name, ImportedIncomplete, notes.lostActions.join(QStringLiteral("; ")));
    }
    if (!notes.disabledReason.isEmpty()) {
        filter->setEnabled(false);
        d->addEntry(name, ImportedDisabled, notes.disabledReason);
    }
    d->filters.append(owned.release());
}

bool FilterImporterAbstract::createFilterAction(MailFilter *filter, const QString &actionName, const QString &value)
{
    if (!filter || actionName.isEmpty()) {
        return false;
    }
    // By internal name only: a label is translated and may collide with
    // another action's name.
    const FilterActionDesc *desc = nullptr;
    const FilterActionDict *dict = FilterManager::filterActionDict();
    // The registry lists the descriptions of a key most recent first.
    const QList<FilterActionDesc *> candidates = dict->values(actionName);
    for (const FilterActionDesc *candidate : candidates) {
        if (candidate->name == actionName) {
            desc = candidate;
            break;
        }
    }
    if (!desc || !desc->create) {
        qCDebug(TRAVIK_LOG) << "No action named" << actionName;
        return false;
    }

    std::unique_ptr<FilterAction> action(desc->create());
    if (!action) {
        return false;
    }
    if (auto *folderAction = qobject_cast<FilterActionWithFolder *>(action.get())) {
        // A foreign folder is a path even when it is all digits: read as an
        // id it would name an unrelated folder of this setup.
        folderAction->argsFromFolderPath(value, filter->name(), d->interactive, &d->folders);
        // Without its move the rest of the filter would act on the mail
        // where it lies ("mark read" on the Inbox): the filter waits,
        // switched off, until the user names the folder.
        if (!value.trimmed().isEmpty() && !folderAction->isFolderResolved()) {
            disableFilter(filter, folderNotFoundReason(value));
        }
    } else if (d->interactive) {
        action->argsFromStringInteractive(value, filter->name());
    } else {
        action->argsFromString(value);
    }
    if (action->isEmpty()) {
        return false;
    }
    filter->actions()->append(action.release());
    return true;
}

SearchRule::Ptr FilterImporterAbstract::appendRule(MailFilter *filter, const QByteArray &field, SearchRule::Function function, const QString &contents)
{
    SearchRule::Ptr rule = SearchRule::createInstance(field, function, contents);
    if (filter && rule) {
        filter->pattern()->append(rule);
    }
    return rule;
}

bool FilterImporterAbstract::appendHeadersRule(MailFilter *filter,
                                               const QList<QByteArray> &headers,
                                               SearchRule::Function function,
                                               const QString &contents,
                                               bool onlyCondition)
{
    if (!filter || headers.isEmpty() || function == SearchRule::FuncNone) {
        return false;
    }
    // Each negation sits directly after its positive function, at an odd value.
    const bool negated = function % 2 == 1;
    SearchPattern *pattern = filter->pattern();
    if (onlyCondition && pattern->isEmpty()) {
        pattern->setMatchOperator(negated ? SearchPattern::MatchAllOf : SearchPattern::MatchAnyOf);
    }
    const SearchPattern::Operator wanted = negated ? SearchPattern::MatchAllOf : SearchPattern::MatchAnyOf;
    if (pattern->matchOperator() == wanted) {
        for (const QByteArray &header : headers) {
            appendRule(filter, header, function, contents);
        }
        return true;
    }
    // "Contains in none of To, Cc and Bcc" is narrower than in none of a
    // part of them.
    static const QList<QByteArray> recipients{QByteArrayLiteral("to"), QByteArrayLiteral("cc"), QByteArrayLiteral("bcc")};
    const bool onlyRecipients = std::all_of(headers.cbegin(), headers.cend(), [](const QByteArray &header) {
        return recipients.contains(header.toLower());
    });
    if (function == SearchRule::FuncContainsNot && onlyRecipients && pattern->matchOperator() != SearchPattern::MatchAllMessages) {
        appendRule(filter, "<recipients>", function, contents);
        return true;
    }
    return false;
}

void FilterImporterAbstract::conditionNotConverted(MailFilter *filter, const QString &reason)
{
    if (filter) {
        d->notes(filter).lostConditions.append(reason);
    }
}

void FilterImporterAbstract::actionNotConverted(MailFilter *filter, const QString &reason)
{
    if (filter) {
        d->notes(filter).lostActions.append(reason);
    }
}

void FilterImporterAbstract::disableFilter(MailFilter *filter, const QString &reason)
{
    if (filter) {
        FilterNotes &notes = d->notes(filter);
        notes.disabledReason = notes.disabledReason.isEmpty() ? reason : notes.disabledReason + QStringLiteral("; ") + reason;
    }
}

void FilterImporterAbstract::rejectFilter(MailFilter *filter, const QString &reason)
{
    if (filter) {
        FilterNotes &notes = d->notes(filter);
        notes.rejectedReason = notes.rejectedReason.isEmpty() ? reason : notes.rejectedReason + QStringLiteral("; ") + reason;
    }
}

void FilterImporterAbstract::reportFileProblem(const QString &reason)
{
    d->addEntry(QString(), NotImported, reason);
}

bool FilterImporterAbstract::readBytes(QIODevice *device, QByteArray &bytes)
{
    if (!device || !device->isReadable()) {
        reportFileProblem(zvTr("The file could not be read."));
        return false;
    }
    // Piece by piece: asking the device for the whole limit at once
    // allocates that much for every file, however small.
    bytes.clear();
    char chunk[64 * 1024];
    while (bytes.size() <= kMaximumFileSize) {
        const qint64 read = device->read(chunk, qint64(sizeof chunk));
        if (read <= 0) {
            break;
        }
        bytes.append(chunk, qsizetype(read));
    }
    if (bytes.size() > kMaximumFileSize) {
        bytes.clear();
        reportFileProblem(zvTr("The file is larger than %1 bytes and was not read.", kMaximumFileSize));
        return false;
    }
    return true;
}

bool FilterImporterAbstract::readText(QIODevice *device, QString &text)
{
    text.clear();
    QByteArray bytes;
    if (!readBytes(device, bytes)) {
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Older files and hand-edited ones are often in a legacy 8-bit
        // encoding; Latin-1 keeps every byte as one character.
        text = QString::fromLatin1(bytes);
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return true;
}

QDomElement FilterImporterAbstract::loadRootElement(QDomDocument &doc, QFile *file)
{
    if (!loadDomElement(doc, file)) {
        return {};
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull()) {
        qCDebug(TRAVIK_LOG) << "No filters defined";
    }
    return root;
}

QList<QDomElement> FilterImporterAbstract::childElements(const QDomElement &parent, const QString &tag)
{
    QList<QDomElement> elements;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        elements.append(e);
    }
    return elements;
}

bool FilterImporterAbstract::loadDomElement(QDomDocument &doc, QFile *file)
{
    QByteArray bytes;
    if (!readBytes(file, bytes)) {
        return false;
    }
    // The document tree is built and torn down recursively: a hostile depth
    // must be refused before it is built.
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaximumXmlDepth) {
            reportFileProblem(zvTr("The file is nested deeper than %1 levels and was not read.", kMaximumXmlDepth));
            return false;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }

    QString errorMsg;
    int errorRow = 0;
    int errorCol = 0;
    if (!doc.setContent(bytes, &errorMsg, &errorRow, &errorCol)) {
        qCDebug(TRAVIK_LOG) << "Unable to load document.Parse error in line " << errorRow << ", col " << errorCol << ": " << errorMsg;
        reportFileProblem(zvTr("The file is not a valid XML document (line %1, column %2: %3).", errorRow, errorCol, errorMsg));
        return false;
    }
    return true;
}
