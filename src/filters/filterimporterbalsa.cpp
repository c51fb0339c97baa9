#include "filters/filterimporterbalsa.h"

#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filters/mailfilter.h"
#include "kernel/kernel.h"
#include "kernel/travik_debug.h"

#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Travik;

namespace
{
// Balsa's kinds of filter action.
enum ActionType {
    ActionNothing = 0,
    ActionCopy = 1,
    ActionMove = 2,
    ActionPrint = 3,
    ActionRun = 4,
    ActionTrash = 5,
    ActionColour = 6,
};

// Balsa's trash is a folder of its own; here it is the trash folder.
bool appendMoveToTrash(MailFilter *filter)
{
    const Ombrel::Collection trash = Kernel::self()->trashCollectionFolder();
    // By internal name only: a translated label could be the same word.
    const FilterActionDesc *desc = nullptr;
    const QList<FilterActionDesc *> candidates = FilterManager::filterActionDict()->values(QStringLiteral("transfer"));
    for (const FilterActionDesc *candidate : candidates) {
        if (candidate->name == QLatin1String("transfer")) {
            desc = candidate;
        }
    }
    if (!trash.isValid() || !desc || !desc->create) {
        return false;
    }
    FilterAction *action = desc->create();
    action->argsFromString(QString::number(trash.id()));
    filter->actions()->append(action);
    return true;
}
}

FilterImporterBalsa::FilterImporterBalsa(QFile *file)
    : FilterImporterAbstract(true)
{
    if (!file) {
        return;
    }
    // The configuration is read by the file's name: only a plain file of
    // bounded size, never a device or a pipe that would not end.
    if (!QFileInfo(file->fileName()).isFile()) {
        reportFileProblem(zvTr("The file could not be read."));
        return;
    }
    if (file->size() > maximumFileSize()) {
        reportFileProblem(zvTr("The file is larger than %1 bytes and was not read.", maximumFileSize()));
        return;
    }
    // Opened by itself alone: no global or cascaded files add groups. Nothing
    // is written, so the file stays as it is.
    const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(file->fileName(), ZvConfig::SimpleConfig);
    // Only groups named exactly so are filters; older files also hold
    // "condition-filter-0:0" groups, and other names merely look alike.
    static const QRegularExpression filterGroup(QStringLiteral("^filter-\\d+$"));
    const QStringList groups = config->groupList();
    for (const QString &groupName : groups) {
        if (!filterGroup.match(groupName).hasMatch()) {
            continue;
        }
        const ZvConfigGroup group = config->group(groupName);
        auto *filter = new MailFilter();
        const QString name = group.readEntry(QStringLiteral("Name"), QString());
        filter->pattern()->setName(name);
        filter->setToolbarName(name);

        QStringList lostActions;
        const QString sound = group.readEntry(QStringLiteral("Sound"), QString());
        if (!sound.isEmpty() && !createFilterAction(filter, QStringLiteral("play sound"), sound)) {
            lostActions.append(zvTr("the sound \"%1\" could not be carried over", sound));
        }

        const int type = group.readEntry(QStringLiteral("Action-type"), -1);
        const QString argument = group.readEntry(QStringLiteral("Action-string"), QString());
        bool converted = true;
        switch (type) {
        case ActionCopy:
            converted = createFilterAction(filter, QStringLiteral("copy"), argument);
            break;
        case ActionMove:
            converted = createFilterAction(filter, QStringLiteral("transfer"), argument);
            break;
        case ActionRun:
            converted = createFilterAction(filter, QStringLiteral("execute"), argument);
            break;
        case ActionTrash:
            converted = appendMoveToTrash(filter);
            break;
        case ActionPrint:
        case ActionColour:
            converted = false;
            break;
        case ActionNothing:
        case -1:
            break;
        default:
            qCDebug(TRAVIK_LOG) << " unknown parse action type " << type;
            converted = false;
            break;
        }
        if (!converted) {
            lostActions.append(zvTr("the action of type %1 could not be carried over", QString::number(type)));
        }
        if (filter->actions()->isEmpty() && !lostActions.isEmpty()) {
            // Without rules and actions the filter would only be listed as
            // empty; the report says why.
            rejectFilter(filter, lostActions.join(QLatin1String("; ")));
        }
        for (const QString &reason : std::as_const(lostActions)) {
            actionNotConverted(filter, reason);
        }

        // The condition is not translated: the filter would act on every
        // message, which it may only do once the user has looked at it.
        const QString condition = group.readEntry(QStringLiteral("Condition"), QString());
        qCDebug(TRAVIK_LOG) << " condition not converted:" << condition;
        filter->pattern()->setMatchOperator(SearchPattern::MatchAllMessages);
        disableFilter(filter,
                      zvTr("the conditions (\"%1\") are not carried over; the filter is switched off and would act on every message once switched on",
                           condition));
        appendFilter(filter);
    }
}

FilterImporterBalsa::~FilterImporterBalsa() = default;

QString FilterImporterBalsa::defaultFiltersSettingsPath()
{
    return QStringLiteral("%1/.balsa/config").arg(QDir::homePath());
}
