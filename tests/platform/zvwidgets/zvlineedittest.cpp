/*
 * Checks whether pressing Return in a line edit also triggers the default button of the dialog
 * around it. A real dialog is shown, the key is sent to the edit, and spies count both the
 * dialog's acceptance and the edit's own signal.
 */
#include "zvwidgets/zvlineedit.h"
#include "support/testenvironment.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

class ZvLineEditTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Return in the edit reaches the dialog's default button only when the
    // edit does not trap it.
    void returnKeyReachesDialogUnlessTrapped_data()
    {
        QTest::addColumn<bool>("trap");
        QTest::addColumn<int>("expectedAccepted");
        QTest::newRow("trapped") << true << 0;
        QTest::newRow("not trapped") << false << 1;
    }
    void returnKeyReachesDialogUnlessTrapped()
    {
        QFETCH(bool, trap);
        QFETCH(int, expectedAccepted);

        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *edit = new ZvLineEdit(QStringLiteral("text"), &dialog);
        edit->setTrapReturnKey(trap);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(edit);
        layout->addWidget(ok);
        dialog.show();
        // The dialog has to be on screen before focus and keys are handled as for a user.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        edit->setFocus();

        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy returnPressed(edit, &ZvLineEdit::returnKeyPressed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(accepted.count(), expectedAccepted);
        // The edit reports the key once in both cases; trapping only stops it from going on to the
        // dialog.
        QCOMPARE(returnPressed.count(), 1);
        QCOMPARE(returnPressed.at(0).at(0).toString(), QStringLiteral("text"));
        QCOMPARE(edit->trapReturnKey(), trap);
    }
};

TRAVIK_TEST_MAIN(ZvLineEditTest)
#include "zvlineedittest.moc"
