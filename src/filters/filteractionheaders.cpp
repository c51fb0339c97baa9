// The three actions that edit the message's header block.

#include "filters/filteractionaddheader.h"
#include "filters/filteractionremoveheader.h"
#include "filters/filteractionrewriteheader.h"
#include "filters/itemcontext.h"
#include "filters/sieveremark_p.h"
#include "filters/paramwidget_p.h"
#include "kernel/widgetaccess_p.h"

#include "kernel/travik_debug.h"
#include "search/sievetext.h"

#include "ombrel/item.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/headers.h"
#include "zvmime/message.h"
#include "zvwidgets/zvcombobox.h"
#include "zvwidgets/zvlineedit.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>

using namespace Travik;

namespace
{
// Divides the fields that the add and rewrite actions store in one argument string. Their
// argsAsString() joins with it and their argsFromString() splits at it, so both sides must keep
// the same character or filters already stored can no longer be read back.
const QChar kSeparator = QLatin1Char('\t');

// The header-name combo of the add and rewrite editors: editable, typed names
// go to the end of the list, completion ignores case.
ZvComboBox *createHeaderCombo(QWidget *parent, const QStringList &choices, bool withCompletion)
{
    // The role property is a translated description of the field, set here so that the add, remove
    // and rewrite editors describe their header combo alike.
    auto *combo = new ZvComboBox(parent);
    combo->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "header name"));
    combo->setMinimumWidth(50);
    // Has to come before setCompleter() below and before a caller uses lineEdit(): a combo that is
    // not editable has no line edit, so the completer would be refused and the callers'
    // connections would get a null sender.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::InsertAtBottom);
    if (withCompletion) {
        // The completer works on its own copy of the choices, so a name the user types later is
        // added to the combo but not offered as a completion. The combo is its parent and deletes
        // it.
        auto *completer = new QCompleter(choices, combo);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        combo->setCompleter(completer);
    }
    return combo;
}

// The object name is more than a label: the editors' set, apply and clear methods find the field
// by it, so it must match the string they search for.
ZvLineEdit *createValueEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new ZvLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setTrapReturnKey(true);
    edit->setClearButtonEnabled(true);
    return edit;
}

QLabel *createFixedLabel(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // The width is measured once, from the text given here. The label then keeps that width while
    // the line edits take the spare room; longer text set later would be cut off.
    label->setFixedWidth(label->sizeHint().width());
    return label;
}

// The child of an editor, or null after the warning that names it.
template<typename Child>
Child *editorChild(QWidget *paramWidget, const QString &objectName, const char *warning)
{
    // Both the type and the object name must match, and the search goes through all descendants.
    // paramWidget itself must not be null. Callers stop at the first missing child, so fields
    // handled before it have already been read or written.
    auto *child = paramWidget->findChild<Child *>(objectName);
    if (!child) {
        qCWarning(TRAVIK_LOG) << warning;
    }
    return child;
}

// Shows the header name in the combo: the whole choice list, with the name
// as one more entry when it is not among them.
void fillHeaderCombo(QComboBox *combo, const QStringList &choices, const QString &name)
{
    // Holds back the combo's currentIndexChanged while clear() and addItems() move the current
    // index about. The combo's line edit is a separate object, and its signals are not held back.
    const QSignalBlocker blocker(combo);
    // The comparison is exact, including case. With the six choices of the add action,
    // "Delivered-To" is found at 2 and selected there; "reply-to" gives -1, is appended as a
    // seventh entry and selected at index 6. An empty name matches the blank first entry.
    const qsizetype position = choices.indexOf(name);
    // Also drops a name that an earlier fill or the user appended, so extra entries do not pile up
    // when the same editor is filled again.
    combo->clear();
    combo->addItems(choices);
    if (position < 0) {
        combo->addItem(name);
        combo->setCurrentIndex(combo->count() - 1);
    } else {
        combo->setCurrentIndex(int(position));
    }
}

// A header for the name with the text as its value; any name gives one (a
// generic header for names the MIME layer has no type for).
ZvMime::Headers::Base::Ptr newHeader(const QString &name, const QString &text)
{
    // The name is reduced to Latin-1, so characters outside that set are lost; the text keeps its
    // full Unicode form and is handed to the header to encode.
    ZvMime::Headers::Base::Ptr header = ZvMime::Headers::createHeader(name.toLatin1());
    header->fromUnicodeString(text);
    return header;
}
}

// --- add header --------------------------------------------------------------

FilterActionAddHeader::FilterActionAddHeader(QObject *parent)
    : FilterActionWithStringList(QStringLiteral("add header"), zvTr("Add Header"), parent)
{
    // The blank entry has to stay first. The constructor takes entry 0 as the starting name, so a
    // new action counts as empty until a name is set, and clearParamWidget() selects index 0 to
    // blank the field.
    mParameterList = {QString(),
                      QStringLiteral("Reply-To"),
                      QStringLiteral("Delivered-To"),
                      QStringLiteral("X-Zarvo-PR-Message"),
                      QStringLiteral("X-Zarvo-PR-Package"),
                      QStringLiteral("X-Zarvo-PR-Keywords")};
    mParameter = mParameterList.at(0);
}

FilterAction *FilterActionAddHeader::newAction()
{
    return new FilterActionAddHeader;
}

bool FilterActionAddHeader::isEmpty() const
{
    // Both parts are needed: a name without a value also counts as empty, and process() then fails
    // instead of adding a header with no content.
    return mParameter.isEmpty() || mValue.isEmpty();
}

FilterAction::ReturnCode FilterActionAddHeader::process(ItemContext &context, bool) const
{
    if (isEmpty()) {
        return FailedProceed;
    }
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        // Nothing has been changed at this point; the result tells the caller that the item lacks
        // the message this action works on.
        return NeedFullMessage;
    }
    msg->setHeader(newHeader(mParameter, mValue));
    // The three actions keep one order: change the headers, assemble the message, then mark the
    // payload for storing. Assembling earlier would leave the change out, and without the mark
    // nothing here tells the context that the item has to be written back.
    msg->assemble();
    context.setNeedsPayloadStore();
    return Proceed;
}

SearchRule::RequiredPart FilterActionAddHeader::requiredPart() const
{
    // The whole message is asked for, not just its header block, because process() reassembles the
    // message and has the complete payload stored again.
    return SearchRule::CompleteMessagePart;
}

QString FilterActionAddHeader::informationAboutNotValidAction() const
{
    // Collects one line for each missing part and puts name() on top only if there is a line to
    // show. With both parts missing the result has three lines; with both present it is empty,
    // which means there is nothing to complain about.
    QString info;
    if (mParameter.isEmpty()) {
        info = zvTr("The header name was missing.");
    }
    if (mValue.isEmpty()) {
        if (!info.isEmpty()) {
            info += QLatin1Char('\n');
        }
        info += zvTr("The header value was missing.");
    }
    if (!info.isEmpty()) {
        info = name() + QLatin1Char('\n') + info;
    }
    return info;
}

QWidget *FilterActionAddHeader::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);

    ZvComboBox *combo = createHeaderCombo(widget, mParameterList, true);
    // The names "combo" and "ledit" are the keys by which the set, apply and clear methods find
    // these fields again; change them only together.
    combo->setObjectName(QStringLiteral("combo"));
    layout->addWidget(combo, 0);
    layout->addWidget(createFixedLabel(widget, QStringLiteral("label_value"), zvTrc("@label:textbox", "With value:")), 0);
    ZvLineEdit *edit = createValueEdit(widget, QStringLiteral("ledit"));
    edit->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "header value"));
    layout->addWidget(edit, 1);

    // Filled before the signals are connected, so that merely opening an editor does not report
    // the filter as modified.
    setParamWidgetValue(widget);
    connect(combo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    // Typing a name changes the text but not necessarily the current index, so the index signal
    // alone would miss it. Picking an entry can raise both signals, so one change may be reported
    // twice.
    connect(combo->lineEdit(), &QLineEdit::textChanged, this, &FilterAction::filterActionModified);
    connect(edit, &QLineEdit::textChanged, this, &FilterAction::filterActionModified);
    return widget;
}

void FilterActionAddHeader::setParamWidgetValue(QWidget *paramWidget) const
{
    auto *combo = editorChild<ZvComboBox>(paramWidget, QStringLiteral("combo"), "FilterActionAddHeader: combo box not found in param widget");
    if (!combo) {
        return;
    }
    fillHeaderCombo(combo, mParameterList, mParameter);
    auto *edit = editorChild<ZvLineEdit>(paramWidget, QStringLiteral("ledit"), "FilterActionAddHeader: line edit not found in param widget");
    if (!edit) {
        return;
    }
    edit->setText(mValue);
}

void FilterActionAddHeader::applyParamWidgetValue(QWidget *paramWidget)
{
    auto *combo = editorChild<ZvComboBox>(paramWidget, QStringLiteral("combo"), "FilterActionAddHeader: combo box not found in param widget");
    if (!combo) {
        return;
    }
    // Takes the text as shown, so a name typed by hand counts even if it was never added to the
    // list.
    mParameter = combo->currentText();
    auto *edit = editorChild<ZvLineEdit>(paramWidget, QStringLiteral("ledit"), "FilterActionAddHeader: line edit not found in param widget");
    if (!edit) {
        return;
    }
    mValue = edit->text();
}

void FilterActionAddHeader::clearParamWidget(QWidget *paramWidget) const
{
    auto *combo = editorChild<ZvComboBox>(paramWidget, QStringLiteral("combo"), "FilterActionAddHeader: combo box not found in param widget");
    if (!combo) {
        return;
    }
    // Entry 0 is the blank name, so selecting it empties the combo's text while the list of
    // choices stays.
    combo->setCurrentIndex(0);
    auto *edit = editorChild<ZvLineEdit>(paramWidget, QStringLiteral("ledit"), "FilterActionAddHeader: line edit not found in param widget");
    if (!edit) {
        return;
    }
    edit->clear();
}

void FilterActionAddHeader::argsFromString(const QString &argsStr)
{
    // split() returns at least one part even for an empty string, so at(0) is always valid. A
    // string without a separator gives a name and an empty value; parts after the second are
    // ignored.
    const QStringList parts = argsStr.split(kSeparator);
    const QString name = parts.at(0);
    mValue = parts.size() >= 2 ? parts.at(1) : QString();
    FilterActionWithStringList::argsFromString(name);
}

QString FilterActionAddHeader::argsAsString() const
{
    // The counterpart of argsFromString(): the name "X-Zarvo-PR-Package" with the value "tools" is
    // stored as the name, one tab and "tools". The separator is written even when a field is
    // empty, so the positions stay fixed.
    return mParameter + kSeparator + mValue;
}

QString FilterActionAddHeader::displayString() const
{
    return labelWithQuotedArgs();
}

QStringList FilterActionAddHeader::sieveRequires() const
{
    // The addheader command belongs to this Sieve extension, and a script has to require the
    // extension before it may use the command.
    return {QStringLiteral("editheader")};
}

QString FilterActionAddHeader::sieveCode() const
{
    // Name and value are checked before any script text is built, because one malformed command
    // can make a Sieve server reject the whole script. An action that fails the check yields the
    // remark in place of a command.
    if (isEmpty() || !SieveText::isValidHeaderName(mParameter.toLatin1()) || !SieveText::fitsQuotedString(mValue)) {
        return invalidFilterSieveRemark();
    }
    return QLatin1String("addheader ") + SieveText::quoted(mParameter) + QLatin1Char(' ') + SieveText::quoted(mValue) + QLatin1Char(';');
}

// --- remove header -----------------------------------------------------------

FilterActionRemoveHeader::FilterActionRemoveHeader(QObject *parent)
    : FilterActionWithStringList(QStringLiteral("remove header"), zvTr("Remove Header"), parent)
{
    mParameterList = {QString(),
                      QStringLiteral("Reply-To"),
                      QStringLiteral("Delivered-To"),
                      QStringLiteral("X-Zarvo-PR-Message"),
                      QStringLiteral("X-Zarvo-PR-Package"),
                      QStringLiteral("X-Zarvo-PR-Keywords")};
    mParameter = mParameterList.at(0);
}

FilterAction *FilterActionRemoveHeader::newAction()
{
    return new FilterActionRemoveHeader;
}

FilterAction::ReturnCode FilterActionRemoveHeader::process(ItemContext &context, bool) const
{
    if (isEmpty()) {
        return FailedProceed;
    }
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    // Kept in a variable because constData() points into it; the pointer has to stay valid for
    // every pass of the loop below.
    const QByteArray name = mParameter.toLatin1();
    bool removed = false;
    // A header such as Delivered-To can occur several times, so removal is repeated until a call
    // reports that nothing was left. With three occurrences the fourth call returns false and ends
    // the loop.
    while (msg->removeHeader(name.constData())) {
        removed = true;
    }
    // A message that never had the header is neither reassembled nor stored again. That is no
    // failure either: the action still returns Proceed.
    if (removed) {
        msg->assemble();
        context.setNeedsPayloadStore();
    }
    return Proceed;
}

SearchRule::RequiredPart FilterActionRemoveHeader::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QString FilterActionRemoveHeader::informationAboutNotValidAction() const
{
    // Returned without looking at the stored name, so this text says something useful only once
    // the caller knows that the action is not valid.
    return zvTr("Header name undefined.");
}

QWidget *FilterActionRemoveHeader::createParamWidget(QWidget *parent) const
{
    // Here the combo itself is the editor, with no surrounding widget. That is why the methods
    // below cast paramWidget instead of searching for a named child, and do nothing when the cast
    // gives null.
    ZvComboBox *combo = createHeaderCombo(parent, mParameterList, false);
    setParamWidgetValue(combo);
    connect(combo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    connect(combo->lineEdit(), &QLineEdit::textChanged, this, &FilterAction::filterActionModified);
    return combo;
}

void FilterActionRemoveHeader::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *combo = qobject_cast<QComboBox *>(paramWidget)) {
        fillHeaderCombo(combo, mParameterList, mParameter);
    }
}

void FilterActionRemoveHeader::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *combo = qobject_cast<QComboBox *>(paramWidget)) {
        mParameter = combo->currentText();
    }
}

void FilterActionRemoveHeader::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *combo = qobject_cast<QComboBox *>(paramWidget)) {
        combo->setCurrentIndex(0);
    }
}

QStringList FilterActionRemoveHeader::sieveRequires() const
{
    return {QStringLiteral("editheader")};
}

QString FilterActionRemoveHeader::sieveCode() const
{
    if (!SieveText::isValidHeaderName(mParameter.toLatin1())) {
        return invalidFilterSieveRemark();
    }
    // Without a value pattern, deleteheader removes every field of that name, which matches the
    // loop in process().
    return QLatin1String("deleteheader ") + SieveText::quoted(mParameter) + QLatin1Char(';');
}

// --- rewrite header ----------------------------------------------------------

FilterActionRewriteHeader::FilterActionRewriteHeader(QObject *parent)
    : FilterActionWithStringList(QStringLiteral("rewrite header"), zvTr("Rewrite Header"), parent)
{
    // The blank entry comes first for the same reason as in the add action: it is both the
    // starting name and what clearParamWidget() selects.
    mParameterList = {QString(),
                      QStringLiteral("Subject"),
                      QStringLiteral("Reply-To"),
                      QStringLiteral("Delivered-To"),
                      QStringLiteral("X-Zarvo-PR-Message"),
                      QStringLiteral("X-Zarvo-PR-Package"),
                      QStringLiteral("X-Zarvo-PR-Keywords")};
    mParameter = mParameterList.at(0);
}

FilterAction *FilterActionRewriteHeader::newAction()
{
    return new FilterActionRewriteHeader;
}

bool FilterActionRewriteHeader::isEmpty() const
{
    // The replacement is left out on purpose of the check: an empty one is valid and deletes the
    // matched text.
    return mParameter.isEmpty() || mRegExp.pattern().isEmpty();
}

FilterAction::ReturnCode FilterActionRewriteHeader::process(ItemContext &context, bool) const
{
    if (isEmpty()) {
        return FailedProceed;
    }
    const std::shared_ptr<ZvMime::Message> msg = message(context.item());
    if (!msg) {
        return NeedFullMessage;
    }
    const QByteArray name = mParameter.toLatin1();
    const ZvMime::Headers::Base *header = msg->headerByType(name.constData());
    if (!header) {
        // A message without the header has nothing to rewrite, which counts as success, so the
        // filter can go on.
        return Proceed;
    }
    // Taken out as a separate string for two reasons: the replacement works on a copy so the two
    // can be compared, and the header object must not be used once it is removed below. Every
    // match is replaced: "a-b-c" with the pattern "-" and the replacement "_" becomes "a_b_c".
    const QString value = header->asUnicodeString();
    // An invalid expression matches nothing, so the header stays.
    const QString newValue = mRegExp.isValid() ? QString(value).replace(mRegExp, mReplacementString) : value;
    // Covers no match, an invalid expression and a replacement that yields the same text. In these
    // cases the message is not reassembled or stored.
    if (newValue == value) {
        return Proceed;
    }
    // The old header has to go before the new one is set, and the header pointer must not be used
    // after this line.
    msg->removeHeader(name.constData());
    msg->setHeader(newHeader(mParameter, newValue));
    msg->assemble();
    context.setNeedsPayloadStore();
    return Proceed;
}

SearchRule::RequiredPart FilterActionRewriteHeader::requiredPart() const
{
    return SearchRule::CompleteMessagePart;
}

QString FilterActionRewriteHeader::informationAboutNotValidAction() const
{
    // An empty result means that both name and pattern are present. With both missing the two
    // messages are joined by a line break; unlike the add action, no action name is put on top.
    QString info;
    if (mParameter.isEmpty()) {
        info = zvTr("Header not defined");
    }
    if (mRegExp.pattern().isEmpty()) {
        if (!info.isEmpty()) {
            info += QLatin1Char('\n');
        }
        info += zvTr("Search string is empty.");
    }
    return info;
}

QWidget *FilterActionRewriteHeader::createParamWidget(QWidget *parent) const
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);

    ZvComboBox *combo = createHeaderCombo(widget, mParameterList, true);
    combo->setObjectName(QStringLiteral("combo"));
    layout->addWidget(combo, 0);
    layout->addWidget(createFixedLabel(widget, QStringLiteral("label_replace"), zvTrc("@label:textbox", "Replace:")), 0);
    ZvLineEdit *search = createValueEdit(widget, QStringLiteral("search"));
    search->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "text to replace"));
    layout->addWidget(search, 1);
    layout->addWidget(createFixedLabel(widget, QStringLiteral("label_with"), zvTrc("@label:textbox", "With:")), 0);
    ZvLineEdit *replace = createValueEdit(widget, QStringLiteral("replace"));
    replace->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "replacement"));
    layout->addWidget(replace, 1);

    // As in the add editor, the fields are filled before the connections are made, so that
    // building the editor does not count as a change.
    setParamWidgetValue(widget);
    connect(combo, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    connect(combo->lineEdit(), &QLineEdit::textChanged, this, &FilterAction::filterActionModified);
    connect(search, &QLineEdit::textChanged, this, &FilterAction::filterActionModified);
    connect(replace, &QLineEdit::textChanged, this, &FilterAction::filterActionModified);
    return widget;
}

void FilterActionRewriteHeader::setParamWidgetValue(QWidget *paramWidget) const
{
    auto *combo = editorChild<ZvComboBox>(paramWidget, QStringLiteral("combo"), "FilterActionRewriteHeader: combo box not found in param widget");
    if (!combo) {
        return;
    }
    fillHeaderCombo(combo, mParameterList, mParameter);
    auto *search = editorChild<ZvLineEdit>(paramWidget, QStringLiteral("search"), "FilterActionRewriteHeader: search line edit not found in param widget");
    if (!search) {
        return;
    }
    search->setText(mRegExp.pattern());
    auto *replace = editorChild<ZvLineEdit>(paramWidget, QStringLiteral("replace"), "FilterActionRewriteHeader: replace line edit not found in param widget");
    if (!replace) {
        return;
    }
    replace->setText(mReplacementString);
}

void FilterActionRewriteHeader::applyParamWidgetValue(QWidget *paramWidget)
{
    auto *combo = editorChild<ZvComboBox>(paramWidget, QStringLiteral("combo"), "FilterActionRewriteHeader: combo box not found in param widget");
    if (!combo) {
        return;
    }
    mParameter = combo->currentText();
    auto *search = editorChild<ZvLineEdit>(paramWidget, QStringLiteral("search"), "FilterActionRewriteHeader: search line edit not found in param widget");
    if (!search) {
        return;
    }
    // Any text is accepted here, even one that is not a valid expression. It is kept as typed, so
    // the user sees it again, and process() leaves the header alone while it is invalid.
    mRegExp.setPattern(search->text());
    auto *replace = editorChild<ZvLineEdit>(paramWidget, QStringLiteral("replace"), "FilterActionRewriteHeader: replace line edit not found in param widget");
    if (!replace) {
        return;
    }
    mReplacementString = replace->text();
}

void FilterActionRewriteHeader::clearParamWidget(QWidget *paramWidget) const
{
    // The three children exist in every editor this class builds; one that
    // lacks them is left alone rather than crashed on.
    auto *combo = paramWidget->findChild<ZvComboBox *>(QStringLiteral("combo"));
    auto *search = paramWidget->findChild<ZvLineEdit *>(QStringLiteral("search"));
    auto *replace = paramWidget->findChild<ZvLineEdit *>(QStringLiteral("replace"));
    if (combo) {
        combo->setCurrentIndex(0);
    }
    if (search) {
        search->clear();
    }
    if (replace) {
        replace->clear();
    }
}

void FilterActionRewriteHeader::argsFromString(const QString &argsStr)
{
    const QStringList parts = argsStr.split(kSeparator);
    // An incomplete string leaves the action exactly as it was, whereas the add action treats a
    // missing value as empty. Output of argsAsString() gets through even with empty fields, since
    // its two tabs always make three parts.
    if (parts.size() < 3) {
        return;
    }
    mRegExp.setPattern(parts.at(1));
    mReplacementString = parts.at(2);
    FilterActionWithStringList::argsFromString(parts.at(0));
}

QString FilterActionRewriteHeader::argsAsString() const
{
    // The order name, pattern, replacement is what argsFromString() expects: "Subject", "-" and
    // "_" are stored in that order with a tab between each.
    return mParameter + kSeparator + mRegExp.pattern() + kSeparator + mReplacementString;
}

QString FilterActionRewriteHeader::displayString() const
{
    return labelWithQuotedArgs();
}
