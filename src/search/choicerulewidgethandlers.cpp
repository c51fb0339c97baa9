/*
 * Provides the value side of search rules whose value is picked or fixed: a message status, a tag,
 * or a plain fact such as having an attachment. Each handler answers for one field name, gives out
 * a table of functions, and builds, loads, raises and reads its own value widgets, while
 * FunctionComboHandler works the function combo from that table. Widgets are not remembered here
 * but looked up in the stacks by object name, so the name set on creation and the one used for
 * lookup must stay equal. Table order is also combo row order, which lets a row number stand for a
 * table entry.
 */
#include "search/filltagcombojob.h"
#include "search/rulewidgethandlers_p.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvlineedit.h"

#include <QIcon>
#include <QLabel>

using namespace Travik;

namespace
{
// The texts read "is" and "is not", but the functions behind them are FuncContains and
// FuncContainsNot, not the FuncEquals pair that the other yes-or-no tables use. Row 0 is what a
// reset selects.
const FunctionEntry kStatusFunctions[] = {
    {SearchRule::FuncContains, zvTrNoop("is")},
    {SearchRule::FuncContainsNot, zvTrNoop("is not")},
};

struct StatusEntry {
    const char *name; // stored untranslated
    const char *icon;
};

// The combo is filled from this table in order, and currentStatus() turns its row back into an
// entry, so both follow a reordering. The names are what rules store: if one is changed, a rule
// holding the old name no longer matches and loads as row 0.
const StatusEntry kStatuses[] = {
    {zvTrcNoop("message status", "Important"), "emblem-important"},
    {zvTrcNoop("message status", "Action Item"), "mail-task"},
    {zvTrcNoop("message status", "Unread"), "mail-unread"},
    {zvTrcNoop("message status", "Read"), "mail-read"},
    {zvTrcNoop("message status", "Deleted"), "mail-deleted"},
    {zvTrcNoop("message status", "Replied"), "mail-replied"},
    {zvTrcNoop("message status", "Forwarded"), "mail-forwarded"},
    {zvTrcNoop("message status", "Queued"), "mail-queued"},
    {zvTrcNoop("message status", "Sent"), "mail-sent"},
    {zvTrcNoop("message status", "Watched"), "mail-thread-watch"},
    {zvTrcNoop("message status", "Ignored"), "mail-thread-ignored"},
    {zvTrcNoop("message status", "Spam"), "mail-mark-junk"},
    {zvTrcNoop("message status", "Ham"), "mail-mark-notjunk"},
};

// The context has to be the same "message status" that marks the names in kStatuses, since a
// translation is looked up by context and text together.
QString translatedStatus(const char *name)
{
    return ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, "message status", name, nullptr, -1);
}

// The first two rows are the ones a storage-service search offers, because serviceSearchRows()
// returns 2; they have to stay on top. The last two take their value from the line edit, the other
// four from the combo.
const FunctionEntry kTagFunctions[] = {
    {SearchRule::FuncContains, zvTrNoop("contains")},
    {SearchRule::FuncContainsNot, zvTrNoop("does not contain")},
    {SearchRule::FuncEquals, zvTrNoop("equals")},
    {SearchRule::FuncNotEqual, zvTrNoop("does not equal")},
    {SearchRule::FuncRegExp, zvTrNoop("matches regular expr.")},
    {SearchRule::FuncNotRegExp, zvTrNoop("does not match reg. expr.")},
};

// The fields using this table and the next one store a fixed value, so a negation lives in the
// function alone: "is not encrypted" is FuncNotEqual with the value "is encrypted".
const FunctionEntry kIsFunctions[] = {
    {SearchRule::FuncEquals, zvTrNoop("is")},
    {SearchRule::FuncNotEqual, zvTrNoop("is not")},
};

const FunctionEntry kHasFunctions[] = {
    {SearchRule::FuncEquals, zvTrNoop("has")},
    {SearchRule::FuncNotEqual, zvTrNoop("has not")},
};

QComboBox *statusCombo(const QStackedWidget *valueStack)
{
    return findRuleWidget<QComboBox>(valueStack, "statusRuleValueCombo");
}

ZvLineEdit *tagLineEdit(const QStackedWidget *valueStack)
{
    return findRuleWidget<ZvLineEdit>(valueStack, "tagRuleRegExpLineEdit");
}

QComboBox *tagCombo(const QStackedWidget *valueStack)
{
    return findRuleWidget<QComboBox>(valueStack, "tagRuleValueCombo");
}

// The status row the combo shows; null when it shows none.
const StatusEntry *currentStatus(const QStackedWidget *valueStack)
{
    const QComboBox *combo = statusCombo(valueStack);
    const int row = combo ? combo->currentIndex() : -1;
    // The lower bound catches the -1 of a missing combo or of no selection; the upper one keeps
    // the index inside the table.
    return row >= 0 && row < int(std::size(kStatuses)) ? &kStatuses[row] : nullptr;
}

bool isRegExpFunction(SearchRule::Function function)
{
    return function == SearchRule::FuncRegExp || function == SearchRule::FuncNotRegExp;
}
}

// --- status -------------------------------------------------------------------

QWidget *StatusRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    // Number 0 is the single value widget of a status rule; null tells the caller that there is
    // none with the given number.
    if (number != 0) {
        return nullptr;
    }
    auto *combo = new QComboBox(valueStack);
    combo->setMinimumWidth(50);
    combo->setObjectName(QStringLiteral("statusRuleValueCombo"));
    for (const StatusEntry &status : kStatuses) {
        // The item carries no data. The untranslated name is found again through the row number,
        // so nothing else may be inserted into this combo.
        combo->addItem(QIcon::fromTheme(QLatin1String(status.icon)), translatedStatus(status.name));
    }
    combo->adjustSize();
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex(). The
    // receiver is known only as a QObject, so its slot is found by name at run time, and a renamed
    // slot would not stop the build.
    QObject::connect(combo, SIGNAL(activated(int)), receiver, SLOT(slotValueChanged()));
    return combo;
}

bool StatusRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    return field == "<status>";
}

const char *StatusRuleWidgetHandler::functionComboName() const
{
    return "statusRuleFuncCombo";
}

std::span<const FunctionEntry> StatusRuleWidgetHandler::functions() const
{
    return kStatusFunctions;
}

void StatusRuleWidgetHandler::resetValue(const QStackedWidget *valueStack) const
{
    if (QComboBox *combo = statusCombo(valueStack)) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(0);
    }
}

// Compares the contents with the untranslated names, so that a rule loads alike in different
// interface languages. "Read" stops the loop at row 3. The comparison is case-sensitive: "read"
// matches nothing and leaves row 0, "Important", as any unknown contents do.
void StatusRuleWidgetHandler::loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const
{
    Q_UNUSED(functionStack)
    QComboBox *combo = statusCombo(valueStack);
    if (!combo) {
        return;
    }
    int row = 0;
    for (int i = 0; i < int(std::size(kStatuses)); ++i) {
        if (rule.contents() == QLatin1String(kStatuses[i].name)) {
            row = i;
            break;
        }
    }
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(row);
    raiseRuleWidget(valueStack, combo);
}

void StatusRuleWidgetHandler::raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    raiseRuleWidget(valueStack, statusCombo(valueStack));
}

// Returns the untranslated name, the form loadValue() compares with, or a null string when the
// combo is missing or has no current row.
QString StatusRuleWidgetHandler::storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    const StatusEntry *status = currentStatus(valueStack);
    return status ? QString::fromLatin1(status->name) : QString();
}

// For display only: a translated name put into a rule would not be recognised by loadValue().
QString StatusRuleWidgetHandler::shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    const StatusEntry *status = currentStatus(valueStack);
    return status ? translatedStatus(status->name) : QString();
}

// --- tag ----------------------------------------------------------------------

QWidget *TagRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    // A tag rule has two value widgets: number 0 is the line edit for regular expressions, number
    // 1 the combo for the other functions. raiseValue() decides which of them is in front.
    if (number == 0) {
        return makeRuleLineEdit(valueStack, "tagRuleRegExpLineEdit", receiver);
    }
    if (number != 1) {
        return nullptr;
    }
    auto *combo = new QComboBox(valueStack);
    combo->setEditable(true);
    combo->setMinimumWidth(50);
    combo->setObjectName(QStringLiteral("tagRuleValueCombo"));
    // Row 0 has neither text nor data and must exist before tags are appended. loadValue(),
    // storedValue() and FillTagComboJob all treat it as the place for a tag that has no row of its
    // own.
    combo->addItem(QString());
    // The tags come in through a later signal, so a rule can be loaded while the combo holds just
    // its empty row. The job gets no parent; it watches for the destruction of the combo itself.
    auto *job = new FillTagComboJob(combo);
    job->start();
    combo->adjustSize();
    QObject::connect(combo, SIGNAL(activated(int)), receiver, SLOT(slotValueChanged()));
    // Typing in the combo changes the value as much as choosing a row does.
    QObject::connect(combo, SIGNAL(editTextChanged(QString)), receiver, SLOT(slotValueChanged()));
    return combo;
}

bool TagRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    return field == "<tag>";
}

const char *TagRuleWidgetHandler::functionComboName() const
{
    return "tagRuleFuncCombo";
}

std::span<const FunctionEntry> TagRuleWidgetHandler::functions() const
{
    return kTagFunctions;
}

// The number of leading rows of kTagFunctions that makeFunctionWidget() puts into the combo for a
// service search. It has to agree with refusedInServiceSearch() below.
qsizetype TagRuleWidgetHandler::serviceSearchRows() const
{
    return 2;
}

// A storage-service search runs only these two, on any tag.
bool TagRuleWidgetHandler::refusedInServiceSearch(SearchRule::Function function) const
{
    // Stricter than the version in FunctionComboHandler: a function that is in no table row, such
    // as FuncNone, is refused too.
    return function != SearchRule::FuncContains && function != SearchRule::FuncContainsNot;
}

void TagRuleWidgetHandler::resetValue(const QStackedWidget *valueStack) const
{
    ZvLineEdit *edit = tagLineEdit(valueStack);
    loadRuleLineEdit(edit, QString());
    raiseRuleWidget(valueStack, edit);
    if (QComboBox *combo = tagCombo(valueStack)) {
        // Changing the row or the text can emit editTextChanged, which is connected to the
        // receiver; a reset must not look like an edit by the user.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(0);
        combo->setEditText(QString());
    }
}

// The function of the rule picks the widget. For a regular expression the contents are the
// pattern; otherwise they are expected to be a tag URL, which is searched for in the row data, not
// in the visible names.
void TagRuleWidgetHandler::loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const
{
    Q_UNUSED(functionStack)
    if (isRegExpFunction(rule.function())) {
        ZvLineEdit *edit = tagLineEdit(valueStack);
        loadRuleLineEdit(edit, rule.contents());
        raiseRuleWidget(valueStack, edit);
        return;
    }
    if (QComboBox *combo = tagCombo(valueStack)) {
        const QSignalBlocker blocker(combo);
        // findData() gives -1 for a URL that is not listed. Row 0 is the empty row and no real
        // match either, so both results take the fallback.
        const int row = combo->findData(rule.contents());
        if (row <= 0) {
            // Not listed (yet): the edit text of the empty row holds the tag.
            combo->setCurrentIndex(0);
            combo->setEditText(rule.contents());
        } else {
            // The edit text now shows the tag's name, while the URL remains available as the data
            // of the row.
            combo->setCurrentIndex(row);
        }
        raiseRuleWidget(valueStack, combo);
    }
}

// Goes by the row of the function combo: "matches regular expr." brings up the line edit, "equals"
// the tag combo. Without a function combo chosenFunction() gives FuncNone, which also leads to the
// tag combo.
void TagRuleWidgetHandler::raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (isRegExpFunction(chosenFunction(functionStack))) {
        raiseRuleWidget(valueStack, tagLineEdit(valueStack));
    } else {
        raiseRuleWidget(valueStack, tagCombo(valueStack));
    }
}

// Has to choose the widget by the same test as raiseValue(), or the value read would not be the
// one on show.
QString TagRuleWidgetHandler::storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    if (isRegExpFunction(chosenFunction(functionStack))) {
        const ZvLineEdit *edit = tagLineEdit(valueStack);
        return edit ? edit->text() : QString();
    }
    const QComboBox *combo = tagCombo(valueStack);
    if (!combo || combo->currentIndex() < 0) {
        return QString();
    }
    const QVariant url = combo->currentData();
    // The empty row (and a typed entry) has no URL: then the edit text is the
    // value, which is where a tag loaded before the listing arrived is kept.
    return url.isValid() ? url.toString() : combo->currentText();
}

// --- encryption, attachment, invitation ---------------------------------------

QWidget *FixedValueRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    Q_UNUSED(receiver)
    if (number != 0) {
        return nullptr;
    }
    // The text was marked with the context "@label:textbox" in values() and is looked up with the
    // same one. A label offers nothing to edit, so the receiver is not connected.
    auto *label = new QLabel(ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, "@label:textbox", values().labelText, nullptr, -1), valueStack);
    label->setObjectName(QLatin1String(values().labelName));
    return label;
}

bool FixedValueRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    return field == values().field;
}

void FixedValueRuleWidgetHandler::resetValue(const QStackedWidget *valueStack) const
{
    Q_UNUSED(valueStack) // a label has nothing to reset
}

// Whatever contents the rule came with, storedValue() gives back the fixed text afterwards.
void FixedValueRuleWidgetHandler::loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const
{
    Q_UNUSED(rule) // the contents are fixed
    raiseValue(functionStack, valueStack);
}

// The label is found by type and name, so each field needs a label name of its own within the
// value stack.
void FixedValueRuleWidgetHandler::raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    raiseRuleWidget(valueStack, findRuleWidget<QLabel>(valueStack, values().labelName));
}

// Independent of the widgets and of the chosen function: a "has not" rule on attachments stores
// "has attachment" as well.
QString FixedValueRuleWidgetHandler::storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    Q_UNUSED(valueStack)
    return QString::fromLatin1(values().storedValue);
}

// Translated without a context, because the stored value is marked with zvTrNoop, unlike the label
// text.
QString FixedValueRuleWidgetHandler::shownValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    Q_UNUSED(valueStack)
    return translatedRuleText(values().storedValue);
}

const char *EncryptionWidgetHandler::functionComboName() const
{
    return "encryptionRuleFuncCombo";
}

std::span<const FunctionEntry> EncryptionWidgetHandler::functions() const
{
    return kIsFunctions;
}

// The values are handed out by reference, so they must outlive the call; the static object is
// built on the first one.
const FixedValueRuleWidgetHandler::Values &EncryptionWidgetHandler::values() const
{
    static const Values values{"<encryption>", "encryptionRuleValueLabel", zvTrcNoop("@label:textbox", "encrypted"), zvTrNoop("is encrypted")};
    return values;
}

const char *AttachmentWidgetHandler::functionComboName() const
{
    return "attachmentRuleFuncCombo";
}

std::span<const FunctionEntry> AttachmentWidgetHandler::functions() const
{
    return kHasFunctions;
}

const FixedValueRuleWidgetHandler::Values &AttachmentWidgetHandler::values() const
{
    // "has attachment" goes into rules untranslated, so rewording it changes what is stored and
    // not only what is shown.
    static const Values values{"<attachment>", "attachmentRuleValueLabel", zvTrcNoop("@label:textbox", "attachments"), zvTrNoop("has attachment")};
    return values;
}

const char *InvitationWidgetHandler::functionComboName() const
{
    return "invitationRuleFuncCombo";
}

std::span<const FunctionEntry> InvitationWidgetHandler::functions() const
{
    return kHasFunctions;
}

const FixedValueRuleWidgetHandler::Values &InvitationWidgetHandler::values() const
{
    static const Values values{"<invitation>", "invitationRuleValueLabel", zvTrcNoop("@label:textbox", "invitation"), zvTrNoop("has invitation")};
    return values;
}
