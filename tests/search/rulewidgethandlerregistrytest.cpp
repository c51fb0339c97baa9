/*
 * Checks the registry that lets a set of handlers fill two widget stacks, one for functions and
 * one for values, and that then loads, reads, resets and adapts these widgets for a rule's field.
 * A test builds a Stacks, which has the registry create the pages, loads a rule into it, and
 * compares the raised pages and the function, contents and display text read back. The Receiver
 * inside counts the signals, which shows that loading stays silent while editing does not. The
 * registry is a singleton shared by all tests, so init() resets it before each one, and a fixed
 * clock makes "today" predictable.
 */
#include "search/rulewidgethandler.h"
#include "search/rulewidgethandlerregistry.h"
#include "search/rulewidgethandlerregistry_p.h"
#include "search/searchrulenumerical.h"
#include "support/testenvironment.h"

#include "zvwidgets/zvdatecombobox.h"
#include "zvwidgets/zvlineedit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>

using namespace Travik;

// The three slots the handlers connect to by name, counting their calls.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int functionChanges = 0;
    // Must stay 0 while rules are loaded or widgets reset; it may rise only when a value is really
    // edited, by typing or by setValue() on a spin box.
    int valueChanges = 0;
    int returns = 0;

public Q_SLOTS:
    void slotFunctionChanged()
    {
        ++functionChanges;
    }
    void slotValueChanged()
    {
        ++valueChanges;
    }
    void slotReturnPressed()
    {
        ++returns;
    }
};

namespace
{
// A row's two stacks, filled by the registry.
struct Stacks {
    // The pages are made once, here. A handler registered or unregistered later does not show in
    // stacks that already exist, so tests build new ones after such a change.
    explicit Stacks(bool serviceSearch = false)
    {
        RuleWidgetHandlerRegistry::instance()->createWidgets(&functions, &values, &receiver, serviceSearch);
    }
    // Gives the object names in stack order, so that comparing two lists checks the order of the
    // pages as well as their presence.
    QStringList pageNames(const QStackedWidget &stack) const
    {
        QStringList names;
        for (int i = 0; i < stack.count(); ++i) {
            names << stack.widget(i)->objectName();
        }
        return names;
    }
    // The mode is passed again here and is not remembered from the constructor, so a
    // storage-service test has to give true in both places.
    void load(const SearchRule::Ptr &rule, bool serviceSearch = false)
    {
        RuleWidgetHandlerRegistry::instance()->loadRule(&functions, &values, rule, serviceSearch);
    }
    // The registry finds the answering handler from the field and the state of the stack. Nothing
    // is remembered from load(), so a test may ask for another field than the one it loaded.
    SearchRule::Function function(const QByteArray &field) const
    {
        return RuleWidgetHandlerRegistry::instance()->currentFunction(field, &functions);
    }
    QString value(const QByteArray &field) const
    {
        return RuleWidgetHandlerRegistry::instance()->currentValue(field, &functions, &values);
    }
    QString display(const QByteArray &field) const
    {
        return RuleWidgetHandlerRegistry::instance()->displayValue(field, &functions, &values);
    }
    // An empty stack has no current widget; the name is then an empty string, which fails the
    // comparison without a crash.
    QString shownFunctionWidget() const
    {
        return functions.currentWidget() ? functions.currentWidget()->objectName() : QString();
    }
    QString shownValueWidget() const
    {
        return values.currentWidget() ? values.currentWidget()->objectName() : QString();
    }
    // Looks among the function widgets first and then among the value widgets, so one call serves
    // both stacks. The result is null when neither has a widget of that type and name.
    template<typename T>
    T *find(const char *name) const
    {
        T *widget = functions.findChild<T *>(QLatin1String(name));
        return widget ? widget : values.findChild<T *>(QLatin1String(name));
    }
    // A missing combo gives an empty list, so the caller's comparison fails with a readable
    // difference and no null pointer is used.
    QStringList comboTexts(const char *name) const
    {
        QStringList texts;
        if (const auto *combo = find<QComboBox>(name)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
        }
        return texts;
    }

    // Declared before the stacks and therefore destroyed after them: the widgets connected to it
    // are gone before it is.
    Receiver receiver;
    QStackedWidget functions;
    QStackedWidget values;
};

SearchRule::Ptr rule(const char *field, SearchRule::Function function, const QString &contents)
{
    return SearchRule::createInstance(QByteArray(field), function, contents);
}

// A handler that only makes one function widget; for the registry's ordering.
class MarkerHandler : public RuleWidgetHandler
{
public:
    // Makes a widget for number 0 and returns null for the others, so each set of stacks gains
    // exactly one "marker" page. The label is a child of the stack, which deletes it.
    QWidget *makeFunctionWidget(int number, QStackedWidget *stack, const QObject *, bool) const override
    {
        if (number != 0) {
            return nullptr;
        }
        auto *label = new QLabel(stack);
        label->setObjectName(QStringLiteral("marker"));
        return label;
    }
    QWidget *makeValueWidget(int, QStackedWidget *, const QObject *) const override
    {
        return nullptr;
    }
    SearchRule::Function currentFunction(const QByteArray &, const QStackedWidget *) const override
    {
        return SearchRule::FuncNone;
    }
    QString currentValue(const QByteArray &, const QStackedWidget *, const QStackedWidget *) const override
    {
        return QString();
    }
    QString displayValue(const QByteArray &, const QStackedWidget *, const QStackedWidget *) const override
    {
        return QString();
    }
    // Accepts a field that none of the tests loads, so the marker adds a page without taking a
    // rule away from the real handlers.
    bool acceptsField(const QByteArray &field) const override
    {
        return field == "<marker>";
    }
    void resetWidgets(const QStackedWidget *, const QStackedWidget *) const override
    {
    }
    // Returning false says that the rule was not shown here, so the marker never claims one.
    bool loadRule(const QStackedWidget *, const QStackedWidget *, SearchRule::Ptr, bool) const override
    {
        return false;
    }
    bool adaptToField(const QByteArray &, const QStackedWidget *, const QStackedWidget *) const override
    {
        return false;
    }
    bool isShownIn(const QStackedWidget *) const override
    {
        return false;
    }
};

// The expected pages in handler order, compared as a whole list, so moving a handler breaks the
// test. The tag combo comes first and is therefore the page shown before any rule is loaded; the
// text handler comes last and takes the rules that the others refuse.
const QStringList kFunctionPages = {
    QStringLiteral("tagRuleFuncCombo"),       QStringLiteral("dateRuleFuncCombo"),       QStringLiteral("numericRuleFuncCombo"),
    QStringLiteral("statusRuleFuncCombo"),    QStringLiteral("messageRuleFuncCombo"),    QStringLiteral("numericDoubleRuleFuncCombo"),
    QStringLiteral("headerRuleFuncCombo"),    QStringLiteral("encryptionRuleFuncCombo"), QStringLiteral("attachmentRuleFuncCombo"),
    QStringLiteral("invitationRuleFuncCombo"), QStringLiteral("textRuleFuncCombo"),
};
// The value pages follow the same handler order, but a handler may add none, one or two.
// "regExpLineEdit" and "textRuleValueHider" stand at the message handler's place, between the
// status combo and the size spin box. The header and text handlers share them, so the names do not
// come up again further down.
const QStringList kValuePages = {
    QStringLiteral("tagRuleRegExpLineEdit"),    QStringLiteral("tagRuleValueCombo"),        QStringLiteral("ZvDateComboBox"),
    QStringLiteral("QSpinBox"),                 QStringLiteral("statusRuleValueCombo"),     QStringLiteral("regExpLineEdit"),
    QStringLiteral("textRuleValueHider"),       QStringLiteral("QDoubleSpinBox"),           QStringLiteral("headerRuleValueHider"),
    QStringLiteral("encryptionRuleValueLabel"), QStringLiteral("attachmentRuleValueLabel"), QStringLiteral("invitationRuleValueLabel"),
};

// The day that the fixed clock reports. A date widget that is reset must show it, whatever the
// real date is.
const QDate kToday(2026, 3, 14);
}

class RuleWidgetHandlerRegistryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        SearchRuleNumerical::setClock([] {
            return QDateTime(kToday, QTime(10, 0));
        });
    }
    void cleanupTestCase()
    {
        // The clock is static state, so the fixed one is taken out again when this class is done.
        SearchRuleNumerical::setClock({});
    }
    void init()
    {
        // QtTest calls init() before each test function and also before each data row, so handlers
        // registered by one run cannot reach the next.
        resetRuleWidgetHandlerRegistryForTests();
    }

    // Both modes must give the same pages. What a storage-service search leaves out are rows
    // inside the function combos, which functionRows() checks.
    void pagesInRegistryOrder_data()
    {
        QTest::addColumn<bool>("serviceSearch");
        QTest::newRow("filter editor") << false;
        QTest::newRow("service search") << true;
    }
    void pagesInRegistryOrder()
    {
        QFETCH(bool, serviceSearch);
        Stacks stacks(serviceSearch);
        QCOMPARE(stacks.pageNames(stacks.functions), kFunctionPages);
        QCOMPARE(stacks.pageNames(stacks.values), kValuePages);
        // Widgets of one name exist once: the headers' and text handler's
        // copies were deleted again.
        QCOMPARE(stacks.values.findChildren<ZvLineEdit *>(QStringLiteral("regExpLineEdit")).count(), 1);
        QCOMPARE(stacks.values.findChildren<QLabel *>(QStringLiteral("textRuleValueHider")).count(), 1);
        QCOMPARE(stacks.shownFunctionWidget(), QStringLiteral("tagRuleFuncCombo"));
        QCOMPARE(stacks.find<QComboBox>("statusRuleValueCombo")->count(), 13);
    }

    // filterRows is the full list for the filter editor, and serviceRows says how many of its
    // first entries remain in a storage-service search. For the tag combo, 6 rows shrink to 2,
    // "contains" and "does not contain"; the headers go from 12 to 10 and lose the two address
    // book rows.
    void functionRows_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QStringList>("filterRows");
        QTest::addColumn<int>("serviceRows");
        const QStringList text = {QStringLiteral("contains"), QStringLiteral("does not contain"), QStringLiteral("equals"),
                                  QStringLiteral("does not equal"), QStringLiteral("starts with"), QStringLiteral("does not start with"),
                                  QStringLiteral("ends with"), QStringLiteral("does not end with"), QStringLiteral("matches regular expr."),
                                  QStringLiteral("does not match reg. expr.")};
        const QStringList order = {QStringLiteral("is equal to"), QStringLiteral("is not equal to"), QStringLiteral("is greater than"),
                                   QStringLiteral("is less than or equal to"), QStringLiteral("is less than"),
                                   QStringLiteral("is greater than or equal to")};
        QTest::newRow("text") << QStringLiteral("textRuleFuncCombo") << text << 10;
        QTest::newRow("headers") << QStringLiteral("headerRuleFuncCombo")
                                 << text + QStringList{QStringLiteral("is in address book"), QStringLiteral("is not in address book")} << 10;
        QTest::newRow("message") << QStringLiteral("messageRuleFuncCombo")
                                 << QStringList{QStringLiteral("contains"), QStringLiteral("does not contain"), QStringLiteral("matches regular expr."),
                                                QStringLiteral("does not match reg. expr."), QStringLiteral("has an attachment"),
                                                QStringLiteral("has no attachment")}
                                 << 4;
        QTest::newRow("tag") << QStringLiteral("tagRuleFuncCombo")
                             << QStringList{QStringLiteral("contains"), QStringLiteral("does not contain"), QStringLiteral("equals"),
                                            QStringLiteral("does not equal"), QStringLiteral("matches regular expr."),
                                            QStringLiteral("does not match reg. expr.")}
                             << 2;
        QTest::newRow("age") << QStringLiteral("numericRuleFuncCombo") << order << 6;
        QTest::newRow("size") << QStringLiteral("numericDoubleRuleFuncCombo") << order << 6;
        QTest::newRow("date") << QStringLiteral("dateRuleFuncCombo")
                              << QStringList{QStringLiteral("is equal to"), QStringLiteral("is not equal to"), QStringLiteral("is after"),
                                             QStringLiteral("is before or equal to"), QStringLiteral("is before"),
                                             QStringLiteral("is after or equal to")}
                              << 6;
        QTest::newRow("status") << QStringLiteral("statusRuleFuncCombo") << QStringList{QStringLiteral("is"), QStringLiteral("is not")} << 2;
        QTest::newRow("encryption") << QStringLiteral("encryptionRuleFuncCombo") << QStringList{QStringLiteral("is"), QStringLiteral("is not")} << 2;
        QTest::newRow("attachment") << QStringLiteral("attachmentRuleFuncCombo") << QStringList{QStringLiteral("has"), QStringLiteral("has not")} << 2;
        QTest::newRow("invitation") << QStringLiteral("invitationRuleFuncCombo") << QStringList{QStringLiteral("has"), QStringLiteral("has not")} << 2;
    }
    void functionRows()
    {
        QFETCH(QString, combo);
        QFETCH(QStringList, filterRows);
        QFETCH(int, serviceRows);
        const QByteArray name = combo.toLatin1();
        Stacks filter(false);
        QCOMPARE(filter.comboTexts(name.constData()), filterRows);
        QCOMPARE(filter.find<QComboBox>(name.constData())->minimumWidth(), 50);
        Stacks service(true);
        // The shorter list has to be the beginning of the full one. With serviceRows 4, the
        // message combo keeps its contains and regular expression rows and loses the two about
        // attachments.
        QCOMPARE(service.comboTexts(name.constData()), filterRows.mid(0, serviceRows));
    }

    void registerMovesToTheEnd()
    {
        auto *registry = RuleWidgetHandlerRegistry::instance();
        auto *marker = new MarkerHandler;
        registry->registerHandler(marker);
        // Registering null must be harmless: the page list below holds the usual pages and one
        // marker, nothing more.
        registry->registerHandler(nullptr);
        {
            Stacks stacks;
            QCOMPARE(stacks.pageNames(stacks.functions), kFunctionPages + QStringList{QStringLiteral("marker")});
        }
        registry->registerHandler(marker); // again: still once, at the end
        {
            Stacks stacks;
            QCOMPARE(stacks.pageNames(stacks.functions).count(QStringLiteral("marker")), 1);
            QCOMPARE(stacks.pageNames(stacks.functions).constLast(), QStringLiteral("marker"));
        }
        registry->unregisterHandler(marker);
        {
            Stacks stacks;
            QCOMPARE(stacks.pageNames(stacks.functions), kFunctionPages);
        }
        delete marker; // unregistering handed it back
    }

    // These three fields have widgets of their own, so a reset that only cleared the current page
    // would leave the wrong one raised. The contents "12" are a real value for the size alone; for
    // the others any text will do.
    void resetRaisesTheTextWidgets_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("after a size rule") << QByteArray("<size>");
        QTest::newRow("after a status rule") << QByteArray("<status>");
        QTest::newRow("after a tag rule") << QByteArray("<tag>");
    }
    void resetRaisesTheTextWidgets()
    {
        QFETCH(QByteArray, field);
        Stacks stacks;
        stacks.load(SearchRule::createInstance(field, SearchRule::FuncNotEqual, QStringLiteral("12")));
        // After a reset the row has to look like a new text rule: the text pages raised, the first
        // function chosen and the line edit empty.
        RuleWidgetHandlerRegistry::instance()->resetWidgets(&stacks.functions, &stacks.values);
        QCOMPARE(stacks.shownFunctionWidget(), QStringLiteral("textRuleFuncCombo"));
        QCOMPARE(stacks.shownValueWidget(), QStringLiteral("regExpLineEdit"));
        QCOMPARE(stacks.find<QComboBox>("textRuleFuncCombo")->currentIndex(), 0);
        QVERIFY(stacks.find<ZvLineEdit>("regExpLineEdit")->text().isEmpty());

        // A null rule must be accepted and end at the text widgets too. The last check covers the
        // whole sequence: neither the loads nor the reset may have signalled a change.
        stacks.load(SearchRule::Ptr());
        QCOMPARE(stacks.shownFunctionWidget(), QStringLiteral("textRuleFuncCombo"));
        QCOMPARE(stacks.receiver.valueChanges + stacks.receiver.functionChanges, 0);
    }

    // Loading a rule shows it in its handler's widgets, and the row reads back
    // what it shows.
    void loadAndRead_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("function");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("serviceSearch");
        QTest::addColumn<QString>("functionWidget");
        QTest::addColumn<QString>("valueWidget");
        QTest::addColumn<int>("readFunction");
        QTest::addColumn<QString>("readContents");
        QTest::addColumn<QString>("display");

        // The first values describe the rule that is loaded, then come the two pages that must be
        // raised, and last what the row reads back. The function and contents read back are given
        // separately because they can differ from those loaded. Functions travel as int and are
        // cast back in the test.
        const auto row = [](const char *name, const char *field, SearchRule::Function function, const QString &contents, bool service,
                            const char *functionWidget, const char *valueWidget, SearchRule::Function readFunction,
                            const QString &readContents, const QString &display) {
            QTest::newRow(name) << QByteArray(field) << int(function) << contents << service << QString::fromLatin1(functionWidget)
                                << QString::fromLatin1(valueWidget) << int(readFunction) << readContents << display;
        };
        using S = SearchRule;
        const QString abc = QStringLiteral("abc");
        row("subject contains", "Subject", S::FuncContains, abc, false, "textRuleFuncCombo", "regExpLineEdit", S::FuncContains, abc, abc);
        row("body ends with", "<body>", S::FuncNotEndWith, abc, false, "textRuleFuncCombo", "regExpLineEdit", S::FuncNotEndWith, abc, abc);
        row("any header regexp", "<any header>", S::FuncRegExp, QStringLiteral("^a.*"), false, "textRuleFuncCombo", "regExpLineEdit",
            S::FuncRegExp, QStringLiteral("^a.*"), QStringLiteral("^a.*"));
        row("Cc reaches the address handler", "Cc", S::FuncEquals, abc, false, "headerRuleFuncCombo", "regExpLineEdit", S::FuncEquals, abc, abc);
        // The lower-case "to" must find the same handler as "Cc" and "From". An address book
        // function takes no value, so the line edit gives way to a hider, and the contents read
        // back are the function's own text.
        row("to reaches the address handler", "to", S::FuncIsInAddressbook, QString(), false, "headerRuleFuncCombo", "headerRuleValueHider",
            S::FuncIsInAddressbook, QStringLiteral("is in address book"), QStringLiteral("is in address book"));
        // The loaded contents "x" are not kept: with this function the row again reads back the
        // function's text.
        row("From not in address book", "From", S::FuncIsNotInAddressbook, QStringLiteral("x"), false, "headerRuleFuncCombo",
            "headerRuleValueHider", S::FuncIsNotInAddressbook, QStringLiteral("is not in address book"),
            QStringLiteral("is not in address book"));
        row("recipients start with", "<recipients>", S::FuncStartWith, abc, true, "headerRuleFuncCombo", "regExpLineEdit", S::FuncStartWith,
            abc, abc);
        row("message has an attachment", "<message>", S::FuncHasAttachment, QString(), false, "messageRuleFuncCombo", "textRuleValueHider",
            S::FuncHasAttachment, QStringLiteral("has an attachment"), QStringLiteral("has an attachment"));
        row("message regexp", "<message>", S::FuncNotRegExp, abc, true, "messageRuleFuncCombo", "regExpLineEdit", S::FuncNotRegExp, abc, abc);
        // Refused in a storage-service search: the text handler shows it, and
        // the row is read from what it shows.
        row("service: message attachment shown as text", "<message>", S::FuncHasNoAttachment, abc, true, "textRuleFuncCombo",
            "regExpLineEdit", S::FuncContains, abc, abc);
        row("service: To in address book shown as text", "To", S::FuncIsNotInAddressbook, abc, true, "textRuleFuncCombo", "regExpLineEdit",
            S::FuncContains, abc, abc);
        // "equals" exists among the text functions, so it survives the move to the text widgets.
        // In the two rows above, the loaded function has no such row and the combo falls back to
        // its first one, "contains"; the contents are kept in both cases.
        row("service: tag equals shown as text", "<tag>", S::FuncEquals, QStringLiteral("ombrel://?tag=4"), true, "textRuleFuncCombo",
            "regExpLineEdit", S::FuncEquals, QStringLiteral("ombrel://?tag=4"), QStringLiteral("ombrel://?tag=4"));
        row("service: tag does not equal shown as text", "<tag>", S::FuncNotEqual, abc, true, "textRuleFuncCombo", "regExpLineEdit",
            S::FuncNotEqual, abc, abc);
        // The tag list is filled later, so the URL matches no row of the combo yet. It must still
        // be read back unchanged, or a rule saved early would lose its tag.
        row("tag contains, not listed yet", "<tag>", S::FuncContains, QStringLiteral("ombrel://?tag=9"), false, "tagRuleFuncCombo",
            "tagRuleValueCombo", S::FuncContains, QStringLiteral("ombrel://?tag=9"), QStringLiteral("ombrel://?tag=9"));
        row("service: tag does not contain", "<tag>", S::FuncContainsNot, QStringLiteral("ombrel://?tag=9"), true, "tagRuleFuncCombo",
            "tagRuleValueCombo", S::FuncContainsNot, QStringLiteral("ombrel://?tag=9"), QStringLiteral("ombrel://?tag=9"));
        // A regular expression cannot be picked from a list, so the tag handler raises a line edit
        // of its own, not the one the text handlers share.
        row("tag regexp", "<tag>", S::FuncRegExp, QStringLiteral("^Imp"), false, "tagRuleFuncCombo", "tagRuleRegExpLineEdit", S::FuncRegExp,
            QStringLiteral("^Imp"), QStringLiteral("^Imp"));
        row("status is not Read", "<status>", S::FuncContainsNot, QStringLiteral("Read"), false, "statusRuleFuncCombo", "statusRuleValueCombo",
            S::FuncContainsNot, QStringLiteral("Read"), QStringLiteral("Read"));
        row("status Ham", "<status>", S::FuncContains, QStringLiteral("Ham"), true, "statusRuleFuncCombo", "statusRuleValueCombo",
            S::FuncContains, QStringLiteral("Ham"), QStringLiteral("Ham"));
        // The contents are a fixed text whatever was loaded, so "abc" is dropped. The negation is
        // carried by the function alone: "has not" still reads "has attachment".
        row("attachment has not", "<attachment>", S::FuncNotEqual, abc, false, "attachmentRuleFuncCombo", "attachmentRuleValueLabel",
            S::FuncNotEqual, QStringLiteral("has attachment"), QStringLiteral("has attachment"));
        row("encryption is", "<encryption>", S::FuncEquals, QStringLiteral("is encrypted"), false, "encryptionRuleFuncCombo",
            "encryptionRuleValueLabel", S::FuncEquals, QStringLiteral("is encrypted"), QStringLiteral("is encrypted"));
        row("invitation has", "<invitation>", S::FuncEquals, QString(), true, "invitationRuleFuncCombo", "invitationRuleValueLabel",
            S::FuncEquals, QStringLiteral("has invitation"), QStringLiteral("has invitation"));
        row("age negative", "<age in days>", S::FuncGreater, QStringLiteral("-3"), false, "numericRuleFuncCombo", "QSpinBox", S::FuncGreater,
            QStringLiteral("-3"), QStringLiteral("-3"));
        // A QSpinBox stops at 99 unless its range is widened, so 365 shows that the handler has
        // set a larger maximum.
        row("age above 99 days", "<age in days>", S::FuncLess, QStringLiteral("365"), false, "numericRuleFuncCombo", "QSpinBox", S::FuncLess,
            QStringLiteral("365"), QStringLiteral("365"));
        // An int ends at 2147483647, so the spin box cannot hold this number. The loaded text is
        // read back as long as nobody edits the value.
        row("age beyond 32 bits kept", "<age in days>", S::FuncLess, QStringLiteral("99999999999"), false, "numericRuleFuncCombo", "QSpinBox",
            S::FuncLess, QStringLiteral("99999999999"), QStringLiteral("99999999999"));
        row("size 1536 bytes", "<size>", S::FuncGreaterOrEqual, QStringLiteral("1536"), false, "numericDoubleRuleFuncCombo", "QDoubleSpinBox",
            S::FuncGreaterOrEqual, QStringLiteral("1536"), QStringLiteral("1536"));
        // 1000 / 1024 is 0.9765625, which the box shows as 0.98. Reading the box would turn 1000
        // bytes into 1003, so an untouched rule must return the text it was loaded with.
        row("size 1000 bytes kept exactly", "<size>", S::FuncEquals, QStringLiteral("1000"), false, "numericDoubleRuleFuncCombo",
            "QDoubleSpinBox", S::FuncEquals, QStringLiteral("1000"), QStringLiteral("1000"));
        // 5000000000 bytes do not fit in 32 bits, but as 4882812.5 kB they fit in a double without
        // loss.
        row("size above 2^31 bytes", "<size>", S::FuncGreater, QStringLiteral("5000000000"), false, "numericDoubleRuleFuncCombo",
            "QDoubleSpinBox", S::FuncGreater, QStringLiteral("5000000000"), QStringLiteral("5000000000"));
        row("size above the spin box", "<size>", S::FuncGreater, QStringLiteral("99000000000000"), false, "numericDoubleRuleFuncCombo",
            "QDoubleSpinBox", S::FuncGreater, QStringLiteral("99000000000000"), QStringLiteral("99000000000000"));
        // 2024 is a leap year, so 29 February is a real date. The next row goes one day further,
        // to a date that does not exist, and reads back as an empty string.
        row("date before", "<date>", S::FuncLess, QStringLiteral("2024-02-29"), false, "dateRuleFuncCombo", "ZvDateComboBox", S::FuncLess,
            QStringLiteral("2024-02-29"), QStringLiteral("2024-02-29"));
        // The date handler answers alone: no fallback to the line edit's text.
        row("date that does not exist", "<date>", S::FuncEquals, QStringLiteral("2024-02-30"), false, "dateRuleFuncCombo", "ZvDateComboBox",
            S::FuncEquals, QString(), QString());
    }
    void loadAndRead()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, function);
        QFETCH(QString, contents);
        QFETCH(bool, serviceSearch);
        QFETCH(QString, functionWidget);
        QFETCH(QString, valueWidget);
        QFETCH(int, readFunction);
        QFETCH(QString, readContents);
        QFETCH(QString, display);

        Stacks stacks(serviceSearch);
        // Text left in the shared line edit by an earlier rule of the row.
        stacks.load(rule("Subject", SearchRule::FuncContains, QStringLiteral("left over")), serviceSearch);
        // The second load goes into the same stacks, as when a row is reused. A handler that
        // wrongly read the shared line edit would now return "left over".
        stacks.load(SearchRule::createInstance(field, SearchRule::Function(function), contents), serviceSearch);
        QCOMPARE(stacks.shownFunctionWidget(), functionWidget);
        QCOMPARE(stacks.shownValueWidget(), valueWidget);
        QCOMPARE(int(stacks.function(field)), readFunction);
        QCOMPARE(stacks.value(field), readContents);
        QCOMPARE(stacks.display(field), display);
        // Two rules have been loaded by now, and neither may look like an edit by the user.
        QCOMPARE(stacks.receiver.valueChanges + stacks.receiver.functionChanges, 0);
    }

    // shown is the value in kB, and afterEdit is the byte count once the box itself is read. For
    // 1000 bytes the box shows 0.98, and 0.98 * 1024 = 1003.52 is cut to 1003. 1536 and 5368709120
    // are exact at two decimals (1.5 and 5242880 kB) and come back unchanged.
    void sizeShownInKilobytes_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("afterEdit");
        QTest::newRow("1536 bytes") << QStringLiteral("1536") << 1.5 << QStringLiteral("1536");
        QTest::newRow("1000 bytes rounds to 0.98 kB") << QStringLiteral("1000") << 0.98 << QStringLiteral("1003");
        QTest::newRow("negative shows 0") << QStringLiteral("-5") << 0.0 << QStringLiteral("0");
        QTest::newRow("letters show 0") << QStringLiteral("many") << 0.0 << QStringLiteral("0");
        QTest::newRow("5 GB") << QStringLiteral("5368709120") << 5242880.0 << QStringLiteral("5368709120");
    }
    // Editing the value reads the spin box; only then is the byte count rounded.
    void sizeShownInKilobytes()
    {
        QFETCH(QString, contents);
        QFETCH(double, shown);
        QFETCH(QString, afterEdit);
        Stacks stacks;
        stacks.load(rule("<size>", SearchRule::FuncGreater, contents));
        auto *spinBox = stacks.find<QDoubleSpinBox>("QDoubleSpinBox");
        QCOMPARE(spinBox->value(), shown);
        QCOMPARE(spinBox->suffix(), QStringLiteral(" kB"));
        // Nothing has been edited yet, so the loaded text comes back as it was, even "-5" or
        // "many", for which the box shows 0.
        QCOMPARE(stacks.value("<size>"), contents);
        // Setting the value already shown would emit no signal. Going up by 1 and back makes two
        // real changes, hence the count of 2, and leaves the box where it was, so that only the
        // source of the reading has changed.
        spinBox->setValue(shown + 1.0);
        spinBox->setValue(shown);
        QCOMPARE(stacks.receiver.valueChanges, 2);
        QCOMPARE(stacks.value("<size>"), afterEdit);
    }

    // The suffix is singular for exactly 1; 0 and negative numbers take the plural. Text that is
    // no number, or one too large for an int such as 4294967296, shows as 0.
    void ageShownInDays_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("one day") << QStringLiteral("1") << 1 << QStringLiteral(" day");
        QTest::newRow("negative days") << QStringLiteral("-3") << -3 << QStringLiteral(" days");
        QTest::newRow("letters") << QStringLiteral("old") << 0 << QStringLiteral(" days");
        QTest::newRow("beyond 32 bits") << QStringLiteral("4294967296") << 0 << QStringLiteral(" days");
        QTest::newRow("a year") << QStringLiteral("365") << 365 << QStringLiteral(" days");
    }
    void ageShownInDays()
    {
        QFETCH(QString, contents);
        QFETCH(int, shown);
        QFETCH(QString, suffix);
        Stacks stacks;
        stacks.load(rule("<age in days>", SearchRule::FuncEquals, contents));
        auto *spinBox = stacks.find<QSpinBox>("QSpinBox");
        QCOMPARE(spinBox->value(), shown);
        QCOMPARE(spinBox->suffix(), suffix);
        QCOMPARE(spinBox->minimum(), -10000);
        // The new value has to differ from the one shown, or nothing would change: a box at 1 goes
        // to 2, all others go to 1. The suffix must follow, so 365 to 1 turns " days" into " day".
        spinBox->setValue(shown == 1 ? 2 : 1);
        QCOMPARE(stacks.value("<age in days>"), QString::number(shown == 1 ? 2 : 1));
        QCOMPARE(spinBox->suffix(), shown == 1 ? QStringLiteral(" days") : QStringLiteral(" day"));
    }

    // The rule loaded first holds a date far from today, so the reset has to replace it and cannot
    // pass by leaving the widget alone.
    void dateResetShowsToday()
    {
        Stacks stacks;
        stacks.load(rule("<date>", SearchRule::FuncLess, QStringLiteral("2001-01-01")));
        RuleWidgetHandlerRegistry::instance()->resetWidgets(&stacks.functions, &stacks.values);
        QCOMPARE(stacks.find<ZvDateComboBox>("ZvDateComboBox")->date(), kToday);
        // The reset raised the text widgets, so the date pages are brought back before the value
        // is read.
        RuleWidgetHandlerRegistry::instance()->adaptToField("<date>", &stacks.functions, &stacks.values);
        QCOMPARE(stacks.value("<date>"), QStringLiteral("2026-03-14"));
    }

    // A status that matches no row selects row 0, "Important". The match is case-sensitive: "Read"
    // loads in loadAndRead(), while "read" does not. The function is still taken from the rule, so
    // "does not contain" selects row 1 although its value was unknown.
    void statusUnknownNamesShowImportant_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("functionRow");
        QTest::newRow("lower case read") << QStringLiteral("read") << int(SearchRule::FuncContains) << 0;
        QTest::newRow("Has Attachment is not offered") << QStringLiteral("Has Attachment") << int(SearchRule::FuncContainsNot) << 1;
        QTest::newRow("empty") << QString() << int(SearchRule::FuncEquals) << 0;
    }
    void statusUnknownNamesShowImportant()
    {
        QFETCH(QString, contents);
        QFETCH(int, function);
        QFETCH(int, functionRow);
        Stacks stacks;
        stacks.load(rule("<status>", SearchRule::Function(function), contents));
        QCOMPARE(stacks.find<QComboBox>("statusRuleValueCombo")->currentIndex(), 0);
        QCOMPARE(stacks.find<QComboBox>("statusRuleFuncCombo")->currentIndex(), functionRow);
        QCOMPARE(stacks.value("<status>"), QStringLiteral("Important"));
    }

    // Picking a function that takes no value swaps the line edit for the
    // empty label, and back with the text typed before.
    void functionSwapsTheValueWidget()
    {
        Stacks stacks;
        stacks.load(rule("<message>", SearchRule::FuncContains, QStringLiteral("typed")));
        auto *combo = stacks.find<QComboBox>("messageRuleFuncCombo");
        auto *registry = RuleWidgetHandlerRegistry::instance();
        // Row 5 is "has no attachment". The Receiver only counts, so changing the combo does not
        // swap the value page here; the test has to call adaptToFunction() itself.
        combo->setCurrentIndex(5);
        registry->adaptToFunction("<message>", &stacks.functions, &stacks.values);
        QCOMPARE(stacks.shownValueWidget(), QStringLiteral("textRuleValueHider"));
        QCOMPARE(stacks.value("<message>"), QStringLiteral("has no attachment"));
        combo->setCurrentIndex(0);
        registry->adaptToFunction("<message>", &stacks.functions, &stacks.values);
        QCOMPARE(stacks.shownValueWidget(), QStringLiteral("regExpLineEdit"));
        // The line edit was only hidden, not cleared, so going back to "contains" finds the typed
        // text again.
        QCOMPARE(stacks.value("<message>"), QStringLiteral("typed"));
    }

    // A rule refused in a storage-service search stays with the text widgets
    // when the user picks another function there; changing the field itself
    // brings the field's own widgets.
    void refusedRuleStaysWithTheTextWidgets()
    {
        Stacks stacks(true);
        stacks.load(rule("<tag>", SearchRule::FuncEquals, QStringLiteral("x")), true);
        auto *registry = RuleWidgetHandlerRegistry::instance();
        // Row 3 of the text functions is "does not equal". The tag combo in this mode has only two
        // rows, so FuncNotEqual can be read back only if the text widgets still answer for the tag
        // field.
        stacks.find<QComboBox>("textRuleFuncCombo")->setCurrentIndex(3);
        registry->adaptToFunction("<tag>", &stacks.functions, &stacks.values);
        QCOMPARE(stacks.shownFunctionWidget(), QStringLiteral("textRuleFuncCombo"));
        QCOMPARE(stacks.function("<tag>"), SearchRule::FuncNotEqual);
        QCOMPARE(stacks.value("<tag>"), QStringLiteral("x"));
        // Unlike adaptToFunction(), this call stands for a new choice of field, so the tag widgets
        // replace the text widgets even though the field's name is the same.
        registry->adaptToField("<tag>", &stacks.functions, &stacks.values);
        QCOMPARE(stacks.shownFunctionWidget(), QStringLiteral("tagRuleFuncCombo"));
    }

    // The regular expression raised the tag handler's line edit. Row 0 is "contains", which takes
    // its value from the list, so the combo has to come to the front.
    void tagChoosingContainsRaisesTheCombo()
    {
        Stacks stacks;
        stacks.load(rule("<tag>", SearchRule::FuncRegExp, QStringLiteral("^Imp")));
        stacks.find<QComboBox>("tagRuleFuncCombo")->setCurrentIndex(0);
        RuleWidgetHandlerRegistry::instance()->adaptToFunction("<tag>", &stacks.functions, &stacks.values);
        QCOMPARE(stacks.shownValueWidget(), QStringLiteral("tagRuleValueCombo"));
    }

    void typingReachesTheReceiverOncePerChange()
    {
        Stacks stacks;
        stacks.load(rule("From", SearchRule::FuncContains, QString()));
        auto *edit = stacks.find<ZvLineEdit>("regExpLineEdit");
        // Each key changes the text once, so three keys must give three calls. A higher count
        // would mean that the shared line edit had been connected by more than one handler.
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(stacks.receiver.valueChanges, 3);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(stacks.receiver.returns, 1);
        QCOMPARE(stacks.value("From"), QStringLiteral("abc"));
        // The header, text and message handlers read the same line edit, so text typed for one
        // field is also the value of the others. This keeps it when the user changes the field.
        QCOMPARE(stacks.value("Subject"), QStringLiteral("abc"));
        QCOMPARE(stacks.value("<message>"), QStringLiteral("abc"));
    }
};

TRAVIK_TEST_MAIN(RuleWidgetHandlerRegistryTest)
#include "rulewidgethandlerregistrytest.moc"
