#pragma once

#include <QString>

namespace Halvex::Util
{
// True when the agent identifier names an IMAP resource instance
// ("ombrel_imap_resource", "ombrel_imap_resource_3", ...).
bool isImapResource(const QString &identifier);
}
