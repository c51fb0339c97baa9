#include "nucra/nucrasettings.h"

#include <QtCore/qapplicationstatic.h>

#include <memory>

namespace
{
// The process-wide settings; they end with the application. resetSelf()
// deletes them and the next self() makes new ones.
struct SettingsHolder {
    std::unique_ptr<Nucra::NucraSettings> settings;
};
Q_APPLICATION_STATIC(SettingsHolder, s_settings)
}

Nucra::NucraSettings::NucraSettings(QObject *parent)
    : QObject(parent)
{
}

Nucra::NucraSettings *Nucra::NucraSettings::self()
{
    std::unique_ptr<NucraSettings> &settings = s_settings->settings;
    if (!settings) {
        settings.reset(new NucraSettings());
    }
    return settings.get();
}

void Nucra::NucraSettings::resetSelf()
{
    s_settings->settings.reset();
}

bool Nucra::NucraSettings::useDefaultFonts() const
{
    return m_useDefaultFonts;
}

void Nucra::NucraSettings::setUseDefaultFonts(bool use)
{
    if (m_useDefaultFonts != use) {
        m_useDefaultFonts = use;
        Q_EMIT useDefaultFontsChanged(use);
    }
}
