#pragma once

#include "ombrel/collection.h"

#include <QSet>

namespace Ombrel
{

class CollectionPrivate : public QSharedData
{
public:
    Collection::Id id = -1;
    QString name;
    std::shared_ptr<Collection> parent;
    QString resource;
    QString remoteId;
    Collection::Rights rights = Collection::ReadOnly;
    QStringList contentMimeTypes;
    bool isVirtual = false;
    bool enabled = true;
    CollectionStatistics statistics;
    AttributeStorage attributes;
    // Fields set since the store handed the collection out; CollectionModifyJob
    // writes only these (and the attributes the collection carries).
    QSet<QByteArray> changed;
};

} // namespace Ombrel
