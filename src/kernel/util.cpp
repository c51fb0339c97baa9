#include "kernel/util.h"

#include "kernel/pop3settingsinterface.h"
#include "kernel/travik_debug.h"

#include "brekko/mailerlocations.h"
#include "ombrel/agentmanager.h"
#include "ombrel/newmailnotifierattribute.h"
#include "ombrel/servermanager.h"
#include "zvcoreaddons/zvjob.h"
#include "zvmime/message.h"
#include "zvwidgets/zvmessagebox.h"

#include <QApplication>
#include <QDBusConnection>

using namespace Travik;

namespace
{
const QLatin1String searchResource("ombrel_search_resource");
const QLatin1String dispatcherAgent("ombrel_maildispatcher_agent");
const QLatin1String unifiedMailboxAgent("ombrel_unifiedmailbox_agent");
}

bool Util::isVirtualCollection(const Ombrel::Collection &collection)
{
    return collection.isVirtual() || isVirtualCollection(collection.resource());
}

bool Util::isVirtualCollection(const QString &resource)
{
    if (resource == searchResource) {
        return true;
    }
    const Ombrel::AgentType type = Ombrel::AgentManager::self()->type(resource);
    return type.capabilities().contains(QLatin1String("Virtual"));
}

bool Util::isLocalCollection(const QString &resource)
{
    const Ombrel::AgentType type = Ombrel::AgentManager::self()->type(resource);
    return type.customProperties().value(QStringLiteral("HasLocalStorage"), false).toBool();
}

bool Util::isUnifiedMailboxesAgent(const Ombrel::Collection &collection)
{
    return collection.resource() == unifiedMailboxAgent;
}

bool Util::isNewMailIgnored(const Ombrel::Collection &collection)
{
    const auto *attribute = collection.attribute<Ombrel::NewMailNotifierAttribute>();
    return attribute && attribute->ignoreNewMail();
}

bool Util::isMailAgent(const Ombrel::AgentInstance &instance, bool excludeDispatcher)
{
    const Ombrel::AgentType type = instance.type();
    if (!type.mimeTypes().contains(ZvMime::Message::mimeType())) {
        return false;
    }
    const QStringList capabilities = type.capabilities();
    const bool isPlainMailResource = capabilities.contains(QLatin1String("Resource"))
        && !capabilities.contains(QLatin1String("Virtual")) && !capabilities.contains(QLatin1String("Sendro"));
    if (isPlainMailResource && !capabilities.contains(QLatin1String("Autostart"))) {
        return true;
    }
    return !excludeDispatcher && instance.identifier() == dispatcherAgent;
}

Ombrel::AgentInstance::List Util::agentInstances(bool excludeDispatcher)
{
    Ombrel::AgentInstance::List result;
    const Ombrel::AgentInstance::List instances = Ombrel::AgentManager::self()->instances();
    for (const Ombrel::AgentInstance &instance : instances) {
        if (isMailAgent(instance, excludeDispatcher)) {
            result.append(instance);
        }
    }
    return result;
}

bool Util::showJobErrorMessage(ZvJob *job)
{
    if (!job || job->error() == ZvJob::NoError) {
        return false;
    }
    // With a widget application the user sees the job's error; without one
    // (a background process) it goes to the log only.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        ZvMessageBox::error(nullptr, job->errorString());
    } else {
        qCDebug(TRAVIK_LOG) << " job->errorString() :" << job->errorString();
    }
    return true;
}

QString Util::realFolderPath(const QString &path)
{
    QString realPath(path);
    realPath.remove(QStringLiteral(".directory"));
    realPath.replace(QStringLiteral("/."), QStringLiteral("/"));
    if (realPath.startsWith(QLatin1Char('.'))) {
        realPath.remove(0, 1);
    }
    return realPath;
}

OrgZarvoOmbrelPOP3SettingsInterface *Util::createPop3SettingsInterface(const QString &identifier)
{
    return new OrgZarvoOmbrelPOP3SettingsInterface(Ombrel::ServerManager::agentServiceName(Ombrel::ServerManager::Resource, identifier),
                                                   QStringLiteral("/Settings"),
                                                   QDBusConnection::sessionBus(),
                                                   nullptr);
}

QStringList Util::foundMailer()
{
    QStringList lst;
    foundMailer(lst, Brekko::FilterEvolution::isMailerFound());
    foundMailer(lst, Brekko::FilterEvolution_v2::isMailerFound());
    foundMailer(lst, Brekko::FilterEvolution_v3::isMailerFound());
    foundMailer(lst, Brekko::FilterBalsa::isMailerFound());
    foundMailer(lst, Brekko::FilterClawsMail::isMailerFound());
    foundMailer(lst, Brekko::FilterOpera::isMailerFound());
    foundMailer(lst, Brekko::FilterSylpheed::isMailerFound());
    foundMailer(lst, Brekko::FilterThunderbird::isMailerFound());
    foundMailer(lst, Brekko::FilterIcedove::isMailerFound());
    lst.append(Brekko::OtherMailerUtil::isMailerFound());
    return lst;
}

void Util::foundMailer(QStringList &lst, const QString &name)
{
    if (!name.isEmpty()) {
        lst.append(name);
    }
}
