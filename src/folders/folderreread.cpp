/*
 * Keeps the position among the picked ids; readNextPage() reads from it without moving it, and
 * takePage() advances it.
 */
#include "folders/folderreread_p.h"

#include "ombrel/itemjobs.h"

using namespace Travik;

FolderReread::FolderReread(const QList<Ombrel::Item::Id> &ids, qsizetype begin, qsizetype end, int pageSize)
    : m_ids(ids)
    , m_next(begin)
    , m_end(end)
    , m_pageSize(pageSize)
{
}

qsizetype FolderReread::remaining() const
{
    return m_end - m_next;
}

bool FolderReread::atEnd() const
{
    return m_next >= m_end;
}

void FolderReread::skipRest()
{
    m_next = m_end;
}

// Call only while atEnd() is false, as a picked id is needed. For id 40 the page is set after 39.
Ombrel::ItemFetchJob *FolderReread::readNextPage(const Ombrel::Collection &folder, const Ombrel::ItemFetchScope &scope, QObject *parent) const
{
    auto *fetch = new Ombrel::ItemFetchJob(folder, parent);
    fetch->setFetchScope(scope);
    // The page starts at the next picked message itself.
    fetch->setPage(m_ids.at(m_next) - 1, m_pageSize);
    return fetch;
}
