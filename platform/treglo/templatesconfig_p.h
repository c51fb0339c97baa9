#pragma once

#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

namespace Treglo
{
// Every template setting lives in one file, one group per folder, identity
// or the global set.
inline ZvConfigGroup templatesGroup(const QString &name)
{
    const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(QStringLiteral("templatesconfigurationrc"));
    return ZvConfigGroup(config, QLatin1String("Templates #") + name);
}
}
