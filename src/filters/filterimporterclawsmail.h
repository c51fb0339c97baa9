#pragma once

#include "filters/filterimporterabstract.h"

class QFile;

namespace Travik
{
class MailFilter;

/**
 * Reads the rules of a Claws Mail rule file ("matcherrc") far enough to
 * find their names. Claws Mail's conditions and actions are not converted,
 * so no filter is imported: every rule found is named in the report.
 */
class TRAVIK_EXPORT FilterImporterClawsMails : public FilterImporterAbstract
{
public:
    explicit FilterImporterClawsMails(QFile *file);
    // The same on the text of a rule file.
    explicit FilterImporterClawsMails(const QString &text);
    // Reads nothing; for callers that hand single lines to parseLine().
    explicit FilterImporterClawsMails(bool interactive);
    ~FilterImporterClawsMails() override;

    // One rule line as a filter carrying the rule's name and whether it is
    // enabled; the caller owns it.
    MailFilter *parseLine(const QString &line);

    // Where Claws Mail keeps its rules: "~/.claws-mail/matcherrc".
    static QString defaultFiltersSettingsPath();

private:
    void readText(const QString &text);
};
}
