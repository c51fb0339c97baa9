/*
 * Turns the addresses in one chosen header of a message into contacts in one chosen address book.
 * The settings are a header type, a collection id and a category string. They arrive either from
 * the stored tab-separated text or from the editor widget, and process() reads them without
 * changing them. The editor's fields are shared between methods by object name only:
 * createParamWidget() names them, and the load, apply and clear methods look them up again.
 * Contacts are written by jobs that process() starts but does not wait for, so its result says
 * nothing about whether they succeeded.
 */
#include "filters/filteractionaddtoaddressbook.h"

#include "filters/itemcontext.h"
#include "filters/paramwidget_p.h"
#include "kernel/widgetaccess_p.h"

#include "ombrel/contactsearchjob.h"
#include "ombrelwidgets/collectioncombobox.h"
#include "ombrelwidgets/tagwidget.h"
#include "zvcontacts/addressee.h"
#include "zvemailaddress/zvemailaddress.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/message.h"
#include "zvwidgets/zvcombobox.h"

#include <QGridLayout>
#include <QLabel>

using namespace Travik;

namespace
{
// The values serve twice: as item data in the header combo and as positions in headerWords().
// BccHeader is 3 and "BCC" is the fourth word, so both lists must keep the same order.
// UnknownHeader is 4, one past the last word, and must never be used as an index.
enum HeaderType {
    FromHeader = 0,
    ToHeader,
    CcHeader,
    BccHeader,
    UnknownHeader,
};

// The stored words of the header types, never translated.
const QStringList &headerWords()
{
    static const QStringList words = {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("CC"), QStringLiteral("BCC")};
    return words;
}

// These names are the only link between the editor built by createParamWidget() and the methods
// that later read or fill it. Renaming a field in one place alone would make the lookup miss it.
const QString kHeaderComboName = QStringLiteral("HeaderComboBox");
const QString kCategoryEditName = QStringLiteral("CategoryEdit");
const QString kAddressBookComboName = QStringLiteral("AddressBookComboBox");
const char kCollectionIdProperty[] = "collectionId";
}

class TRAVIK_NO_EXPORT FilterActionAddToAddressBook::Private
{
public:
    // These labels are for display only. The stored form uses headerWords() instead, so a filter
    // reads back the same after the interface language changes.
    const QString fromStr = zvTrc("Email sender", "From");
    const QString toStr = zvTrc("Email recipient", "To");
    const QString ccStr = zvTr("CC");
    const QString bccStr = zvTr("BCC");
    int headerType = UnknownHeader;
    // -1 stands for no address book, because 0 counts as a possible id.
    qint64 collectionId = -1;
    QString category = zvTr("Quelby Filter");
};

FilterActionAddToAddressBook::FilterActionAddToAddressBook(QObject *parent)
    : FilterActionWithStringList(QStringLiteral("add to address book"), zvTr("Add to Address Book"), parent)
    , d(std::make_unique<Private>())
{
}

FilterActionAddToAddressBook::~FilterActionAddToAddressBook() = default;

FilterAction *FilterActionAddToAddressBook::newAction()
{
    return new FilterActionAddToAddressBook;
}

bool FilterActionAddToAddressBook::isEmpty() const
{
    // A newly made action is empty on both counts; header type and collection must both be set
    // before process() does anything.
    return d->collectionId == -1 || d->headerType == UnknownHeader;
}

QString FilterActionAddToAddressBook::informationAboutNotValidAction() const
{
    QString result;
    if (d->headerType == UnknownHeader) {
        result = zvTr("Header type selected is unknown.");
    }
    // Both problems can apply at once. A new action reports the header line first and the address
    // book line below it.
    if (d->collectionId == -1) {
        if (!result.isEmpty()) {
            result += QLatin1Char('\n');
        }
        result += zvTr("No addressbook selected.");
    }
    return result;
}

FilterAction::ReturnCode FilterActionAddToAddressBook::process(ItemContext &context, bool) const
{
    if (isEmpty()) {
        return FailedProceed;
    }
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }

    // The switch needs no branch for UnknownHeader, since isEmpty() has already turned that case
    // away. A header without content leaves the line empty and ends in FailedProceed.
    QString headerLine;
    switch (d->headerType) {
    case FromHeader:
        headerLine = msg->from()->asUnicodeString();
        break;
    case ToHeader:
        headerLine = msg->to()->asUnicodeString();
        break;
    case CcHeader:
        headerLine = msg->cc()->asUnicodeString();
        break;
    case BccHeader:
        headerLine = msg->bcc()->asUnicodeString();
        break;
    }
    if (headerLine.isEmpty()) {
        return FailedProceed;
    }

    // One header can name several people, and each gets a contact and a job of its own: three
    // recipients in To start three jobs.
    const QStringList emails = ZvEmailAddress::splitAddressList(headerLine);
    for (const QString &singleEmail : emails) {
        QString name;
        QString emailString;
        ZvContacts::Addressee::parseEmailAddress(singleEmail, name, emailString);

        ZvContacts::Addressee contact;
        contact.setNameFromString(name);
        ZvContacts::Email email(emailString);
        email.setPreferred(true);
        contact.addEmail(email);
        // Splitting an empty string would give a list with one empty name, so an empty category is
        // skipped and the contact gets no categories.
        if (!d->category.isEmpty()) {
            contact.setCategories(d->category.split(QLatin1Char(';')));
        }

        // The job adds nothing when an address book holds the address already;
        // it runs on its own and deletes itself.
        auto *job = new Ombrel::AddContactJob(contact, Ombrel::Collection(d->collectionId), nullptr);
        // Filters run unattended, possibly over many messages, so the job must not open a dialog
        // for each contact.
        job->showMessageBox(false);
        job->start();
    }
    return Proceed;
}

SearchRule::RequiredPart FilterActionAddToAddressBook::requiredPart() const
{
    return SearchRule::EnvelopePart;
}

QWidget *FilterActionAddToAddressBook::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    auto *layout = new QGridLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *headerCombo = new ZvComboBox(widget);
    headerCombo->setMinimumWidth(50);
    headerCombo->setObjectName(kHeaderComboName);
    headerCombo->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "header"));
    layout->addWidget(headerCombo, 0, 0, 2, 1, Qt::AlignVCenter);

    auto *label = new QLabel(zvTrc("@label:textbox", "with category"), widget);
    label->setObjectName(QStringLiteral("label_with_category"));
    layout->addWidget(label, 0, 1);

    auto *categoryEdit = new Ombrel::TagWidget(widget);
    categoryEdit->setObjectName(kCategoryEditName);
    categoryEdit->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "category"));
    layout->addWidget(categoryEdit, 0, 2);

    label = new QLabel(zvTrc("@label:textbox", "in address book"), widget);
    label->setObjectName(QStringLiteral("label_in_addressbook"));
    layout->addWidget(label, 1, 1);

    auto *collectionComboBox = new Ombrel::CollectionComboBox(widget);
    // The choice is limited to collections that hold contacts and let items be created, as
    // process() adds new items to the one picked.
    collectionComboBox->setMimeTypeFilter({ZvContacts::Addressee::mimeType()});
    collectionComboBox->setAccessRightsFilter(Ombrel::Collection::CanCreateItem);
    collectionComboBox->setObjectName(kAddressBookComboName);
    collectionComboBox->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "address book"));
    collectionComboBox->setToolTip(
        zvTr("This defines the preferred address book.\nIf it is not accessible, the filter will fallback to the default address book."));
    layout->addWidget(collectionComboBox, 1, 2);

    // The address book combo is connected through activated, which Qt emits only for a choice by
    // the user. Setting its collection from code is therefore not reported as an edit. The other
    // two fields rely on signal blockers in setParamWidgetValue() for the same effect.
    connect(headerCombo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    connect(collectionComboBox, &QComboBox::activated, this, &FilterAction::filterActionModified);
    connect(categoryEdit, &Ombrel::TagWidget::selectionChanged, this, &FilterAction::filterActionModified);

    // This comes last because the fields are found by object name, and because the header combo
    // has no entries until this call fills it.
    setParamWidgetValue(widget);
    return widget;
}

namespace
{
Ombrel::Tag::List tagsFromCategory(const QString &category)
{
    Ombrel::Tag::List tags;
    const QStringList names = category.split(QLatin1Char(';'));
    for (const QString &name : names) {
        tags.append(Ombrel::Tag(name));
    }
    return tags;
}
}

void FilterActionAddToAddressBook::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *headerCombo = findParamEditor<ZvComboBox>(paramWidget, kHeaderComboName)) {
        const QSignalBlocker blocker(headerCombo);
        headerCombo->clear();
        // The entries are rebuilt on every call, so loading the same widget twice does not double
        // them. The type travels as item data, which keeps the selection independent of the
        // translated labels.
        headerCombo->addItem(d->fromStr, FromHeader);
        headerCombo->addItem(d->toStr, ToHeader);
        headerCombo->addItem(d->ccStr, CcHeader);
        headerCombo->addItem(d->bccStr, BccHeader);
        headerCombo->setCurrentIndex(headerCombo->findData(d->headerType));
    }
    if (auto *categoryEdit = findParamEditor<Ombrel::TagWidget>(paramWidget, kCategoryEditName)) {
        const QSignalBlocker blocker(categoryEdit);
        categoryEdit->setSelection(tagsFromCategory(d->category));
    }
    if (auto *collectionComboBox = findParamEditor<Ombrel::CollectionComboBox>(paramWidget, kAddressBookComboName)) {
        collectionComboBox->setDefaultCollection(Ombrel::Collection(d->collectionId));
        // The id is also kept on the widget, so that applyParamWidgetValue() can recover it when
        // the combo has no valid current collection.
        collectionComboBox->setProperty(kCollectionIdProperty, d->collectionId);
    }
}

void FilterActionAddToAddressBook::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *headerCombo = findParamEditor<ZvComboBox>(paramWidget, kHeaderComboName)) {
        d->headerType = headerCombo->currentData().toInt();
    }
    if (auto *categoryEdit = findParamEditor<Ombrel::TagWidget>(paramWidget, kCategoryEditName)) {
        QStringList names;
        const Ombrel::Tag::List tags = categoryEdit->selection();
        for (const Ombrel::Tag &tag : tags) {
            names.append(tag.name());
        }
        // Tag names are joined with the same ";" that process() and tagsFromCategory() split on.
        d->category = names.join(QLatin1Char(';'));
    }
    if (auto *collectionComboBox = findParamEditor<Ombrel::CollectionComboBox>(paramWidget, kAddressBookComboName)) {
        const Ombrel::Collection collection = collectionComboBox->currentCollection();
        if (collection.isValid()) {
            d->collectionId = collection.id();
        } else {
            // Without a valid collection in the combo, the id remembered by setParamWidgetValue()
            // is taken, so applying an untouched editor does not lose the stored address book.
            const QVariant value = collectionComboBox->property(kCollectionIdProperty);
            if (value.isValid()) {
                d->collectionId = value.toLongLong();
            }
        }
    }
}

void FilterActionAddToAddressBook::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *headerCombo = findParamEditor<ZvComboBox>(paramWidget, kHeaderComboName)) {
        headerCombo->setCurrentIndex(0);
    }
    if (auto *categoryEdit = findParamEditor<Ombrel::TagWidget>(paramWidget, kCategoryEditName)) {
        categoryEdit->setSelection(tagsFromCategory(d->category));
    }
}

void FilterActionAddToAddressBook::argsFromString(const QString &argsStr)
{
    // For example, "CC", "12" and "Friends;Work" joined by tabs give type 2, collection 12 and two
    // categories. Splitting yields at least one field even for empty text, so reading the first
    // one needs no size check. The header word must match exactly, including case; other words
    // give UnknownHeader.
    const QStringList fields = argsStr.split(QLatin1Char('\t'));
    const qsizetype type = headerWords().indexOf(fields.at(0));
    d->headerType = type < 0 ? UnknownHeader : static_cast<int>(type);
    if (fields.size() > 1) {
        // An id that does not read as a number means no address book, never
        // the collection with id 0.
        bool ok = false;
        const qint64 id = fields.at(1).toLongLong(&ok);
        // Every negative id becomes -1, because isEmpty() compares with that value alone.
        d->collectionId = ok && id >= 0 ? id : -1;
    }
    // Text with fewer than three fields clears the category, replacing the default that a new
    // action starts with.
    d->category = fields.size() > 2 ? fields.at(2) : QString();
}

QString FilterActionAddToAddressBook::argsAsString() const
{
    // The range check keeps UnknownHeader from indexing past the four words. It is written as an
    // empty word, which argsFromString() reads back as UnknownHeader.
    const QString word = d->headerType >= FromHeader && d->headerType < UnknownHeader ? headerWords().at(d->headerType) : QString();
    return word + QLatin1Char('\t') + QString::number(d->collectionId) + QLatin1Char('\t') + d->category;
}

QString FilterActionAddToAddressBook::argsAsStringReal() const
{
    return argsAsString();
}
