#pragma once

#include "travik_export.h"

#include "zvconfig/zvconfiggroup.h"

#include <QString>

#include <memory>

namespace Travik
{
/**
 * Read access to the configuration file of one storage-service resource:
 * "<resource identifier>rc" in the generic configuration location, with the
 * global and system defaults below it. The file belongs to the resource and
 * is never written; a missing file reads as empty.
 */
class TRAVIK_EXPORT ResourceReadConfigFile
{
public:
    explicit ResourceReadConfigFile(const QString &resourceName);
    ~ResourceReadConfigFile();
    ResourceReadConfigFile(const ResourceReadConfigFile &) = delete;
    ResourceReadConfigFile &operator=(const ResourceReadConfigFile &) = delete;

    ZvConfigGroup group(const QString &name) const;

private:
    class ResourceReadConfigFilePrivate;
    std::unique_ptr<ResourceReadConfigFilePrivate> const d;
};
}
