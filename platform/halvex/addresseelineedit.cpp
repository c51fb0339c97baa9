/*
 * Line edit for a comma-separated list of addresses that completes the one being typed. Each edit
 * isolates the text after the last comma, collects matches from the recent addresses and the
 * contacts, and shows them in a popup; a chosen match replaces just that last piece. Recent
 * addresses are kept in the configuration given by setRecentAddressConfig(), and without one they
 * are neither read nor stored.
 */
#include "halvex/addresseelineedit.h"

#include "ombrel/store.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvemailaddress/zvemailaddress.h"
#include "zvmime/types.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace
{
constexpr int maximumRecentAddresses = 200;

QString recentGroupName()
{
    return u"Recent Addresses"_s;
}

QString recentKey()
{
    return u"Recent Addresses"_s;
}

// The start of the text up to and including the last separator, and the
// address being typed after it.
std::pair<QString, QString> splitAtCurrent(const QString &text)
{
    const qsizetype comma = text.lastIndexOf(u',');
    if (comma < 0) {
        return {QString(), text.trimmed()};
    }
    return {text.left(comma + 1) + u' ', text.mid(comma + 1).trimmed()};
}
}

namespace Halvex
{
AddresseeLineEdit::AddresseeLineEdit(QWidget *parent, bool enableCompletion)
    : QLineEdit(parent)
{
    if (!enableCompletion) {
        // The slots that use the completer are connected further down, so they never run from
        // typing when completion is off.
        return;
    }
    m_model = new QStringListModel(this);
    m_completer = new QCompleter(m_model, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // The completer is attached with its own setWidget() and not through
    // QLineEdit::setCompleter(), which would match and replace the whole text instead of the last
    // address.
    m_completer->setWidget(this);
    connect(this, &QLineEdit::textEdited, this, &AddresseeLineEdit::updateCompletion);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this, &AddresseeLineEdit::insertCompletion);
}

AddresseeLineEdit::~AddresseeLineEdit() = default;

bool AddresseeLineEdit::completionEnabled() const
{
    return m_completer != nullptr;
}

void AddresseeLineEdit::setRecentAddressConfig(ZvConfig *config)
{
    m_config = config;
}

ZvConfig *AddresseeLineEdit::recentAddressConfig() const
{
    return m_config;
}

QStringList AddresseeLineEdit::recentAddresses() const
{
    if (!m_config) {
        return {};
    }
    return ZvConfigGroup(m_config, recentGroupName()).readEntry(recentKey(), QStringList());
}

void AddresseeLineEdit::addRecentAddresses(const QString &addresses)
{
    if (!m_config) {
        return;
    }
    QStringList recent = recentAddresses();
    const QStringList added = ZvEmailAddress::splitAddressList(addresses);
    // Going backwards while prepending keeps the typed order: adding "a, b" to the list c, b gives
    // b, c and then a, b, c.
    for (auto it = added.crbegin(); it != added.crend(); ++it) {
        recent.removeAll(*it);
        recent.prepend(*it);
    }
    // New entries go to the front, so the ones dropped from the end are those used longest ago.
    while (recent.size() > maximumRecentAddresses) {
        recent.removeLast();
    }
    ZvConfigGroup group(m_config, recentGroupName());
    group.writeEntry(recentKey(), recent);
}

QStringList AddresseeLineEdit::completionsFor(const QString &prefix) const
{
    QStringList candidates = recentAddresses();
    for (const ZvContacts::Addressee &contact : Ombrel::Store::instance()->contacts()) {
        for (const QString &email : contact.emails()) {
            candidates.append(ZvMime::Types::Mailbox(contact.realName(), email.toUtf8()).prettyAddress());
        }
    }
    QStringList matches;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString address = ZvEmailAddress::extractEmailAddress(candidate);
        const QString name = ZvEmailAddress::extractDisplayName(candidate);
        const bool match = candidate.startsWith(prefix, Qt::CaseInsensitive) || address.startsWith(prefix, Qt::CaseInsensitive)
            || name.startsWith(prefix, Qt::CaseInsensitive);
        // Recent addresses come first among the candidates, so a contact with the same text does
        // not appear a second time further down.
        if (match && !matches.contains(candidate)) {
            matches.append(candidate);
        }
    }
    return matches;
}

QCompleter *AddresseeLineEdit::completer() const
{
    return m_completer;
}

void AddresseeLineEdit::updateCompletion(const QString &text)
{
    const QString current = splitAtCurrent(text).second;
    if (current.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    // The model holds the matches already; the completer must not filter them again.
    m_model->setStringList(completionsFor(current));
    m_completer->setCompletionPrefix(QString());
    if (m_model->rowCount() > 0) {
        m_completer->complete();
    } else {
        m_completer->popup()->hide();
    }
}

void AddresseeLineEdit::insertCompletion(const QString &completion)
{
    setText(splitAtCurrent(text()).first + completion);
    // setText() clears the modified flag, so it is set again afterwards. It does not emit
    // textEdited either, so the popup is not opened anew.
    setModified(true);
}
}
