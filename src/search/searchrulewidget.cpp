/*
 * Shows one search rule as a row of widgets and builds a rule back from them. The constructor
 * collects the field texts, creates the widgets, then loads a rule or resets the row. From then on
 * a change of field, function or value reaches a slot, which marks the row as edited and calls the
 * handler registry with the current field and the two stacks. The field combo shows translated
 * texts while rules carry internal names; the table of special fields converts both ways. rule()
 * reads the widgets only when there is no unedited loaded rule to copy.
 */
#include "search/searchrulewidget.h"

#include "kernel/travik_debug.h"
#include "kernel/widgetaccess_p.h"
#include "search/rulewidgethandlerregistry.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvcombobox.h"
#include "zvwidgets/zvlineediteventhandler.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace Travik;

namespace
{
struct SpecialField {
    const char *internalName;
    const char *displayText;
};

// The pseudo-fields and common headers with the texts the field combo shows.
const SpecialField kSpecialRuleFields[] = {
    {"<message>", zvTrNoop("Complete Message")},
    {"<body>", zvTrNoop("Body of Message")},
    {"<any header>", zvTrNoop("Anywhere in Headers")},
    {"<recipients>", zvTrNoop("All Recipients")},
    {"<size>", zvTrNoop("Size in Bytes")},
    {"<age in days>", zvTrNoop("Age in Days")},
    {"<status>", zvTrNoop("Message Status")},
    {"<tag>", zvTrNoop("Message Tag")},
    {"Subject", zvTrNoop("Subject")},
    {"From", zvTrNoop("From")},
    {"To", zvTrNoop("To")},
    {"CC", zvTrNoop("CC")},
    {"Reply-To", zvTrNoop("Reply To")},
    {"Organization", zvTrNoop("Organization")},
    {"<date>", zvTrNoop("Date")},
    {"<encryption>", zvTrNoop("Encryption")},
    {"<attachment>", zvTrNoop("Attachment")},
    {"<invitation>", zvTrNoop("Invitation")},
};

// Translates at each call, since the table keeps source texts only. The combo's special entries
// and the lookups for them all go through here, so the texts they compare agree.
QString displayText(const SpecialField &field)
{
    return ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, nullptr, field.displayText, nullptr, -1);
}

// Names are compared case-sensitively: "Subject" is found, "subject" is not. The names passed by
// buildFieldList() must be spelled as in the table, or they would add an empty entry to the combo.
QString specialDisplayText(const char *internalName)
{
    for (const SpecialField &field : kSpecialRuleFields) {
        if (qstrcmp(field.internalName, internalName) == 0) {
            return displayText(field);
        }
    }
    // Null tells comboIndexOfField() that the field is a plain header without a display text.
    return QString();
}

// Has to agree with the addUnless() calls in buildFieldList(): a field that the list drops but
// this function does not name would stay in the row as raw text when setPatternEditOptions() runs.
bool fieldHiddenBy(const QByteArray &field, SearchPatternEdit::SearchPatternEditOptions options)
{
    return ((field == "<message>" || field == "<body>") && options.testFlag(SearchPatternEdit::HideBodyFields))
        || (field == "<size>" && options.testFlag(SearchPatternEdit::HideSizeField))
        || (field == "<date>" && options.testFlag(SearchPatternEdit::HideDateField))
        || (field == "<age in days>" && options.testFlag(SearchPatternEdit::HideAgeField))
        || (field == "<tag>" && options.testFlag(SearchPatternEdit::HideTagField));
}
}

class TRAVIK_NO_EXPORT SearchRuleWidget::Private
{
public:
    explicit Private(SearchRuleWidget *qq)
        : q(qq)
    {
    }

    void buildFieldList(SearchPatternEdit::SearchPatternEditOptions options);
    void buildRuleWidgets(SearchPatternEdit::SearchModeType mode);
    void setFieldEntries();
    int comboIndexOfField(const QByteArray &field) const;
    QByteArray currentField() const;
    bool serviceSearch() const
    {
        return mode == SearchPatternEdit::ServiceSearchMode;
    }

    SearchRuleWidget *const q;
    QStringList fieldList;
    ZvComboBox *ruleField = nullptr;
    QStackedWidget *functionStack = nullptr;
    QStackedWidget *valueStack = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *removeButton = nullptr;
    SearchPatternEdit::SearchModeType mode = SearchPatternEdit::FilterEditMode;
    // The rule last loaded, handed back until the user edits the row.
    SearchRule::Ptr loadedRule;
    // Set by the slots for field, function and value; cleared at the end of setRule() and reset().
    // While it is false, rule() ignores the widgets if a rule is loaded.
    bool edited = false;
};

// The order here is the order in the combo. With no hiding option the list holds 25 entries: the
// empty one, 18 from the table and 6 plain header names. HideBodyFields alone leaves 23.
void SearchRuleWidget::Private::buildFieldList(SearchPatternEdit::SearchPatternEditOptions options)
{
    using Option = SearchPatternEdit::SearchPatternEditOption;
    const auto add = [this](const char *internalName) {
        fieldList.append(specialDisplayText(internalName));
    };
    const auto addUnless = [&](const char *internalName, Option option) {
        if (!options.testFlag(option)) {
            add(internalName);
        }
    };
    fieldList.clear();
    fieldList.append(QString()); // the place of a header name the user types
    addUnless("<message>", SearchPatternEdit::HideBodyFields);
    addUnless("<body>", SearchPatternEdit::HideBodyFields);
    add("<any header>");
    add("<recipients>");
    addUnless("<size>", SearchPatternEdit::HideSizeField);
    addUnless("<age in days>", SearchPatternEdit::HideAgeField);
    add("Subject");
    add("From");
    add("To");
    add("CC");
    add("<status>");
    addUnless("<tag>", SearchPatternEdit::HideTagField);
    add("Reply-To");
    add("Organization");
    addUnless("<date>", SearchPatternEdit::HideDateField);
    add("<encryption>");
    add("<attachment>");
    add("<invitation>");
    // Headers that are not translated.
    fieldList << QStringLiteral("List-Id") << QStringLiteral("Resent-From") << QStringLiteral("X-Loop")
              << QStringLiteral("X-Mailing-List") << QStringLiteral("X-Spam-Flag") << QStringLiteral("X-Spam-Status");
}

void SearchRuleWidget::Private::setFieldEntries()
{
    ruleField->clear();
    ruleField->addItems(fieldList);
    ruleField->completionObject()->clear();
    ruleField->completionObject()->setItems(fieldList);
    // Typed text must never become a new entry.
    ruleField->setMaxCount(int(fieldList.count()));
    ruleField->adjustSize();
    // Every entry is shown whole: the longest one, the line edit's margins
    // of two pixels a side and its clear button (a small icon's width, six
    // pixels and a quarter icon of margin) in the combo's frame.
    int widest = 0;
    for (const QString &text : std::as_const(fieldList)) {
        widest = qMax(widest, ruleField->fontMetrics().horizontalAdvance(text));
    }
    const QStyle *style = ruleField->style();
    const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ruleField->lineEdit());
    QStyleOptionComboBox option;
    option.initFrom(ruleField);
    option.editable = true;
    // A small icon of 16 pixels gives widest + 4 + 16 + 6 + 4, so 30 pixels beyond the longest
    // text; the style then adds its own parts.
    const QSize text(widest + 4 + icon + 6 + icon / 4, ruleField->fontMetrics().height());
    ruleField->setMinimumWidth(style->sizeFromContents(QStyle::CT_ComboBox, &option, text, ruleField).width());
}

// Runs once, from the constructor, after buildFieldList(). The field combo's signals are connected
// last, so filling it cannot mark the row as edited or reach the registry before both stacks
// exist.
void SearchRuleWidget::Private::buildRuleWidgets(SearchPatternEdit::SearchModeType searchMode)
{
    // serviceSearch() reads this, and createWidgets() below and loadRule() later depend on its
    // answer.
    mode = searchMode;
    auto *layout = new QHBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);

    ruleField = new ZvComboBox(true, q);
    ruleField->setSizePolicy(QSizePolicy::Minimum, ruleField->sizePolicy().verticalPolicy());
    ruleField->setObjectName(QStringLiteral("mRuleField"));
    ruleField->setProperty(fieldRoleProperty, zvTrc("@info what a field of a rule row holds", "field"));
    QLineEdit *edit = ruleField->lineEdit();
    ZvLineEditEventHandler::catchReturnKey(edit);
    edit->setClearButtonEnabled(true);
    edit->setPlaceholderText(zvTrc("@info:placeholder", "Choose or type your own criteria"));
    ruleField->setToolTip(zvTrc("@info:tooltip", "Choose or type your own criteria"));
    ruleField->completionObject()->setIgnoreCase(true);
    ruleField->setCompletionMode(ZvCompletion::PopupAutoCompletion);
    setFieldEntries();
    layout->addWidget(ruleField);

    functionStack = new QStackedWidget(q);
    // The field and the function are read whole; a narrow row takes its
    // width from the value.
    functionStack->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    functionStack->setProperty(fieldRoleProperty, zvTrc("@info what a field of a rule row holds", "condition"));
    layout->addWidget(functionStack);

    valueStack = new QStackedWidget(q);
    layout->addWidget(valueStack, 10);

    // The mode travels with this row's calls only: rows of a filter editor
    // and of a storage-service search do not change each other's functions.
    RuleWidgetHandlerRegistry::instance()->createWidgets(functionStack, valueStack, q, serviceSearch());

    addButton = new QPushButton(q);
    setThemeIcon(addButton, QStringLiteral("list-add"), QStringLiteral("+"), zvTrc("@info:tooltip", "Add a rule after this one"));
    addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(addButton);
    removeButton = new QPushButton(q);
    setThemeIcon(removeButton, QStringLiteral("list-remove"), QStringLiteral("-"), zvTrc("@info:tooltip", "Remove this rule"));
    removeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    keepFallbackButtonSquare(addButton);
    keepFallbackButtonSquare(removeButton);
    layout->addWidget(removeButton);
    // Tab goes through the row as it is laid out; every handler's function
    // page comes before the value pages.
    chainTabOrder({ruleField, functionStack, valueStack, addButton, removeButton});

    q->setFocusProxy(ruleField);

    // Picking the entry already shown changes no text, so only textActivated reports it; the row
    // counts as edited all the same.
    connect(ruleField, &QComboBox::textActivated, q, &SearchRuleWidget::slotRuleFieldChanged);
    connect(ruleField, &QComboBox::editTextChanged, q, &SearchRuleWidget::slotRuleFieldChanged);
    // Connected after slotRuleFieldChanged: Qt calls slots in the order of connection, so
    // listeners to fieldChanged come after the stacks were adapted to the new field.
    connect(ruleField, &QComboBox::editTextChanged, q, &SearchRuleWidget::fieldChanged);
    connect(addButton, &QPushButton::clicked, q, &SearchRuleWidget::slotAddWidget);
    connect(removeButton, &QPushButton::clicked, q, &SearchRuleWidget::slotRemoveWidget);
}

// Returns -1 if the field is empty, hidden by the options or a header that is not in the list.
// setRule() then shows the raw name in row 0; internalFieldName() returns a hidden "<size>"
// unchanged, so the field is not lost.
int SearchRuleWidget::Private::comboIndexOfField(const QByteArray &field) const
{
    if (field.isEmpty()) {
        return -1;
    }
    QString text = specialDisplayText(field.constData());
    if (text.isNull()) {
        text = QString::fromLatin1(field);
    }
    for (int row = 1; row < ruleField->count(); ++row) {
        if (ruleField->itemText(row) == text) {
            return row;
        }
    }
    return -1;
}

QByteArray SearchRuleWidget::Private::currentField() const
{
    return internalFieldName(ruleField->currentText());
}

SearchRuleWidget::SearchRuleWidget(QWidget *parent, SearchRule::Ptr rule, SearchPatternEdit::SearchPatternEditOptions options,
                                   SearchPatternEdit::SearchModeType mode)
    : QWidget(parent)
    , d(std::make_unique<Private>(this))
{
    d->buildFieldList(options);
    d->buildRuleWidgets(mode);
    if (rule) {
        setRule(rule);
    } else {
        reset();
    }
}

SearchRuleWidget::~SearchRuleWidget() = default;

// Turns a display text back into the name a rule stores, untranslated "Reply To" into "Reply-To"
// for instance. Text that matches no entry is taken as a field name itself, so "X-Foo" and
// "<body>" come back the same, and empty text gives an empty field.
QByteArray SearchRuleWidget::internalFieldName(const QString &text)
{
    for (const SpecialField &field : kSpecialRuleFields) {
        if (displayText(field) == text) {
            return QByteArray(field.internalName);
        }
    }
    return text.toLatin1();
}

// Shows the rule and keeps a copy of it, so that later changes to the caller's object do not reach
// the row. A null rule empties the row.
void SearchRuleWidget::setRule(SearchRule::Ptr rule)
{
    if (!rule) {
        reset();
        return;
    }
    qCDebug(TRAVIK_LOG).noquote() << QLatin1Char('(') + rule->asString() + QLatin1Char(')');
    int index = d->comboIndexOfField(rule->field());
    {
        // Without the blocker the new text would run slotRuleFieldChanged() and be announced
        // through fieldChanged as if the user had typed it.
        const QSignalBlocker blocker(d->ruleField);
        if (index == -1) {
            // A rule on "X-Foo" puts that name in entry 0. The other branch empties entry 0, so
            // that a name from the rule shown before does not linger in the list.
            d->ruleField->setItemText(0, QString::fromLatin1(rule->field()));
            index = 0;
        } else {
            d->ruleField->setItemText(0, QString());
        }
        d->ruleField->setCurrentIndex(index);
    }
    RuleWidgetHandlerRegistry::instance()->loadRule(d->functionStack, d->valueStack, rule, d->serviceSearch());
    d->loadedRule = SearchRule::createInstance(*rule);
    // Comes last, since a slot that runs while the handlers fill their widgets would set the flag.
    d->edited = false;
}

void SearchRuleWidget::reset()
{
    {
        const QSignalBlocker blocker(d->ruleField);
        d->ruleField->setItemText(0, QString());
        d->ruleField->setCurrentIndex(0);
    }
    RuleWidgetHandlerRegistry::instance()->resetWidgets(d->functionStack, d->valueStack);
    d->loadedRule.reset();
    d->edited = false;
}

// Each call creates a new object, so a caller may change or store the result without touching the
// loaded rule.
SearchRule::Ptr SearchRuleWidget::rule() const
{
    if (holdsUneditedRule()) {
        return SearchRule::createInstance(*d->loadedRule);
    }
    const QByteArray field = d->currentField();
    const RuleWidgetHandlerRegistry *registry = RuleWidgetHandlerRegistry::instance();
    return SearchRule::createInstance(field, registry->currentFunction(field, d->functionStack),
                                      registry->currentValue(field, d->functionStack, d->valueStack));
}

bool SearchRuleWidget::holdsUneditedRule() const
{
    return d->loadedRule && !d->edited;
}

// Refills the combo for new options and keeps the row's field where it can. A row on "<size>"
// loses its field when HideSizeField is set and then counts as edited, so its loaded rule is no
// longer handed back.
void SearchRuleWidget::setPatternEditOptions(SearchPatternEdit::SearchPatternEditOptions options)
{
    const QByteArray field = rule()->field();
    const bool wasEdited = d->edited;
    d->buildFieldList(options);
    d->setFieldEntries();
    const bool hidden = fieldHiddenBy(field, options);
    // The new text reaches the slots as an edit would; a row that keeps its
    // field keeps its rule as well.
    d->ruleField->setItemText(0, hidden ? QString() : QString::fromLatin1(field));
    // Overwrites the true that slotRuleFieldChanged() has set during the refill.
    d->edited = wasEdited || hidden;
}

void SearchRuleWidget::setButtonsEnabled(bool addButtonEnabled, bool removeButtonEnabled)
{
    d->addButton->setEnabled(addButtonEnabled);
    d->removeButton->setEnabled(removeButtonEnabled);
}

// The value widgets are adapted before their text is read, so that contentsChanged carries the
// value as it stands under the new function.
void SearchRuleWidget::slotFunctionChanged()
{
    d->edited = true;
    const QByteArray field = d->currentField();
    const RuleWidgetHandlerRegistry *registry = RuleWidgetHandlerRegistry::instance();
    registry->adaptToFunction(field, d->functionStack, d->valueStack);
    Q_EMIT contentsChanged(registry->displayValue(field, d->functionStack, d->valueStack));
}

void SearchRuleWidget::slotValueChanged()
{
    d->edited = true;
    const QByteArray field = d->currentField();
    Q_EMIT contentsChanged(RuleWidgetHandlerRegistry::instance()->displayValue(field, d->functionStack, d->valueStack));
}

void SearchRuleWidget::slotReturnPressed()
{
    Q_EMIT returnPressed();
}

// Runs at each keystroke as well as on a choice: while "Subject" is being typed, "Sub" is already
// passed on as a field.
void SearchRuleWidget::slotRuleFieldChanged(const QString &text)
{
    d->edited = true;
    RuleWidgetHandlerRegistry::instance()->adaptToField(internalFieldName(text), d->functionStack, d->valueStack);
}

void SearchRuleWidget::slotAddWidget()
{
    Q_EMIT addWidget(this);
}

void SearchRuleWidget::slotRemoveWidget()
{
    Q_EMIT removeWidget(this);
}
