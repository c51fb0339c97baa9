/*
 * Checks what FilterAction supplies by itself and how ItemContext carries an action's wishes.
 * BareAction overrides little more than what it must, so the answers seen in the first tests come
 * from the base class. The later tests need no action: they set marks on a context directly and
 * read them back.
 */
#include "filters/filteraction.h"
#include "filters/itemcontext.h"
#include "support/testenvironment.h"

#include "ombrel/collection.h"
#include "ombrel/item.h"

#include <QSignalSpy>
#include <QWidget>

using namespace Travik;

namespace
{
// An action on the bare base: only what every action must provide.
class BareAction : public FilterAction
{
public:
    BareAction()
        : FilterAction(QStringLiteral("bare action"), QStringLiteral("Bare Action"))
    {
    }
    ReturnCode process(ItemContext &, bool) const override
    {
        return Proceed;
    }
    SearchRule::RequiredPart requiredPart() const override
    {
        return SearchRule::EnvelopePart;
    }
    void argsFromString(const QString &argsStr) override
    {
        mArgs = argsStr;
        ++mReads;
    }
    QString argsAsString() const override
    {
        return mArgs;
    }
    QString displayString() const override
    {
        return label();
    }

    QString mArgs;
    // Counts the calls of argsFromString(), so that a test can tell whether another method of the
    // base went through it.
    int mReads = 0;
};
}

class FilterActionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baseDefaults()
    {
        BareAction action;
        QCOMPARE(action.name(), QStringLiteral("bare action"));
        QCOMPARE(action.label(), QStringLiteral("Bare Action"));
        // In Sieve a "#" starts a comment that runs to the end of the line, so this default text
        // names the unsupported action without adding a command to the script.
        QCOMPARE(action.sieveCode(), QStringLiteral("### \"action 'bare action' not supported\""));
        QVERIFY(action.sieveRequires().isEmpty());
        // The base does not look at the arguments: this action holds none and still does not count
        // as empty. An action that can lack its value has to override isEmpty().
        QVERIFY(!action.isEmpty());
        QVERIFY(action.informationAboutNotValidAction().isEmpty());
        QVERIFY(!action.folderRemoved(Ombrel::Collection(3), Ombrel::Collection(4)));
        QCOMPARE(FilterAction::newAction(), nullptr);
    }

    void storedFormsGoThroughArgsFromString()
    {
        BareAction action;
        // The false result means that nothing had to be converted. The base asks no question and
        // passes the text on to argsFromString() exactly once.
        QVERIFY(!action.argsFromStringInteractive(QStringLiteral("value"), QStringLiteral("My filter")));
        QCOMPARE(action.mReads, 1);
        QCOMPARE(action.argsAsString(), QStringLiteral("value"));
        // Without an override, the export form is the same as the stored form.
        QCOMPARE(action.argsAsStringReal(), QStringLiteral("value"));
    }

    void baseEditorIsAnEmptyWidget()
    {
        BareAction action;
        QWidget parent;
        QSignalSpy modified(&action, &FilterAction::filterActionModified);
        QWidget *editor = action.createParamWidget(&parent);
        QVERIFY(editor);
        QCOMPARE(editor->parent(), &parent);
        // The base has nothing to edit, yet it still returns a real widget, owned by the given
        // parent. Applying, filling and clearing it must change no argument and send no signal.
        QCOMPARE(editor->objectName(), QStringLiteral("empty_widget"));
        action.applyParamWidgetValue(editor);
        action.setParamWidgetValue(editor);
        action.clearParamWidget(editor);
        QCOMPARE(action.argsAsString(), QString());
        QCOMPARE(modified.count(), 0);
    }

    // Each row calls at most one setter, and the checks then read all the marks, so a setter that
    // also touched another mark would fail. An empty instruction calls none.
    void contextFlags_data()
    {
        QTest::addColumn<bool>("fullPayload");
        QTest::addColumn<QString>("instruction");
        QTest::newRow("nothing") << false << QString();
        QTest::newRow("full payload") << true << QString();
        QTest::newRow("delete") << false << QStringLiteral("delete");
        QTest::newRow("payload") << false << QStringLiteral("payload");
        QTest::newRow("flags") << true << QStringLiteral("flags");
    }
    void contextFlags()
    {
        QFETCH(bool, fullPayload);
        QFETCH(QString, instruction);
        Ombrel::Item item(42);
        ItemContext context(item, fullPayload);
        if (instruction == QLatin1String("delete")) {
            context.setDeleteItem();
        } else if (instruction == QLatin1String("payload")) {
            context.setNeedsPayloadStore();
        } else if (instruction == QLatin1String("flags")) {
            context.setNeedsFlagStore();
        }
        // This value comes from the constructor alone; the "flags" row passes true to show that a
        // later setter leaves it as it is.
        QCOMPARE(context.needsFullPayload(), fullPayload);
        QCOMPARE(context.deleteItem(), instruction == QLatin1String("delete"));
        QCOMPARE(context.needsPayloadStore(), instruction == QLatin1String("payload"));
        QCOMPARE(context.needsFlagStore(), instruction == QLatin1String("flags"));
        QVERIFY(!context.moveTargetCollection().isValid());
        QCOMPARE(context.item().id(), 42);
    }

    void contextChangesItsOwnCopy()
    {
        // The context holds its own item, so a flag set through it must not reach the caller's.
        // Whoever wants the changed item has to take it from context.item().
        Ombrel::Item item(7);
        ItemContext context(item, false);
        context.item().setFlag("\\SEEN");
        QVERIFY(context.item().hasFlag("\\SEEN"));
        QVERIFY(!item.hasFlag("\\SEEN"));
    }

    void lastMoveTargetWins()
    {
        ItemContext context(Ombrel::Item(1), false);
        // A second target replaces the first and is not refused or added to it: after 10 and then
        // 20, only 20 remains.
        context.setMoveTargetCollection(Ombrel::Collection(10));
        context.setMoveTargetCollection(Ombrel::Collection(20));
        QCOMPARE(context.moveTargetCollection().id(), 20);
    }
};

TRAVIK_TEST_MAIN(FilterActionTest)
#include "filteractiontest.moc"
