#pragma once

#include "ombrel/ombrel_export.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

namespace Ombrel
{

// Attribute types a fetch asks for (only the type names matter here).
class OMBREL_EXPORT AttributeFetchList
{
public:
    // Which ancestors a fetch fills into the parent chain of the result:
    // None gives parents that carry only their id.
    enum AncestorRetrieval {
        None,
        Parent,
        All,
    };

    template<typename T>
    void fetchAttribute(bool fetch = true)
    {
        fetchAttribute(T().type(), fetch);
    }
    void fetchAttribute(const QByteArray &type, bool fetch = true);
    QSet<QByteArray> attributes() const;
    void fetchAllAttributes(bool fetch = true);
    bool allAttributes() const;

private:
    QSet<QByteArray> m_attributes;
    bool m_all = false;
};

// What an item fetch delivers. By default an item comes without payload.
// MessagePart::Envelope and MessagePart::Header give the message headers only,
// fetchFullPayload() (or MessagePart::Body) the complete message.
class OMBREL_EXPORT ItemFetchScope : public AttributeFetchList
{
public:
    void fetchFullPayload(bool fetch = true);
    bool fullPayload() const;
    void fetchPayloadPart(const QByteArray &part, bool fetch = true);
    QSet<QByteArray> payloadParts() const;
    // The part the store delivers: the largest requested one; empty for none.
    QByteArray effectivePayloadPart() const;

    void setAncestorRetrieval(AncestorRetrieval retrieval);
    AncestorRetrieval ancestorRetrieval() const;
    void setFetchModificationTime(bool fetch);
    bool fetchModificationTime() const;
    void setFetchRemoteIdentification(bool fetch);
    bool fetchRemoteIdentification() const;
    void setFetchTags(bool fetch);
    bool fetchTags() const;
    void setCacheOnly(bool cacheOnly);
    bool cacheOnly() const;

private:
    bool m_full = false;
    QSet<QByteArray> m_parts;
    AncestorRetrieval m_ancestors = None;
    bool m_modificationTime = true;
    bool m_remoteId = true;
    bool m_tags = true;
    bool m_cacheOnly = false;
};

// What a collection fetch delivers and which collections it lists.
class OMBREL_EXPORT CollectionFetchScope : public AttributeFetchList
{
public:
    void setIncludeStatistics(bool include);
    bool includeStatistics() const;
    void setAncestorRetrieval(AncestorRetrieval retrieval);
    AncestorRetrieval ancestorRetrieval() const;
    // Only collections whose content MIME types share one with the list (empty: all).
    void setContentMimeTypes(const QStringList &mimeTypes);
    QStringList contentMimeTypes() const;
    // Only collections of that resource (empty: all).
    void setResource(const QString &resource);
    QString resource() const;

private:
    bool m_statistics = false;
    AncestorRetrieval m_ancestors = None;
    QStringList m_mimeTypes;
    QString m_resource;
};

class OMBREL_EXPORT TagFetchScope : public AttributeFetchList
{
public:
    void setFetchIdOnly(bool idOnly);
    bool fetchIdOnly() const;

private:
    bool m_idOnly = false;
};

} // namespace Ombrel
