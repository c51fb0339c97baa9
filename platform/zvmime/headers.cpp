/*
 * Converts mail header fields between stored bytes and typed values, with GMime and the Detail
 * helpers doing the parsing and encoding. Base keeps both forms and three flags that say which one
 * counts: bytes are parsed into the subclass state on first access, and after a typed setter the
 * bytes are stale and get encoded again from that state. A typed setter therefore has to parse
 * first, change its state next and call setModified() last. Subclasses plug in through
 * parseValue(), encodeValue() and foldedLine(), and the parametrized headers add one more pair of
 * hooks for their GMime objects. createHeader() at the end picks the class for a name.
 */
#include "headers.h"

#include "codec_p.h"

#include <gmime/gmime.h>

#include <algorithm>

namespace ZvMime::Headers
{
// --- Base --------------------------------------------------------------------

Base::Base() = default;

Base::~Base() = default;

// Neither name may be null, because the first characters are read directly before the full
// comparison. Two empty names compare equal.
bool Base::is(const char *t) const
{
    // Lookups by name compare against every header of a block; most names
    // differ in their first letter already.
    const char *mine = type();
    // Folds ASCII letters only, independent of the locale: 'S' (83) becomes 's' (115), and other
    // characters pass through.
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    };
    if (lower(*mine) != lower(*t)) {
        return false;
    }
    return qstricmp(mine, t) == 0;
}

bool Base::isMimeHeader() const
{
    // The 8 is the length of "Content-", so every name with that prefix counts, including ones
    // without a dedicated class.
    return qstrnicmp(type(), "Content-", 8) == 0 || is("MIME-Version");
}

QByteArray Base::as7BitString(bool withHeaderType) const
{
    // Parsing comes before encoding, since encodeValue() works on the typed state and does not
    // fill it itself.
    if (!m_valueCurrent) {
        ensureParsed();
    }
    const QByteArray value = m_valueCurrent ? m_value : encodeValue();
    if (!withHeaderType) {
        return value;
    }
    return QByteArray(type()) + ": " + value;
}

// Makes the given bytes the source of truth again. The typed state is not touched here; clearing
// the parsed flag makes the next typed access rebuild it from the new bytes.
void Base::from7BitString(const QByteArray &value)
{
    m_value = Detail::unfold(value);
    // A NUL would end the value early once it is handed to GMime as a C string, so it becomes a
    // blank and the rest of the text survives.
    for (char &c : m_value) {
        if (c == '\0') {
            c = ' ';
        }
    }
    m_parsed = false;
    m_modified = true;
    m_valueCurrent = true;
    m_rawLine.clear();
}

QString Base::asUnicodeString() const
{
    return Detail::decodeText(as7BitString(false));
}

void Base::fromUnicodeString(const QString &text)
{
    from7BitString(Detail::sanitizedHeaderText(text).toUtf8());
}

bool Base::isEmpty() const
{
    return as7BitString(false).trimmed().isEmpty();
}

void Base::clear()
{
    // Sets an empty value rather than resetting the object: the header then counts as modified and
    // its raw line is gone.
    from7BitString(QByteArray());
}

bool Base::isModified() const
{
    return m_modified;
}

// Also true after markAssembled(), when the written line has taken the place of the one read. A
// newly created header has no raw line although it is not modified.
bool Base::hasRawLine() const
{
    return !m_modified && !m_rawLine.isEmpty();
}

QByteArray Base::assembledLine() const
{
    // The second test covers a header that was created but never set: it is unmodified, yet has no
    // line to return, so one is folded.
    if (!m_modified && !m_rawLine.isEmpty()) {
        return m_rawLine;
    }
    return foldedLine();
}

// Resets all flags together, so an object that already held a value forgets its old typed state on
// the next access.
void Base::setRawEntry(const QByteArray &rawLine, const QByteArray &value)
{
    m_rawLine = rawLine;
    m_value = value;
    m_modified = false;
    m_valueCurrent = true;
    m_parsed = false;
}

void Base::markAssembled(const QByteArray &line)
{
    // An unchanged header keeps the bytes it was read with, whatever line is passed in.
    if (!m_modified && !m_rawLine.isEmpty()) {
        return;
    }
    // Must run before the flag is set in the next step: as7BitString() encodes the typed state
    // only while the bytes are marked stale, and would otherwise return the old value. The parsed
    // flag stays as it is, because typed state and bytes now agree.
    m_value = as7BitString(false);
    m_valueCurrent = true;
    m_rawLine = line;
    m_modified = false;
}

// Declares the typed state the valid form. It does not set the parsed flag, so a setter has to
// call ensureParsed() beforehand; otherwise the next getter would parse the old m_value over the
// new state.
void Base::setModified()
{
    m_modified = true;
    m_valueCurrent = false;
    m_rawLine.clear();
}

bool Base::isValueCurrent() const
{
    return m_valueCurrent;
}

QByteArray Base::rawValue() const
{
    return m_value;
}

void Base::ensureParsed() const
{
    if (!m_parsed) {
        // Set before the call, so that an accessor used inside parseValue() returns at once
        // instead of recursing. It also means that a value that fails to parse is not tried again
        // on each access.
        m_parsed = true;
        parseValue(m_value);
    }
}

// Does nothing by default, for a header whose value bytes are its whole state.
void Base::parseValue(const QByteArray &) const
{
}

QByteArray Base::encodeValue() const
{
    return m_value;
}

QByteArray Base::foldedLine() const
{
    return Detail::foldUnstructured(type(), as7BitString(false));
}

// --- Unstructured ------------------------------------------------------------

QString Unstructured::asUnicodeString() const
{
    ensureParsed();
    return m_text;
}

void Unstructured::fromUnicodeString(const QString &text)
{
    // The old value is about to be replaced, but it still has to be parsed now: this sets the
    // parsed flag, and without it the next getter would overwrite m_text with the old bytes.
    ensureParsed();
    m_text = Detail::sanitizedHeaderText(text);
    setModified();
}

bool Unstructured::isEmpty() const
{
    ensureParsed();
    // Only header white space makes a value empty: a text of no-break spaces
    // (which QString::trimmed() would remove) is a value.
    return std::all_of(m_text.begin(), m_text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    });
}

void Unstructured::clear()
{
    fromUnicodeString(QString());
}

void Unstructured::parseValue(const QByteArray &value) const
{
    m_text = Detail::decodeText(value);
}

QByteArray Unstructured::encodeValue() const
{
    return Detail::encodeText(m_text);
}

namespace
{
// Keeps the printable ASCII characters 33 to 126 except the colon, so no blank or line break can
// get into a header line through a name. "X-My Header:" becomes "X-MyHeader". Parameter names and
// the tokens of parametrized headers pass through here too, and the result may be empty.
QByteArray cleanHeaderName(const QByteArray &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 32 && u < 127 && c != ':') {
            out += c;
        }
    }
    return out;
}
}

Generic::Generic(const char *type)
    : m_type(cleanHeaderName(QByteArray(type)))
{
}

Generic::Generic(const QByteArray &type)
    : m_type(cleanHeaderName(type))
{
}

const char *Generic::type() const
{
    // The pointer stays valid for the life of the object, since m_type is set only in the
    // constructors.
    return m_type.constData();
}

const char *Subject::type() const
{
    return "Subject";
}

const char *ContentDescription::type() const
{
    return "Content-Description";
}

// --- AddressList -------------------------------------------------------------

QString AddressList::asUnicodeString() const
{
    ensureParsed();
    // With no addresses in the list, the text that could not be read as addresses stands in for
    // them, so the user still sees what the header says.
    if (m_list.isEmpty()) {
        return m_unparsedText;
    }
    // Rules of a filter read the display value of the same header many times
    // per message; it is built once per state of the list.
    if (!m_displayValid) {
        // The cache depends on m_list alone. Any code that changes the list has to reset
        // m_displayValid, or the old text keeps being shown.
        m_display = Detail::addressListToUnicode(m_list);
        m_displayValid = true;
    }
    return m_display;
}

void AddressList::fromUnicodeString(const QString &text)
{
    ensureParsed();
    const QString clean = Detail::sanitizedHeaderText(text);
    m_list = Types::Address::listFromUnicodeString(clean);
    // Text without a recognizable address is kept rather than dropped. The list and this text are
    // never both filled: a non-empty list clears the text.
    m_unparsedText = m_list.isEmpty() ? clean.trimmed() : QString();
    m_displayValid = false;
    setModified();
}

bool AddressList::isEmpty() const
{
    ensureParsed();
    return m_list.isEmpty() && m_unparsedText.isEmpty();
}

void AddressList::clear()
{
    ensureParsed();
    m_list.clear();
    m_unparsedText.clear();
    m_displayValid = false;
    setModified();
}

QList<Types::Mailbox> AddressList::mailboxes() const
{
    ensureParsed();
    QList<Types::Mailbox> result;
    // A group contributes each of its members, so the result can be longer than the list itself.
    for (const Types::Address &a : std::as_const(m_list)) {
        result += a.mailboxes();
    }
    return result;
}

QList<QByteArray> AddressList::addresses() const
{
    QList<QByteArray> result;
    for (const Types::Mailbox &mb : mailboxes()) {
        result.append(mb.address());
    }
    return result;
}

QStringList AddressList::displayNames() const
{
    QStringList result;
    for (const Types::Mailbox &mb : mailboxes()) {
        // A mailbox without a name is represented by its address, which keeps this list the same
        // length as addresses() and in the same order.
        result.append(mb.hasName() ? mb.name() : QString::fromUtf8(mb.address()));
    }
    return result;
}

QList<Types::Address> AddressList::addressList() const
{
    ensureParsed();
    return m_list;
}

// Appends to the addresses already in the header, which is why the stored value is parsed first.
// An empty mailbox is ignored and leaves the header unmodified, with its raw line intact.
void AddressList::addAddress(const Types::Mailbox &mailbox)
{
    if (mailbox.isEmpty()) {
        return;
    }
    ensureParsed();
    Types::Address a;
    a.addMailbox(mailbox);
    m_list.append(a);
    // The list is no longer empty, so it now supplies both the display and the encoded value, and
    // leftover unreadable text must not return if the list is emptied later.
    m_unparsedText.clear();
    m_displayValid = false;
    setModified();
}

void AddressList::addAddress(const QByteArray &address, const QString &displayName)
{
    addAddress(Types::Mailbox(displayName, address));
}

void AddressList::setAddressList(const QList<Types::Address> &list)
{
    ensureParsed();
    m_list = list;
    m_unparsedText.clear();
    m_displayValid = false;
    setModified();
}

void AddressList::parseValue(const QByteArray &value) const
{
    m_list = Detail::parseAddressList(value);
    m_unparsedText = m_list.isEmpty() ? Detail::decodeText(value) : QString();
    m_displayValid = false;
}

QByteArray AddressList::encodeValue() const
{
    if (m_list.isEmpty()) {
        return Detail::encodeText(m_unparsedText);
    }
    return Detail::addressListTo7Bit(m_list);
}

QByteArray AddressList::foldedLine() const
{
    // Reached with current bytes after from7BitString() or for a header that was never set. The
    // bytes are folded as given, without a round trip through the address parser that could change
    // their spelling.
    if (isValueCurrent()) {
        return Detail::foldStructured(type(), as7BitString(false));
    }
    ensureParsed();
    // Unreadable text has no address structure to fold at, so it is encoded and folded as plain
    // text.
    if (m_list.isEmpty()) {
        return Detail::foldUnstructured(type(), encodeValue());
    }
    return Detail::addressListFolded(type(), m_list);
}

// The fixed spelling given here is what a rewritten line starts with: a header read as
// "message-id" is written as "Message-ID" once it has been changed, while an unchanged one keeps
// its raw line.
#define ZVMIME_HEADER_TYPE(ClassName, name)                                                                            \
    const char *ClassName::type() const                                                                                \
    {                                                                                                                  \
        return name;                                                                                                   \
    }

ZVMIME_HEADER_TYPE(From, "From")
ZVMIME_HEADER_TYPE(Sender, "Sender")
ZVMIME_HEADER_TYPE(To, "To")
ZVMIME_HEADER_TYPE(Cc, "Cc")
ZVMIME_HEADER_TYPE(Bcc, "Bcc")
ZVMIME_HEADER_TYPE(ReplyTo, "Reply-To")
ZVMIME_HEADER_TYPE(DispositionNotificationTo, "Disposition-Notification-To")
ZVMIME_HEADER_TYPE(Date, "Date")
ZVMIME_HEADER_TYPE(MessageID, "Message-ID")
ZVMIME_HEADER_TYPE(ContentID, "Content-ID")
ZVMIME_HEADER_TYPE(ContentType, "Content-Type")
ZVMIME_HEADER_TYPE(ContentDisposition, "Content-Disposition")
ZVMIME_HEADER_TYPE(ContentTransferEncoding, "Content-Transfer-Encoding")
#undef ZVMIME_HEADER_TYPE

// --- Date --------------------------------------------------------------------

namespace
{
// Returns an invalid date for blank or unreadable input. The instant and the offset are taken
// separately, so the result shows the sender's wall clock time.
QDateTime parseDate(const QByteArray &value)
{
    if (value.trimmed().isEmpty()) {
        return {};
    }
    Detail::ensureInitialized();
    GDateTime *dt = g_mime_utils_header_decode_date(value.constData());
    if (!dt) {
        return {};
    }
    const qint64 secs = g_date_time_to_unix(dt);
    // GLib gives the offset in microseconds and Qt wants seconds: for "+0200" that is 7200000000 /
    // 1000000 = 7200.
    const int offset = int(g_date_time_get_utc_offset(dt) / G_TIME_SPAN_SECOND);
    g_date_time_unref(dt);
    return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, offset);
}

// Writes the date with the offset it carries, not in UTC. An invalid date gives an empty value.
QByteArray formatDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        return {};
    }
    Detail::ensureInitialized();
    const int offset = dateTime.offsetFromUtc();
    GTimeZone *tz = g_time_zone_new_offset(offset);
    // Brings the wall clock fields into the same fixed offset as tz. Built from fields of another
    // zone, the GDateTime would stand for a different instant.
    const QDateTime local = dateTime.toOffsetFromUtc(offset);
    const QDate d = local.date();
    const QTime t = local.time();
    GDateTime *gdt = g_date_time_new(tz, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    // The GDateTime holds its own reference to the zone, so ours can go right away, also when the
    // creation failed.
    g_time_zone_unref(tz);
    // GLib accepts the years 1 to 9999 only, while QDateTime goes beyond that; such a date is
    // encoded as an empty value.
    if (!gdt) {
        return {};
    }
    QByteArray result = Detail::fromGChars(g_mime_utils_header_format_date(gdt));
    g_date_time_unref(gdt);
    return result;
}
}

QDateTime Date::dateTime() const
{
    ensureParsed();
    return m_dateTime;
}

void Date::setDateTime(const QDateTime &dateTime)
{
    // Parses first for the sake of the parsed flag, as in the other setters.
    ensureParsed();
    // Only whole seconds go into the header; keep the value equal to what a
    // re-read gives.
    m_dateTime = dateTime.isValid() ? dateTime.addMSecs(-dateTime.time().msec()) : QDateTime();
    setModified();
}

QString Date::asUnicodeString() const
{
    // While the bytes are current they are shown as they stand, so a date that cannot be parsed
    // still appears as its text.
    if (isValueCurrent()) {
        return Detail::decodeText(rawValue());
    }
    return QString::fromLatin1(as7BitString(false));
}

void Date::fromUnicodeString(const QString &text)
{
    ensureParsed();
    // Unlike an address list, text that is not a readable date is not kept: the date becomes
    // invalid and the header empty.
    m_dateTime = parseDate(Detail::sanitizedHeaderText(text).toUtf8());
    setModified();
}

bool Date::isEmpty() const
{
    // A value that is present but unreadable is not empty, even though dateTime() is invalid.
    // After a typed setter only the date itself counts.
    if (isValueCurrent()) {
        return rawValue().trimmed().isEmpty();
    }
    ensureParsed();
    return !m_dateTime.isValid();
}

void Date::clear()
{
    ensureParsed();
    m_dateTime = QDateTime();
    setModified();
}

void Date::parseValue(const QByteArray &value) const
{
    m_dateTime = parseDate(value);
}

QByteArray Date::encodeValue() const
{
    return formatDate(m_dateTime);
}

// --- SingleIdent -------------------------------------------------------------

QByteArray SingleIdent::identifier() const
{
    ensureParsed();
    return m_id;
}

// Accepts the identifier with or without brackets, as encodeValue() adds them again: "<a@b>" has 5
// characters, and mid(1, 3) leaves "a@b".
void SingleIdent::setIdentifier(const QByteArray &id)
{
    ensureParsed();
    QByteArray clean = Detail::unfold(id);
    if (clean.startsWith('<') && clean.endsWith('>')) {
        clean = clean.mid(1, clean.size() - 2);
    }
    clean.replace(' ', QByteArray());
    m_id = clean;
    setModified();
}

QString SingleIdent::asUnicodeString() const
{
    // Either way the text includes the angle brackets when the value has them; identifier() gives
    // the bare form.
    if (isValueCurrent()) {
        return Detail::decodeText(rawValue());
    }
    return QString::fromLatin1(as7BitString(false));
}

void SingleIdent::fromUnicodeString(const QString &text)
{
    setIdentifier(Detail::sanitizedHeaderText(text).toUtf8());
}

bool SingleIdent::isEmpty() const
{
    // Judged by the parsed identifier and not by the bytes, in contrast to Date.
    ensureParsed();
    return m_id.isEmpty();
}

void SingleIdent::clear()
{
    setIdentifier(QByteArray());
}

void SingleIdent::parseValue(const QByteArray &value) const
{
    // Cleared first because a second parse after from7BitString() may return early, and the
    // previous identifier must not survive it.
    m_id.clear();
    if (value.trimmed().isEmpty()) {
        return;
    }
    Detail::ensureInitialized();
    m_id = Detail::fromGChars(g_mime_utils_decode_message_id(value.constData()));
}

QByteArray SingleIdent::encodeValue() const
{
    // No identifier gives an empty value instead of a bare "<>".
    return m_id.isEmpty() ? QByteArray() : '<' + m_id + '>';
}

void MessageID::generate(const QByteArray &fqdn)
{
    Detail::ensureInitialized();
    const QByteArray domain = fqdn.isEmpty() ? QByteArray("localhost") : fqdn;
    // Going through setIdentifier() brings the new value into the stored form and marks the header
    // modified.
    setIdentifier(Detail::fromGChars(g_mime_utils_generate_message_id(domain.constData())));
}

// --- Parametrized ------------------------------------------------------------

QString Parametrized::parameter(const QByteArray &name) const
{
    ensureParsed();
    // If a name occurs more than once, the first entry wins, here as in hasParameter() and
    // setParameter(). An empty result may mean absent or present without a value; hasParameter()
    // tells the two apart.
    for (const auto &p : std::as_const(m_params)) {
        if (qstricmp(p.first.constData(), name.constData()) == 0) {
            return p.second;
        }
    }
    return {};
}

bool Parametrized::hasParameter(const QByteArray &name) const
{
    ensureParsed();
    for (const auto &p : std::as_const(m_params)) {
        if (qstricmp(p.first.constData(), name.constData()) == 0) {
            return true;
        }
    }
    return false;
}

// Replaces the value in place, so the order of the parameters stays. A name with no usable
// characters is ignored, and removing a parameter that is absent changes nothing, so the raw line
// is kept in both cases.
void Parametrized::setParameter(const QByteArray &name, const QString &value)
{
    ensureParsed();
    const QByteArray cleanName = cleanHeaderName(name);
    if (cleanName.isEmpty()) {
        return;
    }
    const QString cleanValue = Detail::sanitizedHeaderText(value);
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        if (qstricmp(m_params.at(i).first.constData(), cleanName.constData()) == 0) {
            if (cleanValue.isEmpty()) {
                // Removing inside the loop is fine only because the function returns before the
                // index is used again.
                m_params.removeAt(i);
            } else {
                m_params[i].second = cleanValue;
            }
            setModified();
            return;
        }
    }
    if (!cleanValue.isEmpty()) {
        m_params.append({cleanName, cleanValue});
        setModified();
    }
}

QList<QByteArray> Parametrized::parameterNames() const
{
    ensureParsed();
    QList<QByteArray> names;
    for (const auto &p : std::as_const(m_params)) {
        names.append(p.first);
    }
    return names;
}

QString Parametrized::asUnicodeString() const
{
    if (isValueCurrent()) {
        return Detail::decodeText(rawValue());
    }
    // After a typed setter this is the encoded value, in which a non-ASCII file name is not
    // readable as such; parameter() returns the decoded text.
    return QString::fromUtf8(as7BitString(false));
}

void Parametrized::fromUnicodeString(const QString &text)
{
    ensureParsed();
    // parseParametrized() appends to the parameters and may return without setting the token, so
    // both have to be empty before the call, here and in parseValue().
    m_token.clear();
    m_params.clear();
    parseParametrized(Detail::sanitizedHeaderText(text).toUtf8(), m_token, m_params);
    setModified();
}

bool Parametrized::isEmpty() const
{
    ensureParsed();
    return m_token.isEmpty() && m_params.isEmpty();
}

void Parametrized::clear()
{
    ensureParsed();
    m_token.clear();
    m_params.clear();
    setModified();
}

QByteArray Parametrized::token() const
{
    ensureParsed();
    return m_token;
}

void Parametrized::setToken(const QByteArray &token)
{
    ensureParsed();
    // Stored in lower case, which lets ContentDisposition compare tokens exactly.
    m_token = cleanHeaderName(token).toLower();
    setModified();
}

void Parametrized::parseValue(const QByteArray &value) const
{
    m_token.clear();
    m_params.clear();
    if (!value.trimmed().isEmpty()) {
        parseParametrized(value, m_token, m_params);
    }
}

QByteArray Parametrized::encodeValue() const
{
    return Detail::unfold(encodeParametrized(false));
}

QByteArray Parametrized::foldedLine() const
{
    if (isValueCurrent()) {
        return Detail::foldStructured(type(), as7BitString(false));
    }
    ensureParsed();
    // The encoder lays out everything after the colon, leading blank included, so only the colon
    // is added.
    QByteArray line = QByteArray(type()) + ':' + encodeParametrized(true);
    // The line end is added only if the encoder left it out, so that the next header starts on a
    // line of its own without a blank line between them.
    if (!line.endsWith('\n')) {
        line += '\n';
    }
    return line;
}

QList<QPair<QByteArray, QString>> Parametrized::parameters() const
{
    ensureParsed();
    return m_params;
}

namespace
{
// Appends copies of the names and values, so the caller may release the GMime object afterwards. A
// null list counts as empty, entries without a name are skipped, and a missing value becomes an
// empty string.
void readParams(GMimeParamList *list, QList<QPair<QByteArray, QString>> &params)
{
    const int n = list ? g_mime_param_list_length(list) : 0;
    for (int i = 0; i < n; ++i) {
        GMimeParam *p = g_mime_param_list_get_parameter_at(list, i);
        const char *name = g_mime_param_get_name(p);
        const char *value = g_mime_param_get_value(p);
        if (name && *name) {
            params.append({QByteArray(name).toLower(), value ? QString::fromUtf8(value) : QString()});
        }
    }
}

// First token of a parametrized value, up to ";" or white space.
QByteArray leadingToken(const QByteArray &value)
{
    const qsizetype semicolon = value.indexOf(';');
    // Cuts at the first semicolon and trims the ends, so " Text/HTML ; charset=x" gives
    // "text/html"; blanks inside the token stay.
    return (semicolon < 0 ? value : value.left(semicolon)).trimmed().toLower();
}
}

// --- ContentType -------------------------------------------------------------

QByteArray ContentType::mimeType() const
{
    const QByteArray t = token();
    // The default lives here and not in the token, so isEmpty() can still tell a missing type from
    // an explicit text/plain.
    return t.isEmpty() ? QByteArray("text/plain") : t;
}

QByteArray ContentType::mediaType() const
{
    const QByteArray t = mimeType();
    const qsizetype slash = t.indexOf('/');
    // For "text/html" the slash is at index 4: left(4) gives "text", and subType() takes "html"
    // from index 5 on. Without a slash the whole token is the media type and the subtype is empty.
    return slash < 0 ? t : t.left(slash);
}

QByteArray ContentType::subType() const
{
    const QByteArray t = mimeType();
    const qsizetype slash = t.indexOf('/');
    return slash < 0 ? QByteArray() : t.mid(slash + 1);
}

void ContentType::setMimeType(const QByteArray &mimeType)
{
    setToken(mimeType);
}

bool ContentType::isMimeType(const char *mimeType) const
{
    return qstricmp(this->mimeType().constData(), mimeType) == 0;
}

bool ContentType::isMediatype(const char *mediaType) const
{
    return qstricmp(this->mediaType().constData(), mediaType) == 0;
}

bool ContentType::isSubtype(const char *subType) const
{
    return qstricmp(this->subType().constData(), subType) == 0;
}

bool ContentType::isText() const
{
    return isMediatype("text");
}

bool ContentType::isPlainText() const
{
    return isMimeType("text/plain");
}

bool ContentType::isHTMLText() const
{
    return isMimeType("text/html");
}

bool ContentType::isMultipart() const
{
    return isMediatype("multipart");
}

QByteArray ContentType::charset() const
{
    return parameter("charset").toLatin1().trimmed();
}

void ContentType::setCharset(const QByteArray &charset)
{
    setParameter("charset", QString::fromLatin1(charset));
}

QString ContentType::name() const
{
    return parameter("name");
}

void ContentType::setName(const QString &name)
{
    setParameter("name", name);
}

QByteArray ContentType::boundary() const
{
    return parameter("boundary").toLatin1();
}

void ContentType::setBoundary(const QByteArray &boundary)
{
    setParameter("boundary", QString::fromLatin1(boundary));
}

// Leaves the token as passed in when the type has no slash. For "foo; charset=utf-8" the token
// stays empty, so mimeType() reports text/plain, while the text after the semicolon at index 3
// still yields the charset.
void ContentType::parseParametrized(const QByteArray &rawValue, QByteArray &token, QList<QPair<QByteArray, QString>> &params) const
{
    Detail::ensureInitialized();
    // Encoded words in quoted parameter values ("name") are decoded by GMime.
    const QByteArray value = Detail::headerTextForGMime(rawValue);
    GMimeContentType *ct = g_mime_content_type_parse(Detail::parserOptions(), value.constData());
    if (!ct) {
        return;
    }
    // GMime turns an unreadable type into application/octet-stream; a missing
    // or broken type means text/plain (RFC 2045), so keep the token empty then.
    if (leadingToken(value).contains('/')) {
        token = Detail::fromGChars(g_mime_content_type_get_mime_type(ct)).toLower();
        readParams(g_mime_content_type_get_parameters(ct), params);
    } else if (const qsizetype semicolon = value.indexOf(';'); semicolon >= 0) {
        // GMime gives up on the parameters after a broken type; read them alone.
        if (GMimeParamList *list = g_mime_param_list_parse(Detail::parserOptions(), value.mid(semicolon + 1).constData())) {
            readParams(list, params);
            g_object_unref(list);
        }
    }
    g_object_unref(ct);
}

// Builds a temporary GMime object from the current state and lets it do the quoting and parameter
// encoding. An empty token is written as "text/plain", by way of the default in mimeType().
QByteArray ContentType::encodeParametrized(bool fold) const
{
    Detail::ensureInitialized();
    const QByteArray media = mediaType();
    const QByteArray sub = subType();
    // GMime needs both halves of the type, so a token such as "text" is completed to "text/plain".
    GMimeContentType *ct = g_mime_content_type_new(media.constData(), sub.isEmpty() ? "plain" : sub.constData());
    for (const auto &p : parameters()) {
        g_mime_content_type_set_parameter(ct, p.first.constData(), p.second.toUtf8().constData());
    }
    QByteArray encoded = Detail::fromGChars(g_mime_content_type_encode(ct, nullptr));
    g_object_unref(ct);
    return fold ? encoded : Detail::unfold(encoded);
}

// --- ContentDisposition ------------------------------------------------------

Disposition ContentDisposition::disposition() const
{
    const QByteArray t = token();
    if (t == "inline") {
        return CDinline;
    }
    if (t == "attachment") {
        return CDattachment;
    }
    if (t == "parallel") {
        return CDparallel;
    }
    // Stands for an empty token as well as an unknown one. An unknown token such as "form-data" is
    // still stored and is written back under its own name.
    return CDInvalid;
}

void ContentDisposition::setDisposition(Disposition disposition)
{
    switch (disposition) {
    case CDinline:
        setToken("inline");
        break;
    case CDattachment:
        setToken("attachment");
        break;
    case CDparallel:
        setToken("parallel");
        break;
    case CDInvalid:
        // Only the token is emptied; the parameters, a file name for instance, stay.
        setToken(QByteArray());
        break;
    }
}

QString ContentDisposition::filename() const
{
    return parameter("filename");
}

void ContentDisposition::setFilename(const QString &filename)
{
    setParameter("filename", filename);
}

void ContentDisposition::parseParametrized(const QByteArray &rawValue, QByteArray &token, QList<QPair<QByteArray, QString>> &params) const
{
    Detail::ensureInitialized();
    const QByteArray value = Detail::headerTextForGMime(rawValue);
    GMimeContentDisposition *cd = g_mime_content_disposition_parse(Detail::parserOptions(), value.constData());
    if (!cd) {
        return;
    }
    const char *disp = g_mime_content_disposition_get_disposition(cd);
    // The string belongs to the GMime object, so it is copied before that object is released
    // below.
    token = disp ? QByteArray(disp).trimmed().toLower() : QByteArray();
    readParams(g_mime_content_disposition_get_parameters(cd), params);
    g_object_unref(cd);
}

QByteArray ContentDisposition::encodeParametrized(bool fold) const
{
    Detail::ensureInitialized();
    GMimeContentDisposition *cd = g_mime_content_disposition_new();
    const QByteArray t = token();
    // An empty token, as left by CDInvalid, is written as "attachment", because the line needs
    // some disposition before its parameters.
    g_mime_content_disposition_set_disposition(cd, t.isEmpty() ? "attachment" : t.constData());
    for (const auto &p : parameters()) {
        g_mime_content_disposition_set_parameter(cd, p.first.constData(), p.second.toUtf8().constData());
    }
    QByteArray encoded = Detail::fromGChars(g_mime_content_disposition_encode(cd, nullptr));
    g_object_unref(cd);
    return fold ? encoded : Detail::unfold(encoded);
}

// --- ContentTransferEncoding -------------------------------------------------

namespace
{
struct EncodingName {
    const char *name;
    ContentEncoding encoding;
};
// The order matters where one encoding has several names: reading accepts all of them, while
// setEncoding() writes the first match, so CEuuenc becomes "x-uuencode".
constexpr EncodingName encodingNames[] = {
    {"7bit", CE7Bit},
    {"8bit", CE8Bit},
    {"quoted-printable", CEquPr},
    {"base64", CEbase64},
    {"x-uuencode", CEuuenc},
    {"uuencode", CEuuenc},
    {"x-uue", CEuuenc},
    {"binary", CEbinary},
};
}

ContentEncoding ContentTransferEncoding::encoding() const
{
    ensureParsed();
    return m_encoding;
}

// Keeps the enum and the token in step, since encodeValue() writes the token and encoding()
// returns the enum.
void ContentTransferEncoding::setEncoding(ContentEncoding encoding)
{
    ensureParsed();
    m_encoding = encoding;
    m_token.clear();
    for (const EncodingName &e : encodingNames) {
        if (e.encoding == encoding) {
            m_token = e.name;
            break;
        }
    }
    setModified();
}

bool ContentTransferEncoding::isEncoded() const
{
    const ContentEncoding e = encoding();
    // The other values, 7bit, 8bit and binary, only describe the body bytes and leave them as they
    // are.
    return e == CEquPr || e == CEbase64 || e == CEuuenc;
}

QString ContentTransferEncoding::asUnicodeString() const
{
    ensureParsed();
    return QString::fromLatin1(m_token);
}

void ContentTransferEncoding::fromUnicodeString(const QString &text)
{
    ensureParsed();
    // Calls the parser directly to fill the enum and the token together. The ensureParsed() before
    // it keeps a later getter from parsing the old bytes over this result.
    parseValue(Detail::sanitizedHeaderText(text).toLatin1());
    setModified();
}

bool ContentTransferEncoding::isEmpty() const
{
    ensureParsed();
    return m_token.isEmpty();
}

void ContentTransferEncoding::clear()
{
    ensureParsed();
    m_token.clear();
    m_encoding = CE7Bit;
    setModified();
}

void ContentTransferEncoding::parseValue(const QByteArray &value) const
{
    m_token = value.trimmed().toLower();
    // An unknown name keeps this default but stays in the token: "x-foo" reads as CE7Bit and is
    // still written as "x-foo".
    m_encoding = CE7Bit;
    for (const EncodingName &e : encodingNames) {
        if (m_token == e.name) {
            m_encoding = e.encoding;
            break;
        }
    }
}

QByteArray ContentTransferEncoding::encodeValue() const
{
    return m_token;
}

// --- factory -----------------------------------------------------------------

Base::Ptr createHeader(const QByteArray &type)
{
    // The lower case copy serves the comparisons only. A new header class needs a branch here, or
    // headers of that name come out as Generic.
    const QByteArray lower = type.trimmed().toLower();
    if (lower == "subject") {
        return std::make_unique<Subject>();
    }
    if (lower == "from") {
        return std::make_unique<From>();
    }
    if (lower == "to") {
        return std::make_unique<To>();
    }
    if (lower == "cc") {
        return std::make_unique<Cc>();
    }
    if (lower == "bcc") {
        return std::make_unique<Bcc>();
    }
    if (lower == "reply-to") {
        return std::make_unique<ReplyTo>();
    }
    if (lower == "sender") {
        return std::make_unique<Sender>();
    }
    if (lower == "date") {
        return std::make_unique<Date>();
    }
    if (lower == "message-id") {
        return std::make_unique<MessageID>();
    }
    if (lower == "content-type") {
        return std::make_unique<ContentType>();
    }
    if (lower == "content-transfer-encoding") {
        return std::make_unique<ContentTransferEncoding>();
    }
    if (lower == "content-disposition") {
        return std::make_unique<ContentDisposition>();
    }
    if (lower == "content-description") {
        return std::make_unique<ContentDescription>();
    }
    if (lower == "content-id") {
        return std::make_unique<ContentID>();
    }
    if (lower == "disposition-notification-to") {
        return std::make_unique<DispositionNotificationTo>();
    }
    // Passes the name in its original case, so a header such as "X-Mailer" keeps its spelling when
    // it is rewritten.
    return std::make_unique<Generic>(type.trimmed());
}
}
