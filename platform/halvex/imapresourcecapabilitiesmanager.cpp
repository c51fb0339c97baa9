/*
 * Remembers annotation support as a set of resource identifiers, where membership means yes.
 */
#include "halvex/imapresourcecapabilitiesmanager.h"

namespace Halvex
{
ImapResourceCapabilitiesManager::ImapResourceCapabilitiesManager(QObject *parent)
    : QObject(parent)
{
}

ImapResourceCapabilitiesManager::~ImapResourceCapabilitiesManager() = default;

bool ImapResourceCapabilitiesManager::hasAnnotationSupport(const QString &identifier) const
{
    return m_annotationSupport.contains(identifier);
}

void ImapResourceCapabilitiesManager::setAnnotationSupport(const QString &identifier, bool supported)
{
    // Reporting the same value twice changes nothing, and withdrawing support for an unknown
    // identifier is harmless.
    if (supported) {
        m_annotationSupport.insert(identifier);
    } else {
        m_annotationSupport.remove(identifier);
    }
}
}
