/*
 * Drives the job that fills a combo box with the store's tags, first on its own and then through
 * the search rule row that holds such a combo. A test seeds the store singleton, builds a combo
 * with one blank row, attaches an Outcome to the job before starting it, and then waits in the
 * event loop because the tag listing answers later. The store is shared, so each test resets it
 * first. The icon theme written in initTestCase() makes the icon names comparable.
 */
#include "search/filltagcombojob.h"
#include "search/searchrulewidget.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include "ombrel/store.h"
#include "ombrel/tagattribute.h"

#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QPointer>
#include <QSignalSpy>

using namespace Travik;

namespace
{
struct Seeded {
    Ombrel::Tag withIcon;
    Ombrel::Tag plain;
    Ombrel::Tag emptyIcon;
};

// Empties the store and adds three tags in the order the tests expect as combo rows 1 to 3, row 0
// being the blank one. The tags returned are those addTag() gave back, because their URLs are
// compared with the item data.
Seeded seedTags()
{
    auto *store = Ombrel::Store::instance();
    store->reset();
    Seeded tags;
    Ombrel::Tag important(QStringLiteral("Important"));
    important.attribute<Ombrel::TagAttribute>(Ombrel::Tag::AddIfMissing)->setIconName(QStringLiteral("emblem-important"));
    tags.withIcon = store->addTag(important);
    // This tag gets a gid but neither a name nor a TagAttribute, so its row is compared with
    // name() and not with a literal.
    Ombrel::Tag plain;
    plain.setGid("plain-gid");
    tags.plain = store->addTag(plain);
    Ombrel::Tag emptyIcon(QStringLiteral("Later"));
    // Here the attribute exists but its icon name is empty. That is a separate case from a tag
    // without the attribute, and both must end up with "mail-tagged".
    emptyIcon.attribute<Ombrel::TagAttribute>(Ombrel::Tag::AddIfMissing)->setIconName(QString());
    tags.emptyIcon = store->addTag(emptyIcon);
    return tags;
}

QComboBox *newTagCombo()
{
    auto *combo = new QComboBox;
    combo->setEditable(true);
    combo->addItem(QString());
    return combo;
}

// The job's outcome, read when it reports (it deletes itself afterwards).
struct Outcome {
    // The lambda writes through the captured this, so an Outcome must stay in place until the job
    // has reported. The job is also the context object, so the connection ends with it.
    explicit Outcome(FillTagComboJob *job)
    {
        QObject::connect(job, &ZvJob::result, job, [this](ZvJob *j) {
            ++results;
            error = j->error();
        });
    }
    int results = 0;
    // Stays -1 until the job reports, so a result that never came cannot pass for error 0.
    int error = -1;
};
}

class FillTagComboJobTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A small icon theme, so that the icons the combo gets can be told apart.
    void initTestCase()
    {
        QVERIFY(m_themes.isValid());
        const QString theme = m_themes.path() + QStringLiteral("/test");
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=test\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
        index.close();
        QImage image(16, 16, QImage::Format_ARGB32);
        // Both files hold the same red square: the tests tell the icons apart by theme name, not
        // by pixels.
        image.fill(Qt::red);
        for (const char *name : {"emblem-important", "mail-tagged"}) {
            QVERIFY(image.save(theme + QStringLiteral("/16x16/") + QLatin1String(name) + QStringLiteral(".png")));
        }
        QIcon::setThemeSearchPaths({m_themes.path()});
        QIcon::setThemeName(QStringLiteral("test"));
    }

    void fillsTheCombo()
    {
        const Seeded tags = seedTags();
        std::unique_ptr<QComboBox> combo(newTagCombo());
        QPointer<FillTagComboJob> job = new FillTagComboJob(combo.get());
        Outcome outcome(job);
        job->start();
        QCOMPARE(combo->count(), 1); // the listing answers later
        QTRY_COMPARE(outcome.results, 1);
        QCOMPARE(outcome.error, 0);
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->itemText(1), QStringLiteral("Important"));
        QCOMPARE(combo->itemData(1).toString(), tags.withIcon.url().toString());
        QCOMPARE(combo->itemText(2), tags.plain.name());
        QCOMPARE(combo->itemData(3).toString(), tags.emptyIcon.url().toString());
        QCOMPARE(combo->itemIcon(1).name(), QStringLiteral("emblem-important"));
        QCOMPARE(combo->itemIcon(2).name(), QStringLiteral("mail-tagged"));
        QCOMPARE(combo->itemIcon(3).name(), QStringLiteral("mail-tagged"));
        QTRY_VERIFY(job.isNull());
    }

    void noTagsLeaveTheEmptyRow()
    {
        Ombrel::Store::instance()->reset();
        std::unique_ptr<QComboBox> combo(newTagCombo());
        auto *job = new FillTagComboJob(combo.get());
        Outcome outcome(job);
        job->start();
        QTRY_COMPARE(outcome.results, 1);
        QCOMPARE(combo->count(), 1);
    }

    void failedListing()
    {
        seedTags();
        Ombrel::Store::instance()->failNextJob("TagFetchJob", 103, QStringLiteral("tag listing broke"));
        LogCapture log;
        std::unique_ptr<QComboBox> combo(newTagCombo());
        auto *job = new FillTagComboJob(combo.get());
        Outcome outcome(job);
        job->start();
        QTRY_COMPARE(outcome.results, 1);
        QCOMPARE(outcome.error, int(ZvJob::UserDefinedError));
        QCOMPARE(combo->count(), 1);
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("tag listing broke")), 1);
    }

    // The row went away first: the job ends at once and the listing that
    // still arrives adds nothing anywhere.
    void comboDestroyedBeforeTheListing()
    {
        seedTags();
        LogCapture log;
        auto *combo = newTagCombo();
        QPointer<FillTagComboJob> job = new FillTagComboJob(combo);
        Outcome outcome(job);
        job->start();
        // The test deletes the combo itself, hence the raw pointer. The next check does not wait,
        // so the job has to report during this delete, before the event loop runs again.
        delete combo;
        QCOMPARE(outcome.results, 1);
        QCOMPARE(outcome.error, int(ZvJob::UserDefinedError));
        QCOMPARE(log.count(QtDebugMsg, QStringLiteral("Combobox destroyed")), 1);
        QTRY_VERIFY(job.isNull());
        QCOMPARE(outcome.results, 1);
    }

    // A rule loaded before the listing arrives keeps its tag, and once the
    // tag is listed its row is the current one.
    void tagLoadedBeforeTheListingKeepsItsTag()
    {
        const Seeded tags = seedTags();
        const QString url = tags.emptyIcon.url().toString();
        SearchRuleWidget row(nullptr, SearchRule::createInstance("<tag>", SearchRule::FuncContainsNot, url));
        auto *combo = row.findChild<QComboBox *>(QStringLiteral("tagRuleValueCombo"));
        // Nothing is listed yet, so the combo has just its blank row, but the rule must already
        // read back the URL it was loaded with.
        QCOMPARE(combo->count(), 1);
        QCOMPARE(row.rule()->contents(), url);
        QTRY_COMPARE(combo->count(), 4);
        QCOMPARE(combo->currentIndex(), 3);
        // Edited: the function changes, the tag stays.
        auto *functions = row.findChild<QComboBox *>(QStringLiteral("tagRuleFuncCombo"));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the signal is sent by hand. Row 2 of the tag functions is "equals".
        functions->setCurrentIndex(2);
        Q_EMIT functions->activated(2);
        QCOMPARE(row.rule()->function(), SearchRule::FuncEquals);
        QCOMPARE(row.rule()->contents(), url);
    }

    void unknownTagStaysInTheEditText()
    {
        seedTags();
        SearchRuleWidget row(nullptr, SearchRule::createInstance("<tag>", SearchRule::FuncContains, QStringLiteral("ombrel://?tag=999")));
        auto *combo = row.findChild<QComboBox *>(QStringLiteral("tagRuleValueCombo"));
        QTRY_COMPARE(combo->count(), 4);
        // No listed row matches the URL, so the blank row 0 stays current. The contents must still
        // be the URL, even after a function has been picked.
        QCOMPARE(combo->currentIndex(), 0);
        auto *functions = row.findChild<QComboBox *>(QStringLiteral("tagRuleFuncCombo"));
        Q_EMIT functions->activated(0);
        QCOMPARE(row.rule()->contents(), QStringLiteral("ombrel://?tag=999"));
    }

private:
    QTemporaryDir m_themes;
};

TRAVIK_TEST_MAIN(FillTagComboJobTest)
#include "filltagcombojobtest.moc"
