/*
 * Checks how a Tag is read from a storage tag, written back, ordered and compared. A helper builds
 * a storage tag with a display attribute, fromOmbrel() turns it into plain fields, the tests
 * change those fields, and saveToOmbrel() returns a storage tag whose colours and font depend on
 * the flags passed. One test sends the same round trip through create, fetch and modify jobs, the
 * others work on values in memory. Equality looks at what a tag shows, not at which stored tag it
 * came from, and the round trip builds on that.
 */
#include "kernel/tag.h"

#include "support/testenvironment.h"

#include "ombrel/store.h"
#include "ombrel/tagattribute.h"
#include "ombrel/tagjobs.h"

#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using Travik::Tag;

namespace
{
// A storage tag as the store hands it out, with a display attribute.
Ombrel::Tag storageTag(const QString &name, const std::function<void(Ombrel::TagAttribute *)> &fill = {})
{
    // The braces matter: with QString() in their place this line would declare a function.
    Ombrel::Tag tag(QString{});
    // Id and gid are fixed because other tests expect exactly these values to come back.
    tag.setId(17);
    tag.setGid("2b1c7a56-6e0d-4d55-9c8e-2f1e5b1a0c33");
    tag.setType(Ombrel::Tag::GENERIC);
    // Creates the attribute inside the tag and gives a pointer to it, so whatever fill changes
    // ends up in the returned tag.
    auto *attr = tag.attribute<Ombrel::TagAttribute>(Ombrel::Tag::AddIfMissing);
    attr->setDisplayName(name);
    // The default argument is an empty std::function, and calling that would throw.
    if (fill) {
        fill(attr);
    }
    return tag;
}

// Lower-case hex digits in groups of 8-4-4-4-12 without braces: 32 digits and 4 hyphens make the
// 36 characters that gid() checks.
const QRegularExpression gidForm(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);
}

class TagTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        const Tag::Ptr tag = Tag::createDefaultTag(u" Urgent "_s);
        // The given name is kept with its blanks, while name() stays empty as long as there is no
        // stored tag behind the value.
        QCOMPARE(tag->tagName, u" Urgent "_s);
        QVERIFY(tag->name().isEmpty());
        QVERIFY(tag->id() < 0);
        QCOMPARE(tag->iconName, u"mail-tagged"_s);
        QVERIFY(!tag->textColor.isValid());
        QVERIFY(!tag->backgroundColor.isValid());
        QVERIFY(tag->shortcut.isEmpty());
        QVERIFY(!tag->isBold && !tag->isItalic && !tag->inToolbar && !tag->isImmutable);
        QCOMPARE(tag->priority, -1);
    }

    // A storage tag without a display attribute must fall back to the same defaults as a new tag,
    // with the name taken from the storage tag itself.
    void withoutAttribute()
    {
        Ombrel::Tag bare(Ombrel::Tag::Id(4));
        bare.setGid("bare-gid");
        const Tag::Ptr tag = Tag::fromOmbrel(bare);
        QCOMPARE(tag->tagName, bare.name());
        QCOMPARE(tag->id(), 4);
        QCOMPARE(tag->iconName, u"mail-tagged"_s);
        QVERIFY(!tag->textColor.isValid() && !tag->backgroundColor.isValid());
        QVERIFY(!tag->isBold && !tag->isItalic && !tag->inToolbar);
        QVERIFY(tag->shortcut.isEmpty());
        QCOMPARE(tag->priority, -1);
    }

    // Each row is a QFont string; its fifth field is the weight and its sixth the style. Only bold
    // and italic are taken from it.
    void fromOmbrelFields_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("no font") << QString() << false << false;
        // The limit lies just above 500: this row is not bold, the next one with 501 is.
        QTest::newRow("weight 500 is not bold") << u"Sans Serif,9,-1,5,500,0,0,0,0,0,0,0,0,0,0,1"_s << false << false;
        QTest::newRow("weight 501 is bold") << u"Sans Serif,9,-1,5,501,0,0,0,0,0,0,0,0,0,0,1"_s << true << false;
        QTest::newRow("weight 600 is bold") << u"Sans Serif,9,-1,5,600,0,0,0,0,0,0,0,0,0,0,1"_s << true << false;
        QTest::newRow("weight 700 italic") << u"Sans Serif,9,-1,5,700,1,0,0,0,0,0,0,0,0,0,1"_s << true << true;
        QTest::newRow("oblique counts as italic") << u"Sans Serif,9,-1,5,400,2,0,0,0,0,0,0,0,0,0,1"_s << false << true;
        // The shorter strings use the older weight scale, where 75 is bold and 50 is normal.
        // Compared unconverted with the limit of 500, 75 would wrongly count as not bold.
        QTest::newRow("legacy bold") << u"Sans Serif,9,-1,5,75,0,0,0,0,0"_s << true << false;
        QTest::newRow("legacy normal italic") << u"Sans Serif,9,-1,5,50,1,0,0,0,0"_s << false << true;
        // A string that can't be parsed gives neither bold nor italic, and the other fields must
        // still be read.
        QTest::newRow("unreadable font string") << u"nonsense"_s << false << false;
    }

    void fromOmbrelFields()
    {
        QFETCH(QString, font);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        // Capturing by reference is fine because storageTag() calls the lambda before it returns.
        const Ombrel::Tag stored = storageTag(u"Work"_s, [&](Ombrel::TagAttribute *attr) {
            attr->setFont(font);
            attr->setIconName(u"folder-red"_s);
            attr->setInToolbar(true);
            attr->setShortcut(u"Ctrl+Shift+W"_s);
            attr->setTextColor(QColor(0x11, 0x22, 0x33));
            attr->setPriority(4);
        });
        const Tag::Ptr tag = Tag::fromOmbrel(stored);
        QCOMPARE(tag->tagName, u"Work"_s);
        QCOMPARE(tag->name(), u"Work"_s);
        QCOMPARE(tag->id(), 17);
        QCOMPARE(tag->isBold, bold);
        QCOMPARE(tag->isItalic, italic);
        QCOMPARE(tag->iconName, u"folder-red"_s);
        QVERIFY(tag->inToolbar);
        QCOMPARE(tag->shortcut, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
        QCOMPARE(tag->textColor, QColor(0x11, 0x22, 0x33));
        // The attribute was given no background, so the colour must stay invalid instead of taking
        // on some default.
        QVERIFY(!tag->backgroundColor.isValid());
        QCOMPARE(tag->priority, 4);
        QVERIFY(!tag->isImmutable);
        QCOMPARE(tag->tag(), stored);
    }

    // An attribute with an empty icon name must not wipe out the default icon.
    void emptyIconKeepsDefault()
    {
        const Tag::Ptr tag = Tag::fromOmbrel(storageTag(u"Work"_s, [](Ombrel::TagAttribute *attr) {
            attr->setIconName(QString());
        }));
        QCOMPARE(tag->iconName, u"mail-tagged"_s);
    }

    void save_data()
    {
        // The flags add up: 1 writes the text colour, 2 the background, 4 the font, so 7 is all
        // three.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QColor>("storedText");
        QTest::addColumn<QColor>("storedBackground");
        QTest::addColumn<QString>("fontWritten"); // "keep": the earlier string stays; else "weight,style"

        const QColor red(Qt::red);
        const QColor blue(Qt::blue);
        const QColor none;
        // Colours and font differ when their flag is missing: the colours are cleared, though both
        // the tag and the attribute had some, but the font string stays.
        QTest::newRow("no flags clears colours, keeps font") << 0 << red << blue << true << false << none << none << u"keep"_s;
        QTest::newRow("text colour only") << 1 << red << blue << false << false << red << none << u"keep"_s;
        QTest::newRow("background only") << 2 << red << blue << false << false << none << blue << u"keep"_s;
        // The flag is set but the colour is invalid, so the stored green is cleared, not kept.
        QTest::newRow("text flag, invalid colour") << 1 << none << blue << false << false << none << none << u"keep"_s;
        // The expected font is written as weight and style: bold gives 700, otherwise 400.
        QTest::newRow("all flags, bold") << 7 << red << blue << true << false << red << blue << u"700,normal"_s;
        QTest::newRow("all flags, italic") << 7 << red << none << false << true << red << none << u"400,italic"_s;
        QTest::newRow("font only, bold italic") << 4 << red << blue << true << true << none << none << u"700,italic"_s;
        QTest::newRow("font only, plain") << 4 << none << none << false << false << none << none << u"400,normal"_s;
    }

    void save()
    {
        QFETCH(int, flags);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QColor, storedText);
        QFETCH(QColor, storedBackground);
        QFETCH(QString, fontWritten);

        // Bold and italic on purpose: in the row "text colour only" the tag is neither, so finding
        // this string afterwards proves the font was not written.
        const QString earlierFont = u"Serif,12,-1,5,700,1,0,0,0,0,0,0,0,0,0,1"_s;
        const Tag::Ptr tag = Tag::fromOmbrel(storageTag(u"Work"_s, [&](Ombrel::TagAttribute *attr) {
            // Green and yellow occur in no row, so a colour left over from the stored tag can't be
            // mistaken for one that was written.
            attr->setTextColor(Qt::green);
            attr->setBackgroundColor(Qt::yellow);
            attr->setFont(earlierFont);
        }));
        tag->textColor = text;
        tag->backgroundColor = background;
        tag->isBold = bold;
        tag->isItalic = italic;
        // Name, icon, shortcut, toolbar and priority have no flag; they must be written in every
        // row, including the one with flags 0.
        tag->tagName = u"Work renamed"_s;
        tag->iconName = u"flag"_s;
        tag->shortcut = QKeySequence(Qt::CTRL | Qt::Key_1);
        tag->inToolbar = true;
        tag->priority = 3;

        const Ombrel::Tag saved = tag->saveToOmbrel(Tag::SaveFlags(flags));
        // Id, gid and type have to survive the save, because they tie the result to the stored tag
        // it came from.
        QCOMPARE(saved.id(), 17);
        QCOMPARE(saved.gid(), QByteArray("2b1c7a56-6e0d-4d55-9c8e-2f1e5b1a0c33"));
        QCOMPARE(saved.type(), QByteArray(Ombrel::Tag::GENERIC));
        const auto *attr = saved.attribute<Ombrel::TagAttribute>();
        QVERIFY(attr);
        QCOMPARE(attr->displayName(), u"Work renamed"_s);
        QCOMPARE(attr->iconName(), u"flag"_s);
        QCOMPARE(attr->shortcut(), u"Ctrl+1"_s);
        QVERIFY(attr->inToolbar());
        QCOMPARE(attr->priority(), 3);
        QCOMPARE(attr->textColor(), storedText);
        QCOMPARE(attr->backgroundColor(), storedBackground);
        if (fontWritten == u"keep"_s) {
            QCOMPARE(attr->font(), earlierFont);
        } else {
            // Parsed instead of compared as text, since the rest of the string depends on the
            // application font.
            QFont font;
            QVERIFY(font.fromString(attr->font()));
            const QString form = QString::number(font.weight()) + u','
                + (font.style() == QFont::StyleNormal ? u"normal"_s : u"italic"_s);
            QCOMPARE(form, fontWritten);
            // A written font starts from the application font, so the earlier family "Serif" is
            // not carried over.
            QCOMPARE(font.family(), QGuiApplication::font().family());
        }
    }

    // A tag that was never stored gets a new gid on each save, while a stored one keeps its own.
    void gid()
    {
        const Tag::Ptr fresh = Tag::createDefaultTag(u"New"_s);
        const Ombrel::Tag first = fresh->saveToOmbrel(Tag::TextColor | Tag::BackgroundColor | Tag::Font);
        // Saved again without flags: the gid doesn't depend on them, and the one from the first
        // save isn't remembered.
        const Ombrel::Tag second = fresh->saveToOmbrel({});
        QCOMPARE(first.gid().size(), 36);
        QVERIFY2(gidForm.match(QString::fromLatin1(first.gid())).hasMatch(), first.gid().constData());
        QVERIFY(gidForm.match(QString::fromLatin1(second.gid())).hasMatch());
        QVERIFY(first.gid() != second.gid());
        // The result has a gid but no valid id yet; throughTheStore() shows that creating it in
        // the store supplies one.
        QVERIFY(!first.isValid());
        QCOMPARE(first.type(), QByteArray(Ombrel::Tag::GENERIC));
        // The value itself is unchanged: still no stored tag.
        QVERIFY(fresh->tag().gid().isEmpty());
        QVERIFY(fresh->name().isEmpty());

        Ombrel::Tag plain = storageTag(u"System"_s);
        // The type PLAIN is what makes a tag immutable, and saving must not turn it into GENERIC.
        plain.setType(Ombrel::Tag::PLAIN);
        const Tag::Ptr immutable = Tag::fromOmbrel(plain);
        QVERIFY(immutable->isImmutable);
        const Ombrel::Tag savedPlain = immutable->saveToOmbrel({});
        QCOMPARE(savedPlain.type(), QByteArray(Ombrel::Tag::PLAIN));
        QCOMPARE(savedPlain.gid(), plain.gid());
    }

    void throughTheStore()
    {
        // The count of tags is checked at the end, so tags left by other tests have to go first.
        Ombrel::Store::instance()->reset();
        const Tag::Ptr tag = Tag::createDefaultTag(u"Follow up"_s);
        tag->textColor = QColor(0x80, 0, 0);
        tag->backgroundColor = QColor(0xff, 0xee, 0xdd);
        tag->isItalic = true;
        tag->iconName = u"flag-red"_s;
        tag->shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F);
        tag->inToolbar = true;
        tag->priority = 2;

        auto *create = new Ombrel::TagCreateJob(tag->saveToOmbrel(Tag::TextColor | Tag::BackgroundColor | Tag::Font));
        QVERIFY2(create->exec(), qPrintable(create->errorString()));
        // Carries the id the store assigned. The local tag isn't updated, so the fetch has to
        // start from this copy.
        const Ombrel::Tag created = create->tag();
        QVERIFY(created.isValid());

        auto *fetch = new Ombrel::TagFetchJob(created);
        // Name, colours and font are read from the display attribute, so the attributes have to be
        // fetched too.
        fetch->fetchScope().fetchAllAttributes();
        QVERIFY(fetch->exec());
        QCOMPARE(fetch->tags().size(), 1);
        const Tag::Ptr read = Tag::fromOmbrel(fetch->tags().constFirst());
        // Equal although one has a stored tag behind it and the other has none.
        QCOMPARE(*read, *tag);
        QCOMPARE(read->name(), u"Follow up"_s);
        QCOMPARE(read->id(), created.id());

        // Changed and written back: the same stored tag is modified.
        read->priority = 9;
        // An invalid colour together with its flag removes the stored background.
        read->backgroundColor = QColor();
        // The font flag is left out on purpose, so the italic font string has to survive this
        // write.
        auto *modify = new Ombrel::TagModifyJob(read->saveToOmbrel(Tag::TextColor | Tag::BackgroundColor));
        QVERIFY(modify->exec());
        const Ombrel::Tag::List all = Ombrel::Store::instance()->tags();
        // Still one tag: the kept id made the job change the stored tag instead of adding a
        // second.
        QCOMPARE(all.size(), 1);
        const Tag::Ptr again = Tag::fromOmbrel(all.constFirst());
        QCOMPARE(*again, *read);
        QVERIFY(again->isItalic); // the font string was kept
    }

    void order_data()
    {
        QTest::addColumn<int>("priority1");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<int>("priority2");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<bool>("less");     // compare(1, 2)
        QTest::addColumn<bool>("nameLess"); // compareName(1, 2)
        // Priority comes before the name: -1 sorts before 0 although Zed follows Alpha, so
        // compare() is true and compareName() false.
        QTest::newRow("priority -1 before 0") << -1 << u"Zed"_s << 0 << u"Alpha"_s << true << false;
        QTest::newRow("priority 0 after -1") << 0 << u"Alpha"_s << -1 << u"Zed"_s << false << true;
        // With equal priorities the name decides, and case counts: W (0x57) comes before w (0x77).
        QTest::newRow("equal priority, upper case first") << 1 << u"Work"_s << 1 << u"work"_s << true << true;
        QTest::newRow("equal priority, lower case second") << 1 << u"work"_s << 1 << u"Work"_s << false << false;
        // Neither tag is less than the other, as std::sort requires of a comparison.
        QTest::newRow("equal tags") << 2 << u"Same"_s << 2 << u"Same"_s << false << false;
        // Z is U+005A and Ä is U+00C4, so Zebra comes first. A locale-aware comparison would
        // usually put Ärger first.
        QTest::newRow("non-ASCII by code unit") << 0 << u"Zebra"_s << 0 << u"Ärger"_s << true << true;
    }

    void order()
    {
        QFETCH(int, priority1);
        QFETCH(QString, name1);
        QFETCH(int, priority2);
        QFETCH(QString, name2);
        QFETCH(bool, less);
        QFETCH(bool, nameLess);
        const Tag::Ptr a = Tag::createDefaultTag(name1);
        a->priority = priority1;
        const Tag::Ptr b = Tag::createDefaultTag(name2);
        b->priority = priority2;
        QCOMPARE(Tag::compare(a, b), less);
        QCOMPARE(Tag::compareName(a, b), nameLess);
    }

    // The first three rows must stay equal: the immutable flag and the stored tag behind the value
    // are not part of the comparison. A difference in any of the other fields listed is enough to
    // make tags unequal.
    void equality_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("nothing") << u""_s << true;
        QTest::newRow("immutable flag") << u"immutable"_s << true;
        QTest::newRow("stored tag") << u"stored"_s << true;
        QTest::newRow("name") << u"name"_s << false;
        QTest::newRow("text colour") << u"text"_s << false;
        QTest::newRow("background colour") << u"background"_s << false;
        QTest::newRow("bold") << u"bold"_s << false;
        QTest::newRow("italic") << u"italic"_s << false;
        QTest::newRow("icon") << u"icon"_s << false;
        QTest::newRow("toolbar") << u"toolbar"_s << false;
        QTest::newRow("shortcut") << u"shortcut"_s << false;
        QTest::newRow("priority") << u"priority"_s << false;
    }

    // Starts from two tags read from identical storage tags and changes one thing in the second. A
    // new row needs its own branch here, since a word that matches none leaves the tags equal.
    void equality()
    {
        QFETCH(QString, change);
        QFETCH(bool, equal);
        const Tag::Ptr a = Tag::fromOmbrel(storageTag(u"Work"_s));
        Tag::Ptr b = Tag::fromOmbrel(storageTag(u"Work"_s));
        if (change == u"immutable"_s) {
            b->isImmutable = true;
        } else if (change == u"stored"_s) {
            Ombrel::Tag other = storageTag(u"Work"_s);
            other.setId(99);
            const Tag::Ptr fromOther = Tag::fromOmbrel(other);
            // Makes sure the two really have different ids (99 and 17); otherwise the row would
            // prove nothing.
            QVERIFY(fromOther->id() != a->id());
            b = fromOther;
        } else if (change == u"name"_s) {
            // Differs in case only, which is enough for inequality.
            b->tagName = u"work"_s;
        } else if (change == u"text"_s) {
            b->textColor = Qt::red;
        } else if (change == u"background"_s) {
            b->backgroundColor = Qt::red;
        } else if (change == u"bold"_s) {
            b->isBold = true;
        } else if (change == u"italic"_s) {
            b->isItalic = true;
        } else if (change == u"icon"_s) {
            b->iconName = u"flag"_s;
        } else if (change == u"toolbar"_s) {
            b->inToolbar = true;
        } else if (change == u"shortcut"_s) {
            b->shortcut = QKeySequence(Qt::Key_F5);
        } else if (change == u"priority"_s) {
            b->priority = 0;
        }
        QCOMPARE(*a == *b, equal);
        // Both operators are checked, so they can't drift apart.
        QCOMPARE(*a != *b, !equal);
    }
};

TRAVIK_TEST_MAIN(TagTest)

#include "tagtest.moc"
