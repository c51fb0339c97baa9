#pragma once

#include "treglo/treglo_export.h"

#include <QString>

namespace Treglo
{
// The settings of one custom reply template, named by the user. Only its
// type is offered here: what the template is used for.
class TREGLO_EXPORT CTemplates
{
public:
    enum Type {
        TUniversal = 0,
        TReply = 1,
        TReplyAll = 2,
        TForward = 3,
    };

    // Reads the template's settings from the templates configuration
    // ("templatesconfigurationrc", group "CTemplates #<name>").
    explicit CTemplates(const QString &name);

    QString name() const;
    int type() const;
    void setType(int type);
    // Writes the settings back.
    void save() const;

private:
    QString m_name;
    int m_type = TUniversal;
};
}
