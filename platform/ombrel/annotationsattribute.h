/*
 * Declares attributes that hold annotations as a map of byte strings. The base class owns the map
 * and its conversion to and from bytes; the two derived classes add their own type name and
 * clone(), so they differ in type and not in content.
 */
#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

#include <QMap>

namespace Ombrel
{

// Key/value annotations of an entity (item or collection).
class OMBREL_EXPORT AnnotationsAttributeBase : public Attribute
{
public:
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;
    QMap<QByteArray, QByteArray> annotations() const;
    void setAnnotations(const QMap<QByteArray, QByteArray> &annotations);

private:
    // A QMap holds one value per key and iterates in key order.
    QMap<QByteArray, QByteArray> m_annotations;
};

class OMBREL_EXPORT EntityAnnotationsAttribute : public AnnotationsAttributeBase
{
public:
    QByteArray type() const override; // "entityannotations"
    // Returns the derived type, so callers that know the class need no cast.
    EntityAnnotationsAttribute *clone() const override;
};

class OMBREL_EXPORT CollectionAnnotationsAttribute : public AnnotationsAttributeBase
{
public:
    QByteArray type() const override; // "collectionannotations"
    CollectionAnnotationsAttribute *clone() const override;
};

} // namespace Ombrel
