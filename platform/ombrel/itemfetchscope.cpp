/*
 * Stores the choices that describe what a fetch of items, collections or tags should deliver;
 * nothing here contacts the store. The scopes inherit the attribute list and add their own
 * switches, mostly as plain setters and getters. The one derived answer is effectivePayloadPart(),
 * which reduces the full-payload switch and the set of requested parts to a single part name.
 */
#include "ombrel/itemfetchscope.h"
#include "ombrel/messageflags.h"

namespace Ombrel
{

// A type is held once however often it is requested, and withdrawing one that was not requested
// changes nothing.
void AttributeFetchList::fetchAttribute(const QByteArray &type, bool fetch)
{
    if (fetch) {
        m_attributes.insert(type);
    } else {
        m_attributes.remove(type);
    }
}
QSet<QByteArray> AttributeFetchList::attributes() const
{
    return m_attributes;
}
// Separate from the set of names: switching it off again leaves the types added through
// fetchAttribute() in place.
void AttributeFetchList::fetchAllAttributes(bool fetch)
{
    m_all = fetch;
}
bool AttributeFetchList::allAttributes() const
{
    return m_all;
}

// Independent of m_parts: switching this off does not withdraw a body requested through
// fetchPayloadPart().
void ItemFetchScope::fetchFullPayload(bool fetch)
{
    m_full = fetch;
}
bool ItemFetchScope::fullPayload() const
{
    return m_full;
}
void ItemFetchScope::fetchPayloadPart(const QByteArray &part, bool fetch)
{
    if (fetch) {
        m_parts.insert(part);
    } else {
        m_parts.remove(part);
    }
}
QSet<QByteArray> ItemFetchScope::payloadParts() const
{
    return m_parts;
}
QByteArray ItemFetchScope::effectivePayloadPart() const
{
    // The tests run from the largest part to the smallest and the first match wins: Envelope and
    // Header together give Header, and adding Body or the full-payload switch gives Body.
    if (m_full || m_parts.contains(MessagePart::Body)) {
        return MessagePart::Body;
    }
    if (m_parts.contains(MessagePart::Header)) {
        return MessagePart::Header;
    }
    if (m_parts.contains(MessagePart::Envelope)) {
        return MessagePart::Envelope;
    }
    // Other part names stay visible in payloadParts() but do not count here.
    return {};
}
void ItemFetchScope::setAncestorRetrieval(AncestorRetrieval retrieval)
{
    m_ancestors = retrieval;
}
ItemFetchScope::AncestorRetrieval ItemFetchScope::ancestorRetrieval() const
{
    return m_ancestors;
}
void ItemFetchScope::setFetchModificationTime(bool fetch)
{
    m_modificationTime = fetch;
}
bool ItemFetchScope::fetchModificationTime() const
{
    return m_modificationTime;
}
void ItemFetchScope::setFetchRemoteIdentification(bool fetch)
{
    m_remoteId = fetch;
}
bool ItemFetchScope::fetchRemoteIdentification() const
{
    return m_remoteId;
}
void ItemFetchScope::setFetchTags(bool fetch)
{
    m_tags = fetch;
}
bool ItemFetchScope::fetchTags() const
{
    return m_tags;
}
void ItemFetchScope::setCacheOnly(bool cacheOnly)
{
    m_cacheOnly = cacheOnly;
}
bool ItemFetchScope::cacheOnly() const
{
    return m_cacheOnly;
}

void CollectionFetchScope::setIncludeStatistics(bool include)
{
    m_statistics = include;
}
bool CollectionFetchScope::includeStatistics() const
{
    return m_statistics;
}
void CollectionFetchScope::setAncestorRetrieval(AncestorRetrieval retrieval)
{
    m_ancestors = retrieval;
}
CollectionFetchScope::AncestorRetrieval CollectionFetchScope::ancestorRetrieval() const
{
    return m_ancestors;
}
void CollectionFetchScope::setContentMimeTypes(const QStringList &mimeTypes)
{
    m_mimeTypes = mimeTypes;
}
QStringList CollectionFetchScope::contentMimeTypes() const
{
    return m_mimeTypes;
}
void CollectionFetchScope::setResource(const QString &resource)
{
    m_resource = resource;
}
QString CollectionFetchScope::resource() const
{
    return m_resource;
}

void TagFetchScope::setFetchIdOnly(bool idOnly)
{
    m_idOnly = idOnly;
}
bool TagFetchScope::fetchIdOnly() const
{
    return m_idOnly;
}

} // namespace Ombrel
