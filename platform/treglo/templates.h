#pragma once

#include "treglo/treglo_export.h"

#include <QString>

namespace Treglo
{
// Whether one folder or identity uses templates of its own. The settings are
// named by a text (a folder id in decimal, or "IDENTITY_<id>") and kept in
// "templatesconfigurationrc", group "Templates #<name>", key
// "UseCustomTemplates" (false when missing).
class TREGLO_EXPORT Templates
{
public:
    explicit Templates(const QString &name);

    QString name() const;
    bool useCustomTemplates() const;
    void setUseCustomTemplates(bool use);
    // A locked key in the configuration cannot be changed.
    bool isImmutable(const QString &key) const;
    // Writes the settings to the file.
    void save() const;

private:
    QString m_name;
    bool m_useCustomTemplates = false;
};
}
