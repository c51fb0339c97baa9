/*
 * Drives filter actions through the three places their argument can live: the stored string, the
 * action itself and the editor widget. A data row names a family, makeAction() turns that name
 * into a concrete action, and one test body thus serves several families. Values go in through
 * argsFromString() and come back either as a string or by way of an editor from
 * createParamWidget(). A second instance often reads, refills or clears that editor, because an
 * editor must not be tied to the instance that built it.
 */
#include "filters/filteractionwithaddress.h"
#include "filters/filteractionwithnone.h"
#include "filters/filteractionwithstring.h"
#include "filters/filteractionwithstringlist.h"
#include "filters/filteractionwithuoid.h"
#include "support/testenvironment.h"

#include "ombrelwidgets/emailaddressrequester.h"
#include "zvwidgets/zvlineedit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using namespace Travik;

namespace
{
// The families are abstract; these actions only add what each family leaves
// to its concrete actions.
template<typename Family>
class TestAction : public Family
{
public:
    TestAction(const QString &name, const QString &label)
        : Family(name, label)
    {
    }
    // Leaves the context alone and returns a fixed code; it is there to make the class
    // instantiable, as these tests look at arguments and editors and never run an action.
    FilterAction::ReturnCode process(ItemContext &, bool) const override
    {
        return FilterAction::Proceed;
    }
    SearchRule::RequiredPart requiredPart() const override
    {
        return SearchRule::EnvelopePart;
    }
};

// The order of the choices matters to the tests: "alpha" at index 0 is what clearing the editor
// selects, and a value outside the three is expected behind them, at index 3.
class ChoiceAction : public TestAction<FilterActionWithStringList>
{
public:
    ChoiceAction()
        : TestAction(QStringLiteral("choice"), QStringLiteral("Choice"))
    {
        mParameterList = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    }
};

// Any name that matches none of the comparisons yields the identity action, so a misspelt family
// in a data row runs against that one instead of failing here. The caller owns the result.
std::unique_ptr<FilterAction> makeAction(const QString &family)
{
    if (family == QLatin1String("none")) {
        return std::make_unique<TestAction<FilterActionWithNone>>(QStringLiteral("none"), QStringLiteral("Nothing"));
    }
    if (family == QLatin1String("string")) {
        return std::make_unique<TestAction<FilterActionWithString>>(QStringLiteral("string"), QStringLiteral("Text"));
    }
    if (family == QLatin1String("list")) {
        return std::make_unique<ChoiceAction>();
    }
    if (family == QLatin1String("address")) {
        return std::make_unique<TestAction<FilterActionWithAddress>>(QStringLiteral("address"), QStringLiteral("Address"));
    }
    return std::make_unique<TestAction<FilterActionWithUOID>>(QStringLiteral("uoid"), QStringLiteral("Identity"));
}

// The text an editor shows, whatever its kind.
QString editorText(QWidget *editor)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        return combo->currentText();
    }
    if (auto *requester = qobject_cast<Ombrel::EmailAddressRequester *>(editor)) {
        return requester->text();
    }
    // The last cast is used unchecked, so callers must pass one of the three editor kinds. Another
    // kind needs its own branch above.
    return qobject_cast<QLineEdit *>(editor)->text();
}

// Edits an editor the way a user would.
void editEditor(QWidget *editor, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The text has to be among the entries: findText() gives -1 for an absent one, and index
        // -1 deselects everything. "gamma" gives 2.
        combo->setCurrentIndex(combo->findText(text));
    } else if (auto *requester = qobject_cast<Ombrel::EmailAddressRequester *>(editor)) {
        // Key clicks insert at the cursor and keep the text already there. Without clearing,
        // typing "after edit" behind "before" would leave "beforeafter edit".
        requester->lineEdit()->clear();
        QTest::keyClicks(requester->lineEdit(), text);
    } else {
        auto *lineEdit = qobject_cast<QLineEdit *>(editor);
        lineEdit->clear();
        QTest::keyClicks(lineEdit, text);
    }
}
}

class FilterActionParamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedForms_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expectedArgs");
        QTest::addColumn<bool>("expectedEmpty");
        QTest::addColumn<QString>("expectedDisplay");

        // An action without a parameter drops the stored text, yet does not count as empty, since
        // there is nothing left for the user to fill in.
        QTest::newRow("none ignores its argument") << "none" << "anything" << "" << false << "Nothing";
        QTest::newRow("string keeps blanks") << "string" << "  word  " << "  word  " << false << "Text \"  word  \"";
        // Emptiness is judged without the blanks, but the argument itself stays untrimmed: three
        // blanks go in, three come out, and the action is still empty.
        QTest::newRow("string of blanks is empty") << "string" << "   " << "   " << true << "Text \"   \"";
        // Escaping belongs to the display string alone. The argument must come back raw, or it
        // would change with each load and save.
        QTest::newRow("string escaped in the log") << "string" << "<a&b>" << "<a&b>" << false << "Text \"&lt;a&amp;b&gt;\"";
        QTest::newRow("choice") << "list" << "beta" << "beta" << false << "Choice \"beta\"";
        QTest::newRow("unknown choice is kept") << "list" << "delta" << "delta" << false << "Choice \"delta\"";
        QTest::newRow("blank choice is empty") << "list" << " " << " " << true << "Choice \" \"";
        QTest::newRow("address") << "address" << "Joe <joe@example.org>" << "Joe <joe@example.org>" << false
                                 << "Address \"Joe &lt;joe@example.org&gt;\"";
        QTest::newRow("no address") << "address" << "" << "" << true << "Address \"\"";
        // Identities pass through a number, so the blanks are gone when the value is written back.
        QTest::newRow("identity with blanks") << "uoid" << " 42 " << "42" << false << "Identity \"42\"";
        QTest::newRow("largest identity") << "uoid" << "4294967295" << "4294967295" << false << "Identity \"4294967295\"";
        // 4294967295 is the largest 32-bit unsigned value. One more no longer fits and is read as
        // 0, which stands for no identity and makes the action empty.
        QTest::newRow("identity too large") << "uoid" << "4294967296" << "0" << true << "Identity \"0\"";
        // Wrapped into 32 bits, -1 would become 4294967295, a valid identity according to the row
        // above. The expected 0 shows that it is refused instead.
        QTest::newRow("negative identity") << "uoid" << "-1" << "0" << true << "Identity \"0\"";
        QTest::newRow("identity of letters") << "uoid" << "abc" << "0" << true << "Identity \"0\"";
        QTest::newRow("no identity") << "uoid" << "" << "0" << true << "Identity \"0\"";
    }
    void storedForms()
    {
        QFETCH(QString, family);
        QFETCH(QString, stored);
        QFETCH(QString, expectedArgs);
        QFETCH(bool, expectedEmpty);
        QFETCH(QString, expectedDisplay);
        const auto action = makeAction(family);
        action->argsFromString(stored);
        QCOMPARE(action->argsAsString(), expectedArgs);
        QCOMPARE(action->argsAsStringReal(), expectedArgs);
        QCOMPARE(action->isEmpty(), expectedEmpty);
        QCOMPARE(action->displayString(), expectedDisplay);
    }

    // Covers actions that never saw argsFromString(). The list family starts empty although it has
    // choices to offer: the first one is not taken as a default.
    void emptyAtConstruction_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("expectedEmpty");
        QTest::newRow("none") << "none" << false;
        QTest::newRow("string") << "string" << true;
        QTest::newRow("list") << "list" << true;
        QTest::newRow("address") << "address" << true;
        QTest::newRow("uoid") << "uoid" << true;
    }
    void emptyAtConstruction()
    {
        QFETCH(QString, family);
        QFETCH(bool, expectedEmpty);
        QCOMPARE(makeAction(family)->isEmpty(), expectedEmpty);
    }

    // A stored value the action does not offer becomes its last choice.
    void unknownChoiceJoinsTheList()
    {
        ChoiceAction action;
        action.argsFromString(QStringLiteral("delta"));
        // Repeating the value must not add it again: three built-in choices and one "delta" make
        // the 4 expected below, where a duplicate would make 5.
        action.argsFromString(QStringLiteral("delta"));
        QWidget parent;
        auto *combo = qobject_cast<QComboBox *>(action.createParamWidget(&parent));
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->itemText(3), QStringLiteral("delta"));
        QCOMPARE(combo->currentIndex(), 3);

        // An editor built by an instance without it offers it once it shows it,
        // so that the value survives a round through that editor.
        ChoiceAction other;
        QWidget otherParent;
        auto *otherCombo = qobject_cast<QComboBox *>(other.createParamWidget(&otherParent));
        QCOMPARE(otherCombo->count(), 3);
        // The instance that knows "delta" writes into an editor built from a list of three. The
        // entry has to be added first, as a combo box cannot select a text it lacks.
        action.setParamWidgetValue(otherCombo);
        QCOMPARE(otherCombo->count(), 4);
        QCOMPARE(otherCombo->currentText(), QStringLiteral("delta"));
        // This instance has only the three built-in choices, so "delta" can reach it through the
        // editor's text alone.
        ChoiceAction reader;
        reader.applyParamWidgetValue(otherCombo);
        QCOMPARE(reader.argsAsString(), QStringLiteral("delta"));
    }

    // In the list row the cleared state is "alpha", because clearing goes back to the first choice
    // rather than to no choice. The row starts from "beta" so that this is a visible change.
    void editors_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("cleared");
        QTest::newRow("string") << "string" << "lineedit" << "before" << "after edit" << "";
        QTest::newRow("list") << "list" << "combobox" << "beta" << "gamma" << "alpha";
        QTest::newRow("address") << "address" << "emailaddressrequester" << "a@example.org" << "b@example.org" << "";
    }
    // An editor built by one instance shows its parameter, reports edits
    // through that instance, and serves other instances of the class.
    void editors()
    {
        QFETCH(QString, family);
        QFETCH(QString, objectName);
        QFETCH(QString, initial);
        QFETCH(QString, edited);
        QFETCH(QString, cleared);

        const auto prototype = makeAction(family);
        prototype->argsFromString(initial);
        QWidget parent;
        // The spy is set up before the editor exists, so the count of 0 further down also covers
        // filling in the initial value. A report at that point would mark an untouched filter as
        // modified.
        QSignalSpy modified(prototype.get(), &FilterAction::filterActionModified);
        QWidget *editor = prototype->createParamWidget(&parent);
        QVERIFY(editor);
        QCOMPARE(editor->parent(), &parent);
        QCOMPARE(editor->objectName(), objectName);
        QCOMPARE(editorText(editor), initial);
        QCOMPARE(modified.count(), 0);

        editEditor(editor, edited);
        // The number of reports depends on the editor: typed text arrives key by key, while a
        // combo box changes its index once. Hence a lower bound and no exact count.
        QVERIFY(modified.count() >= 1);
        // Editing reports a change but does not store it. The action keeps its old argument until
        // applyParamWidgetValue() copies the text over.
        QCOMPARE(prototype->argsAsString(), initial);

        const auto other = makeAction(family);
        other->applyParamWidgetValue(editor);
        QCOMPARE(other->argsAsString(), edited);

        // The prototype still holds the initial value, so writing it back undoes the edit. The
        // other instance then clears an editor it did not build.
        prototype->setParamWidgetValue(editor);
        QCOMPARE(editorText(editor), initial);
        other->clearParamWidget(editor);
        QCOMPARE(editorText(editor), cleared);
    }

    void lineEditKeepsReturn()
    {
        const auto action = makeAction(QStringLiteral("string"));
        QWidget parent;
        // The cast is a check in itself: with a plain QLineEdit it gives null, and the Return key
        // setting could not be queried.
        auto *lineEdit = qobject_cast<ZvLineEdit *>(action->createParamWidget(&parent));
        QVERIFY(lineEdit);
        QVERIFY(lineEdit->trapReturnKey());
        QVERIFY(lineEdit->isClearButtonEnabled());
    }

    // The editor may sit inside a container; a widget without it changes
    // nothing and leaves one warning.
    void editorIsFoundByName_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("string") << "string" << "lineedit";
        QTest::newRow("list") << "list" << "combobox";
        QTest::newRow("address") << "address" << "emailaddressrequester";
    }
    void editorIsFoundByName()
    {
        QFETCH(QString, family);
        QFETCH(QString, objectName);
        const auto action = makeAction(family);
        // "gamma" is not the first choice, so a reader that merely fell back to index 0 would be
        // noticed. The other families take any text.
        action->argsFromString(family == QLatin1String("list") ? QStringLiteral("gamma") : QStringLiteral("value"));

        QWidget container;
        action->createParamWidget(&container);
        const auto reader = makeAction(family);
        // The container is passed instead of the editor, which therefore has to be looked up by
        // object name among the children.
        reader->applyParamWidgetValue(&container);
        QCOMPARE(reader->argsAsString(), action->argsAsString());

        QWidget stranger;
        // Each expectation covers one message and has to precede the call that prints it, hence
        // the repetition below. A warning that fails to appear fails the test. The object name
        // serves as the pattern and may stand anywhere in the text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(objectName));
        // Drops the value read from the container, so that the comparison after the next call can
        // show that the stranger supplied nothing.
        reader->argsFromString(QString());
        reader->applyParamWidgetValue(&stranger);
        QCOMPARE(reader->argsAsString(), QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(objectName));
        reader->setParamWidgetValue(&stranger);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(objectName));
        reader->clearParamWidget(&stranger);
    }

    void identityAndNoneUseTheEmptyEditor_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("none") << "none";
        QTest::newRow("uoid") << "uoid";
    }
    // An identity has an argument but no field to edit it here: both families return the same
    // named placeholder widget.
    void identityAndNoneUseTheEmptyEditor()
    {
        QFETCH(QString, family);
        const auto action = makeAction(family);
        QWidget parent;
        QCOMPARE(action->createParamWidget(&parent)->objectName(), QStringLiteral("empty_widget"));
    }
};

// The class is declared in a source file, so its moc output has to be included below for the
// meta-object code to be built.
TRAVIK_TEST_MAIN(FilterActionParamTest)
#include "filteractionparamtest.moc"
