/*
 * Tests the two folder widgets for message templates and for the message list view, by loading a
 * folder, working the controls and saving. Three files are involved: templatesconfigurationrc for
 * templates, quarvenrc for the list choices, and the host's config for the display format, while
 * the sender or receiver column is kept as an attribute of the collection. Tests seed a file
 * before load(), because a widget reads its state there, and compare the file after save(). Ids
 * are known only at run time, so seeds and expected texts carry @ID@ and @OTHER@, which withIds()
 * fills in.
 */
#include "folders/collectiontemplateswidget.h"
#include "folders/collectionviewwidget.h"
#include "kernel/foldersettings.h"
#include "kernel/kernel.h"

#include "ombrel/messagefolderattribute.h"
#include "ombrel/store.h"
#include "treglo/templatesconfiguration.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvidentity/identitymanager.h"

#include "support/accessiblenames.h"
#include "support/filecontent.h"
#include "support/testenvironment.h"
#include "support/textfit.h"
#include "support/testhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Travik;
using namespace Qt::StringLiterals;

namespace
{
// Works the path out anew on each call, so it follows whatever location QStandardPaths reports at
// that moment.
QString configFile(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + name;
}

QString templatesFile()
{
    return configFile(u"templatesconfigurationrc"_s);
}

// Holds the list choices in one group per kind, StorageModelAggregations and StorageModelThemes,
// with the folder id as the key.
QString listFile()
{
    return configFile(u"quarvenrc"_s);
}

// A folder holding these seeded templates groups.
const QByteArray seededTemplates = "[Templates #Global]\nReply=global reply\n\n"
                                   "[Templates #IDENTITY_@OTHER@]\nReply=identity reply\n";
}

// m_folder is the one folder the widgets are loaded with, and withIds() always fills in its id,
// not that of the collection being saved.
class CollectionTemplatesViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void templatesLoad_data();
    void templatesLoad();
    void templatesSaveOnlyWhenChanged();
    void templatesSave();
    void templatesImmutable();
    void copyGlobal_data();
    void copyGlobal();
    void templatesSaveWithoutLoad_data();
    void templatesSaveWithoutLoad();

    void showColumn_data();
    void showColumn();
    void listChoices();
    void listChoicesConfigureButton();
    void listChoicesSaveWithoutLoad_data();
    void listChoicesSaveWithoutLoad();
    void format_data();
    void format();
    void pictures();
    void controlsNamed();

private:
    QByteArray withIds(QByteArray text) const;

    std::unique_ptr<TravikTest::TestHost> m_host;
    Ombrel::Collection m_folder;
    uint m_otherIdentity = 0;
};

void CollectionTemplatesViewTest::init()
{
    // cleanup() leaves both files in place, so they are removed here before each row. Tests that
    // expect no file, or an exact one, depend on starting without any.
    QFile::remove(templatesFile());
    QFile::remove(listFile());
    auto *store = Ombrel::Store::instance();
    store->reset();
    Kernel::resetSelf();
    const Ombrel::Collection top = store->addResource(u"ombrel_maildir_resource_0"_s, u"Local Folders"_s);
    m_folder = store->addCollection(top, u"Lists"_s);
    m_host = std::make_unique<TravikTest::TestHost>();
    m_otherIdentity = m_host->identities()->newFromScratch(u"Work identity"_s).uoid();
    m_host->identities()->commit();
}

// The host is released before the settings cache and the store that were in use during the test.
// The cache is cleared so that the identity set in copyGlobal() does not carry over into a later
// test.
void CollectionTemplatesViewTest::cleanup()
{
    m_host.reset();
    FolderSettings::clearCache();
    Ombrel::Store::instance()->reset();
}

// Takes the text by value and changes that copy, so the shared seed stays usable. For a folder
// with id 5, "[Templates #@ID@]" turns into "[Templates #5]".
QByteArray CollectionTemplatesViewTest::withIds(QByteArray text) const
{
    text.replace("@ID@", QByteArray::number(m_folder.id()));
    text.replace("@OTHER@", QByteArray::number(m_otherIdentity));
    return text;
}

void CollectionTemplatesViewTest::templatesLoad_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("custom");

    QTest::newRow("custom templates") << "[Templates #@ID@]\nUseCustomTemplates=true\nReply=own reply\n"_ba << true;
    // With an empty file there is no group for the folder, which has to count as "no custom
    // templates".
    QTest::newRow("none of its own") << QByteArray() << false;
}

// One stored flag decides three things together: the check box, the template editor and the copy
// button. The reply text is compared only for custom templates.
void CollectionTemplatesViewTest::templatesLoad()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, custom);

    setFileContent(templatesFile(), withIds(stored));
    CollectionTemplatesWidget widget;
    widget.load(m_folder);
    QCOMPARE(widget.findChild<QCheckBox *>(u"customTemplatesCheckBox"_s)->isChecked(), custom);
    auto *templates = widget.findChild<Treglo::TemplatesConfiguration *>(u"folder-templates"_s);
    QVERIFY(templates);
    QCOMPARE(templates->isEnabled(), custom);
    QCOMPARE(widget.findChild<QPushButton *>(u"copyGlobalTemplatesButton"_s)->isEnabled(), custom);
    if (custom) {
        QCOMPARE(templates->text(Treglo::TemplatesConfiguration::Reply), u"own reply"_s);
    }
}

// init() has removed the file, so its mere existence would prove a write. Opening the page and
// accepting it untouched must not create an entry for the folder.
void CollectionTemplatesViewTest::templatesSaveOnlyWhenChanged()
{
    CollectionTemplatesWidget widget;
    widget.load(m_folder);
    Ombrel::Collection collection = m_folder;
    widget.save(collection);
    QVERIFY(!QFile::exists(templatesFile()));
}

void CollectionTemplatesViewTest::templatesSave()
{
    setFileContent(templatesFile(), withIds(seededTemplates));
    CollectionTemplatesWidget widget;
    widget.load(m_folder);
    // A real click sends clicked() as well as toggled(), while setChecked() would send only the
    // latter. That makes it count as a change by the user.
    QTest::mouseClick(widget.findChild<QCheckBox *>(u"customTemplatesCheckBox"_s), Qt::LeftButton);
    auto *templates = widget.findChild<Treglo::TemplatesConfiguration *>(u"folder-templates"_s);
    QVERIFY(templates->isEnabled());
    templates->setText(Treglo::TemplatesConfiguration::Forward, u"forwarded:\n%TEXT"_s);
    Ombrel::Collection collection = m_folder;
    widget.save(collection);
    // The seeded global and identity groups are part of the comparison, so it also shows what
    // saving one folder does to the other groups in the file.
    QCOMPARE(fileContent(templatesFile()), withIds(fileContent(QFINDTESTDATA("data/templates-folder.rc"))));
}

void CollectionTemplatesViewTest::templatesImmutable()
{
    // The [$i] mark locks the entry. The box can still be cleared in the widget, but save() must
    // not change the stored value.
    setFileContent(templatesFile(), withIds("[Templates #@ID@]\nUseCustomTemplates[$i]=true\n"_ba));
    CollectionTemplatesWidget widget;
    widget.load(m_folder);
    auto *custom = widget.findChild<QCheckBox *>(u"customTemplatesCheckBox"_s);
    QVERIFY(custom->isChecked());
    QTest::mouseClick(custom, Qt::LeftButton);
    QVERIFY(!custom->isChecked());
    Ombrel::Collection collection = m_folder;
    widget.save(collection);
    // Read back through the config classes because the lock mark is part of the file's text. The
    // fallback is false, so an entry that was lost would fail the check just like one that was
    // changed.
    const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(u"templatesconfigurationrc"_s);
    QCOMPARE(ZvConfigGroup(config, u"Templates #"_s + QString::number(m_folder.id())).readEntry(u"UseCustomTemplates"_s, false), true);
}

void CollectionTemplatesViewTest::copyGlobal_data()
{
    QTest::addColumn<bool>("ownIdentity");
    QTest::addColumn<QString>("reply");

    QTest::newRow("identity 0 takes the global set") << false << u"global reply"_s;
    QTest::newRow("own identity takes its set") << true << u"identity reply"_s;
}

void CollectionTemplatesViewTest::copyGlobal()
{
    QFETCH(bool, ownIdentity);
    QFETCH(QString, reply);

    // Three groups hold three different replies, so the text in the editor tells which set it came
    // from.
    setFileContent(templatesFile(), withIds(seededTemplates + "\n[Templates #@ID@]\nUseCustomTemplates=true\nReply=own reply\n"_ba));
    {
        // A folder whose identity is 0 copies the global set, one with an
        // identity that identity's set.
        const FolderSettings::Ptr settings = FolderSettings::forCollection(m_folder, false);
        // With ownIdentity false this gives the default identity and the number 0; with true it
        // gives the second identity and its own number. It has to be set before the widget loads
        // the folder.
        settings->setUseDefaultIdentity(!ownIdentity);
        settings->setIdentity(ownIdentity ? m_otherIdentity : 0);
    }
    CollectionTemplatesWidget widget;
    widget.load(m_folder);
    auto *templates = widget.findChild<Treglo::TemplatesConfiguration *>(u"folder-templates"_s);
    // Makes sure the folder's own reply is in the editor first, so that the text found after the
    // click must have come from the copy.
    QCOMPARE(templates->text(Treglo::TemplatesConfiguration::Reply), u"own reply"_s);
    QTest::mouseClick(widget.findChild<QPushButton *>(u"copyGlobalTemplatesButton"_s), Qt::LeftButton);
    QCOMPARE(templates->text(Treglo::TemplatesConfiguration::Reply), reply);
}

void CollectionTemplatesViewTest::templatesSaveWithoutLoad_data()
{
    QTest::addColumn<bool>("valid");
    QTest::newRow("the given folder") << true;
    QTest::newRow("an invalid folder writes nothing") << false;
}

// Without a load() the folder passed to save() decides the group. A default-made collection is
// invalid and has the id -1, so a group ending in "#-1" would mean that the id was used without
// checking it.
void CollectionTemplatesViewTest::templatesSaveWithoutLoad()
{
    QFETCH(bool, valid);

    CollectionTemplatesWidget widget;
    QTest::mouseClick(widget.findChild<QCheckBox *>(u"customTemplatesCheckBox"_s), Qt::LeftButton);
    Ombrel::Collection collection = valid ? m_folder : Ombrel::Collection();
    widget.save(collection);
    const QByteArray written = fileContent(templatesFile());
    QCOMPARE(written.contains(QByteArray("[Templates #" + QByteArray::number(m_folder.id()) + "]")), valid);
    QVERIFY(!written.contains("#-1"));
    // Looks at the file as a whole: for an invalid folder there must be no text at all, not merely
    // no group for m_folder.
    QCOMPARE(written.isEmpty(), !valid);
}

// The combo index is the attribute value plus one: none (-1) is index 0, inbound (0) is 1 and
// outbound (1) is 2. Going back to index 0 removes the attribute instead of storing a value for
// "default".
void CollectionTemplatesViewTest::showColumn_data()
{
    QTest::addColumn<int>("attribute"); // -1 none, 0 inbound, 1 outbound
    QTest::addColumn<int>("loadedIndex");
    QTest::addColumn<int>("chosenIndex");
    QTest::addColumn<int>("savedAttribute");

    QTest::newRow("none, unchanged") << -1 << 0 << 0 << -1;
    QTest::newRow("inbound, unchanged") << 0 << 1 << 1 << 0;
    QTest::newRow("outbound, unchanged") << 1 << 2 << 2 << 1;
    QTest::newRow("none to receiver") << -1 << 0 << 2 << 1;
    QTest::newRow("none to sender") << -1 << 0 << 1 << 0;
    QTest::newRow("outbound to default removes") << 1 << 2 << 0 << -1;
    QTest::newRow("inbound to receiver") << 0 << 1 << 2 << 1;
}

void CollectionTemplatesViewTest::showColumn()
{
    QFETCH(int, attribute);
    QFETCH(int, loadedIndex);
    QFETCH(int, chosenIndex);
    QFETCH(int, savedAttribute);

    Ombrel::Collection collection = m_folder;
    // For -1 the attribute is not created at all. Adding it with outbound set to false would mean
    // inbound, which is a different choice from having none.
    if (attribute >= 0) {
        collection.attribute<Ombrel::MessageFolderAttribute>(Ombrel::Collection::AddIfMissing)->setOutboundFolder(attribute == 1);
    }
    CollectionViewWidget widget;
    widget.load(collection);
    auto *combo = widget.findChild<QComboBox *>(u"showSenderReceiverComboBox"_s);
    QCOMPARE(combo->currentIndex(), loadedIndex);
    combo->setCurrentIndex(chosenIndex);
    widget.save(collection);
    const auto *saved = collection.attribute<Ombrel::MessageFolderAttribute>();
    // Turns the saved state back into the numbers of the table: a missing attribute is -1,
    // otherwise false is 0 and true is 1.
    QCOMPARE(saved ? int(saved->isOutboundFolder()) : -1, savedAttribute);
}

void CollectionTemplatesViewTest::listChoices()
{
    // Only an aggregation is stored, not a theme. The folder thus starts with one choice of its
    // own and one default, and the test then swaps the two.
    setFileContent(listFile(), withIds("[StorageModelAggregations]\n@ID@=flat-date\n"_ba));
    CollectionViewWidget widget;
    widget.load(m_folder);
    auto *useDefaultAggregation = widget.findChild<QCheckBox *>(u"useDefaultAggregationCheckBox"_s);
    auto *aggregation = widget.findChild<QComboBox *>(u"aggregationComboBox"_s);
    auto *useDefaultTheme = widget.findChild<QCheckBox *>(u"useDefaultThemeCheckBox"_s);
    auto *theme = widget.findChild<QComboBox *>(u"themeComboBox"_s);
    QVERIFY(!useDefaultAggregation->isChecked());
    QVERIFY(aggregation->isEnabled());
    QCOMPARE(aggregation->currentText(), u"Flat Date List"_s);
    QVERIFY(useDefaultTheme->isChecked());
    QVERIFY(!theme->isEnabled());

    useDefaultAggregation->setChecked(true);
    QVERIFY(!aggregation->isEnabled());
    useDefaultTheme->setChecked(false);
    QVERIFY(theme->isEnabled());
    theme->setCurrentIndex(theme->findText(u"Wide"_s));

    // The choices belong to the folder that was loaded.
    Ombrel::Collection other = Ombrel::Store::instance()->addCollection(m_folder, u"Other"_s);
    widget.save(other);
    // The expected text gets the id of m_folder although save() was given the other folder. An
    // entry under the id of "Other" would fail the comparison.
    QCOMPARE(fileContent(listFile()), withIds(fileContent(QFINDTESTDATA("data/message-list-choices.rc"))));
}

void CollectionTemplatesViewTest::listChoicesConfigureButton()
{
    CollectionViewWidget widget;
    widget.load(m_folder);
    auto *useDefaultAggregation = widget.findChild<QCheckBox *>(u"useDefaultAggregationCheckBox"_s);
    QVERIFY(useDefaultAggregation->isChecked());
    // Another place stored a choice for the folder meanwhile.
    setFileContent(listFile(), withIds("[StorageModelAggregations]\n@ID@=by-sender\n"_ba));
    // The buttons are picked by position. The first one belongs to the aggregation, as the checks
    // after the click show, and the size check catches an added button that could shift the order.
    const QList<QPushButton *> buttons = widget.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    // After the click the widget must show the choice stored since load(): the default box is
    // cleared and "by-sender" appears under its display name.
    QVERIFY(!useDefaultAggregation->isChecked());
    QCOMPARE(widget.findChild<QComboBox *>(u"aggregationComboBox"_s)->currentText(), u"Grouped by Sender"_s);
}

void CollectionTemplatesViewTest::listChoicesSaveWithoutLoad_data()
{
    QTest::addColumn<bool>("valid");
    QTest::newRow("the given folder") << true;
    QTest::newRow("an invalid folder writes nothing") << false;
}

void CollectionTemplatesViewTest::listChoicesSaveWithoutLoad()
{
    QFETCH(bool, valid);

    CollectionViewWidget widget;
    // The aggregation controls are left alone, yet a valid folder is expected to get an entry for
    // both kinds.
    widget.findChild<QCheckBox *>(u"useDefaultThemeCheckBox"_s)->setChecked(false);
    Ombrel::Collection collection = valid ? m_folder : Ombrel::Collection();
    widget.save(collection);
    // A widget that was never loaded has both use-default boxes cleared.
    const QByteArray expected =
        valid ? withIds("[StorageModelThemes]\n@ID@=classic\n\n[StorageModelAggregations]\n@ID@=threads-by-date\n"_ba) : QByteArray();
    QCOMPARE(fileContent(listFile()), expected);
}

// An empty value stands for no stored entry and selects the global setting, "1" prefers text and
// "2" prefers HTML. "3" matches no button and must not be replaced by one on save.
void CollectionTemplatesViewTest::format_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QByteArray>("fixture");

    QTest::newRow("global to html") << QString() << u"useGlobalSettingsRadio"_s << u"preferHtmlToTextRadio"_s << "view-html.rc"_ba;
    QTest::newRow("text kept") << u"1"_s << u"preferTextToHtmlRadio"_s << QString() << "view-text.rc"_ba;
    QTest::newRow("html to global") << u"2"_s << u"preferHtmlToTextRadio"_s << u"useGlobalSettingsRadio"_s << "view-global.rc"_ba;
    QTest::newRow("unknown format checks nothing, writes nothing") << u"3"_s << QString() << QString() << "view-unknown.rc"_ba;
}

void CollectionTemplatesViewTest::format()
{
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    QFETCH(QString, choose);
    QFETCH(QByteArray, fixture);

    // Skipping the write leaves the key out altogether, which is not the same as storing an empty
    // string.
    if (!stored.isEmpty()) {
        ZvConfigGroup(m_host->config(), FolderSettings::configGroupName(m_folder)).writeEntry(u"displayFormatOverride"_s, stored);
        m_host->reloadConfig();
    }
    CollectionViewWidget widget;
    widget.load(m_folder);
    const QList<QRadioButton *> radios = widget.findChildren<QRadioButton *>();
    QCOMPARE(radios.size(), 3);
    for (QRadioButton *radio : radios) {
        // Each button is compared, so one checked in addition to the right one fails too. For the
        // unknown format the expected name is empty, which means that no named button may be
        // checked.
        QCOMPARE(radio->isChecked(), radio->objectName() == checked);
    }
    // An empty choice means saving just what was loaded, as in the rows for kept text and the
    // unknown format.
    if (!choose.isEmpty()) {
        widget.findChild<QRadioButton *>(choose)->setChecked(true);
    }
    Ombrel::Collection collection = m_folder;
    widget.save(collection);
    m_host->reloadConfig();
    QCOMPARE(fileContent(m_host->configFilePath()), withIds(fileContent(QFINDTESTDATA(u"data/"_s + QString::fromLatin1(fixture)))));
}

void CollectionTemplatesViewTest::pictures()
{
    // Custom templates are switched on so that the editor and the copy button are enabled in the
    // picture, as templatesLoad() shows.
    setFileContent(templatesFile(), withIds("[Templates #@ID@]\nUseCustomTemplates=true\n"_ba));
    CollectionTemplatesWidget templates;
    templates.load(m_folder);
    templates.resize(560, 400);
    QVERIFY(templates.grab().save(u"collectiontemplateswidget.png"_s));
    // Checked after the resize, so the texts have to fit at the very size that was saved as a
    // picture.
    TRAVIK_VERIFY_TEXTS_READABLE(&templates);

    CollectionViewWidget view;
    view.load(m_folder);
    view.resize(460, 260);
    QVERIFY(view.grab().save(u"collectionviewwidget.png"_s));
    TRAVIK_VERIFY_TEXTS_READABLE(&view);
}

// Every control of both folder widgets has a name of its own for a screen
// reader.
void CollectionTemplatesViewTest::controlsNamed()
{
    // The widget is put in its enabled state here too, so the names are checked on controls that
    // can be used.
    setFileContent(templatesFile(), withIds("[Templates #@ID@]\nUseCustomTemplates=true\n"_ba));
    CollectionTemplatesWidget templates;
    templates.load(m_folder);
    TRAVIK_VERIFY_CONTROLS_NAMED(&templates);
    CollectionViewWidget view;
    view.load(m_folder);
    TRAVIK_VERIFY_CONTROLS_NAMED(&view);
}

TRAVIK_TEST_MAIN(CollectionTemplatesViewTest)
#include "collectiontemplatesviewtest.moc"
