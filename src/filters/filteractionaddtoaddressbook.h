#pragma once

#include "filters/filteractionwithstringlist.h"

#include <memory>

namespace Travik
{
/**
 * Adds the addresses of one address header of the message (From, To, CC or
 * BCC) as new contacts to an address book of the storage service, optionally
 * with categories. The contacts are added by jobs that run on after process()
 * returned; an address the address books hold already is not added again.
 *
 * Stored form: the header word ("From", "To", "CC", "BCC"), the address-book
 * id and the categories (separated by ";"), joined by tabs.
 */
class TRAVIK_EXPORT FilterActionAddToAddressBook : public FilterActionWithStringList
{
    Q_OBJECT
public:
    explicit FilterActionAddToAddressBook(QObject *parent = nullptr);
    ~FilterActionAddToAddressBook() override;
    static FilterAction *newAction();

    ReturnCode process(ItemContext &context, bool applyOnOutbound) const override;
    SearchRule::RequiredPart requiredPart() const override;

    bool isEmpty() const override;
    QString informationAboutNotValidAction() const override;

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString argsAsStringReal() const override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
