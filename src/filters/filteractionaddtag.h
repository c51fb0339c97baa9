#pragma once

#include "filters/filteraction.h"

#include <memory>

namespace Travik
{
/**
 * Gives the filtered message one of the user's tags. The parameter is the
 * text form of the tag's storage-service URL and is kept exactly as it was
 * stored: a tag the filter manager has not listed yet is not a missing tag.
 *
 * The tags are those of FilterManager::tagList() at the moment they are
 * needed; an action read before the tag listing arrived tags with its stored
 * reference. A filter read interactively whose tag is gone from a complete
 * listing asks for another one through the missing-resource seam.
 */
class TRAVIK_EXPORT FilterActionAddTag : public FilterAction
{
    Q_OBJECT
public:
    explicit FilterActionAddTag(QObject *parent = nullptr);
    ~FilterActionAddTag() override;
    static FilterAction *newAction();

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;

    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;

    // A combo box of the tag names in URL order; it follows the manager's
    // later listings and keeps the tag it shows across them.
    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    void argsFromString(const QString &argsStr) override;
    bool argsFromStringInteractive(const QString &argsStr, const QString &filterName) override;
    QString argsAsString() const override;
    QString displayString() const override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
