#include "filters/filterimporterclawsmail.h"

#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDir>
#include <QFile>

using namespace Travik;

namespace
{
// The text of a double-quoted name at the start of text (blanks before it
// skipped), a backslash taking the next character as it is; end becomes the
// index of the closing quote, or the text's length when there is none.
QString extractQuotedName(const QString &text, qsizetype &end)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('"')) {
        ++i;
    }
    QString name;
    end = text.size();
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            name += text.at(++i);
        } else if (c == QLatin1Char('"')) {
            end = i;
            break;
        } else {
            name += c;
        }
    }
    qCDebug(TRAVIK_LOG) << " name " << name;
    return name;
}
}

FilterImporterClawsMails::FilterImporterClawsMails(QFile *file)
    : FilterImporterAbstract(true)
{
    QString text;
    if (file && FilterImporterAbstract::readText(file, text)) {
        readText(text);
    }
}

FilterImporterClawsMails::FilterImporterClawsMails(const QString &text)
    : FilterImporterAbstract(true)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    readText(normalized);
}

FilterImporterClawsMails::FilterImporterClawsMails(bool interactive)
    : FilterImporterAbstract(interactive)
{
}

FilterImporterClawsMails::~FilterImporterClawsMails() = default;

QString FilterImporterClawsMails::defaultFiltersSettingsPath()
{
    return QStringLiteral("%1/.claws-mail/matcherrc").arg(QDir::homePath());
}

void FilterImporterClawsMails::readText(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int rules = 0;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        // Section headers name where the rules below them run.
        if (line.isEmpty() || (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))) {
            continue;
        }
        if (++rules > maximumFilterCount()) {
            reportFileProblem(zvTr("The file holds more than %1 rules; the rest was not read.", maximumFilterCount()));
            break;
        }
        MailFilter *filter = parseLine(line);
        rejectFilter(filter, zvTr("Claws Mail's conditions and actions are not converted"));
        appendFilter(filter);
    }
}

MailFilter *FilterImporterClawsMails::parseLine(const QString &line)
{
    auto *filter = new MailFilter();
    QString rest = line.trimmed();
    if (rest.startsWith(QLatin1String("enabled "))) {
        filter->setEnabled(true);
        rest = rest.mid(8);
    } else if (rest.startsWith(QLatin1String("disabled "))) {
        filter->setEnabled(false);
        rest = rest.mid(9);
    }
    if (rest.startsWith(QLatin1String("rulename "))) {
        qsizetype end = 0;
        const QString name = extractQuotedName(rest.mid(9), end);
        // An empty name would read as a line about the whole file.
        if (!name.isEmpty()) {
            filter->pattern()->setName(name);
            filter->setToolbarName(name);
        }
        rest = rest.mid(9 + end + 2);
        qCDebug(TRAVIK_LOG) << " new tmp" << rest;
    }
    // The conditions and actions are left as they are.
    filter->pattern()->setMatchOperator(SearchPattern::MatchAllOf);
    return filter;
}
