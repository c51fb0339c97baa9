/*
 * Implements the move, copy and delete actions, both as run on a message and as exported to Sieve.
 * Move and delete only record a request in the item context, while copy starts a job of its own
 * and hears of its end in jobFinished(). Move and copy share sieveFileInto() for their script
 * line. All three ask for no more than the envelope, as their process() methods do not look into
 * the message.
 */
#include "filters/filteractioncopy.h"
#include "filters/filteractiondelete.h"
#include "filters/filteractionmove.h"
#include "filters/itemcontext.h"
#include "filters/sieveremark_p.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/util.h"
#include "search/sievetext.h"

#include "ombrel/itemjobs.h"
#include "zvcoreaddons/zvjob.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvcolorscheme.h"

#include <QLabel>

using namespace Travik;

namespace
{
// The folder as a Sieve fileinto command: its path when the host has a folder
// model, else the action's stored form (the id, or the text that named no
// folder); always a quoted, escaped string.
// A name no script can carry (a NUL, a line break, a broken surrogate) gives
// the remark instead, so that the rest of an exported script still compiles.
QString sieveFileInto(const QString &command, const Ombrel::Collection &folder, bool withAccount, const QString &stored)
{
    const IKernel *host = Kernel::self()->kernelIf();
    // Text stays empty without a host or a folder model, and also when the folder yields no path;
    // either way the stored form takes over below.
    QString text = host && host->collectionModel() ? Util::fullCollectionRemoveIdPath(folder, withAccount) : QString();
    if (text.isEmpty()) {
        text = stored;
    }
    // Checked after the fallback, so that the stored text has to pass the same test as a path.
    if (!SieveText::fitsQuotedString(text) || !text.isValidUtf16()) {
        return invalidFilterSieveRemark();
    }
    // With the command "fileinto " and the text Lists this gives fileinto "Lists"; the command
    // must therefore bring its own trailing space.
    return command + SieveText::quoted(text) + QLatin1Char(';');
}
}

// --- move ------------------------------------------------------------------

FilterActionMove::FilterActionMove(QObject *parent)
    : FilterActionWithFolder(QStringLiteral("transfer"), zvTr("Move Into Folder"), parent)
{
}

FilterAction *FilterActionMove::newAction()
{
    return new FilterActionMove;
}

QStringList FilterActionMove::sieveRequires() const
{
    return {QStringLiteral("fileinto")};
}

QString FilterActionMove::sieveCode() const
{
    const Ombrel::Collection target = targetFolder();
    // Passing false leaves the account out of the path; the copy action passes true and keeps it.
    return sieveFileInto(QStringLiteral("fileinto "), target, false, argsAsString());
}

FilterAction::ReturnCode FilterActionMove::process(ItemContext &context, bool) const
{
    if (const Ombrel::Collection target = targetFolder(); target.isValid()) {
        context.setMoveTargetCollection(target);
        return Proceed;
    }
    // Second attempt when targetFolder() gives nothing valid: the kernel is asked for the folder
    // by the stored id. If that fails too, no target is recorded and the action reports failure.
    const Ombrel::Collection current = Kernel::self()->collectionFromId(mFolder.id());
    if (current.isValid()) {
        context.setMoveTargetCollection(current);
        return Proceed;
    }
    return FailedProceed;
}

SearchRule::RequiredPart FilterActionMove::requiredPart() const
{
    return SearchRule::EnvelopePart;
}

QString FilterActionMove::informationAboutNotValidAction() const
{
    return zvTr("Folder destination was not defined.");
}

// --- copy ------------------------------------------------------------------

FilterActionCopy::FilterActionCopy(QObject *parent)
    : FilterActionWithFolder(QStringLiteral("copy"), zvTr("Copy Into Folder"), parent)
{
}

FilterAction *FilterActionCopy::newAction()
{
    return new FilterActionCopy;
}

QStringList FilterActionCopy::sieveRequires() const
{
    // The :copy tag is an extension of its own, so a script that required only fileinto would be
    // rejected.
    return {QStringLiteral("fileinto"), QStringLiteral("copy")};
}

QString FilterActionCopy::sieveCode() const
{
    // With :copy the implicit keep stays in force, so the message is also delivered where it would
    // have gone without this command.
    const Ombrel::Collection target = targetFolder();
    return sieveFileInto(QStringLiteral("fileinto :copy "), target, true, argsAsString());
}

FilterAction::ReturnCode FilterActionCopy::process(ItemContext &context, bool) const
{
    // A copy to a folder that did not resolve would fail later, unseen by
    // the filter log; it fails here, as a move to it does.
    const Ombrel::Collection target = targetFolder();
    if (!target.isValid()) {
        return FailedProceed;
    }
    // The job is not waited for: Proceed means that the copy was handed over, not that it
    // succeeded.
    auto *job = new Ombrel::ItemCopyJob(context.item(), target);
    connect(job, &ZvJob::result, this, &FilterActionCopy::jobFinished);
    return Proceed;
}

void FilterActionCopy::jobFinished(ZvJob *job)
{
    // An error can only be logged here, as process() does not wait for it and reports Proceed
    // regardless.
    if (job->error()) {
        qCritical() << "Error while moving mail" << job->errorString();
    }
}

SearchRule::RequiredPart FilterActionCopy::requiredPart() const
{
    return SearchRule::EnvelopePart;
}

QString FilterActionCopy::informationAboutNotValidAction() const
{
    return zvTr("Folder destination was not defined.");
}

// --- delete ----------------------------------------------------------------

FilterActionDelete::FilterActionDelete(QObject *parent)
    : FilterActionWithNone(QStringLiteral("delete"), zvTr("Delete Message"), parent)
{
}

FilterAction *FilterActionDelete::newAction()
{
    return new FilterActionDelete;
}

QString FilterActionDelete::sieveCode() const
{
    // Discard belongs to the base Sieve language, so it needs no extension to be required. It
    // cancels the implicit keep.
    return QStringLiteral("discard;");
}

FilterAction::ReturnCode FilterActionDelete::process(ItemContext &context, bool) const
{
    context.setDeleteItem();
    return Proceed;
}

SearchRule::RequiredPart FilterActionDelete::requiredPart() const
{
    return SearchRule::EnvelopePart;
}

QWidget *FilterActionDelete::createParamWidget(QWidget *parent) const
{
    // The action has no parameter to edit, so its widget is just a warning.
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("label_delete"));
    label->setText(zvTr("Be careful, mails will be removed."));
    QPalette palette = label->palette();
    const ZvColorScheme scheme(QPalette::Active, ZvColorScheme::View);
    // Setting the brush without naming a colour group applies it to all groups, so the warning
    // keeps its colour in an inactive window.
    palette.setBrush(QPalette::WindowText, scheme.foreground(ZvColorScheme::NegativeText));
    label->setPalette(palette);
    return label;
}
