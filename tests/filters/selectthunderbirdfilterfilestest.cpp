// Choosing Thunderbird filter files: one file, or the files of a profile
// listed in the program's profiles.ini, in a temporary home.

#include "filters/selectthunderbirdfilterfilesdialog.h"
#include "filters/selectthunderbirdfilterfileswidget.h"

#include "support/tabchain.h"
#include "support/testenvironment.h"

#include "zviowidgets/zvurlrequester.h"
#include "zvwidgets/zvcombobox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Makes the parent directories first, since QFile does not create them. With the default empty
// content write() returns 0, which equals the size, so an empty file counts as success.
bool writeFile(const QString &path, const QByteArray &bytes = QByteArray())
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Joins the shown text and the stored path, as in "b -> zz.b", so that one comparison covers both
// as well as the order of the entries.
QStringList comboTexts(const ZvComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts.append(combo->itemText(i) + u" -> "_s + combo->itemData(i).toString());
    }
    return texts;
}

// Cuts the settings directory off each path to match the short form in the table. A profile
// outside that directory keeps its full path.
QStringList listTexts(const QListWidget *list, const QString &base)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts.append(QString(list->item(i)->text()).remove(base));
    }
    return texts;
}
}

class SelectThunderbirdFilterFilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Profiles are "name=path" entries of profiles.ini; files are paths below
    // the settings directory ("@" stands for a second directory outside it).
    void profiles_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("combo");
        QTest::addColumn<QStringList>("listed");

        // Five files of which two are to be found. A file counts when it is named
        // msgFilterRules.dat and lies one folder below Mail or ImapMail: other.dat has the wrong
        // name, the one in the profile's root is too high, and the one in Deep/er is a level too
        // deep.
        const QStringList twoFiles{u"abcd.default/ImapMail/imap.example.com/msgFilterRules.dat"_s,
                                   u"abcd.default/Mail/Local Folders/msgFilterRules.dat"_s,
                                   u"abcd.default/Mail/Local Folders/other.dat"_s,
                                   u"abcd.default/msgFilterRules.dat"_s,
                                   u"abcd.default/Mail/Deep/er/msgFilterRules.dat"_s};
        const QStringList found{u"abcd.default/ImapMail/imap.example.com/msgFilterRules.dat"_s,
                                u"abcd.default/Mail/Local Folders/msgFilterRules.dat"_s};

        // With empty content profiles() writes no profiles.ini at all, so this row covers an
        // absent file and not an empty one.
        QTest::newRow("no profiles") << QByteArray() << QStringList() << QStringList() << QStringList();
        QTest::newRow("relative profile, Default=1")
            << "[Profile0]\nName=default\nIsRelative=1\nPath=abcd.default\nDefault=1\n"_ba << twoFiles
            << QStringList{u"default (default) -> abcd.default"_s} << found;
        // Both b, through its own Default=1, and a, through the Install group, claim to be the
        // default. The Install group wins, so a gets the mark and its files are listed. It also
        // comes first, although Profile1 stands before Profile0 in the file.
        QTest::newRow("installation default")
            << "[Install1234]\nDefault=abcd.default\n[Profile1]\nName=b\nIsRelative=1\nPath=zz.b\nDefault=1\n[Profile0]\nName=a\nIsRelative=1\nPath=abcd.default\n"_ba
            << twoFiles << QStringList{u"a (default) -> abcd.default"_s, u"b -> zz.b"_s} << found;
        // No entry is marked as default here, yet the files of the only profile are listed. The
        // "@" is replaced in the ini text, the files and the expected results alike.
        QTest::newRow("absolute profile path")
            << "[Profile0]\nName=elsewhere\nIsRelative=0\nPath=@/abcd.default\n"_ba << QStringList{u"@/abcd.default/Mail/x/msgFilterRules.dat"_s}
            << QStringList{u"elsewhere -> @/abcd.default"_s} << QStringList{u"@/abcd.default/Mail/x/msgFilterRules.dat"_s};
    }

    void profiles()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, files);
        QFETCH(QStringList, combo);
        QFETCH(QStringList, listed);

        QTemporaryDir other;
        // Icedove's own settings directory, not Thunderbird's.
        const QString settings = QDir::homePath() + u"/.icedove"_s;
        // The rows share one home directory, so whatever an earlier row wrote must go before this
        // one is set up.
        QDir(settings).removeRecursively();
        QVERIFY(QDir().mkpath(settings));
        // Takes its text by value because replace() changes the string in place; the table's own
        // strings stay as they are.
        const auto place = [&](QString text) {
            return text.replace(u"@"_s, other.path());
        };
        if (!ini.isEmpty()) {
            QVERIFY(writeFile(settings + u"/profiles.ini"_s, place(QString::fromUtf8(ini)).toUtf8()));
        }
        for (const QString &file : files) {
            // The files are written empty, so the search can go by name and place alone.
            QVERIFY(writeFile(file.startsWith(u'@') ? place(file) : settings + u'/' + file));
        }

        // The widget is given the directory with a closing slash, whereas the dialog in the tests
        // below is given it without one.
        SelectThunderbirdFilterFilesWidget widget(settings + u'/');
        auto *profilesCombo = widget.findChild<ZvComboBox *>(u"profiles"_s);
        auto *list = widget.findChild<QListWidget *>(u"listFiles"_s);
        QVERIFY(profilesCombo && list);
        QStringList expectedCombo;
        for (const QString &line : combo) {
            expectedCombo.append(place(line));
        }
        QCOMPARE(comboTexts(profilesCombo), expectedCombo);
        QStringList expectedListed;
        for (const QString &line : listed) {
            expectedListed.append(place(line));
        }
        QCOMPARE(listTexts(list, settings + u'/'), expectedListed);
        // The widget starts in the mode for a single file. The profiles and their files are
        // already filled in, but both controls stay disabled until the other mode is chosen.
        QVERIFY(!profilesCombo->isEnabled());
        QVERIFY(!list->isEnabled());
    }

    // OK follows the mode and the choice; a file typed in file mode is the
    // one chosen even when files are selected in the list.
    void tabFollowsTheScreen()
    {
        const QString settings = QDir::homePath() + u"/.thunderbird"_s;
        QDir(settings).removeRecursively();
        QVERIFY(writeFile(settings + u"/profiles.ini"_s, "[Profile0]\nName=p\nIsRelative=1\nPath=p.default\nDefault=1\n"_ba));
        // One file in the default profile keeps the list from being empty when the second tab
        // check reaches it.
        QVERIFY(writeFile(settings + u"/p.default/Mail/A/msgFilterRules.dat"_s));
        SelectThunderbirdFilterFilesDialog dialog(settings);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog);
        // The other mode enables the other controls.
        dialog.findChild<QRadioButton *>(u"selectFromConfig"_s)->click();
        TRAVIK_VERIFY_TAB_FOLLOWS_THE_SCREEN(&dialog);
    }

    void modesAndChoice()
    {
        const QString settings = QDir::homePath() + u"/.thunderbird"_s;
        QDir(settings).removeRecursively();
        QVERIFY(writeFile(settings + u"/profiles.ini"_s, "[Profile0]\nName=p\nIsRelative=1\nPath=p.default\nDefault=1\n"_ba));
        QVERIFY(writeFile(settings + u"/p.default/Mail/A/msgFilterRules.dat"_s));
        QVERIFY(writeFile(settings + u"/p.default/Mail/B/msgFilterRules.dat"_s));

        SelectThunderbirdFilterFilesDialog dialog(settings);
        // The start folder is no choice: OK is still disabled after this call.
        dialog.setStartFolder(QUrl::fromLocalFile(settings));
        auto *ok = dialog.findChild<QDialogButtonBox *>(u"buttonbox"_s)->button(QDialogButtonBox::Ok);
        auto *fileMode = dialog.findChild<QRadioButton *>(u"selectFile"_s);
        auto *profileMode = dialog.findChild<QRadioButton *>(u"selectFromConfig"_s);
        auto *requester = dialog.findChild<ZvUrlRequester *>(u"fileUrl"_s);
        auto *list = dialog.findChild<QListWidget *>(u"listFiles"_s);
        QVERIFY(ok && fileMode && profileMode && requester && list);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(dialog.windowTitle(), u"Select thunderbird filter files"_s);

        // Typed text is enough to enable OK. The test creates no such file, so the path is not
        // expected to exist.
        requester->lineEdit()->setText(u"/tmp/some file.dat"_s);
        QVERIFY(ok->isEnabled());
        // The typed path is kept but no longer counts, so OK goes off until something is selected
        // in the list.
        profileMode->click();
        QVERIFY(!ok->isEnabled());
        QVERIFY(!requester->isEnabled());
        QCOMPARE(list->count(), 2);
        list->item(0)->setSelected(true);
        // Both rows stay selected only because the list allows several; with single selection this
        // call would clear the first. The answer then holds full paths in list order, A before B.
        list->item(1)->setSelected(true);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.chosenFiles(),
                 (QStringList{settings + u"/p.default/Mail/A/msgFilterRules.dat"_s, settings + u"/p.default/Mail/B/msgFilterRules.dat"_s}));

        // Both rows are still selected in the list, yet only the typed path is returned. Each mode
        // keeps its own input, and chosenFiles() reads the one of the active mode.
        fileMode->click();
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.chosenFiles(), QStringList{u"/tmp/some file.dat"_s});

        dialog.resize(640, 360);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(u"selectthunderbirdfilterfiles.png"_s));
    }
};

TRAVIK_TEST_MAIN(SelectThunderbirdFilterFilesTest)
#include "selectthunderbirdfilterfilestest.moc"
