/*
 * Holds a contact's names, addresses and categories, and converts between address strings and
 * their parts. The data sits in a shared private object, so copying an Addressee is cheap and a
 * setter detaches its own copy before changing it. The order and flags of the e-mail list decide
 * which address preferredEmail() and fullEmail() use. parseEmailAddress() undoes the quoting that
 * fullEmail() applies to names.
 */
#include "zvcontacts/addressee.h"

#include <QRegularExpression>

namespace ZvContacts
{

Email::Email(const QString &mail)
    : m_mail(mail)
{
}

QString Email::mail() const
{
    return m_mail;
}

void Email::setEmail(const QString &mail)
{
    m_mail = mail;
}

bool Email::isPreferred() const
{
    return m_preferred;
}

void Email::setPreferred(bool preferred)
{
    m_preferred = preferred;
}

bool Email::isValid() const
{
    return !m_mail.isEmpty();
}

bool Email::operator==(const Email &other) const
{
    return m_mail == other.m_mail && m_preferred == other.m_preferred;
}

class AddresseePrivate : public QSharedData
{
public:
    QString uid;
    QString name;
    QString formattedName;
    QString nickName;
    // Holds at most one preferred entry, and that entry is first.
    Email::List emails;
    QStringList categories;
};

Addressee::Addressee()
    : d(new AddresseePrivate)
{
}

// Defaulted here and not in the header, because QSharedDataPointer needs the complete
// AddresseePrivate to copy or delete it.
Addressee::Addressee(const Addressee &other) = default;
Addressee &Addressee::operator=(const Addressee &other) = default;
Addressee::~Addressee() = default;

// A contact with only a uid or categories still counts as empty.
bool Addressee::isEmpty() const
{
    return d->name.isEmpty() && d->formattedName.isEmpty() && d->nickName.isEmpty() && d->emails.isEmpty();
}

QString Addressee::uid() const
{
    return d->uid;
}
void Addressee::setUid(const QString &uid)
{
    d->uid = uid;
}
QString Addressee::name() const
{
    return d->name;
}
void Addressee::setName(const QString &name)
{
    d->name = name;
}
QString Addressee::formattedName() const
{
    return d->formattedName;
}
void Addressee::setFormattedName(const QString &name)
{
    d->formattedName = name;
}
QString Addressee::nickName() const
{
    return d->nickName;
}
void Addressee::setNickName(const QString &name)
{
    d->nickName = name;
}

void Addressee::setNameFromString(const QString &text)
{
    QString name = text.trimmed();
    // The size check keeps a lone quote, which both starts and ends the text, from being stripped.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
        name = name.mid(1, name.size() - 2).trimmed();
    }
    d->formattedName = name;
    d->name = name;
}

QString Addressee::realName() const
{
    return d->formattedName.isEmpty() ? d->name : d->formattedName;
}

QStringList Addressee::emails() const
{
    QStringList result;
    for (const Email &email : std::as_const(d->emails)) {
        result.append(email.mail());
    }
    return result;
}

Email::List Addressee::emailList() const
{
    return d->emails;
}

// Takes the list as given, with no check for empty or repeated addresses. No entry is preferred
// afterwards, so preferredEmail() returns the first.
void Addressee::setEmails(const QStringList &emails)
{
    d->emails.clear();
    for (const QString &mail : emails) {
        d->emails.append(Email(mail));
    }
}

void Addressee::insertEmail(const QString &email, bool preferred)
{
    if (email.isEmpty()) {
        return;
    }
    Email entry(email);
    entry.setPreferred(preferred);
    addEmail(entry);
}

// Removes an entry with the same address, then inserts the new one, so the position can change
// too: adding a again without preference turns the list a, b into b, a.
void Addressee::addEmail(const Email &email)
{
    if (!email.isValid()) {
        return;
    }
    for (qsizetype i = 0; i < d->emails.size(); ++i) {
        if (d->emails.at(i).mail() == email.mail()) {
            d->emails.removeAt(i);
            break;
        }
    }
    if (email.isPreferred()) {
        // The old flag must be cleared first to keep a single preferred entry.
        for (Email &other : d->emails) {
            other.setPreferred(false);
        }
        d->emails.prepend(email);
    } else {
        d->emails.append(email);
    }
}

// Removes every exact match. If the preferred entry goes, no other is flagged and preferredEmail()
// falls back to the first one left.
void Addressee::removeEmail(const QString &email)
{
    d->emails.removeIf([&email](const Email &entry) {
        return entry.mail() == email;
    });
}

QString Addressee::preferredEmail() const
{
    for (const Email &email : std::as_const(d->emails)) {
        if (email.isPreferred()) {
            return email.mail();
        }
    }
    return d->emails.isEmpty() ? QString() : d->emails.first().mail();
}

QString Addressee::fullEmail(const QString &email) const
{
    const QString mail = email.isEmpty() ? preferredEmail() : email;
    const QString name = realName();
    if (name.isEmpty()) {
        return mail;
    }
    // These characters have a meaning in address syntax, so a name containing one must be quoted.
    // Static, so the pattern is built once.
    static const QRegularExpression needsQuotes(QStringLiteral("[,;:<>@\\[\\]\\(\\)\\\\\".]"));
    QString shownName = name;
    if (shownName.contains(needsQuotes)) {
        // Backslashes are doubled first; otherwise those added before quotes would be doubled too.
        // The name A "B" becomes "A \"B\"".
        shownName.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        shownName = QLatin1Char('"') + shownName + QLatin1Char('"');
    }
    return shownName + QLatin1String(" <") + mail + QLatin1Char('>');
}

QStringList Addressee::categories() const
{
    return d->categories;
}
void Addressee::setCategories(const QStringList &categories)
{
    d->categories = categories;
}
void Addressee::insertCategory(const QString &category)
{
    if (!d->categories.contains(category)) {
        d->categories.append(category);
    }
}
void Addressee::removeCategory(const QString &category)
{
    d->categories.removeAll(category);
}
bool Addressee::hasCategory(const QString &category) const
{
    return d->categories.contains(category);
}

QString Addressee::mimeType()
{
    return QStringLiteral("text/directory");
}

void Addressee::parseEmailAddress(const QString &rawEmail, QString &fullName, QString &email)
{
    // Copied before any output is assigned, so rawEmail may be the same variable as fullName or
    // email.
    const QString raw = rawEmail.trimmed();
    // Searching from the end skips brackets inside the name: "A <B>" <mail> gives the name A <B>
    // and the address mail.
    const qsizetype open = raw.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = raw.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open) {
        email = raw.mid(open + 1, close - open - 1).trimmed();
        QString name = raw.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
            name = name.mid(1, name.size() - 2);
            name.replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
        }
        fullName = name;
        return;
    }
    // "address (Name)" form.
    const qsizetype paren = raw.indexOf(QLatin1Char('('));
    // For "mail (Name)", paren is 5 and the size 11, so the name is the 4 characters from position
    // 6.
    if (paren > 0 && raw.endsWith(QLatin1Char(')'))) {
        email = raw.left(paren).trimmed();
        fullName = raw.mid(paren + 1, raw.size() - paren - 2).trimmed();
        return;
    }
    email = raw;
    fullName.clear();
}

// The order of addresses and categories counts, as do the preferred flags.
bool Addressee::operator==(const Addressee &other) const
{
    return d->uid == other.d->uid && d->name == other.d->name && d->formattedName == other.d->formattedName
        && d->nickName == other.d->nickName && d->emails == other.d->emails && d->categories == other.d->categories;
}

} // namespace ZvContacts
