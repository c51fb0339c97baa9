#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace Travik
{
/**
 * The folders the user chose, during one import, for folder paths of the
 * imported filters that named no folder, so that each path is asked for once.
 * The filter dialog clears it before every import. Use from the GUI thread
 * only.
 */
class TRAVIK_EXPORT FilterImporterPathCache : public QObject
{
    Q_OBJECT
public:
    explicit FilterImporterPathCache(QObject *parent = nullptr);
    ~FilterImporterPathCache() override;

    // The process-wide cache, created on first use once the application
    // object exists and deleted with it.
    static FilterImporterPathCache *self();

    // Ignored for an empty path or an invalid folder; replaces an earlier
    // folder of the path.
    void insert(const QString &path, const Ombrel::Collection &folder);
    // The folder chosen for the path, or an invalid one.
    Ombrel::Collection convertedFilterPath(const QString &path) const;
    int count() const;
    void clear();

private:
    QHash<QString, Ombrel::Collection> mFilterCache;
};
}
