#pragma once

#include "travik_export.h"

#include "search/searchrule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QDomDocument;
class QDomElement;
class QFile;
class QIODevice;

namespace Travik
{
class MailFilter;

/**
 * The common part of the importers of other mail programs' filter files: it
 * collects the filters an importer builds, keeps an imported filter from ever
 * acting on mail its own program would have left alone, and tells the user
 * what could not be carried over.
 *
 * An importer does all its work in its constructor; afterwards the caller
 * takes importFilter() (and owns those filters), emptyFilter() and report().
 * Foreign files are untrusted: they are read, never written, and bounded in
 * size and in the number of filters taken from them.
 */
class TRAVIK_EXPORT FilterImporterAbstract
{
public:
    // What became of a filter named in the report.
    enum Outcome {
        NotImported = 0, // left out; the reason says why
        ImportedDisabled, // imported but switched off until the user checks it
        ImportedIncomplete, // imported without the part the reason names
    };

    // One line of the report. An empty filterName speaks of the whole file.
    struct ReportEntry {
        QString filterName;
        Outcome outcome = NotImported;
        QString reason;
    };

    explicit FilterImporterAbstract(bool interactive = true);
    // Deletes no filter: those of importFilter() belong to the caller.
    virtual ~FilterImporterAbstract();
    FilterImporterAbstract(const FilterImporterAbstract &) = delete;
    FilterImporterAbstract &operator=(const FilterImporterAbstract &) = delete;

    // The imported filters, in file order; the caller owns them.
    QList<MailFilter *> importFilter() const;
    // The names of the filters dropped because they had neither conditions nor
    // actions left, in file order, repeated names kept.
    QStringList emptyFilter() const;
    // Everything else the user should know: filters left out, imported
    // disabled or imported without a part, each with its reason, in file order.
    QList<ReportEntry> report() const;
    // The report as one translated line per entry, to show to the user.
    QStringList reportLines() const;
    // One report line, as reportLines() gives it.
    static QString reportLine(const ReportEntry &entry);
    // Why a filter whose move or copy names a folder that was not found is
    // imported disabled.
    static QString folderNotFoundReason(const QString &path);

    // Bounds on what one foreign file may make the importer do.
    static qint64 maximumFileSize();
    static int maximumFilterCount();
    static int maximumXmlDepth();

protected:
    bool isInteractive() const;

    // Hands one finished filter over; null is ignored. A filter whose name is
    // empty or blank is named after its place among the filters handed over.
    // Empty rules, rules with no comparison and empty actions are removed
    // first. The filter is then kept, or left out and deleted, by these
    // rules, in this order:
    //  - rejectFilter() was called: left out, reported;
    //  - neither rules nor actions: left out, its name in emptyFilter();
    //  - a condition was lost (conditionNotConverted(), or a rule removed
    //    here) under "all of" or "all messages": left out, reported; under
    //    "any of" kept while a rule remains, reported as incomplete;
    //  - no rule and an operator other than "all messages": left out,
    //    reported, since a pattern without rules matches every message (an
    //    importer whose source filter really applies to every message sets
    //    SearchPattern::MatchAllMessages);
    //  - more rules or actions than a filter can store: left out, reported;
    //  - an action was lost (actionNotConverted()) and none remains: left out,
    //    reported; else kept, reported as incomplete;
    //  - disableFilter() was called: kept disabled, reported;
    //  - beyond maximumFilterCount() filters: left out, reported once.
    void appendFilter(MailFilter *filter);

    // Adds an action of the registered internal name actionName (labels are
    // not looked up) with value as its parameter. A folder action takes value
    // as a folder path, never as a folder id, and resolves it as an imported
    // path is resolved (asking the user when interactive); a path left
    // unresolved disables the filter (disableFilter()) and the action keeps
    // it. Returns false and adds nothing for an empty or unknown name or when
    // the value leaves the action without a parameter.
    bool createFilterAction(MailFilter *filter, const QString &actionName, const QString &value);

    // Appends a rule to the filter's pattern and returns it.
    SearchRule::Ptr appendRule(MailFilter *filter, const QByteArray &field, SearchRule::Function function, const QString &contents);

    // A condition on several headers at once, as other programs offer it
    // ("To or Cc"): a positive function holds when it holds for any of them,
    // a negated one when it holds for all of them. Appends one rule per
    // header where the pattern's operator joins them so; onlyCondition lets
    // the pattern's operator be chosen for that (the filter has no other
    // condition). Returns false, adding nothing, when no exact or narrower
    // form fits the operator.
    bool appendHeadersRule(MailFilter *filter, const QList<QByteArray> &headers, SearchRule::Function function, const QString &contents,
                           bool onlyCondition);

    // Notes for appendFilter(): a condition or an action of the foreign filter
    // that has no faithful counterpart here (reason: what and why).
    void conditionNotConverted(MailFilter *filter, const QString &reason);
    void actionNotConverted(MailFilter *filter, const QString &reason);
    // The filter is imported, disabled, with the reason in the report.
    void disableFilter(MailFilter *filter, const QString &reason);
    // The filter is left out whatever else it holds.
    void rejectFilter(MailFilter *filter, const QString &reason);
    // A line about the whole file (too large, unreadable, ...).
    void reportFileProblem(const QString &reason);

    // The device's bytes, at most maximumFileSize() of them: a larger or
    // unreadable file gives false and a report line.
    bool readBytes(QIODevice *device, QByteArray &bytes);
    // The device's text for the line readers: at most maximumFileSize()
    // bytes (a larger file gives false and a report line), UTF-8 (a byte
    // order mark dropped) or, when the bytes are not valid UTF-8, Latin-1;
    // line ends "\r\n" and "\r" read as "\n".
    bool readText(QIODevice *device, QString &text);

    // Parses the file into doc; false (and the reason at debug level and in
    // the report) when it is not well-formed, larger than maximumFileSize() or
    // nested deeper than maximumXmlDepth().
    bool loadDomElement(QDomDocument &doc, QFile *file);
    // The root element of the file parsed into doc; a null element when the
    // file cannot be read (see loadDomElement()) or holds no element.
    QDomElement loadRootElement(QDomDocument &doc, QFile *file);
    // parent's child elements in document order, only those named tag when
    // tag is given; none for a null parent.
    static QList<QDomElement> childElements(const QDomElement &parent, const QString &tag = QString());

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
