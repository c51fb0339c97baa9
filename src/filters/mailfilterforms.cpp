// The stored forms of a filter: configuration group, data stream and Sieve.

#include "filters/mailfilter.h"

#include "filters/filteraction.h"
#include "filters/filteractiondelete.h"
#include "filters/filteractiondict.h"
#include "filters/filteractionmove.h"
#include "filters/filtermanager.h"
#include "filters/missingresourcerepair.h"
#include "kernel/numberedkeys_p.h"
#include "kernel/travik_debug.h"
#include "kernel/util.h"
#include "search/sievetext.h"

#include "zvconfig/zvconfiggroup.h"
#include "zvcoreaddons/zvrandom.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvmessagebox.h"

#include <QDataStream>

using namespace Travik;

namespace
{
// The filtering runs a filter can take part in, as stored in "apply-on", in
// the order they are written.
struct ApplyOnToken {
    const char *word;
    bool (MailFilter::*get)() const;
    void (MailFilter::*set)(bool);
};

const ApplyOnToken kApplyOnTokens[] = {
    {"check-mail", &MailFilter::applyOnInbound, &MailFilter::setApplyOnInbound},
    {"before-send-mail", &MailFilter::applyBeforeOutbound, &MailFilter::setApplyBeforeOutbound},
    {"send-mail", &MailFilter::applyOnOutbound, &MailFilter::setApplyOnOutbound},
    {"manual-filtering", &MailFilter::applyOnExplicit, &MailFilter::setApplyOnExplicit},
    {"all-folders", &MailFilter::applyOnAllFoldersInbound, &MailFilter::setApplyOnAllFoldersInbound},
};

// Asked for every action of every filter read or written: made once for
// the actions a filter can hold.
QString numbered(QLatin1String prefix, int position)
{
    return prefix + QString::number(position);
}

QString actionNameKey(int position)
{
    static const NumberedKeys keys(QLatin1String("action-name-"), MailFilter::filterActionsMaximumSize(), numbered);
    return keys.at(position);
}

QString actionArgsKey(int position)
{
    static const NumberedKeys keys(QLatin1String("action-args-"), MailFilter::filterActionsMaximumSize(), numbered);
    return keys.at(position);
}

// A stored applicability; a number that names none (a damaged file or
// stream) reads as the default, all accounts but online IMAP ones.
MailFilter::AccountType accountTypeFrom(int value)
{
    switch (value) {
    case MailFilter::AllAccounts:
    case MailFilter::AllButImapAccounts:
    case MailFilter::ListedAccounts:
        return MailFilter::AccountType(value);
    default:
        return MailFilter::AllButImapAccounts;
    }
}

// An action of the registry, or null when the name is unknown or the factory
// gives nothing.
FilterAction *createAction(const QString &name)
{
    const FilterActionDesc *desc = FilterManager::filterActionDict()->value(name);
    return desc && desc->create ? desc->create() : nullptr;
}
}

MailFilter::MailFilter(const ZvConfigGroup &group, bool interactive, bool &needUpdate)
    : mFlags(0)
{
    needUpdate = readConfig(group, interactive);
}

bool MailFilter::readConfig(const ZvConfigGroup &group, bool interactive)
{
    bool needUpdate = false;

    mPattern.readConfig(group);
    // A new identifier only for a filter stored without one: drawing one
    // from the system's random source for every filter read makes reading
    // a large set wait on it.
    const QString identifierKey = QStringLiteral("identifier");
    mIdentifier = group.hasKey(identifierKey) ? group.readEntry(identifierKey, QString()) : ZvRandom::randomString(16);

    const QString applyOnKey = QStringLiteral("apply-on");
    const QStringList applyOn = group.readEntry(applyOnKey, QStringList());
    if (!applyOn.isEmpty() || group.hasKey(applyOnKey)) {
        for (const ApplyOnToken &token : kApplyOnTokens) {
            (this->*token.set)(applyOn.contains(QLatin1String(token.word)));
        }
        mApplicability = accountTypeFrom(group.readEntry(QStringLiteral("Applicability"), int(AllButImapAccounts)));
    } else {
        // Filters written before the sets existed ran on incoming mail and by hand.
        setApplyOnInbound(true);
        setApplyBeforeOutbound(false);
        setApplyOnOutbound(false);
        setApplyOnExplicit(true);
        setApplyOnAllFoldersInbound(false);
        mApplicability = AllButImapAccounts;
    }

    setStopProcessingHere(group.readEntry(QStringLiteral("StopProcessingHere"), true));
    setBit(ConfigureShortcut, group.readEntry(QStringLiteral("ConfigureShortcut"), false));
    const QString shortcut = group.readEntry(QStringLiteral("Shortcut"), QString());
    if (!shortcut.isEmpty()) {
        // Read in the form it is written in, so that it survives any locale.
        mShortcut = QKeySequence::fromString(shortcut, QKeySequence::PortableText);
        // Text that names no key reads as an unknown key, which is written
        // back as nothing: it is no shortcut.
        for (int i = 0; i < mShortcut.count(); ++i) {
            if (mShortcut[i].key() == Qt::Key_unknown) {
                mShortcut = QKeySequence();
                break;
            }
        }
    }
    setBit(ConfigureToolbar, configureShortcut() && group.readEntry(QStringLiteral("ConfigureToolbar"), false));
    mToolbarName = group.readEntry(QStringLiteral("ToolbarName"), name());
    mIcon = group.readEntry(QStringLiteral("Icon"), QStringLiteral("system-run"));
    setAutoNaming(group.readEntry(QStringLiteral("AutomaticName"), false));
    setEnabled(group.readEntry(QStringLiteral("Enabled"), true));

    qDeleteAll(mActions);
    mActions.clear();

    int count = group.readEntry(QStringLiteral("actions"), 0);
    if (count > filterActionsMaximumSize()) {
        ZvMessageBox::information(nullptr, zvTr("<qt>Too many filter actions in filter rule <b>%1</b>.</qt>", name()));
        count = filterActionsMaximumSize();
    }
    for (int i = 0; i < count; ++i) {
        const QString actionName = group.readEntry(actionNameKey(i), QString());
        if (!FilterManager::filterActionDict()->value(actionName)) {
            ZvMessageBox::information(nullptr,
                                      zvTr("<qt>Unknown filter action <b>%1</b><br />in filter rule <b>%2</b>.<br />Ignoring it.</qt>",
                                           actionName,
                                           name()));
            continue;
        }
        FilterAction *action = createAction(actionName);
        if (!action) {
            continue;
        }
        const QString args = group.readEntry(actionArgsKey(i), QString());
        if (interactive) {
            if (action->argsFromStringInteractive(args, name())) {
                needUpdate = true;
            }
        } else {
            action->argsFromString(args);
        }
        if (action->isEmpty()) {
            delete action;
        } else {
            mActions.append(action);
        }
    }

    mAccounts = group.readEntry(QStringLiteral("accounts-set"), QStringList());
    if (interactive && !mAccounts.isEmpty()) {
        QStringList known;
        for (const Ombrel::AgentInstance &instance : Util::agentInstances(true)) {
            known.append(instance.identifier());
        }
        const bool anyMissing = std::any_of(mAccounts.cbegin(), mAccounts.cend(), [&known](const QString &id) {
            return !known.contains(id);
        });
        if (anyMissing) {
            if (const auto chosen = MissingResourceRepair::chooseAccounts(mAccounts, name())) {
                mAccounts = *chosen;
                needUpdate = true;
            }
        }
    }
    return needUpdate;
}

void MailFilter::writeConfig(ZvConfigGroup &group, bool exportFilter) const
{
    mPattern.writeConfig(group);

    group.writeEntry(QStringLiteral("identifier"), mIdentifier);
    QStringList applyOn;
    for (const ApplyOnToken &token : kApplyOnTokens) {
        if ((this->*token.get)()) {
            applyOn.append(QLatin1String(token.word));
        }
    }
    group.writeEntry(QStringLiteral("apply-on"), applyOn);
    group.writeEntry(QStringLiteral("StopProcessingHere"), stopProcessingHere());
    group.writeEntry(QStringLiteral("ConfigureShortcut"), configureShortcut());
    if (!mShortcut.isEmpty()) {
        group.writeEntry(QStringLiteral("Shortcut"), mShortcut.toString(QKeySequence::PortableText));
    }
    group.writeEntry(QStringLiteral("ConfigureToolbar"), configureToolbar());
    group.writeEntry(QStringLiteral("ToolbarName"), mToolbarName);
    if (!mIcon.isEmpty()) {
        group.writeEntry(QStringLiteral("Icon"), mIcon);
    }
    group.writeEntry(QStringLiteral("AutomaticName"), isAutoNaming());
    group.writeEntry(QStringLiteral("Applicability"), int(mApplicability));
    group.writeEntry(QStringLiteral("Enabled"), isEnabled());

    int position = 0;
    for (const FilterAction *action : mActions) {
        group.writeEntry(actionNameKey(position), action->name());
        group.writeEntry(actionArgsKey(position), exportFilter ? action->argsAsStringReal() : action->argsAsString());
        ++position;
    }
    group.writeEntry(QStringLiteral("actions"), position);

    if (!mAccounts.isEmpty()) {
        group.writeEntry(QStringLiteral("accounts-set"), mAccounts);
    }
}

void MailFilter::generateSieveScript(QStringList &requiredExtensions, QString &code) const
{
    mPattern.generateSieveScript(requiredExtensions, code);
    const qsizetype actionsStart = code.size();
    code += QLatin1String(")\n{\n");

    // The filter agent moves or deletes a message only after all of the
    // filter's actions ran: flags and headers set by later actions reach the
    // moved message, and of several moves the last one counts. Sieve files a
    // message where the command stands, so the move and the delete go last and
    // only the last move is written.
    const auto deferred = [](const FilterAction *action) {
        return qobject_cast<const FilterActionMove *>(action) || qobject_cast<const FilterActionDelete *>(action);
    };
    const FilterAction *lastMove = nullptr;
    for (const FilterAction *action : mActions) {
        if (qobject_cast<const FilterActionMove *>(action)) {
            lastMove = action;
        }
    }
    QList<const FilterAction *> ordered;
    for (const FilterAction *action : mActions) {
        if (!deferred(action)) {
            ordered.append(action);
        }
    }
    for (const FilterAction *action : mActions) {
        if (deferred(action) && (action == lastMove || !qobject_cast<const FilterActionMove *>(action))) {
            ordered.append(action);
        }
    }

    bool first = true;
    for (const FilterAction *action : std::as_const(ordered)) {
        if (!first) {
            code += QLatin1Char('\n');
        }
        first = false;
        code += QLatin1String("    ") + action->sieveCode();
        for (const QString &extension : action->sieveRequires()) {
            if (!requiredExtensions.contains(extension)) {
                requiredExtensions.append(extension);
            }
        }
    }
    if (stopProcessingHere()) {
        code += QLatin1String("\n    stop;");
    }
    code += QLatin1String("\n}\n");
    // Folder names, addresses and header texts with a "$" before "{" are
    // written as encoded characters, which the script must then allow.
    SieveText::requireEncodedCharacterFor(QStringView(code).mid(actionsStart), requiredExtensions);
}

namespace Travik
{
QDataStream &operator<<(QDataStream &stream, const MailFilter &filter)
{
    stream << filter.mIdentifier;
    stream << filter.mPattern.serialize();
    stream << qint32(filter.mActions.size());
    for (const FilterAction *action : filter.mActions) {
        stream << action->name() << action->argsAsString();
    }
    stream << filter.mAccounts;
    stream << filter.mIcon;
    stream << filter.mToolbarName;
    stream << filter.mShortcut;
    for (int bit = 0; bit < 9; ++bit) {
        stream << bool(filter.mFlags & (1u << bit));
    }
    stream << qint32(filter.mApplicability);
    stream << filter.isEnabled();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, MailFilter &filter)
{
    QByteArray patternBytes;
    qint32 actionCount = 0;
    stream >> filter.mIdentifier;
    stream >> patternBytes;
    stream >> actionCount;

    qDeleteAll(filter.mActions);
    filter.mActions.clear();
    // The count comes from outside: the loop ends with the data.
    for (qint32 i = 0; i < actionCount && stream.status() == QDataStream::Ok; ++i) {
        QString name;
        QString arguments;
        stream >> name >> arguments;
        if (stream.status() != QDataStream::Ok) {
            break;
        }
        if (FilterAction *action = createAction(name)) {
            action->argsFromString(arguments);
            filter.mActions.append(action);
        }
    }

    QStringList accounts;
    QString icon;
    QString toolbarName;
    QKeySequence shortcut;
    stream >> accounts >> icon >> toolbarName >> shortcut;
    quint16 flags = 0;
    for (int bit = 0; bit < 9; ++bit) {
        bool on = false;
        stream >> on;
        if (on) {
            flags |= quint16(1u << bit);
        }
    }
    qint32 applicability = 0;
    bool enabled = false;
    stream >> applicability >> enabled;
    if (enabled) {
        flags |= quint16(1u << 9);
    }

    filter.mAccounts = accounts;
    filter.mIcon = icon;
    filter.mToolbarName = toolbarName;
    // The rules read replace the filter's, they are not added to them.
    filter.mPattern.clear();
    filter.mPattern.deserialize(patternBytes);
    filter.mShortcut = shortcut;
    filter.mFlags = flags;
    filter.mApplicability = accountTypeFrom(applicability);
    return stream;
}
}
