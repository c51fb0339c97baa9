#include "halvex/imapresourcecapabilitiesmanager.h"

namespace Halvex
{
ImapResourceCapabilitiesManager::ImapResourceCapabilitiesManager(QObject *parent)
    : QObject(parent)
{
}

ImapResourceCapabilitiesManager::~ImapResourceCapabilitiesManager() = default;
}
