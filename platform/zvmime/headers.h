#pragma once

#include "zvmime/zvmime_export.h"

#include "zvmime/types.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace ZvMime
{
class Content;

namespace Headers
{
// Content-Transfer-Encoding values.
enum ContentEncoding {
    CE7Bit,
    CE8Bit,
    CEquPr,
    CEbase64,
    CEuuenc,
    CEbinary,
};

// Content-Disposition values.
enum Disposition {
    CDInvalid,
    CDinline,
    CDattachment,
    CDparallel,
};

// One header field. A header read from a message keeps its raw bytes (name,
// folding, line end) and is written back unchanged until one of its setters
// runs; then it is written anew, folded and RFC 2047 encoded. Typed headers
// read their value lazily on first access.
class ZVMIME_EXPORT Base
{
public:
    using Ptr = std::unique_ptr<Base>;

    virtual ~Base();
    Base(const Base &) = delete;
    Base &operator=(const Base &) = delete;

    // The header's name, as read from the message or as created.
    virtual const char *type() const = 0;
    // Name comparison, ignoring case.
    bool is(const char *type) const;
    bool isMimeHeader() const;

    // The encoded value without the name, unfolded; "Name: value" with the flag.
    QByteArray as7BitString(bool withHeaderType = true) const;
    // Replaces the value by an encoded (7-bit, possibly folded) one.
    void from7BitString(const QByteArray &value);
    // The decoded value for display.
    virtual QString asUnicodeString() const;
    // Replaces the value by a text; line breaks become blanks.
    virtual void fromUnicodeString(const QString &text);

    virtual bool isEmpty() const;
    virtual void clear();

    // True when the header was changed since it was read or last assembled.
    bool isModified() const;
    // True while the header still has the bytes it was read with.
    bool hasRawLine() const;

    // The header as it goes into a header block: the raw bytes when unchanged,
    // otherwise a freshly folded line; always ends in "\n" when written anew.
    QByteArray assembledLine() const;

    // Used by Content while reading a header block; not for other callers.
    void setRawEntry(const QByteArray &rawLine, const QByteArray &value);
    // Used by Content after assembling: the written line becomes the raw one.
    void markAssembled(const QByteArray &line);

protected:
    Base();
    // Subclasses: mark the header changed after a setter ran.
    void setModified();
    // True while the stored value bytes (as read, or as given to
    // from7BitString) still stand for the header; false after a typed setter.
    bool isValueCurrent() const;
    // The value bytes as read (unfolded, trimmed); valid until modified.
    QByteArray rawValue() const;
    // Subclasses read their state from rawValue() on first use.
    void ensureParsed() const;
    virtual void parseValue(const QByteArray &value) const;
    // The encoded value of the modified state (unfolded).
    virtual QByteArray encodeValue() const;
    // The written line of the modified state, ending in "\n".
    virtual QByteArray foldedLine() const;

private:
    QByteArray m_rawLine;
    QByteArray m_value;
    bool m_modified = false;
    bool m_valueCurrent = true;
    mutable bool m_parsed = false;
};

// Any header without a dedicated class; its value is unstructured text.
class ZVMIME_EXPORT Unstructured : public Base
{
public:
    QString asUnicodeString() const override;
    void fromUnicodeString(const QString &text) override;
    bool isEmpty() const override;
    void clear() override;

protected:
    Unstructured() = default;
    void parseValue(const QByteArray &value) const override;
    QByteArray encodeValue() const override;

private:
    mutable QString m_text;
};

class ZVMIME_EXPORT Generic : public Unstructured
{
public:
    // Characters that cannot appear in a header name (blanks, colons, control
    // and non-ASCII characters) are dropped from the name.
    explicit Generic(const char *type);
    explicit Generic(const QByteArray &type);
    const char *type() const override;

private:
    QByteArray m_type;
};

class ZVMIME_EXPORT Subject : public Unstructured
{
public:
    Subject() = default;
    const char *type() const override;
};

class ZVMIME_EXPORT ContentDescription : public Unstructured
{
public:
    ContentDescription() = default;
    const char *type() const override;
};

// A list of addresses (mailboxes and groups).
class ZVMIME_EXPORT AddressList : public Base
{
public:
    QString asUnicodeString() const override;
    void fromUnicodeString(const QString &text) override;
    bool isEmpty() const override;
    void clear() override;

    // Every mailbox, group members included, in order.
    QList<Types::Mailbox> mailboxes() const;
    QList<QByteArray> addresses() const;
    QStringList displayNames() const;
    // The list with its groups.
    QList<Types::Address> addressList() const;

    void addAddress(const Types::Mailbox &mailbox);
    void addAddress(const QByteArray &address, const QString &displayName = QString());
    void setAddressList(const QList<Types::Address> &list);

protected:
    AddressList() = default;
    void parseValue(const QByteArray &value) const override;
    QByteArray encodeValue() const override;
    QByteArray foldedLine() const override;

private:
    mutable QList<Types::Address> m_list;
    // Text of a value GMime could not read as addresses, kept for display.
    mutable QString m_unparsedText;
    mutable QString m_display;
    mutable bool m_displayValid = false;
};

#define ZVMIME_ADDRESS_HEADER(ClassName)                                                                               \
    class ZVMIME_EXPORT ClassName : public AddressList                                                                 \
    {                                                                                                                  \
    public:                                                                                                            \
        ClassName() = default;                                                                                         \
        const char *type() const override;                                                                             \
    };

ZVMIME_ADDRESS_HEADER(From)
ZVMIME_ADDRESS_HEADER(Sender)
ZVMIME_ADDRESS_HEADER(To)
ZVMIME_ADDRESS_HEADER(Cc)
ZVMIME_ADDRESS_HEADER(Bcc)
ZVMIME_ADDRESS_HEADER(ReplyTo)
ZVMIME_ADDRESS_HEADER(DispositionNotificationTo)
#undef ZVMIME_ADDRESS_HEADER

// The Date header; the date keeps the offset written in the header.
class ZVMIME_EXPORT Date : public Base
{
public:
    Date() = default;
    const char *type() const override;

    // Invalid when the header is missing a readable date.
    QDateTime dateTime() const;
    void setDateTime(const QDateTime &dateTime);

    QString asUnicodeString() const override;
    void fromUnicodeString(const QString &text) override;
    bool isEmpty() const override;
    void clear() override;

protected:
    void parseValue(const QByteArray &value) const override;
    QByteArray encodeValue() const override;

private:
    mutable QDateTime m_dateTime;
};

// Message-ID and Content-ID: one identifier in angle brackets.
class ZVMIME_EXPORT SingleIdent : public Base
{
public:
    // The identifier without angle brackets.
    QByteArray identifier() const;
    void setIdentifier(const QByteArray &id);

    QString asUnicodeString() const override;
    void fromUnicodeString(const QString &text) override;
    bool isEmpty() const override;
    void clear() override;

protected:
    SingleIdent() = default;
    void parseValue(const QByteArray &value) const override;
    QByteArray encodeValue() const override;

private:
    mutable QByteArray m_id;
};

class ZVMIME_EXPORT MessageID : public SingleIdent
{
public:
    MessageID() = default;
    const char *type() const override;
    // A new unique identifier at the given domain ("localhost" when empty).
    void generate(const QByteArray &fqdn);
};

class ZVMIME_EXPORT ContentID : public SingleIdent
{
public:
    ContentID() = default;
    const char *type() const override;
};

// Shared part of Content-Type and Content-Disposition: a token and RFC 2231
// parameters (decoded on read, encoded and folded on write).
class ZVMIME_EXPORT Parametrized : public Base
{
public:
    // Decoded parameter value; empty when absent. Names ignore case.
    QString parameter(const QByteArray &name) const;
    bool hasParameter(const QByteArray &name) const;
    // An empty value removes the parameter.
    void setParameter(const QByteArray &name, const QString &value);
    QList<QByteArray> parameterNames() const;

    QString asUnicodeString() const override;
    void fromUnicodeString(const QString &text) override;
    bool isEmpty() const override;
    void clear() override;

protected:
    Parametrized() = default;
    QByteArray token() const;
    void setToken(const QByteArray &token);
    void parseValue(const QByteArray &value) const override;
    QByteArray encodeValue() const override;
    QByteArray foldedLine() const override;
    // Parses the value into token and parameters; implemented per header.
    virtual void parseParametrized(const QByteArray &value, QByteArray &token, QList<QPair<QByteArray, QString>> &params) const = 0;
    // Encodes token and parameters, folded when asked (for a line of this header).
    virtual QByteArray encodeParametrized(bool fold) const = 0;
    QList<QPair<QByteArray, QString>> parameters() const;

private:
    mutable QByteArray m_token;
    mutable QList<QPair<QByteArray, QString>> m_params;
};

class ZVMIME_EXPORT ContentType : public Parametrized
{
public:
    ContentType() = default;
    const char *type() const override;

    // "type/subtype" in lower case; "text/plain" when the header is empty.
    QByteArray mimeType() const;
    QByteArray mediaType() const;
    QByteArray subType() const;
    void setMimeType(const QByteArray &mimeType);
    bool isMimeType(const char *mimeType) const;
    bool isMediatype(const char *mediaType) const;
    bool isSubtype(const char *subType) const;
    bool isText() const;
    bool isPlainText() const;
    bool isHTMLText() const;
    bool isMultipart() const;

    QByteArray charset() const;
    void setCharset(const QByteArray &charset);
    // The "name" parameter (an attachment's file name).
    QString name() const;
    void setName(const QString &name);
    QByteArray boundary() const;
    void setBoundary(const QByteArray &boundary);

protected:
    void parseParametrized(const QByteArray &value, QByteArray &token, QList<QPair<QByteArray, QString>> &params) const override;
    QByteArray encodeParametrized(bool fold) const override;
};

class ZVMIME_EXPORT ContentDisposition : public Parametrized
{
public:
    ContentDisposition() = default;
    const char *type() const override;

    Disposition disposition() const;
    void setDisposition(Disposition disposition);
    QString filename() const;
    void setFilename(const QString &filename);

protected:
    void parseParametrized(const QByteArray &value, QByteArray &token, QList<QPair<QByteArray, QString>> &params) const override;
    QByteArray encodeParametrized(bool fold) const override;
};

class ZVMIME_EXPORT ContentTransferEncoding : public Base
{
public:
    ContentTransferEncoding() = default;
    const char *type() const override;

    // CE7Bit when the header is empty or names an unknown encoding.
    ContentEncoding encoding() const;
    void setEncoding(ContentEncoding encoding);
    // Whether the body is stored in an encoded form (quoted-printable, base64, uuencode).
    bool isEncoded() const;

    QString asUnicodeString() const override;
    void fromUnicodeString(const QString &text) override;
    bool isEmpty() const override;
    void clear() override;

protected:
    void parseValue(const QByteArray &value) const override;
    QByteArray encodeValue() const override;

private:
    mutable ContentEncoding m_encoding = CE7Bit;
    mutable QByteArray m_token;
};

// A header object for a name: the dedicated class when there is one (names
// compared ignoring case), otherwise a Generic header of that name.
ZVMIME_EXPORT Base::Ptr createHeader(const QByteArray &type);
}
}
