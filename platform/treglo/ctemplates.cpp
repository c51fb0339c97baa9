/*
 * Reads a custom template's type once, on construction, and holds it in memory, so a setType()
 * reaches the file only through save().
 */
#include "treglo/ctemplates.h"

#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"

namespace
{
ZvConfigGroup group(const QString &name)
{
    const ZvSharedConfig::Ptr config = ZvSharedConfig::openConfig(QStringLiteral("templatesconfigurationrc"));
    return ZvConfigGroup(config, QLatin1String("CTemplates #") + name);
}
}

Treglo::CTemplates::CTemplates(const QString &name)
    : m_name(name)
{
    // The type stays a plain int, so a number outside the enum is kept and returned as it is.
    m_type = group(name).readEntry(QStringLiteral("Type"), int(TUniversal));
}

QString Treglo::CTemplates::name() const
{
    return m_name;
}

int Treglo::CTemplates::type() const
{
    return m_type;
}

void Treglo::CTemplates::setType(int type)
{
    m_type = type;
}

void Treglo::CTemplates::save() const
{
    ZvConfigGroup g = group(m_name);
    g.writeEntry(QStringLiteral("Type"), m_type);
    g.sync();
}
