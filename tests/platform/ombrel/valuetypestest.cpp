#include "ombrel/collection.h"
#include "ombrel/entitydisplayattribute.h"
#include "ombrel/item.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/tag.h"
#include "ombrel/tagattribute.h"

#include "support/testenvironment.h"

using namespace Ombrel;

namespace
{
// An attribute type the factory does not know.
class PrivateAttribute : public Attribute
{
public:
    QByteArray type() const override
    {
        return "privateattribute";
    }
    PrivateAttribute *clone() const override
    {
        return new PrivateAttribute(*this);
    }
    QByteArray serialized() const override
    {
        return value;
    }
    void deserialize(const QByteArray &data) override
    {
        value = data;
    }
    QByteArray value;
};
} // namespace

class ValueTypesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void itemWithoutPayload()
    {
        Item item(42);
        QVERIFY(!item.hasPayload<MessagePtr>());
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
        item.setTag(tag);
        QCOMPARE(item.tags().size(), 1);
        QVERIFY(item.hasTag(Tag(7)));
    }

    void urls()
    {
        QCOMPARE(Tag::fromUrl(Tag(12).url()).id(), 12);
        QCOMPARE(Collection::fromUrl(Collection(5).url()).id(), 5);
        QCOMPARE(Item::fromUrl(Item(9).url(Item::UrlWithMimeType)).id(), 9);
        QVERIFY(!Tag::fromUrl(QUrl(QStringLiteral("http://example.org/?tag=3"))).isValid());
        QVERIFY(!Collection::fromUrl(QUrl(QStringLiteral("ombrel://?collection=abc"))).isValid());
    }

    // Copies own their attributes: changing one leaves the other alone.
    void attributesAreDeepCopied()
    {
        Collection original(3);
        original.attribute<EntityDisplayAttribute>(Collection::AddIfMissing)->setDisplayName(QStringLiteral("Shown"));
        Collection copy = original;
        copy.attribute<EntityDisplayAttribute>()->setDisplayName(QStringLiteral("Changed"));
        QCOMPARE(original.displayName(), QStringLiteral("Shown"));
        QCOMPARE(copy.displayName(), QStringLiteral("Changed"));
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

        const AttributeStorage rebuilt = AttributeStorage::deserialize(collection.attributeStorage().serialize());
        auto *notifier = dynamic_cast<NewMailNotifierAttribute *>(rebuilt.get("newmailnotifierattribute"));
        QVERIFY(notifier);
        QVERIFY(notifier->ignoreNewMail());
        QVERIFY(rebuilt.get("privateattribute"));
        QVERIFY(!dynamic_cast<PrivateAttribute *>(rebuilt.get("privateattribute")));
        QCOMPARE(rebuilt.get("privateattribute")->serialized(), QByteArray("raw"));

        AttributeFactory::registerAttribute<PrivateAttribute>();
        const AttributeStorage known = AttributeStorage::deserialize(collection.attributeStorage().serialize());
        QVERIFY(dynamic_cast<PrivateAttribute *>(known.get("privateattribute")));
    }

    void tagNameComesFromAttribute()
    {
        Tag tag;
        tag.setGid("gid-1");
        QCOMPARE(tag.name(), QStringLiteral("gid-1"));
        tag.setName(QStringLiteral("Work"));
        QCOMPARE(tag.name(), QStringLiteral("Work"));
        auto *attr = tag.attribute<TagAttribute>();
        QVERIFY(attr);
        attr->setTextColor(Qt::red);
        attr->setPriority(3);
        TagAttribute copy;
        copy.deserialize(attr->serialized());
        QCOMPARE(copy.displayName(), QStringLiteral("Work"));
        QCOMPARE(copy.textColor(), QColor(Qt::red));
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
        QVERIFY((collection.rights() & 0x3f) != 0);
        collection.setRights(Collection::CanLinkItem);
        QVERIFY((collection.rights() & 0x3f) == 0);
        QCOMPARE(int(Collection::AllRights), 0x3f);
    }
};

TRAVIK_TEST_GUILESS_MAIN(ValueTypesTest)
#include "valuetypestest.moc"
