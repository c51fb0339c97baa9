/*
 * Lists the storage service's tags into a combo box without making the caller wait. start()
 * launches a fetch whose result arrives in onTagsFetched(), while destruction of the combo leads
 * to onComboDestroyed(); whichever happens first ends the job.
 */
#include "search/filltagcombojob.h"

#include "kernel/travik_debug.h"

#include "ombrel/tagattribute.h"
#include "ombrel/tagjobs.h"

#include <QComboBox>
#include <QIcon>
#include <QSignalBlocker>

FillTagComboJob::FillTagComboJob(QComboBox *combo, QObject *parent)
    : ZvJob(parent)
    , mComboBox(combo)
{
    if (mComboBox) {
        connect(mComboBox, &QObject::destroyed, this, &FillTagComboJob::onComboDestroyed);
    }
}

FillTagComboJob::~FillTagComboJob() = default;

void FillTagComboJob::start()
{
    auto *fetchJob = new Ombrel::TagFetchJob(this);
    // onTagsFetched() reads the icon name from this attribute, so it is requested along with the
    // tags.
    fetchJob->fetchScope().fetchAttribute<Ombrel::TagAttribute>();
    connect(fetchJob, &ZvJob::result, this, &FillTagComboJob::onTagsFetched);
}

void FillTagComboJob::onComboDestroyed()
{
    mComboBox = nullptr;
    setError(UserDefinedError);
    qCDebug(TRAVIK_LOG) << "Combobox destroyed";
    emitResult();
}

void FillTagComboJob::onTagsFetched(ZvJob *job)
{
    // The fetch can still report after onComboDestroyed() has ended the job.
    if (isFinished()) {
        return;
    }
    if (job->error()) {
        qCWarning(TRAVIK_LOG).noquote() << job->errorText();
        setError(UserDefinedError);
        emitResult();
        return;
    }
    if (!mComboBox) {
        qCDebug(TRAVIK_LOG) << "combobox already destroyed";
        emitResult();
        return;
    }
    const auto *fetchJob = static_cast<Ombrel::TagFetchJob *>(job);
    const Ombrel::Tag::List tags = fetchJob->tags();
    for (const Ombrel::Tag &tag : tags) {
        QString iconName = QStringLiteral("mail-tagged");
        if (const auto *attribute = tag.attribute<Ombrel::TagAttribute>(); attribute && !attribute->iconName().isEmpty()) {
            iconName = attribute->iconName();
        }
        mComboBox->addItem(QIcon::fromTheme(iconName), tag.name(), tag.url().toString());
    }
    // A rule loaded before the listing arrived holds its tag's URL in the edit
    // text of the empty row; once the tag is listed, its row stands for it.
    if (mComboBox->currentIndex() <= 0 && mComboBox->isEditable() && !mComboBox->currentText().isEmpty()) {
        const int row = mComboBox->findData(mComboBox->currentText());
        if (row > 0) {
            // Selecting the row replaces the URL in the edit text with the tag's name. The rule's
            // value stays the same, as the row's data is that URL, so listeners need not hear of
            // it.
            const QSignalBlocker blocker(mComboBox);
            mComboBox->setCurrentIndex(row);
        }
    }
    emitResult();
}
