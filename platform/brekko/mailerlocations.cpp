#include "brekko/mailerlocations.h"

#include <QDir>
#include <QFileInfo>

namespace
{
struct Mailer {
    const char *name;
    const char *relativePath;
};

QString settingsPath(const Mailer &mailer)
{
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(mailer.relativePath) + QLatin1Char('/');
}

QString nameIfPresent(const Mailer &mailer)
{
    return QFileInfo(settingsPath(mailer)).isDir() ? QString::fromUtf8(mailer.name) : QString();
}

constexpr Mailer evolution{"Evolution 1.x", "evolution"};
constexpr Mailer evolution2{"Evolution 2.x", ".evolution"};
constexpr Mailer evolution3{"Evolution 3.x", ".local/share/evolution/mail"};
constexpr Mailer balsa{"Balsa", ".balsa"};
constexpr Mailer clawsMail{"Claws Mail", ".claws-mail"};
constexpr Mailer opera{"Opera", ".opera/mail"};
constexpr Mailer sylpheed{"Sylpheed", ".sylpheed-2.0"};
constexpr Mailer thunderbird{"Thunderbird", ".thunderbird"};
constexpr Mailer icedove{"Icedove", ".icedove"};
constexpr Mailer seaMonkey{"SeaMonkey", ".mozilla/seamonkey"};

// Programs found by a settings file or directory of their own.
constexpr Mailer otherMailers[] = {
    {"Trojita", ".config/flaska.net/trojita.conf"},
    {"Geary", ".local/share/geary"},
    {"Mailspring", ".config/Mailspring"},
};
}

#define BREKKO_MAILER_IMPL(ClassName, entry)                                                                           \
    QString Brekko::ClassName::defaultSettingsPath()                                                                   \
    {                                                                                                                  \
        return settingsPath(entry);                                                                                    \
    }                                                                                                                  \
    QString Brekko::ClassName::isMailerFound()                                                                         \
    {                                                                                                                  \
        return nameIfPresent(entry);                                                                                   \
    }

BREKKO_MAILER_IMPL(FilterEvolution, evolution)
BREKKO_MAILER_IMPL(FilterEvolution_v2, evolution2)
BREKKO_MAILER_IMPL(FilterEvolution_v3, evolution3)
BREKKO_MAILER_IMPL(FilterBalsa, balsa)
BREKKO_MAILER_IMPL(FilterClawsMail, clawsMail)
BREKKO_MAILER_IMPL(FilterOpera, opera)
BREKKO_MAILER_IMPL(FilterSylpheed, sylpheed)
BREKKO_MAILER_IMPL(FilterThunderbird, thunderbird)
BREKKO_MAILER_IMPL(FilterIcedove, icedove)
BREKKO_MAILER_IMPL(FilterSeaMonkey, seaMonkey)

QStringList Brekko::OtherMailerUtil::isMailerFound()
{
    QStringList found;
    for (const Mailer &mailer : otherMailers) {
        const QString path = QDir::homePath() + QLatin1Char('/') + QLatin1String(mailer.relativePath);
        if (QFileInfo::exists(path)) {
            found.append(QString::fromUtf8(mailer.name));
        }
    }
    return found;
}
