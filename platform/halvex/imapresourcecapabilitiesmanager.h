#pragma once

#include "halvex/halvex_export.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace Halvex
{
// Keeps track of the capabilities of the IMAP resources. The owner creates
// it once and lets it live as its child. Nothing asks a server here: the host
// (or a test) says which resources support folder annotations.
class HALVEX_EXPORT ImapResourceCapabilitiesManager : public QObject
{
    Q_OBJECT
public:
    explicit ImapResourceCapabilitiesManager(QObject *parent = nullptr);
    ~ImapResourceCapabilitiesManager() override;

    // Whether the server of the resource keeps folder annotations; false for
    // resources nobody reported.
    bool hasAnnotationSupport(const QString &identifier) const;
    void setAnnotationSupport(const QString &identifier, bool supported);

private:
    QSet<QString> m_annotationSupport;
};
}
