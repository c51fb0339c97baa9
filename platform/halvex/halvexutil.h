#pragma once

#include "halvex/halvex_export.h"

#include <QString>

namespace Halvex::Util
{
// True when the agent identifier names an IMAP resource instance
// ("ombrel_imap_resource", "ombrel_imap_resource_3", ...).
HALVEX_EXPORT bool isImapResource(const QString &identifier);
}
