// The report of invalid filters shown before the editor saves.

#include "filtereditor/invalidfilterdialog_p.h"
#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Looks the list up by its object name at any depth below the dialog. The helpers below use the
// result unchecked, so the dialog has to keep a child of this type under exactly this name.
InvalidFilterListView *listView(QWidget &dialog)
{
    return dialog.findChild<InvalidFilterListView *>(u"invalidfilterlist"_s);
}

InvalidFilterListItemDelegate *delegate(QWidget &dialog)
{
    return qobject_cast<InvalidFilterListItemDelegate *>(listView(dialog)->itemDelegate());
}

// Reads the row's widgets by position: 0 is the name label, 1 the help button. Any count other
// than two gives null, so tests can poll this with QTRY_VERIFY until the row has its widgets.
QToolButton *helpButton(QWidget &dialog, int row)
{
    InvalidFilterListView *view = listView(dialog);
    const QList<QWidget *> widgets = delegate(dialog)->itemWidgets(view->model()->index(row, 0));
    return widgets.size() == 2 ? qobject_cast<QToolButton *>(widgets.at(1)) : nullptr;
}

// Null while the row has no widgets. Tests wait for a help button before they use the label
// unchecked.
QLabel *nameLabel(QWidget &dialog, int row)
{
    InvalidFilterListView *view = listView(dialog);
    const QList<QWidget *> widgets = delegate(dialog)->itemWidgets(view->model()->index(row, 0));
    return widgets.isEmpty() ? nullptr : qobject_cast<QLabel *>(widgets.at(0));
}

// The order counts. The dialog lists filters in reverse, so "third" is row 0 and "first" is row 2.
// "second" stays in the middle and has an empty explanation, which the disabled-button check
// needs.
QList<InvalidFilterInfo> threeFilters()
{
    return {InvalidFilterInfo(u"first"_s, u"No action defined."_s), InvalidFilterInfo(u"second"_s, QString()),
            InvalidFilterInfo(u"third"_s, u"Empty rule."_s)};
}
}

// Lets the list be a test data column. The macro specializes a Qt template and so stands outside
// any namespace, which is why the type name is written in full.
Q_DECLARE_METATYPE(QList<Travik::InvalidFilterInfo>)

class InvalidFilterDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modelRoles_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        // This column has two meanings. Where "written" is true it is the value stored and read
        // back; where it is false it is what data() must still return, an invalid QVariant.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("written");
        QTest::newRow("name") << 0 << int(Qt::DisplayRole) << QVariant(u"renamed"_s) << true;
        QTest::newRow("information") << 0 << int(InvalidFilterListModel::InformationRole) << QVariant(u"why"_s) << true;
        QTest::newRow("other role") << 0 << int(Qt::ToolTipRole) << QVariant() << false;
        QTest::newRow("row beyond the list") << 5 << int(Qt::DisplayRole) << QVariant() << false;
    }

    void modelRoles()
    {
        QFETCH(int, row);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, written);
        InvalidFilterListModel model;
        QVERIFY(model.insertRows(0, 2));
        // With two rows, position 4 would leave a gap. The call has to fail, and the count on the
        // next line shows that it added nothing.
        QVERIFY(!model.insertRows(4, 1));
        QCOMPARE(model.rowCount(), 2);
        // A flat list has no children, so a valid parent index must give 0; otherwise a view could
        // take the rows for a tree.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        const QModelIndex index = model.index(row, 0);
        // Made after insertRows(), so that it counts nothing but the setData() call below.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A refused write offers "x" instead of the invalid expected value. If the model stored it
        // after all, the last comparison would find "x" and fail.
        QCOMPARE(model.setData(index, written ? value : QVariant(u"x"_s), role), written);
        QCOMPARE(changed.count(), written ? 1 : 0);
        QCOMPARE(model.data(index, role), value);
    }

    void listsInReverseOrder()
    {
        InvalidFilterDialog dialog;
        dialog.setInvalidFilters(threeFilters());
        // The dialog is never shown here: setInvalidFilters() has to fill the model by itself.
        const QAbstractItemModel *model = listView(dialog)->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, 0).data().toString(), u"third"_s);
        QCOMPARE(model->index(1, 0).data().toString(), u"second"_s);
        QCOMPARE(model->index(2, 0).data().toString(), u"first"_s);
    }

    void helpButtonsShowTheExplanation()
    {
        InvalidFilterDialog dialog;
        dialog.setInvalidFilters(threeFilters());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The rows get their widgets some time after the model is filled, so this polls, and for
        // the last row.
        QTRY_VERIFY(helpButton(dialog, 2));
        QTRY_COMPARE(nameLabel(dialog, 0)->text(), u"third"_s);
        auto *info = dialog.findChild<InvalidFilterInfoWidget *>(u"invalid_filter_infowidget"_s);
        QVERIFY(info->isHidden());
        // "second" has no explanation: its button is disabled.
        QVERIFY(!helpButton(dialog, 1)->isEnabled());
        // A button can exist before it is shown, so the click waits until it is visible.
        QTRY_VERIFY(helpButton(dialog, 2)->isVisible());
        QTest::mouseClick(helpButton(dialog, 2), Qt::LeftButton);
        QVERIFY(info->isVisible());
        QCOMPARE(info->text(), u"No action defined."_s);
        // The explanation is already open at this point. A click on another row has to replace its
        // text; row 0 holds "third", hence "Empty rule."
        QTest::mouseClick(helpButton(dialog, 0), Qt::LeftButton);
        QCOMPARE(info->text(), u"Empty rule."_s);
        // A screen reader tells which filter each button explains.
        for (int row = 0; row < 3; ++row) {
            // Rows are counted from 1 in the spoken name: row 0 must read as: Why the filter in
            // row 1, "third", is invalid.
            QCOMPARE(TravikTest::spokenName(helpButton(dialog, row)),
                     u"Why the filter in row %1, \"%2\", is invalid"_s.arg(row + 1).arg(nameLabel(dialog, row)->text()));
        }

        // Saving the picture does not create directories, so the path has to exist first.
        QDir().mkpath(QStringLiteral(TRAVIK_TEST_PICTURES));
        QVERIFY(dialog.grab().save(QStringLiteral(TRAVIK_TEST_PICTURES "/invalidfilterdialog.png")));
        TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
    }

    // Tab goes from the list through its enabled "?" buttons to Discard and
    // Cancel, and Shift+Tab back; each button has a name of its own, also
    // where two filters have the same name.
    void tabFollowsTheScreen_data()
    {
        QTest::addColumn<QList<InvalidFilterInfo>>("filters");
        QTest::newRow("three filters") << threeFilters();
        // Rows 0 and 2 share a name here, so the name alone cannot tell their buttons apart; the
        // row number can.
        QTest::newRow("two filters of one name")
            << QList<InvalidFilterInfo>{InvalidFilterInfo(u"Mailing lists"_s, u"No action defined."_s),
                                        InvalidFilterInfo(u"Invoices from suppliers"_s, u"Empty rule."_s),
                                        InvalidFilterInfo(u"Mailing lists"_s, u"Empty rule."_s)};
    }
    void tabFollowsTheScreen()
    {
        QFETCH(QList<InvalidFilterInfo>, filters);
        InvalidFilterDialog dialog;
        dialog.setInvalidFilters(filters);
        dialog.show();
        // Waits for an active window, not just an exposed one, because keyboard focus moves only
        // in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(helpButton(dialog, 2) && helpButton(dialog, 2)->isVisible());
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog);
    }

    // A name too long for its row is elided before the help button and
    // shown whole in the tooltip; a short one is shown as it is.
    void longNamesAreElided_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short name") << u"short"_s << false;
        QTest::newRow("long name") << u"A filter whose name runs on far beyond the width of the list in its dialog"_s << true;
        // The tooltip is compared with the name character by character, so the tags must come back
        // neither stripped nor escaped.
        QTest::newRow("long name looking like markup") << u"<b>A filter whose name runs on far beyond the width of the list</b>"_s << true;
    }
    void longNamesAreElided()
    {
        QFETCH(QString, name);
        QFETCH(bool, elided);
        InvalidFilterDialog dialog;
        dialog.setInvalidFilters({InvalidFilterInfo(name, u"No action defined."_s)});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(helpButton(dialog, 0) && helpButton(dialog, 0)->isVisible());
        QLabel *label = nameLabel(dialog, 0);
        // Compares two booleans: the shown text may differ from the name exactly when the data row
        // expects elision.
        QCOMPARE(label->text() != name, elided);
        QCOMPARE(label->toolTip(), elided ? name : QString());
        // QRect::right() is the last pixel inside the label, so strictly less means that the two
        // do not overlap. Both rectangles are relative to the parent widget and are comparable as
        // siblings.
        QVERIFY(label->geometry().right() < helpButton(dialog, 0)->geometry().left());
        TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
    }

    // Long names that differ read differently as shown, wherever they
    // differ; each elided one has its whole name in the tooltip.
    void namesThatDifferReadDifferently_data()
    {
        QTest::addColumn<QStringList>("names");
        const QString lead = u"Announcements from the engineering department mailing list "_s;
        QTest::newRow("differ at the end") << QStringList{lead + u"1"_s, lead + u"2"_s, lead + u"3"_s};
        QTest::newRow("differ at the start") << QStringList{u"1 "_s + lead, u"2 "_s + lead, u"3 "_s + lead};
        // Names 1 and 2 share their start, names 1 and 3 their end. Cutting off just the end would
        // merge the first pair, cutting off just the start the second, so both ends have to stay
        // readable.
        QTest::newRow("differ at the start and the end")
            << QStringList{u"A "_s + lead + u"1"_s, u"A "_s + lead + u"2"_s, u"B "_s + lead + u"1"_s};
        // Equal names may read the same. The check below compares whole names, so a repeated text
        // with the same name behind it passes.
        QTest::newRow("same name twice") << QStringList{lead + u"1"_s, lead + u"1"_s, lead + u"2"_s};
    }
    void namesThatDifferReadDifferently()
    {
        QFETCH(QStringList, names);
        QList<InvalidFilterInfo> filters;
        for (const QString &name : std::as_const(names)) {
            filters.append(InvalidFilterInfo(name, u"No action defined."_s));
        }
        InvalidFilterDialog dialog;
        dialog.setInvalidFilters(filters);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(helpButton(dialog, names.size() - 1) && helpButton(dialog, names.size() - 1)->isVisible());
        // Maps each shown text to the whole name behind it, to find two different names that read
        // alike.
        QHash<QString, QString> nameByShown;
        for (int row = 0; row < names.size(); ++row) {
            const QLabel *label = nameLabel(dialog, row);
            // Taken from the model and not from the fixture, because the dialog lists the filters
            // in reverse order.
            const QString name = listView(dialog)->model()->index(row, 0).data().toString();
            QVERIFY2(label->text() != name, "the fixture's names must be too long for the list");
            QCOMPARE(label->toolTip(), name);
            // A text not seen before yields the row's own name as the default and passes. A text
            // seen before yields the earlier row's name, which then has to be the same.
            const QString other = nameByShown.value(label->text(), name);
            QVERIFY2(other == name, qPrintable(u"\"%1\" and \"%2\" both read \"%3\""_s.arg(name, other, label->text())));
            nameByShown.insert(label->text(), name);
        }
    }

    // Without an icon theme (as offscreen), or with one that lacks the
    // icon, the help button shows a text instead.
    void helpButtonIsNeverBlank()
    {
        InvalidFilterDialog dialog;
        dialog.setInvalidFilters(threeFilters());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Waits for the button to exist; its text, icon and tooltip are checked whether or not it
        // is visible yet.
        QTRY_VERIFY(helpButton(dialog, 0));
        const QToolButton *button = helpButton(dialog, 0);
        QVERIFY(!button->text().isEmpty() || !button->icon().isNull());
        QVERIFY(!button->toolTip().isEmpty());
    }

    void resultOfTheButtons_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("discard") << u"discard"_s << int(QDialog::Accepted);
        QTest::newRow("cancel") << u"cancel"_s << int(QDialog::Rejected);
        QTest::newRow("escape") << u"escape"_s << int(QDialog::Rejected);
        QTest::newRow("window closed") << u"close"_s << int(QDialog::Rejected);
    }

    void resultOfTheButtons()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        InvalidFilterDialog dialog;
        dialog.setInvalidFilters(threeFilters());
        dialog.show();
        auto *box = dialog.findChild<QDialogButtonBox *>();
        // The Discard button is the box's standard Ok button under another text, so the clicks
        // below look it up as Ok.
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), u"Discard"_s);
        if (how == u"discard"_s) {
            box->button(QDialogButtonBox::Ok)->click();
        } else if (how == u"cancel"_s) {
            box->button(QDialogButtonBox::Cancel)->click();
        } else if (how == u"escape"_s) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.close();
        }
        QCOMPARE(dialog.result(), result);
    }

    void keepsItsSize()
    {
        {
            ZvConfigGroup group(ZvSharedConfig::openStateConfig(), u"InvalidFilterDialog"_s);
            // Clears a size kept from an earlier run; otherwise the default of 400 x 500 below
            // would not be seen.
            group.deleteGroup();
            group.sync();
        }
        {
            // The dialog is neither shown nor closed with a button. Its size has to be stored by
            // the time the scope ends and the destructor has run, since the next dialog reads it
            // back.
            InvalidFilterDialog dialog;
            QCOMPARE(dialog.size(), QSize(400, 500));
            dialog.resize(420, 333);
        }
        InvalidFilterDialog again;
        QCOMPARE(again.size(), QSize(420, 333));
    }
};

TRAVIK_TEST_MAIN(InvalidFilterDialogTest)

#include "invalidfilterdialogtest.moc"
