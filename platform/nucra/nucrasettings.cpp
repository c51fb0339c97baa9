#include "nucra/nucrasettings.h"

#include <memory>

namespace
{
std::unique_ptr<Nucra::NucraSettings> &instance()
{
    static std::unique_ptr<Nucra::NucraSettings> settings;
    return settings;
}
}

Nucra::NucraSettings::NucraSettings(QObject *parent)
    : QObject(parent)
{
}

Nucra::NucraSettings *Nucra::NucraSettings::self()
{
    if (!instance()) {
        instance().reset(new NucraSettings());
    }
    return instance().get();
}

void Nucra::NucraSettings::resetSelf()
{
    instance().reset();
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
