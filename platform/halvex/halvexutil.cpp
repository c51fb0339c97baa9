#include "halvex/halvexutil.h"

namespace Halvex::Util
{
bool isImapResource(const QString &identifier)
{
    return identifier.startsWith(QLatin1String("ombrel_imap_resource"));
}
}
