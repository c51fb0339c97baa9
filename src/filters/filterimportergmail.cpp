/*
 * Reads the XML once, in the constructor, and turns each "entry" below the root into a filter that
 * carries a numbered name and a rejection reason but no rules or actions. One running count
 * supplies both the number and the check against the limit.
 */
#include "filters/filterimportergmail.h"

#include "filters/mailfilter.h"
#include "kernel/travik_debug.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

using namespace Travik;

class TRAVIK_NO_EXPORT FilterImporterGmail::Private
{
public:
    int mFilterCount = 0;
};

FilterImporterGmail::FilterImporterGmail(QFile *file)
    : FilterImporterAbstract(true)
    , d(std::make_unique<Private>())
{
    QDomDocument doc;
    for (const QDomElement &e : childElements(loadRootElement(doc, file))) {
        if (e.tagName() == QLatin1String("entry")) {
            // Checked before parsing, so a file that exactly reaches the limit gives no report:
            // with a limit of 2, the third entry stops the loop.
            if (d->mFilterCount >= maximumFilterCount()) {
                reportFileProblem(zvTr("The file holds more than %1 filters; the rest was not read.", maximumFilterCount()));
                break;
            }
            qCDebug(TRAVIK_LOG) << " filter found !";
            parseFilters(e);
        }
    }
}

FilterImporterGmail::~FilterImporterGmail() = default;

QString FilterImporterGmail::defaultFiltersSettingsPath()
{
    return QDir::homePath();
}

void FilterImporterGmail::parseFilters(const QDomElement &entry)
{
    auto *filter = new MailFilter();
    filter->setAutoNaming(true);
    // Raised before the name is built, so numbering starts at 1.
    ++d->mFilterCount;
    const QString name = zvTr("Gmail filter %1", QString::number(d->mFilterCount));
    filter->pattern()->setName(name);
    filter->setToolbarName(name);
    filter->setEnabled(true);
    // Property names only go to the debug log; the filter takes nothing from them.
    for (QDomElement e = entry.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("apps:property") && e.hasAttribute(QStringLiteral("name"))) {
            qCDebug(TRAVIK_LOG) << " ruleFilter.attribute" << e.attribute(QStringLiteral("name"));
        }
    }
    rejectFilter(filter, zvTr("Gmail's criteria and actions are not converted"));
    appendFilter(filter);
}
