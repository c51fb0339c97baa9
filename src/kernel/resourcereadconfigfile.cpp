/*
 * Opens a resource's configuration by name and hands out its groups, with the config object kept
 * in the private class.
 */
#include "kernel/resourcereadconfigfile.h"

namespace Travik
{
class TRAVIK_NO_EXPORT ResourceReadConfigFile::ResourceReadConfigFilePrivate
{
public:
    explicit ResourceReadConfigFilePrivate(const QString &resourceName)
        : mConfig(resourceName + QStringLiteral("rc"), ZvConfig::FullConfig, QStandardPaths::GenericConfigLocation)
    {
        mConfig.setReadOnly(true);
    }
    ZvConfig mConfig;
};

ResourceReadConfigFile::ResourceReadConfigFile(const QString &resourceName)
    : d(std::make_unique<ResourceReadConfigFilePrivate>(resourceName))
{
}

// Defaulted here because the unique_ptr needs the complete private type to delete it.
ResourceReadConfigFile::~ResourceReadConfigFile() = default;

ZvConfigGroup ResourceReadConfigFile::group(const QString &name) const
{
    return d->mConfig.group(name);
}
}
