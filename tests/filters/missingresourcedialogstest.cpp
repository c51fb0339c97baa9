// The dialogs that ask for a replacement of a missing folder, identity,
// transport, template, tag, sound file or receiving account. Built and
// answered here without ever running their modal loop.

#include "filters/filteractionmissingfolderdialog.h"
#include "folders/folderrequester.h"

#include "zvconfig/zvconfiggroup.h"

#include "support/foldertree.h"
#include "support/testenvironment.h"
#include "support/testhost.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
QPushButton *okButton(QDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(u"buttonbox"_s);
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

QString labelText(QDialog *dialog, const QString &name)
{
    auto *label = dialog->findChild<QLabel *>(name);
    return label ? label->text() : u"<no label %1>"_s.arg(name);
}

void savePicture(QWidget *widget, const QString &name)
{
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QVERIFY(widget->grab().save(name + u".png"_s));
}
}

class MissingResourceDialogsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TravikTest::TestHost> mHost;
    QHash<QString, Ombrel::Collection> mFolders;

private Q_SLOTS:
    void init()
    {
        mFolders = TravikTest::seedFolderTree();
        mHost = std::make_unique<TravikTest::TestHost>();
    }

    void cleanup()
    {
        mHost.reset();
    }

    void folderDialogWithCandidates()
    {
        const Ombrel::Collection::List candidates{mFolders.value(u"Work/Sub"_s), mFolders.value(u"Home/Inbox/Sub"_s)};
        FilterActionMissingFolderDialog dialog(candidates, u"Bills"_s, u"Old/Sub"_s);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), u"Select Folder"_s);
        QCOMPARE(labelText(&dialog, u"argumentlabel"_s), u"Folder path was \"Old/Sub\"."_s);
        QCOMPARE(labelText(&dialog, u"label"_s), u"The following folders can be used for this filter:"_s);
        QCOMPARE(labelText(&dialog, u"folderlabel"_s), u"Filter folder is missing. Please select a folder to use with filter \"Bills\":"_s);
        auto *list = dialog.findChild<QListWidget *>();
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), u"Work/Sub"_s);
        QCOMPARE(list->item(1)->data(Qt::UserRole + 1).toLongLong(), mFolders.value(u"Home/Inbox/Sub"_s).id());
        QPushButton *ok = okButton(&dialog);
        QVERIFY(ok);
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!dialog.chosenFolder().isValid());

        // Picking a candidate hands it to the requester: OK at once.
        list->setCurrentRow(1);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.chosenFolder().id(), mFolders.value(u"Home/Inbox/Sub"_s).id());
        auto *requester = dialog.findChild<FolderRequester *>(u"folderrequester"_s);
        QVERIFY(requester);
        auto *line = requester->findChild<QLineEdit *>();
        QTRY_COMPARE(line->text(), u"Home/Inbox/Sub"_s);
        savePicture(&dialog, u"missingfolderdialog"_s);

        // A double click accepts.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        Q_EMIT list->itemDoubleClicked(list->item(0));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenFolder().id(), mFolders.value(u"Work/Sub"_s).id());
    }

    void folderDialogWithoutCandidates()
    {
        FilterActionMissingFolderDialog dialog({}, QString(), u"Gone"_s);
        QVERIFY(!dialog.findChild<QListWidget *>());
        QVERIFY(!dialog.findChild<QLabel *>(u"label"_s));
        QCOMPARE(labelText(&dialog, u"folderlabel"_s), u"Please select a folder:"_s);
        QPushButton *ok = okButton(&dialog);
        QVERIFY(!ok->isEnabled());
        auto *requester = dialog.findChild<FolderRequester *>(u"folderrequester"_s);
        requester->setCollection(mFolders.value(u"Home/Inbox"_s), false);
        QVERIFY(ok->isEnabled());
        requester->setCollection(Ombrel::Collection(), false);
        QVERIFY(!ok->isEnabled());
        // Cancel leaves no choice for the caller to read.
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.findChild<QDialogButtonBox *>(u"buttonbox"_s)->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(rejected.count(), 1);
    }

    void folderDialogKeepsItsSize()
    {
        {
            ZvSharedConfig::Ptr state = ZvSharedConfig::openStateConfig();
            state->deleteGroup(u"FilterActionMissingCollectionDialog"_s);
            QVERIFY(state->sync());
        }
        {
            FilterActionMissingFolderDialog dialog({}, QString(), u"Gone"_s);
            QCOMPARE(dialog.size(), QSize(500, 300));
            dialog.resize(640, 420);
        }
        FilterActionMissingFolderDialog again({}, QString(), u"Gone"_s);
        QCOMPARE(again.size(), QSize(640, 420));
        const ZvConfigGroup group(ZvSharedConfig::openStateConfig(), u"FilterActionMissingCollectionDialog"_s);
        QVERIFY(group.hasKey(u"Size"_s));
    }
};

TRAVIK_TEST_MAIN(MissingResourceDialogsTest)

#include "missingresourcedialogstest.moc"
