#include "filters/filteractionaddtag.h"
#include "kernel/widgetaccess_p.h"

#include "filters/filtermanager.h"
#include "filters/itemcontext.h"
#include "filters/missingresourcerepair.h"
#include "kernel/travik_debug.h"

#include "ombrel/item.h"
#include "ombrel/tag.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QComboBox>
#include <QPointer>

using namespace Travik;

namespace
{
// An entry that stands for a stored tag reference the listing does not hold
// (yet) carries the reference's exact text under this role, so that applying
// the editor gives back what was stored.
constexpr int StoredReferenceRole = Qt::UserRole + 1;

QComboBox *tagCombo(QWidget *paramWidget)
{
    auto *combo = qobject_cast<QComboBox *>(paramWidget);
    if (!combo) {
        qCWarning(TRAVIK_LOG) << "The add-tag parameter widget is not a combo box";
    }
    return combo;
}

void removeStoredReferenceEntries(QComboBox *combo)
{
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (!combo->itemData(i, StoredReferenceRole).isNull()) {
            combo->removeItem(i);
        }
    }
}

// Selects the entry of the tag reference; a reference the list does not hold
// gets an entry of its own rather than silently becoming another tag.
void selectReference(QComboBox *combo, const QString &reference)
{
    removeStoredReferenceEntries(combo);
    const int index = combo->findData(QUrl(reference), Qt::UserRole, Qt::MatchExactly);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else if (!reference.isEmpty()) {
        combo->addItem(reference, QUrl(reference));
        combo->setItemData(combo->count() - 1, reference, StoredReferenceRole);
        combo->setCurrentIndex(combo->count() - 1);
    } else {
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
}

QString shownReference(const QComboBox *combo)
{
    const int index = combo->currentIndex();
    if (index < 0) {
        return {};
    }
    const QVariant stored = combo->itemData(index, StoredReferenceRole);
    return stored.isNull() ? combo->itemData(index, Qt::UserRole).toUrl().toString() : stored.toString();
}

void fillTags(QComboBox *combo, const QMap<QUrl, QString> &tags)
{
    combo->clear();
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        combo->addItem(it.value(), it.key());
    }
}
}

class TRAVIK_NO_EXPORT FilterActionAddTag::Private
{
public:
    QString mParameter;
    // The editor this action built last; the one refreshed by new listings.
    QPointer<QComboBox> mCombo;
    bool mFollowsListing = false;
};

FilterActionAddTag::FilterActionAddTag(QObject *parent)
    : FilterAction(QStringLiteral("add tag"), zvTr("Add Tag"), parent)
    , d(std::make_unique<Private>())
{
}

FilterActionAddTag::~FilterActionAddTag() = default;

FilterAction *FilterActionAddTag::newAction()
{
    return new FilterActionAddTag;
}

FilterAction::ReturnCode FilterActionAddTag::process(ItemContext &context, bool) const
{
    const QUrl url(d->mParameter);
    const FilterManager *manager = FilterManager::instance();
    // Until the listing arrived, the stored reference is the best knowledge
    // there is; afterwards a tag the listing lacks is gone.
    if (manager->hasTagList() && !manager->tagList().contains(url)) {
        return FailedProceed;
    }
    const Ombrel::Tag tag = Ombrel::Tag::fromUrl(url);
    if (!tag.isValid()) {
        return FailedProceed;
    }
    context.item().setTag(tag);
    context.setNeedsFlagStore();
    return Proceed;
}

SearchRule::RequiredPart FilterActionAddTag::requiredPart() const
{
    return SearchRule::EnvelopePart;
}

bool FilterActionAddTag::isEmpty() const
{
    return d->mParameter.isEmpty();
}

QString FilterActionAddTag::informationAboutNotValidAction() const
{
    return name() + QLatin1Char('\n') + zvTr("No tag selected.");
}

QWidget *FilterActionAddTag::createParamWidget(QWidget *parent) const
{
    auto *combo = new QComboBox(parent);
    combo->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "tag"));
    combo->setMinimumWidth(50);
    combo->setEditable(false);
    fillTags(combo, FilterManager::instance()->tagList());
    setParamWidgetValue(combo);
    d->mCombo = combo;
    if (!d->mFollowsListing) {
        d->mFollowsListing = true;
        connect(FilterManager::instance(), &FilterManager::tagListingFinished, this, [this] {
            QComboBox *live = d->mCombo.data();
            if (!live) {
                return;
            }
            // What the editor shows may be an unapplied choice of the user:
            // keep it, and do not report a refill as an edit.
            const QString shown = live->count() > 0 ? shownReference(live) : d->mParameter;
            const QSignalBlocker blocker(live);
            fillTags(live, FilterManager::instance()->tagList());
            selectReference(live, shown);
        });
    }
    connect(combo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    return combo;
}

void FilterActionAddTag::applyParamWidgetValue(QWidget *paramWidget)
{
    if (const QComboBox *combo = tagCombo(paramWidget)) {
        d->mParameter = shownReference(combo);
    }
}

void FilterActionAddTag::setParamWidgetValue(QWidget *paramWidget) const
{
    if (QComboBox *combo = tagCombo(paramWidget)) {
        selectReference(combo, d->mParameter);
    }
}

void FilterActionAddTag::clearParamWidget(QWidget *paramWidget) const
{
    if (QComboBox *combo = tagCombo(paramWidget)) {
        removeStoredReferenceEntries(combo);
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
}

void FilterActionAddTag::argsFromString(const QString &argsStr)
{
    d->mParameter = argsStr;
}

bool FilterActionAddTag::argsFromStringInteractive(const QString &argsStr, const QString &filterName)
{
    argsFromString(argsStr);
    const FilterManager *manager = FilterManager::instance();
    // A listing that has not arrived proves nothing missing.
    if (!manager->hasTagList()) {
        return false;
    }
    const QMap<QUrl, QString> tags = manager->tagList();
    if (tags.isEmpty() || tags.contains(QUrl(d->mParameter))) {
        return false;
    }
    const std::optional<QString> chosen = MissingResourceRepair::chooseTag(tags, filterName, argsStr);
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    d->mParameter = *chosen;
    return true;
}

QString FilterActionAddTag::argsAsString() const
{
    return d->mParameter;
}

QString FilterActionAddTag::displayString() const
{
    return labelWithQuotedArgs();
}
