#pragma once

#include "halvex/halvex_export.h"

#include <QObject>

namespace Halvex
{
// Keeps track of the capabilities of the IMAP resources. The owner creates
// it once and lets it live as its child; nothing more is asked of it yet.
class HALVEX_EXPORT ImapResourceCapabilitiesManager : public QObject
{
    Q_OBJECT
public:
    explicit ImapResourceCapabilitiesManager(QObject *parent = nullptr);
    ~ImapResourceCapabilitiesManager() override;
};
}
