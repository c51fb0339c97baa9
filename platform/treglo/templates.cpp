/*
 * Holds one set's custom template switch in memory between the read in the constructor and the
 * write in save(), while the lock on a key is looked up in the configuration at each call.
 */
#include "treglo/templates.h"

#include "treglo/templatesconfig_p.h"

using namespace Qt::Literals::StringLiterals;

Treglo::Templates::Templates(const QString &name)
    : m_name(name)
{
    m_useCustomTemplates = templatesGroup(name).readEntry(u"UseCustomTemplates"_s, false);
}

QString Treglo::Templates::name() const
{
    return m_name;
}

bool Treglo::Templates::useCustomTemplates() const
{
    return m_useCustomTemplates;
}

void Treglo::Templates::setUseCustomTemplates(bool use)
{
    // A locked key keeps the loaded value, and no error is reported to the caller.
    if (!isImmutable(u"UseCustomTemplates"_s)) {
        m_useCustomTemplates = use;
    }
}

bool Treglo::Templates::isImmutable(const QString &key) const
{
    return templatesGroup(m_name).isEntryImmutable(key);
}

void Treglo::Templates::save() const
{
    ZvConfigGroup group = templatesGroup(m_name);
    group.writeEntry(u"UseCustomTemplates"_s, m_useCustomTemplates);
    group.sync();
}
