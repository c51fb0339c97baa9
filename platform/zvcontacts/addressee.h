#pragma once

#include "zvcontacts/zvcontacts_export.h"

#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace ZvContacts
{

// One e-mail address of a contact.
class ZVCONTACTS_EXPORT Email
{
public:
    using List = QList<Email>;

    Email() = default;
    explicit Email(const QString &mail);

    QString mail() const;
    void setEmail(const QString &mail);
    bool isPreferred() const;
    void setPreferred(bool preferred);
    bool isValid() const; // not empty

    bool operator==(const Email &other) const;

private:
    QString m_mail;
    bool m_preferred = false;
};

class AddresseePrivate;

// A contact of an address book: name, e-mail addresses, categories.
class ZVCONTACTS_EXPORT Addressee
{
public:
    using List = QList<Addressee>;

    Addressee();
    Addressee(const Addressee &other);
    Addressee &operator=(const Addressee &other);
    ~Addressee();

    bool isEmpty() const; // no name and no address

    QString uid() const;
    void setUid(const QString &uid);

    QString name() const;
    void setName(const QString &name);
    QString formattedName() const;
    void setFormattedName(const QString &name);
    QString nickName() const;
    void setNickName(const QString &name);
    // Sets name and formatted name from a free-form display name.
    void setNameFromString(const QString &text);
    QString realName() const; // formatted name, else name

    QStringList emails() const; // preferred address first
    Email::List emailList() const;
    void setEmails(const QStringList &emails);
    // Adds the address (an existing one only changes its preference);
    // a preferred address moves to the front.
    void insertEmail(const QString &email, bool preferred = false);
    void addEmail(const Email &email);
    void removeEmail(const QString &email);
    QString preferredEmail() const;
    // "Name <address>" with the preferred (or given) address.
    QString fullEmail(const QString &email = QString()) const;

    QStringList categories() const;
    void setCategories(const QStringList &categories);
    void insertCategory(const QString &category);
    void removeCategory(const QString &category);
    bool hasCategory(const QString &category) const; // exact

    static QString mimeType(); // "text/directory"
    // Splits "Name <address>" (or a bare address) into its parts.
    static void parseEmailAddress(const QString &rawEmail, QString &fullName, QString &email);

    bool operator==(const Addressee &other) const;

private:
    QSharedDataPointer<AddresseePrivate> d;
};

} // namespace ZvContacts

Q_DECLARE_METATYPE(ZvContacts::Addressee)
