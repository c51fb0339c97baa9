#include "filters/filteractionstatus.h"

#include "filters/itemcontext.h"
#include "kernel/travik_debug.h"

#include "ombrel/item.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGlobalStatic>
#include <QPointer>
#include <QThread>

using namespace Travik;

namespace
{
QStringList translatedStatusNames()
{
    return {
        QString(),
        zvTrc("msg status", "Important"),
        zvTrc("msg status", "Read"),
        zvTrc("msg status", "Unread"),
        zvTrc("msg status", "Replied"),
        zvTrc("msg status", "Forwarded"),
        zvTrc("msg status", "Watched"),
        zvTrc("msg status", "Ignored"),
        zvTrc("msg status", "Spam"),
        zvTrc("msg status", "Ham"),
        zvTrc("msg status", "Action Item"),
    };
}

// The choices of a status action in the current language, shared by every
// status action: a user with many filters has as many of them (and the
// filter dialog copies each), and each made and kept its own list. The list
// is made again once the application's translators change, which the
// application object is told of (QEvent::LanguageChange), and for a new
// application object; off the application's thread, or without one, each
// action makes its own.
class StatusNames : public QObject
{
public:
    QStringList names()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread() || thread() != app->thread()) {
            return translatedStatusNames();
        }
        if (m_app != app) {
            m_app = app;
            m_names.clear();
            app->installEventFilter(this);
        }
        if (m_names.isEmpty()) {
            m_names = translatedStatusNames();
        }
        return m_names;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            m_names.clear();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QCoreApplication> m_app;
    QStringList m_names;
};
Q_GLOBAL_STATIC(StatusNames, s_statusNames)

// The stored code of each entry of statusTable(): asked for every status
// action read, written or copied.
const QStringList &statusCodes()
{
    static const QStringList codes = [] {
        QStringList made;
        for (const Ombrel::MessageStatus &status : FilterActionStatus::statusTable()) {
            made.append(FilterActionStatus::realStatusString(status.statusStr()));
        }
        return made;
    }();
    return codes;
}
}

FilterActionStatus::FilterActionStatus(const QString &name, const QString &label, QObject *parent)
    : FilterActionWithStringList(name, label, parent)
{
    mParameterList = s_statusNames->names();
    mParameter = mParameterList.at(0);
}

const QList<Ombrel::MessageStatus> &FilterActionStatus::statusTable()
{
    using Ombrel::MessageStatus;
    static const QList<MessageStatus> table = {
        MessageStatus::statusImportant(),
        MessageStatus::statusRead(),
        MessageStatus::statusUnread(),
        MessageStatus::statusReplied(),
        MessageStatus::statusForwarded(),
        MessageStatus::statusWatched(),
        MessageStatus::statusIgnored(),
        MessageStatus::statusSpam(),
        MessageStatus::statusHam(),
        MessageStatus::statusToAct(),
    };
    return table;
}

QString FilterActionStatus::realStatusString(const QString &statusStr)
{
    // A single state that the status string pairs with "U" is stored without it.
    QString result = statusStr;
    if (result.size() == 2) {
        result.remove(QLatin1Char('U'));
    }
    return result;
}

QStringList FilterActionStatus::sieveRequires() const
{
    return {QStringLiteral("imap4flags")};
}

SearchRule::RequiredPart FilterActionStatus::requiredPart() const
{
    return SearchRule::EnvelopePart;
}

bool FilterActionStatus::isEmpty() const
{
    return parameterPosition() < 1;
}

QString FilterActionStatus::informationAboutNotValidAction() const
{
    return zvTr("Status is missing.");
}

void FilterActionStatus::argsFromString(const QString &argsStr)
{
    mParameter = mParameterList.at(0);
    if (argsStr.size() != 1) {
        return;
    }
    const qsizetype i = statusCodes().indexOf(argsStr);
    if (i >= 0) {
        mParameter = mParameterList.at(i + 1);
    }
}

QString FilterActionStatus::argsAsString() const
{
    const int position = parameterPosition();
    if (position < 1) {
        return {};
    }
    return statusCodes().at(position - 1);
}

QString FilterActionStatus::displayString() const
{
    return label() + QLatin1String(" \"") + mParameter + QLatin1Char('"');
}

int FilterActionStatus::parameterPosition() const
{
    return mParameterList.indexOf(mParameter);
}

Ombrel::MessageStatus FilterActionStatus::chosenStatus() const
{
    return statusTable().at(parameterPosition() - 1);
}

Ombrel::MessageStatus FilterActionStatus::currentStatus(const Ombrel::Item &item)
{
    Ombrel::MessageStatus status;
    status.setStatusFromFlags(item.flags());
    return status;
}

void FilterActionStatus::changeStatus(ItemContext &context, const Ombrel::MessageStatus &oldStatus,
                                      const Ombrel::MessageStatus &newStatus)
{
    if (newStatus == oldStatus) {
        return;
    }
    // Only the flags that differ are touched: the item may carry flags that
    // no status state stands for (keywords of other programs), which stay.
    const QSet<QByteArray> oldFlags = oldStatus.statusFlags();
    const QSet<QByteArray> newFlags = newStatus.statusFlags();
    bool changed = false;
    for (const QByteArray &flag : oldFlags) {
        if (!newFlags.contains(flag)) {
            changed |= removeFlag(context.item(), flag);
        }
    }
    for (const QByteArray &flag : newFlags) {
        if (!oldFlags.contains(flag)) {
            context.item().setFlag(flag);
            changed = true;
        }
    }
    if (changed) {
        context.setNeedsFlagStore();
    }
}

bool FilterActionStatus::removeFlag(Ombrel::Item &item, const QByteArray &flag)
{
    const QByteArray wanted = flag.toUpper();
    bool removed = false;
    const Ombrel::Item::Flags flags = item.flags();
    for (const QByteArray &carried : flags) {
        if (carried.toUpper() == wanted) {
            item.clearFlag(carried);
            removed = true;
        }
    }
    return removed;
}

QString FilterActionStatus::sieveFlag(const QString &code)
{
    static const QHash<QString, QString> flags = {
        {QStringLiteral("R"), QStringLiteral("\\\\Seen")},
        {QStringLiteral("A"), QStringLiteral("\\\\Answered")},
        {QStringLiteral("D"), QStringLiteral("\\\\Deleted")},
        {QStringLiteral("G"), QStringLiteral("\\\\Flagged")},
        {QStringLiteral("F"), QStringLiteral("$Forwarded")},
        {QStringLiteral("W"), QStringLiteral("$Watched")},
        {QStringLiteral("I"), QStringLiteral("$Ignored")},
        {QStringLiteral("P"), QStringLiteral("$Junk")},
        {QStringLiteral("H"), QStringLiteral("$NotJunk")},
        {QStringLiteral("K"), QStringLiteral("$ToDo")},
    };
    const auto it = flags.constFind(code);
    if (it != flags.constEnd()) {
        return it.value();
    }
    qCDebug(TRAVIK_LOG) << " FilterActionSetStatus::sieveCode() unknown flags" << code;
    return code;
}
