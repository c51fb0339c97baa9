#pragma once

#include "nucra/nucra_export.h"

#include <QString>
#include <QStringList>

namespace Nucra::StringUtil
{
// True when address is one of the addresses in the list's entries (each
// entry may hold several comma-separated addresses with display names);
// addresses compare without case.
NUCRA_EXPORT bool addressIsInAddressList(const QString &address, const QStringList &addresses);
}
