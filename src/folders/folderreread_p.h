#pragma once

#include "ombrel/collection.h"
#include "ombrel/item.h"

#include <QList>

class QObject;

namespace Ombrel
{
class ItemFetchJob;
class ItemFetchScope;
}

namespace Travik
{
// Reads again, a page of the folder at a time, what a folder holds now of
// messages a job picked from it earlier, so that the job acts only on what
// is still true. It reads through the folder rather than by id: a message
// moved away or deleted meanwhile is simply not there and fails nothing,
// where a fetch by id would fail for all. Each page starts at the next
// picked message, so reading them all costs one pass over the part of the
// folder they lie in, and a page is all it holds at a time.
class FolderReread
{
public:
    // ids[begin, end) are the picked messages, in ascending id order; the
    // list must outlive this object.
    FolderReread(const QList<Ombrel::Item::Id> &ids, qsizetype begin, qsizetype end, int pageSize);

    // Picked messages not answered for by a page yet.
    [[nodiscard]] qsizetype remaining() const;
    [[nodiscard]] bool atEnd() const;
    // Gives up on the rest: they are left as they are.
    void skipRest();

    // Starts reading the page that answers for the next picked message.
    Ombrel::ItemFetchJob *readNextPage(const Ombrel::Collection &folder, const Ombrel::ItemFetchScope &scope, QObject *parent) const;

    // Walks the picked messages the page answers for (those up to its last
    // message, or all of them after a short page) and calls
    // present(index in ids, message as read) for each the folder still
    // holds; the others are gone from it. Returns how many it answered for.
    template<typename Present>
    qsizetype takePage(const Ombrel::Item::List &page, Present &&present)
    {
        const qsizetype first = m_next;
        const bool lastPage = page.size() < m_pageSize;
        auto it = page.cbegin();
        for (; m_next < m_end; ++m_next) {
            const Ombrel::Item::Id id = m_ids.at(m_next);
            if (!lastPage && id > page.constLast().id()) {
                break;
            }
            while (it != page.cend() && it->id() < id) {
                ++it;
            }
            if (it != page.cend() && it->id() == id) {
                present(m_next, *it);
            }
        }
        return m_next - first;
    }

private:
    const QList<Ombrel::Item::Id> &m_ids;
    qsizetype m_next;
    const qsizetype m_end;
    const int m_pageSize;
};
}
