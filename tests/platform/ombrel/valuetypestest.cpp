/*
 * Exercises the value classes of the store library (items, tags, collections and the attributes
 * hung on them) in memory, with no job run and no application window. The attribute slots carry
 * the weight: they send attributes through copying, clone(), serialized() and deserialize(), and
 * compare the stored bytes or the dynamic type at the far end. PrivateAttribute stands in for a
 * class the factory has not been told about. Qt Test runs the slots in declaration order, and
 * factoryRoundTrip() registers that class for the rest of the process, so a slot placed after it
 * finds the type known.
 */
#include "ombrel/annotationsattribute.h"
#include "ombrel/collection.h"
#include "ombrel/collectionquotaattribute.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/item.h"
#include "ombrel/mdnstateattribute.h"
#include "ombrel/messagefolderattribute.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/specialmailcollections.h"
#include "ombrel/tag.h"
#include "ombrel/tagattribute.h"

#include "support/testenvironment.h"

#include <limits>
#include <memory>

using namespace Ombrel;

namespace
{
// An attribute type the factory does not know.
class PrivateAttribute : public Attribute
{
public:
    // The same string is used in factoryRoundTrip() to look the attribute up in the storage, so
    // the two must change together.
    QByteArray type() const override
    {
        return "privateattribute";
    }
    // The copy constructor takes value along; a field added here is cloned without further code.
    PrivateAttribute *clone() const override
    {
        return new PrivateAttribute(*this);
    }
    QByteArray serialized() const override
    {
        return value;
    }
    // Exact inverse of serialized(): the bytes are taken over unparsed, so both a raw holder and
    // this class give back "raw".
    void deserialize(const QByteArray &data) override
    {
        value = data;
    }
    QByteArray value;
};
} // namespace

// Lets the data table of cloneKeepsEveryStoredField() hold attributes in a column, which QTest
// stores as metatype values.
Q_DECLARE_METATYPE(std::shared_ptr<Ombrel::Attribute>)

class ValueTypesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void itemWithoutPayload()
    {
        Item item(42);
        QVERIFY(!item.hasPayload<MessagePtr>());
        // Asking for a payload that is not there must give a null pointer, not an exception or a
        // crash.
        QVERIFY(item.payload<MessagePtr>() == nullptr);
        QVERIFY(item.payloadPart().isEmpty());
    }

    void itemFlagsAndTags()
    {
        Item item(1);
        item.setFlag("\\SEEN");
        QVERIFY(item.hasFlag("\\SEEN"));
        item.clearFlag("\\SEEN");
        QVERIFY(item.flags().isEmpty());
        const Tag tag(7);
        item.setTag(tag);
        // Tags behave as a set: the second setTag() with id 7 leaves the count at 1.
        item.setTag(tag);
        QCOMPARE(item.tags().size(), 1);
        // A newly built Tag(7) must match, so the lookup goes by value and not by object.
        QVERIFY(item.hasTag(Tag(7)));
    }

    void urls()
    {
        QCOMPARE(Tag::fromUrl(Tag(12).url()).id(), 12);
        QCOMPARE(Collection::fromUrl(Collection(5).url()).id(), 5);
        QCOMPARE(Item::fromUrl(Item(9).url(Item::UrlWithMimeType)).id(), 9);
        // A number in the query is not enough: the scheme is wrong here, while the next line has
        // the right scheme but an id that is no number.
        QVERIFY(!Tag::fromUrl(QUrl(QStringLiteral("http://example.org/?tag=3"))).isValid());
        QVERIFY(!Collection::fromUrl(QUrl(QStringLiteral("ombrel://?collection=abc"))).isValid());
    }

    // Copies own their attributes: changing one leaves the other alone.
    void attributesAreDeepCopied()
    {
        Collection original(3);
        original.attribute<EntityDisplayAttribute>(Collection::AddIfMissing)->setDisplayName(QStringLiteral("Shown"));
        Collection copy = original;
        // No AddIfMissing here: the copy must already have brought its attribute along, or this
        // would dereference null.
        copy.attribute<EntityDisplayAttribute>()->setDisplayName(QStringLiteral("Changed"));
        QCOMPARE(original.displayName(), QStringLiteral("Shown"));
        QCOMPARE(copy.displayName(), QStringLiteral("Changed"));
        // Removal is checked apart from modification, since a shared container would lose the
        // entry in both collections.
        copy.removeAttribute<EntityDisplayAttribute>();
        QVERIFY(!copy.hasAttribute<EntityDisplayAttribute>());
        QVERIFY(original.hasAttribute<EntityDisplayAttribute>());
    }

    // The factory rebuilds known types by name; unknown ones stay raw bytes
    // that typed access does not hand out as the wrong class.
    void factoryRoundTrip()
    {
        Collection collection(1);
        collection.attribute<NewMailNotifierAttribute>(Collection::AddIfMissing)->setIgnoreNewMail(true);
        auto *priv = new PrivateAttribute;
        priv->value = "raw";
        collection.addAttribute(priv);

        // This has to run before the registration below, because it checks what the factory makes
        // of a name it cannot resolve.
        const AttributeStorage rebuilt = AttributeStorage::deserialize(collection.attributeStorage().serialize());
        auto *notifier = dynamic_cast<NewMailNotifierAttribute *>(rebuilt.get("newmailnotifierattribute"));
        QVERIFY(notifier);
        QVERIFY(notifier->ignoreNewMail());
        QVERIFY(rebuilt.get("privateattribute"));
        // The entry exists under its name, yet the cast must fail: a static cast in typed access
        // would otherwise treat a raw holder as PrivateAttribute.
        QVERIFY(!dynamic_cast<PrivateAttribute *>(rebuilt.get("privateattribute")));
        QCOMPARE(rebuilt.get("privateattribute")->serialized(), QByteArray("raw"));

        AttributeFactory::registerAttribute<PrivateAttribute>();
        // The same collection is serialized again; only the registration differs, so it alone
        // accounts for the cast now succeeding.
        const AttributeStorage known = AttributeStorage::deserialize(collection.attributeStorage().serialize());
        QVERIFY(dynamic_cast<PrivateAttribute *>(known.get("privateattribute")));
    }

    // Collections and items copy their attributes through clone(), so a
    // clone must keep every stored field, also values away from the defaults.
    void cloneKeepsEveryStoredField_data()
    {
        // Each row sets fields to values other than their defaults. A clone that dropped a field
        // left at its default would still compare equal, so a new field needs a value here too.
        QTest::addColumn<std::shared_ptr<Attribute>>("attribute");

        // The explicit length counts the leading zero byte: zero, 0xff, a blank and "raw" make 6.
        // Without it the array would end at the zero byte and be empty.
        QTest::newRow("unknown type, raw bytes") << std::shared_ptr<Attribute>(new DefaultAttribute("x-private", QByteArray("\0\xff raw", 6)));
        auto display = std::make_shared<EntityDisplayAttribute>();
        display->setDisplayName(QStringLiteral("Éingang ✉"));
        display->setIconName(QStringLiteral("mail-folder-inbox"));
        display->setActiveIconName(QStringLiteral("mail-folder-open"));
        display->setBackgroundColor(QColor(1, 2, 3, 4));
        QTest::newRow("display") << std::shared_ptr<Attribute>(display);
        auto notifier = std::make_shared<NewMailNotifierAttribute>();
        notifier->setIgnoreNewMail(true);
        QTest::newRow("new-mail notifier") << std::shared_ptr<Attribute>(notifier);
        QTest::newRow("disposition state") << std::shared_ptr<Attribute>(new MDNStateAttribute(MDNStateAttribute::MDNFailed));
        auto outbound = std::make_shared<MessageFolderAttribute>();
        outbound->setOutboundFolder(true);
        QTest::newRow("message folder") << std::shared_ptr<Attribute>(outbound);
        auto entityNotes = std::make_shared<EntityAnnotationsAttribute>();
        // An empty key and a value of one zero byte catch a format that relies on terminators or
        // skips empty parts.
        entityNotes->setAnnotations({{"/shared/comment", "ä"}, {"", QByteArray(1, '\0')}});
        QTest::newRow("entity annotations") << std::shared_ptr<Attribute>(entityNotes);
        auto folderNotes = std::make_shared<CollectionAnnotationsAttribute>();
        folderNotes->setAnnotations({{"/vendor/x", "1"}});
        QTest::newRow("collection annotations") << std::shared_ptr<Attribute>(folderNotes);
        QTest::newRow("quota at the limits") << std::shared_ptr<Attribute>(
            new CollectionQuotaAttribute(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
        auto tag = std::make_shared<TagAttribute>();
        tag->setDisplayName(QStringLiteral("Wichtig ★"));
        tag->setIconName(QStringLiteral("flag"));
        tag->setInToolbar(true);
        tag->setShortcut(QStringLiteral("Ctrl+1"));
        tag->setTextColor(Qt::red);
        // Fully transparent black is a valid colour and must not come back as an unset one.
        tag->setBackgroundColor(QColor(0, 0, 0, 0));
        tag->setFont(QStringLiteral("Serif,12,-1,5,700,1,0,0,0,0"));
        tag->setPriority(std::numeric_limits<int>::min());
        QTest::newRow("tag") << std::shared_ptr<Attribute>(tag);
        QTest::newRow("special collection") << std::shared_ptr<Attribute>(new SpecialCollectionAttribute("trash"));
    }
    void cloneKeepsEveryStoredField()
    {
        QFETCH(std::shared_ptr<Attribute>, attribute);
        const std::unique_ptr<Attribute> copy(attribute->clone());
        QCOMPARE(copy->type(), attribute->type());
        QCOMPARE(copy->serialized(), attribute->serialized());
        // typeid looks through references to the dynamic type; applied to the pointers it would
        // compare the same static type. This catches a clone() inherited from a base class, whose
        // bytes could still match.
        const Attribute &copied = *copy;
        const Attribute &original = *attribute;
        QVERIFY(typeid(copied) == typeid(original));

        // And the stored form reads back into the same record.
        const std::unique_ptr<Attribute> read(AttributeFactory::createAttribute(attribute->type()));
        // The factory gets only the type name, so everything compared next must come from the
        // bytes.
        read->deserialize(attribute->serialized());
        QCOMPARE(read->serialized(), attribute->serialized());
    }

    void tagNameComesFromAttribute()
    {
        Tag tag;
        tag.setGid("gid-1");
        // With no name set, the gid serves as the name.
        QCOMPARE(tag.name(), QStringLiteral("gid-1"));
        tag.setName(QStringLiteral("Work"));
        QCOMPARE(tag.name(), QStringLiteral("Work"));
        // setName() has created the attribute, so it is found without asking for it to be added.
        auto *attr = tag.attribute<TagAttribute>();
        QVERIFY(attr);
        attr->setTextColor(Qt::red);
        attr->setPriority(3);
        TagAttribute copy;
        copy.deserialize(attr->serialized());
        QCOMPARE(copy.displayName(), QStringLiteral("Work"));
        QCOMPARE(copy.textColor(), QColor(Qt::red));
        // The background was never set, and must read back as unset rather than as some default
        // colour.
        QVERIFY(!copy.backgroundColor().isValid());
        QCOMPARE(copy.priority(), 3);
        tag.setType(Tag::PLAIN);
        QVERIFY(tag.isImmutable());
        tag.setType(Tag::GENERIC);
        QVERIFY(!tag.isImmutable());
    }

    void rights()
    {
        Collection collection(1);
        collection.setRights(Collection::CanCreateCollection | Collection::CanLinkItem);
        // The mask 0x3f covers the six lowest bits, the value of AllRights. CanLinkItem lies
        // outside it, as the next check shows, so the non-zero result here comes from
        // CanCreateCollection alone.
        QVERIFY((collection.rights() & 0x3f) != 0);
        collection.setRights(Collection::CanLinkItem);
        QVERIFY((collection.rights() & 0x3f) == 0);
        QCOMPARE(int(Collection::AllRights), 0x3f);
    }
};

TRAVIK_TEST_GUILESS_MAIN(ValueTypesTest)
#include "valuetypestest.moc"
