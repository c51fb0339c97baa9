#pragma once

#include "brekko/brekko_export.h"

#include <QMap>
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

// Thunderbird and its relatives keep several profiles under their settings
// directory, listed in its "profiles.ini":
//
//   [Profile0]                    one section per profile
//   Name=default
//   IsRelative=1                  1: Path is below the settings directory
//   Path=Profiles/abcd.default    (relative) or a full path (IsRelative=0)
//   Default=1                     the default profile of older versions
//
//   [Install4F96D1932A9F858E]     one section per installation (newer
//   Default=Profiles/efgh.default-release   versions): its default profile
//
// listProfile() reads that file below settingsPath and returns the profiles,
// name to Path as written (join a relative one to settingsPath), and sets
// currentProfile to the default profile's Path: an installation's Default=
// first, else the profile marked Default=1, else empty. A missing or
// unreadable file gives no profiles.
#define BREKKO_PROFILE_MAILER(ClassName)                                                                               \
    class BREKKO_EXPORT ClassName                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        static QString defaultSettingsPath();                                                                          \
        static QString isMailerFound();                                                                                \
        static QMap<QString, QString> listProfile(QString &currentProfile, const QString &settingsPath);                \
    };

BREKKO_PROFILE_MAILER(FilterThunderbird)
BREKKO_PROFILE_MAILER(FilterIcedove)
BREKKO_PROFILE_MAILER(FilterSeaMonkey)

#undef BREKKO_MAILER
#undef BREKKO_PROFILE_MAILER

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
