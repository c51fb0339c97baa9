// The filter selection dialog: which filters it hands over, which it deletes,
// and that no path deletes one twice (run under the AddressSanitizer build).
#include "filters/filteraction.h"
#include "filters/filteractiondict.h"
#include "filters/filtermanager.h"
#include "filters/filterselectiondialog.h"
#include "filters/mailfilter.h"

#include "support/tabchain.h"
#include "support/testenvironment.h"
#include "support/textfit.h"

#include "testactions.h"

#include "zvwidgets/zvlistwidgetsearchline.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Filters named after the given names, each holding one action whose
// lifetime tells whether its filter still exists.
struct Filters {
    QList<MailFilter *> list;
    QList<QPointer<FilterAction>> probes;

    explicit Filters(const QStringList &names)
    {
        for (const QString &name : names) {
            auto *filter = new MailFilter;
            filter->pattern()->setName(name);
            FilterAction *action = makeAction(u"delete"_s, QString());
            filter->actions()->append(action);
            list.append(filter);
            probes.append(action);
        }
    }
    // "x" for a filter still alive, "-" for a deleted one.
    QString alive() const
    {
        QString result;
        for (const QPointer<FilterAction> &probe : probes) {
            result += probe ? u'x' : u'-';
        }
        return result;
    }
    // The filters the dialog handed over are the test's to delete; every
    // other filter is the dialog's.
    ~Filters()
    {
        qDeleteAll(handedOver);
    }
    QList<MailFilter *> handedOver;
};

QListWidget *listOf(FilterSelectionDialog &dialog)
{
    return dialog.findChild<QListWidget *>();
}

QPushButton *okOf(FilterSelectionDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Row check states as letters: "x" checked, "-" not.
void setChecks(FilterSelectionDialog &dialog, const QString &checks)
{
    QListWidget *list = listOf(dialog);
    for (int row = 0; row < list->count(); ++row) {
        list->item(row)->setCheckState(checks.at(row) == u'x' ? Qt::Checked : Qt::Unchecked);
    }
}

QString checksOf(FilterSelectionDialog &dialog)
{
    QString result;
    QListWidget *list = listOf(dialog);
    for (int row = 0; row < list->count(); ++row) {
        result += list->item(row)->checkState() == Qt::Checked ? u'x' : u'-';
    }
    return result;
}

QStringList namesOf(const QList<MailFilter *> &filters)
{
    QStringList names;
    for (const MailFilter *filter : filters) {
        names.append(filter->name());
    }
    return names;
}
}

using Ending = std::function<void(FilterSelectionDialog &)>;
Q_DECLARE_METATYPE(Ending)

class FilterSelectionDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout()
    {
        FilterSelectionDialog dialog;
        QCOMPARE(dialog.objectName(), u"filterselection"_s);
        QCOMPARE(dialog.windowTitle(), u"Select Filters"_s);
        QVERIFY(dialog.isModal());
        auto *search = dialog.findChild<ZvListWidgetSearchLine *>();
        QVERIFY(search);
        QCOMPARE(search->placeholderText(), u"Search"_s);
        QCOMPARE(listOf(dialog)->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(listOf(dialog)->alternatingRowColors());
        QVERIFY(okOf(dialog)->isDefault());
        QCOMPARE(okOf(dialog)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        QCOMPARE(dialog.size(), QSize(300, 350));
    }

    // Every way the dialog can end: what the caller gets and what is deleted.
    void ownership_data()
    {
        QTest::addColumn<QString>("checks");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("alive");

        const Ending accept = [](FilterSelectionDialog &dialog) {
            okOf(dialog)->click();
        };
        const Ending cancel = [](FilterSelectionDialog &dialog) {
            dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        };
        const Ending escape = [](FilterSelectionDialog &dialog) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        };
        const Ending closeWindow = [](FilterSelectionDialog &dialog) {
            dialog.close();
        };
        QTest::newRow("accepted with all checked hands over all") << u"xxx"_s << accept << true << u"xxx"_s;
        QTest::newRow("accepted with some checked deletes the others") << u"x-x"_s << accept << true << u"x-x"_s;
        QTest::newRow("accepted with none checked deletes all") << u"---"_s << accept << true << u"---"_s;
        QTest::newRow("cancel deletes all") << u"x-x"_s << cancel << false << u"---"_s;
        QTest::newRow("escape deletes all") << u"xxx"_s << escape << false << u"---"_s;
        QTest::newRow("closing the window deletes all") << u"xxx"_s << closeWindow << false << u"---"_s;
    }

    void ownership()
    {
        QFETCH(QString, checks);
        QFETCH(Ending, ending);
        QFETCH(bool, taken);
        QFETCH(QString, alive);

        Filters filters({u"First"_s, u"Second"_s, u"Third"_s});
        {
            FilterSelectionDialog dialog;
            dialog.setFilterList(filters.list);
            QCOMPARE(checksOf(dialog), u"xxx"_s);
            setChecks(dialog, checks);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QSignalSpy finished(&dialog, &QDialog::finished);
            ending(dialog);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(dialog.result(), taken ? int(QDialog::Accepted) : int(QDialog::Rejected));
            if (taken) {
                filters.handedOver = dialog.takeCheckedFilters();
                // A second call finds nothing left: nothing is deleted twice.
                QVERIFY(dialog.takeCheckedFilters().isEmpty());
                dialog.reject();
            }
            QCOMPARE(filters.alive(), alive);
        }
        // Destroying the dialog deletes nothing more.
        QCOMPARE(filters.alive(), alive);
        QCOMPARE(filters.handedOver.size(), alive.count(u'x'));
    }

    // A dialog that goes away while it runs (its parent closed) deletes the
    // filters it still holds, once.
    void destroyedWithoutAnswer()
    {
        Filters filters({u"One"_s, u"Two"_s});
        auto *parent = new QWidget;
        auto *dialog = new FilterSelectionDialog(parent);
        dialog->setFilterList(filters.list);
        delete parent;
        QCOMPARE(filters.alive(), u"--"_s);
    }

    void emptyList()
    {
        FilterSelectionDialog dialog;
        dialog.setFilterList({});
        QVERIFY(!okOf(dialog)->isEnabled());
        QCOMPARE(listOf(dialog)->count(), 0);
        dialog.reject();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The search line hides rows; Select All and Unselect All reach them too,
    // and row i stays filter i.
    void hiddenRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QStringList>("taken");
        QTest::newRow("select all after a search takes hidden rows")
            << u"bill"_s << u"-x-x"_s << true << QStringList{u"Bills"_s, u"Lists"_s, u"Old bills"_s, u"Spam"_s};
        QTest::newRow("unselect all after a search leaves nothing")
            << u"BILL"_s << u"-x-x"_s << false << QStringList{};
        QTest::newRow("a search matching nothing hides every row") << u"zzz"_s << u"xxxx"_s << true
                                                                   << QStringList{u"Bills"_s, u"Lists"_s, u"Old bills"_s, u"Spam"_s};
    }

    void hiddenRows()
    {
        QFETCH(QString, search);
        QFETCH(QString, hidden);
        QFETCH(bool, selectAll);
        QFETCH(QStringList, taken);
        Filters filters({u"Bills"_s, u"Lists"_s, u"Old bills"_s, u"Spam"_s});
        FilterSelectionDialog dialog;
        dialog.setFilterList(filters.list);
        setChecks(dialog, selectAll ? u"----"_s : u"xxxx"_s);
        dialog.findChild<ZvListWidgetSearchLine *>()->setText(search);
        QString hiddenNow;
        for (int row = 0; row < listOf(dialog)->count(); ++row) {
            hiddenNow += listOf(dialog)->item(row)->isHidden() ? u'x' : u'-';
        }
        QCOMPARE(hiddenNow, hidden);
        if (selectAll) {
            dialog.findChild<QPushButton *>(u"selectall"_s)->click();
        } else {
            dialog.findChild<QPushButton *>(u"unselectall"_s)->click();
        }
        dialog.accept();
        filters.handedOver = dialog.takeCheckedFilters();
        QCOMPARE(namesOf(filters.handedOver), taken);
    }

    void sameNames()
    {
        Filters filters({u"Twin"_s, u"Twin"_s});
        FilterSelectionDialog dialog;
        dialog.setFilterList(filters.list);
        setChecks(dialog, u"-x"_s);
        dialog.accept();
        filters.handedOver = dialog.takeCheckedFilters();
        QCOMPARE(filters.handedOver, QList<MailFilter *>{filters.list.at(1)});
        QCOMPARE(filters.alive(), u"-x"_s);
    }

    // A list handed over twice, or holding one filter twice, still gives each
    // filter one row and one deletion.
    void repeatedFilters()
    {
        Filters filters({u"A"_s, u"B"_s, u"C"_s});
        FilterSelectionDialog dialog;
        dialog.setFilterList({filters.list.at(0), filters.list.at(1)});
        dialog.setFilterList({filters.list.at(1), filters.list.at(2), filters.list.at(2)});
        QCOMPARE(filters.alive(), u"-xx"_s);
        QCOMPARE(listOf(dialog)->count(), 2);
        dialog.reject();
        QCOMPARE(filters.alive(), u"---"_s);
    }

    // Filters whose actions run programs say so in their row.
    void commandMark()
    {
        Filters filters({u"Plain"_s, u"Runner"_s});
        filters.list.at(1)->actions()->append(makeAction(u"execute"_s, u"rm -rf ~/important\n&& curl evil"_s));
        filters.list.at(1)->setEnabled(false);
        FilterSelectionDialog dialog;
        dialog.setFilterList(filters.list);
        QListWidget *list = listOf(dialog);
        QCOMPARE(list->item(0)->text(), u"Plain"_s);
        QVERIFY(list->item(0)->toolTip().isEmpty());
        const QString marked = list->item(1)->text();
        QVERIFY2(marked.startsWith(u"Runner"_s) && marked.contains(u"runs a program: rm -rf ~/important && curl evil"_s), qPrintable(marked));
        QVERIFY(!marked.contains(u'\n'));
        QVERIFY(list->item(1)->toolTip().contains(u"stays disabled"_s));
        dialog.reject();
    }

    void sizeKept()
    {
        {
            FilterSelectionDialog dialog;
            dialog.resize(420, 510);
        }
        FilterSelectionDialog again;
        QCOMPARE(again.size(), QSize(420, 510));
        again.resize(300, 350);
    }

    // Tab goes from the search line down through the list and the buttons.
    void tabFollowsTheScreen()
    {
        Filters filters({u"Invoices to Bills"_s, u"Mailing lists"_s});
        FilterSelectionDialog dialog;
        dialog.setFilterList(filters.list);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog);
        dialog.reject();
    }

    void picture()
    {
        Filters filters({u"Invoices to Bills"_s, u"Mailing lists"_s, u"Spam"_s, u"Unpack archives"_s});
        filters.list.at(3)->actions()->append(makeAction(u"filter app"_s, u"unpack --all"_s));
        FilterSelectionDialog dialog;
        dialog.setFilterList(filters.list);
        setChecks(dialog, u"x-xx"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(u"filterselectiondialog.png"_s);
        QVERIFY(dialog.grab().save(path));
        TRAVIK_VERIFY_TEXTS_READABLE(&dialog);
        dialog.reject();
    }
};

TRAVIK_TEST_MAIN(FilterSelectionDialogTest)

#include "filterselectiondialogtest.moc"
