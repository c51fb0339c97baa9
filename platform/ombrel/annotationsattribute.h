#pragma once

#include "ombrel/attribute.h"

#include <QMap>

namespace Ombrel
{

// Key/value annotations of an entity (item or collection).
class AnnotationsAttributeBase : public Attribute
{
public:
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;
    QMap<QByteArray, QByteArray> annotations() const;
    void setAnnotations(const QMap<QByteArray, QByteArray> &annotations);

private:
    QMap<QByteArray, QByteArray> m_annotations;
};

class EntityAnnotationsAttribute : public AnnotationsAttributeBase
{
public:
    QByteArray type() const override; // "entityannotations"
    EntityAnnotationsAttribute *clone() const override;
};

class CollectionAnnotationsAttribute : public AnnotationsAttributeBase
{
public:
    QByteArray type() const override; // "collectionannotations"
    CollectionAnnotationsAttribute *clone() const override;
};

} // namespace Ombrel
