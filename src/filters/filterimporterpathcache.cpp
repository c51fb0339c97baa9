/*
 * Keeps the chosen folders in a hash behind one application-wide object, where insert() admits
 * only valid folders, so an invalid lookup result means that nothing is stored.
 */
#include "filters/filterimporterpathcache.h"

#include <QtCore/qapplicationstatic.h>

using namespace Travik;

// The process-wide cache; it ends with the application.
Q_APPLICATION_STATIC(FilterImporterPathCache, s_pathCache)

FilterImporterPathCache::FilterImporterPathCache(QObject *parent)
    : QObject(parent)
{
}

FilterImporterPathCache::~FilterImporterPathCache() = default;

FilterImporterPathCache *FilterImporterPathCache::self()
{
    return s_pathCache();
}

void FilterImporterPathCache::insert(const QString &path, const Ombrel::Collection &folder)
{
    if (path.isEmpty() || !folder.isValid()) {
        return;
    }
    mFilterCache.insert(path, folder);
}

Ombrel::Collection FilterImporterPathCache::convertedFilterPath(const QString &path) const
{
    // An unknown path yields a default-constructed collection and adds no entry, so count() stays
    // unchanged.
    return mFilterCache.value(path);
}

int FilterImporterPathCache::count() const
{
    return int(mFilterCache.size());
}

void FilterImporterPathCache::clear()
{
    mFilterCache.clear();
}
