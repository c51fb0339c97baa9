#pragma once

#include "brekko/brekko_export.h"

#include <QString>
#include <QStringList>

// Where other mail programs keep their settings, and whether they are there.
//
// Each program has one settings directory below the user's home directory:
//
//   program        directory below $HOME
//   Evolution 1    evolution
//   Evolution 2    .evolution
//   Evolution 3    .local/share/evolution/mail
//   Balsa          .balsa
//   Claws Mail     .claws-mail
//   Opera          .opera/mail
//   Sylpheed       .sylpheed-2.0
//   Thunderbird    .thunderbird
//   Icedove        .icedove
//   SeaMonkey      .mozilla/seamonkey
//
// A program counts as found when its directory exists. defaultSettingsPath()
// returns the directory with a trailing "/" whether it exists or not;
// isMailerFound() returns the program's name when found, else an empty string.
namespace Brekko
{
#define BREKKO_MAILER(ClassName)                                                                                       \
    class BREKKO_EXPORT ClassName                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        static QString defaultSettingsPath();                                                                          \
        static QString isMailerFound();                                                                                \
    };

BREKKO_MAILER(FilterEvolution)
BREKKO_MAILER(FilterEvolution_v2)
BREKKO_MAILER(FilterEvolution_v3)
BREKKO_MAILER(FilterBalsa)
BREKKO_MAILER(FilterClawsMail)
BREKKO_MAILER(FilterOpera)
BREKKO_MAILER(FilterSylpheed)
BREKKO_MAILER(FilterThunderbird)
BREKKO_MAILER(FilterIcedove)
BREKKO_MAILER(FilterSeaMonkey)

#undef BREKKO_MAILER

// Mail programs that have no importer of their own:
//
//   program        settings below $HOME
//   Trojita        .config/flaska.net/trojita.conf
//   Geary          .local/share/geary
//   Mailspring     .config/Mailspring
class BREKKO_EXPORT OtherMailerUtil
{
public:
    // The names of those programs whose settings exist, in table order.
    static QStringList isMailerFound();
};
}
