#pragma once

#include "vistel/vistel_export.h"

#include <QtGlobal>

namespace Vistel
{
// The message viewer. Only its display-format choice is offered here.
class VISTEL_EXPORT Viewer
{
public:
    // How a message is shown: as the global setting says, as plain text,
    // as HTML, or no value chosen at all. 32-bit, so that any number read
    // from a configuration file is a defined value of the type.
    enum DisplayFormatMessage : qint32 {
        UseGlobalSetting = 0,
        Text = 1,
        Html = 2,
        Unknown = 3,
    };
};
}
