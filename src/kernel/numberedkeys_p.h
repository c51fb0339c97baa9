#pragma once

#include "travik_export.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace Travik
{
// Configuration keys numbered by a position ("action-name-3", "fieldD"),
// made once for the positions a stored form can hold and shared by every
// reader and writer: a large filter set asks for several per filter, and a
// shared text is neither allocated nor freed for each. A position outside
// that range is made when asked for, the same way.
class TRAVIK_NO_EXPORT NumberedKeys
{
public:
    using Make = QString (*)(QLatin1String prefix, int position);

    NumberedKeys(QLatin1String prefix, int count, Make make)
        : m_prefix(prefix)
        , m_make(make)
    {
        m_keys.reserve(count);
        for (int position = 0; position < count; ++position) {
            m_keys.append(make(prefix, position));
        }
    }

    [[nodiscard]] QString at(int position) const
    {
        return position >= 0 && position < m_keys.size() ? m_keys.at(position) : m_make(m_prefix, position);
    }

private:
    QLatin1String m_prefix;
    Make m_make;
    QStringList m_keys;
};
}
