/*
 * Builds settings paths below the home directory, checks which of them exist, and parses
 * Mozilla-style profile lists. One Mailer constant per program feeds both settingsPath() and
 * nameIfPresent(), and a macro turns that constant into the two static methods of the program's
 * class. The three classes with profiles share a single parser. Nothing is cached, so a presence
 * check or a profile list reflects the disk at the time of the call.
 */
#include "brekko/mailerlocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
struct Mailer {
    const char *name;
    // Relative to the home directory, without a slash at either end, since the code that builds
    // the path puts in the separators.
    const char *relativePath;
};

// With the home directory /home/user, evolution2 gives "/home/user/.evolution/".
QString settingsPath(const Mailer &mailer)
{
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(mailer.relativePath) + QLatin1Char('/');
}

QString nameIfPresent(const Mailer &mailer)
{
    // A plain file at this path does not count as the program being present.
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

// profiles.ini is a few hundred bytes; a larger file is not one.
constexpr qint64 kMaximumProfilesIniSize = 1024 * 1024;

// Works in two steps: it collects the sections with their keys, then picks profiles and the
// default. By the second step every section is complete, so the order of keys within a section
// does not matter.
QMap<QString, QString> listMozillaProfiles(QString &currentProfile, const QString &settingsPath)
{
    // Cleared before anything can fail, so an early return does not leave the caller's old value
    // in place.
    currentProfile.clear();
    QMap<QString, QString> profiles;
    QFile file(QDir(settingsPath).filePath(QStringLiteral("profiles.ini")));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumProfilesIniSize) {
        return profiles;
    }
    // The read is bounded as well, so a file that grows after the size check still cannot exceed
    // the limit.
    const QString text = QString::fromUtf8(file.read(kMaximumProfilesIniSize));

    struct Section {
        QString name;
        QMap<QString, QString> values;
    };
    QList<Section> sections;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return left by CRLF line ends; without it the "]" test
        // below would fail on such files.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[Profile0]" has 10 characters, so the 8 from index 1 are kept: "Profile0".
            sections.append(Section{line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with an empty key, or one before the first section, is ignored. Only the first
        // "=" splits, so "Path=a=b" gives the value "a=b"; a key repeated within a section keeps
        // its last value.
        if (equals > 0 && !sections.isEmpty()) {
            sections.last().values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }

    QString installDefault;
    QString markedDefault;
    for (const Section &section : std::as_const(sections)) {
        if (section.name.startsWith(QLatin1String("Install"))) {
            // The first installation with a non-empty Default wins. Its path is not matched
            // against the profiles, so currentProfile may name one that is absent from the map.
            if (installDefault.isEmpty()) {
                installDefault = section.values.value(QStringLiteral("Default"));
            }
            continue;
        }
        if (!section.name.startsWith(QLatin1String("Profile"))) {
            continue;
        }
        const QString name = section.values.value(QStringLiteral("Name"));
        const QString path = section.values.value(QStringLiteral("Path"));
        // An incomplete profile is skipped before its Default key is looked at, so it cannot
        // become the default either.
        if (name.isEmpty() || path.isEmpty()) {
            continue;
        }
        // Profiles that share a name overwrite each other: the last one in the file stays.
        profiles.insert(name, path);
        if (markedDefault.isEmpty() && section.values.value(QStringLiteral("Default")) == QLatin1String("1")) {
            markedDefault = path;
        }
    }
    // With Default=Profiles/b in an installation and Default=1 on the profile at Profiles/a, the
    // result is Profiles/b.
    currentProfile = installDefault.isEmpty() ? markedDefault : installDefault;
    return profiles;
}
}

// The entry must be one of the constants above, and the class must be declared in the header with
// these two methods.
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

QMap<QString, QString> Brekko::FilterThunderbird::listProfile(QString &currentProfile, const QString &settingsPath)
{
    return listMozillaProfiles(currentProfile, settingsPath);
}

QMap<QString, QString> Brekko::FilterIcedove::listProfile(QString &currentProfile, const QString &settingsPath)
{
    return listMozillaProfiles(currentProfile, settingsPath);
}

QMap<QString, QString> Brekko::FilterSeaMonkey::listProfile(QString &currentProfile, const QString &settingsPath)
{
    return listMozillaProfiles(currentProfile, settingsPath);
}

QStringList Brekko::OtherMailerUtil::isMailerFound()
{
    QStringList found;
    for (const Mailer &mailer : otherMailers) {
        const QString path = QDir::homePath() + QLatin1Char('/') + QLatin1String(mailer.relativePath);
        // Tests for existence rather than for a directory, because the table also holds a
        // configuration file.
        if (QFileInfo::exists(path)) {
            found.append(QString::fromUtf8(mailer.name));
        }
    }
    return found;
}
