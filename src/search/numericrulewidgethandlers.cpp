/*
 * Provides the value side of search rules on a message's age, size and date, with a spin box for
 * each of the first two and a date picker for the third. Loading a rule converts its text into a
 * widget value, and storedValue() converts back. The spin boxes also carry the loaded text as a
 * dynamic property, which wins over the displayed number until valueChanged clears it. Code that
 * sets a value therefore blocks signals and updates that property itself. Ranges and suffixes are
 * applied when a widget is loaded or raised, not when it is made.
 */
#include "search/rulewidgethandlers_p.h"
#include "search/searchrulenumerical.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvdatecombobox.h"

#include <QDoubleSpinBox>
#include <QSpinBox>


using namespace Travik;

namespace
{
// Shared by the age and size handlers, so a change here shows in both. Row 0 is selected by a
// reset and for a function that is not in the table.
const FunctionEntry kNumericFunctions[] = {
    {SearchRule::FuncEquals, zvTrNoop("is equal to")},
    {SearchRule::FuncNotEqual, zvTrNoop("is not equal to")},
    {SearchRule::FuncGreater, zvTrNoop("is greater than")},
    {SearchRule::FuncLessOrEqual, zvTrNoop("is less than or equal to")},
    {SearchRule::FuncLess, zvTrNoop("is less than")},
    {SearchRule::FuncGreaterOrEqual, zvTrNoop("is greater than or equal to")},
};

// The same six functions in the same order as above, worded for dates: FuncGreater stands for the
// later date.
const FunctionEntry kDateFunctions[] = {
    {SearchRule::FuncEquals, zvTrNoop("is equal to")},
    {SearchRule::FuncNotEqual, zvTrNoop("is not equal to")},
    {SearchRule::FuncGreater, zvTrNoop("is after")},
    {SearchRule::FuncLessOrEqual, zvTrNoop("is before or equal to")},
    {SearchRule::FuncLess, zvTrNoop("is before")},
    {SearchRule::FuncGreaterOrEqual, zvTrNoop("is after or equal to")},
};

// A spin box rounds and bounds what it shows (kilobytes with two decimals, a
// range of days), so the loaded contents are kept beside it and read back
// until the user changes the value: a rule that is only looked at stays as it
// was, byte counts above 2^31 and large ages included.
constexpr char kLoadedContents[] = "travikLoadedContents";
// Marks a spin box whose valueChanged is already connected to updateDaysFormat().
constexpr char kDaysFormat[] = "travikDaysFormat";

// Clears the kept contents whenever valueChanged is emitted, which a QSignalBlocker on the spin
// box prevents. Qt calls slots in the order they were connected, so this has to be connected
// before the receiver: otherwise slotValueChanged() could still get the old contents from
// storedValue().
template<typename SpinBox>
void forgetLoadedContentsOnEdit(SpinBox *spinBox)
{
    QObject::connect(spinBox, &SpinBox::valueChanged, spinBox, [spinBox]() {
        spinBox->setProperty(kLoadedContents, QVariant());
    });
}

// An unset property, the state after a reset or an edit, comes back as a null string;
// storedValue() takes that as the sign to read the spin box.
QString loadedContents(const QObject *widget)
{
    const QVariant loaded = widget->property(kLoadedContents);
    return loaded.isValid() ? loaded.toString() : QString();
}

// Splits the translated text around the number, since some languages put words before it. In
// English, 1 gives the suffix " day" and 5 gives " days", both with an empty prefix.
void updateDaysFormat(QSpinBox *spinBox)
{
    const QString format = ZvLocalizedString::translateRaw(TRANSLATION_DOMAIN, "Unit suffix where units are days.", "%v day", "%v days", spinBox->value());
    const QStringList parts = format.split(QStringLiteral("%v"));
    // Exactly one placeholder makes two parts. A translation with none or several cannot be laid
    // around the number, so the bare number is shown.
    if (parts.count() == 2) {
        spinBox->setPrefix(parts.at(0));
        spinBox->setSuffix(parts.at(1));
    } else {
        spinBox->setPrefix(QString());
        spinBox->setSuffix(QString());
    }
}

// Runs on every load and raise, so it must be repeatable: the property test keeps the connection
// from being made a second time.
void setUpAgeSpinBox(QSpinBox *spinBox)
{
    spinBox->setMinimum(-10000);
    // Far beyond the 99 of a default spin box; larger stored ages are kept anyway.
    spinBox->setMaximum(99999);
    if (!spinBox->property(kDaysFormat).toBool()) {
        spinBox->setProperty(kDaysFormat, true);
        QObject::connect(spinBox, &QSpinBox::valueChanged, spinBox, [spinBox]() {
            updateDaysFormat(spinBox);
        });
    }
    updateDaysFormat(spinBox);
}

// Sets the range before a value is loaded; a default QDoubleSpinBox ends at 99.99 and would cut
// 200 kB down to that.
void setUpSizeSpinBox(QDoubleSpinBox *spinBox)
{
    spinBox->setMinimum(0.0);
    spinBox->setSingleStep(1.0);
    spinBox->setMaximum(10000000.0);
    spinBox->setSuffix(zvTrc("spinbox suffix: unit for kilobyte", " kB"));
}

QSpinBox *ageSpinBox(const QStackedWidget *valueStack)
{
    return findRuleWidget<QSpinBox>(valueStack, "QSpinBox");
}

QDoubleSpinBox *sizeSpinBox(const QStackedWidget *valueStack)
{
    return findRuleWidget<QDoubleSpinBox>(valueStack, "QDoubleSpinBox");
}

ZvDateComboBox *datePicker(const QStackedWidget *valueStack)
{
    return findRuleWidget<ZvDateComboBox>(valueStack, "ZvDateComboBox");
}
}

// --- age ----------------------------------------------------------------------

QWidget *NumericRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    if (number != 0) {
        return nullptr;
    }
    auto *spinBox = new QSpinBox(valueStack);
    spinBox->setObjectName(QStringLiteral("QSpinBox"));
    forgetLoadedContentsOnEdit(spinBox); // before the receiver hears of the change
    QObject::connect(spinBox, SIGNAL(valueChanged(int)), receiver, SLOT(slotValueChanged()));
    return spinBox;
}

bool NumericRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    return field == "<age in days>";
}

const char *NumericRuleWidgetHandler::functionComboName() const
{
    return "numericRuleFuncCombo";
}

std::span<const FunctionEntry> NumericRuleWidgetHandler::functions() const
{
    return kNumericFunctions;
}

void NumericRuleWidgetHandler::resetValue(const QStackedWidget *valueStack) const
{
    if (QSpinBox *spinBox = ageSpinBox(valueStack)) {
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(0);
        // The blocker also silences forgetLoadedContentsOnEdit(), so the kept contents are dropped
        // by hand. Otherwise storedValue() would return the previous rule's age after a reset.
        spinBox->setProperty(kLoadedContents, QVariant());
    }
}

// Contents of "120000" show as 99999, the maximum, yet storedValue() returns "120000" until the
// value is changed. Contents that are no integer show as 0 and are kept in the same way.
void NumericRuleWidgetHandler::loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const
{
    Q_UNUSED(functionStack)
    if (QSpinBox *spinBox = ageSpinBox(valueStack)) {
        bool ok = false;
        const int days = rule.contents().toInt(&ok);
        const QSignalBlocker blocker(spinBox);
        setUpAgeSpinBox(spinBox);
        spinBox->setValue(ok ? days : 0);
        // setUpAgeSpinBox() ran before the new value was in place, and the blocked valueChanged
        // could not refresh the unit, so singular or plural is settled here.
        updateDaysFormat(spinBox);
        spinBox->setProperty(kLoadedContents, rule.contents());
        raiseRuleWidget(valueStack, spinBox);
    }
}

void NumericRuleWidgetHandler::raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    if (QSpinBox *spinBox = ageSpinBox(valueStack)) {
        // The widget can be raised without a rule having been loaded, and would then still have
        // the default range up to 99.
        setUpAgeSpinBox(spinBox);
        raiseRuleWidget(valueStack, spinBox);
    }
}

QString NumericRuleWidgetHandler::storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    const QSpinBox *spinBox = ageSpinBox(valueStack);
    if (!spinBox) {
        return QString();
    }
    const QString loaded = loadedContents(spinBox);
    return loaded.isNull() ? QString::number(spinBox->value()) : loaded;
}

// --- size ---------------------------------------------------------------------

QWidget *NumericDoubleRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    if (number != 0) {
        return nullptr;
    }
    auto *spinBox = new QDoubleSpinBox(valueStack);
    spinBox->setObjectName(QStringLiteral("QDoubleSpinBox"));
    forgetLoadedContentsOnEdit(spinBox); // before the receiver hears of the change
    QObject::connect(spinBox, SIGNAL(valueChanged(double)), receiver, SLOT(slotValueChanged()));
    return spinBox;
}

bool NumericDoubleRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    return field == "<size>";
}

const char *NumericDoubleRuleWidgetHandler::functionComboName() const
{
    return "numericDoubleRuleFuncCombo";
}

std::span<const FunctionEntry> NumericDoubleRuleWidgetHandler::functions() const
{
    return kNumericFunctions;
}

void NumericDoubleRuleWidgetHandler::resetValue(const QStackedWidget *valueStack) const
{
    if (QDoubleSpinBox *spinBox = sizeSpinBox(valueStack)) {
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(0.0);
        spinBox->setProperty(kLoadedContents, QVariant());
    }
}

void NumericDoubleRuleWidgetHandler::loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const
{
    Q_UNUSED(functionStack)
    if (QDoubleSpinBox *spinBox = sizeSpinBox(valueStack)) {
        bool ok = false;
        const qint64 bytes = rule.contents().toLongLong(&ok);
        const QSignalBlocker blocker(spinBox);
        setUpSizeSpinBox(spinBox);
        // A kilobyte is 1024 bytes here: 1536 becomes 1.5. A size of 1000 becomes 0.9765625 and is
        // shown as 0.98, which would read back as 1003; the kept contents preserve the 1000.
        spinBox->setValue(ok ? double(bytes) / 1024.0 : 0.0);
        spinBox->setProperty(kLoadedContents, rule.contents());
        raiseRuleWidget(valueStack, spinBox);
    }
}

void NumericDoubleRuleWidgetHandler::raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    if (QDoubleSpinBox *spinBox = sizeSpinBox(valueStack)) {
        setUpSizeSpinBox(spinBox);
        raiseRuleWidget(valueStack, spinBox);
    }
}

// Once the user has edited the value, the kilobytes are turned back into bytes: 2.5 gives "2560".
// The cast cuts off any fraction of a byte.
QString NumericDoubleRuleWidgetHandler::storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    const QDoubleSpinBox *spinBox = sizeSpinBox(valueStack);
    if (!spinBox) {
        return QString();
    }
    const QString loaded = loadedContents(spinBox);
    // Bytes as a 64-bit count: the spin box reaches 10000000 kB, past 2^31 bytes.
    return loaded.isNull() ? QString::number(qint64(spinBox->value() * 1024.0)) : loaded;
}

// --- date ---------------------------------------------------------------------

QWidget *DateRuleWidgetHandler::makeValueWidget(int number, QStackedWidget *valueStack, const QObject *receiver) const
{
    if (number != 0) {
        return nullptr;
    }
    auto *picker = new ZvDateComboBox(valueStack);
    picker->setOptions(ZvDateComboBox::SelectDate | ZvDateComboBox::DatePicker | ZvDateComboBox::DateKeywords);
    picker->setObjectName(QStringLiteral("ZvDateComboBox"));
    QObject::connect(picker, SIGNAL(dateChanged(QDate)), receiver, SLOT(slotValueChanged()));
    return picker;
}

bool DateRuleWidgetHandler::acceptsField(const QByteArray &field) const
{
    return field == "<date>";
}

const char *DateRuleWidgetHandler::functionComboName() const
{
    return "dateRuleFuncCombo";
}

std::span<const FunctionEntry> DateRuleWidgetHandler::functions() const
{
    return kDateFunctions;
}

void DateRuleWidgetHandler::resetValue(const QStackedWidget *valueStack) const
{
    if (ZvDateComboBox *picker = datePicker(valueStack)) {
        const QSignalBlocker blocker(picker);
        // Today as the rules see it, so that a fixed clock fixes it too.
        picker->setDate(SearchRuleNumerical::currentDateTime().date());
    }
}

void DateRuleWidgetHandler::loadValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack, const SearchRule &rule) const
{
    Q_UNUSED(functionStack)
    if (ZvDateComboBox *picker = datePicker(valueStack)) {
        const QSignalBlocker blocker(picker);
        // Text that is not an ISO date gives an invalid QDate. Unlike in the spin box handlers,
        // the loaded text is not kept beside the picker.
        picker->setDate(QDate::fromString(rule.contents(), Qt::ISODate));
        raiseRuleWidget(valueStack, picker);
    }
}

void DateRuleWidgetHandler::raiseValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    raiseRuleWidget(valueStack, datePicker(valueStack));
}

// Writes the ISO form that loadValue() parses. A missing picker or an invalid date gives a null
// string.
QString DateRuleWidgetHandler::storedValue(const QStackedWidget *functionStack, const QStackedWidget *valueStack) const
{
    Q_UNUSED(functionStack)
    const ZvDateComboBox *picker = datePicker(valueStack);
    if (!picker || !picker->date().isValid()) {
        return QString();
    }
    return picker->date().toString(Qt::ISODate);
}
