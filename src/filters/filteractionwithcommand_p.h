#pragma once

#include "travik_tests_export_p.h"

#include <QStringList>

namespace Travik
{
// The shell the command actions run their text with, as the program and the
// arguments that go before "-c"; an empty list restores /bin/sh. Tests run
// the same actions under bash in its POSIX mode, which other systems install
// as /bin/sh.
TRAVIK_TESTS_EXPORT void setCommandShellForTests(const QStringList &shell);
}
