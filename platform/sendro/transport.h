#pragma once

#include "sendro/sendro_export.h"

#include <QList>
#include <QString>

namespace Sendro
{
// One configured way of sending mail (an SMTP server, a local program, ...),
// known by its id and name.
class SENDRO_EXPORT Transport
{
public:
    Transport() = default;
    Transport(int id, const QString &name, const QString &host = QString());

    int id() const;
    void setId(int id);
    QString name() const;
    void setName(const QString &name);
    QString host() const;
    void setHost(const QString &host);
    bool isValid() const; // has an id

    bool operator==(const Transport &other) const = default;

private:
    int m_id = -1;
    QString m_name;
    QString m_host;
};
}
