#include "types.h"

#include "codec_p.h"

#include <QSet>
#include <QStringList>

#include <gmime/gmime.h>

#include <algorithm>

namespace ZvMime
{
namespace Detail
{
namespace
{
struct ListHolder {
    explicit ListHolder(InternetAddressList *l)
        : list(l)
    {
    }
    ~ListHolder()
    {
        if (list) {
            g_object_unref(list);
        }
    }
    ListHolder(const ListHolder &) = delete;
    ListHolder &operator=(const ListHolder &) = delete;
    InternetAddressList *list;
};

// A run of white space in a phrase means one blank (a folded name, a name
// typed with a tab or several blanks all read as the same name).
QString gName(InternetAddress *ia)
{
    const char *name = internet_address_get_name(ia);
    if (!name) {
        return {};
    }
    QString text = QString::fromUtf8(name);
    qsizetype out = 0;
    bool blank = false;
    for (const QChar c : std::as_const(text)) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            blank = true;
            continue;
        }
        if (blank && out > 0) {
            text[out++] = u' ';
        }
        blank = false;
        text[out++] = c;
    }
    text.truncate(out);
    return text;
}

// A display name as it stands in an address list: quoted when it holds a
// character that would otherwise end or change the phrase (control
// characters included). GMime's own unencoded writer leaves names alone whose
// only such characters are '"' or '\', which then no longer read back; this
// one quotes those too.
QString quotedName(const QString &name)
{
    if (looksEncoded(name)) {
        // Read back literally only when written as encoded words.
        return QString::fromLatin1(encodeAllWords(name));
    }
    static const QString specials = QStringLiteral("()<>[]:;@,.\"\\");
    if (!std::any_of(name.begin(), name.end(), [](QChar c) {
            return specials.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f;
        })) {
        return name;
    }
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += u'"';
    for (const QChar c : name) {
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

QString mailboxToUnicode(const Types::Mailbox &mb)
{
    const QString address = QString::fromUtf8(mb.address());
    if (!mb.hasName()) {
        return address;
    }
    return quotedName(mb.name()) + QStringLiteral(" <") + address + u'>';
}

bool isAscii(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    });
}

// An address as GMime reads it, and the form its writer gives it.
struct GMimeAddress {
    QByteArray read;
    QByteArray written;
};
GMimeAddress throughGMime(const QByteArray &address)
{
    InternetAddress *ia = internet_address_mailbox_new(nullptr, address.constData());
    InternetAddressMailbox *mailbox = INTERNET_ADDRESS_MAILBOX(ia);
    GMimeAddress result{QByteArray(internet_address_mailbox_get_addr(mailbox)), QByteArray(internet_address_mailbox_get_idn_addr(mailbox))};
    g_object_unref(ia);
    return result;
}

// GMime reads every "xn--" label of a domain in its decoded form, whatever
// that form is: "xn--oug" reads as U+2000, a blank the address then loses at
// its end, and written back the label is gone. A decoded label stands for the
// label as written only when GMime's writer gives it that ASCII form again
// (up to case) and that form reads back as the same label; otherwise the
// label is kept as written.
bool decodesToAValidLabel(const QByteArray &decoded, const QByteArray &written)
{
    const QByteArray ascii = throughGMime("x@" + decoded).written.mid(2);
    return isAscii(ascii) && ascii.compare(written, Qt::CaseInsensitive) == 0 && throughGMime("x@" + ascii).read.mid(2) == decoded;
}

// GMime decodes a domain from its first label that starts with a lower-case
// "xn--" on, as a whole and whatever the decoding gives. To decide label by
// label on the domain as the parser read it (blanks and comments around "@"
// and between labels dropped, odd characters kept), the text goes to GMime
// with each "xn--" replaced by a marker of atom characters that the text
// does not hold, so that GMime decodes nothing and parses the same shape;
// what it reads gets its "xn--" back. The marker is a 'Z' and characters
// other than 'Z': no run of the masked text across a marker's edge can read
// as a marker. GMime decodes names (encoded words, quoted pairs, comments)
// into text the raw header does not show, which may hold any marker: the
// marker is also kept out of what a first reading of the text gave (see
// parseWithGMime()), so that only the markers the mask put in turn back.
class AcePrefixMask
{
public:
    // A marker that neither the text nor the texts of avoid hold.
    explicit AcePrefixMask(const QByteArray &text, const QByteArrayList &avoid = {})
    {
        if (!text.contains("xn--")) {
            return;
        }
        static const char tail[] = "abcdefghijklmnopqrstuvwxy0123456789";
        constexpr qsizetype tailSize = sizeof tail - 1;
        // The text holds fewer runs of a length than it has characters, so
        // some marker of a length is free once there are more markers.
        qsizetype size = text.size();
        for (const QByteArray &other : avoid) {
            size += other.size();
        }
        qsizetype length = 4;
        qsizetype candidates = tailSize * tailSize * tailSize;
        while (candidates <= size) {
            ++length;
            candidates *= tailSize;
        }
        QSet<QByteArray> taken;
        takeRuns(text, length, taken);
        for (const QByteArray &other : avoid) {
            takeRuns(other, length, taken);
        }
        for (qsizetype n = 0; mMarker.isEmpty(); ++n) {
            QByteArray candidate(length, 'Z');
            for (qsizetype i = length - 1, rest = n; i > 0; --i, rest /= tailSize) {
                candidate[i] = tail[rest % tailSize];
            }
            if (!taken.contains(candidate)) {
                mMarker = candidate;
            }
        }
    }

    QByteArray masked(const QByteArray &text) const
    {
        return mMarker.isEmpty() ? text : QByteArray(text).replace("xn--", mMarker);
    }
    QByteArray unmasked(QByteArray read) const
    {
        return mMarker.isEmpty() ? read : read.replace(mMarker, "xn--");
    }
    QString unmasked(QString read) const
    {
        return mMarker.isEmpty() ? read : read.replace(QLatin1StringView(mMarker), QLatin1StringView("xn--"));
    }
    bool isEmpty() const
    {
        return mMarker.isEmpty();
    }

private:
    static void takeRuns(const QByteArray &text, qsizetype length, QSet<QByteArray> &taken)
    {
        for (qsizetype at = text.indexOf('Z'); at >= 0 && at + length <= text.size(); at = text.indexOf('Z', at + 1)) {
            taken.insert(text.mid(at, length));
        }
    }

    QByteArray mMarker;
};

// A domain as written, each label that GMime would decode in its decoded
// form where that form is a valid reading of it, and as written otherwise.
QByteArray readDomain(const QByteArray &written)
{
    if (!written.contains("xn--")) {
        return written;
    }
    QList<QByteArray> labels = written.split('.');
    for (QByteArray &label : labels) {
        if (!label.startsWith("xn--")) {
            continue;
        }
        const QByteArray decoded = throughGMime("x@" + label).read.mid(2);
        if (decoded != label && decodesToAValidLabel(decoded, label)) {
            label = decoded;
        }
    }
    return labels.join('.');
}

Types::Mailbox mailboxFrom(InternetAddress *ia, const AcePrefixMask &mask)
{
    const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia));
    QByteArray address = mask.unmasked(addr ? QByteArray(addr) : QByteArray());
    const qsizetype at = address.lastIndexOf('@');
    if (at >= 0) {
        address = address.left(at + 1) + readDomain(address.mid(at + 1));
    }
    return Types::Mailbox(mask.unmasked(gName(ia)), address);
}

// Whether a name holds a word too long for one line beside an "=": GMime's
// phrase writer turns such a word into Q-encoded words but leaves its "="
// unescaped, and the name no longer reads back. (It starts encoding words of
// 77 characters; a shorter bound keeps clear of where exactly.)
bool hasLongWordWithEquals(const QString &name)
{
    if (!name.contains(u'=')) {
        return false;
    }
    constexpr qsizetype longWord = 60;
    qsizetype run = 0;
    for (const QChar c : name) {
        run = c.isSpace() ? 0 : run + 1;
        if (run >= longWord) {
            return true;
        }
    }
    return false;
}

// A name for GMime's writer. GMime writes a name that holds a literal "=?"
// unencoded (quoted or not), and any reader then decodes it: such a name goes
// in as encoded words already, which GMime passes on unchanged.
QByteArray nameForGMime(const QString &name)
{
    return mustEncodeWholly(name) || hasLongWordWithEquals(name) ? encodeAllWords(name) : name.toUtf8();
}

// GMime decodes the "xn--" labels of an address it is given and writes the
// decoded form again, which for a label kept as written is another label or
// none; and it writes a domain with a non-ASCII label wholly in lower case.
// An address with such a label is written with its ASCII labels as they are
// and the others in the form GMime's writer gives each; empty for an address
// without one, or when a label has no ASCII form (GMime then writes the
// address in UTF-8, as it does any such).
QByteArray writtenForm(const QByteArray &address)
{
    const qsizetype at = address.lastIndexOf('@');
    if (at < 0 || (isAscii(address.mid(at + 1)) && !address.mid(at + 1).toLower().contains("xn--"))) {
        return {};
    }
    QList<QByteArray> labels = address.mid(at + 1).split('.');
    for (QByteArray &label : labels) {
        if (!isAscii(label)) {
            label = throughGMime("x@" + label).written.mid(2);
            if (!isAscii(label)) {
                return {};
            }
        }
    }
    return address.left(at + 1) + labels.join('.');
}

InternetAddress *newMailbox(const Types::Mailbox &mb)
{
    const QByteArray name = nameForGMime(mb.name());
    const QByteArray address = mb.address();
    InternetAddress *ia = internet_address_mailbox_new(name.isEmpty() ? nullptr : name.constData(), address.constData());
    const QByteArray written = writtenForm(address);
    InternetAddressMailbox *mailbox = INTERNET_ADDRESS_MAILBOX(ia);
    if (!written.isEmpty() && qstrcmp(internet_address_mailbox_get_idn_addr(mailbox), written.constData()) != 0) {
        g_free(mailbox->idn_addr);
        mailbox->idn_addr = g_strdup(written.constData());
    }
    return ia;
}

// A mailbox written as a bare word without a domain ("a"). The reader
// joins such a word with a name or group name written after it ("a, Zed
// <j@example.org>" reads as one mailbox named "a, Zed"), quoted or not.
bool isBareWithoutDomain(const Types::Mailbox &mb)
{
    return !mb.hasName() && mb.hasAddress() && !mb.address().contains('@');
}

// The list as it can be written: a bare entry without a domain that a name
// or group name follows is left out, so that it does not merge with that
// neighbour when the list is read again. Mailboxes of a group are judged
// within the group, where the ";" ends the run.
QList<Types::Address> writableList(const QList<Types::Address> &list)
{
    const auto keptMailboxes = [](const QList<Types::Mailbox> &mailboxes, bool phraseAfter, bool &phraseFirst) {
        QList<Types::Mailbox> kept;
        for (qsizetype i = mailboxes.size() - 1; i >= 0; --i) {
            const Types::Mailbox &mb = mailboxes.at(i);
            if (isBareWithoutDomain(mb) && phraseAfter) {
                continue;
            }
            kept.prepend(mb);
            phraseAfter = mb.hasName();
        }
        phraseFirst = phraseAfter;
        return kept;
    };
    QList<Types::Address> result;
    bool phraseAfter = false;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        Types::Address a = list.at(i);
        bool phraseFirst = false;
        if (a.isGroup()) {
            a.setMailboxes(keptMailboxes(a.mailboxes(), false, phraseFirst));
            phraseFirst = true;
        } else {
            a.setMailboxes(keptMailboxes(a.mailboxes(), phraseAfter, phraseFirst));
            if (a.mailboxes().isEmpty()) {
                if (!list.at(i).mailboxes().isEmpty()) {
                    continue;
                }
                phraseFirst = phraseAfter;
            }
        }
        result.prepend(a);
        phraseAfter = phraseFirst;
    }
    return result;
}

InternetAddressList *toGList(const QList<Types::Address> &list)
{
    // Writing goes through GMime's default format options, which exist only
    // once the library is initialized.
    ensureInitialized();
    InternetAddressList *gl = internet_address_list_new();
    for (const Types::Address &a : writableList(list)) {
        if (a.isGroup()) {
            InternetAddress *group = internet_address_group_new(nameForGMime(a.displayName()).constData());
            for (const Types::Mailbox &mb : a.mailboxes()) {
                InternetAddress *m = newMailbox(mb);
                internet_address_group_add_member(INTERNET_ADDRESS_GROUP(group), m);
                g_object_unref(m);
            }
            internet_address_list_add(gl, group);
            g_object_unref(group);
        } else {
            for (const Types::Mailbox &mb : a.mailboxes()) {
                InternetAddress *m = newMailbox(mb);
                internet_address_list_add(gl, m);
                g_object_unref(m);
            }
        }
    }
    return gl;
}
}

namespace
{
// The list GMime reads from the text masked with the mask; with unmask, the
// names and addresses get their "xn--" back, else they stay as read.
QList<Types::Address> parseMasked(const QByteArray &text, const AcePrefixMask &mask, bool unmask)
{
    const AcePrefixMask none(QByteArray{});
    const AcePrefixMask &back = unmask ? mask : none;
    QList<Types::Address> result;
    ListHolder holder(internet_address_list_parse(parserOptions(), mask.masked(text).constData()));
    if (!holder.list) {
        return result;
    }
    const int n = internet_address_list_length(holder.list);
    for (int i = 0; i < n; ++i) {
        InternetAddress *ia = internet_address_list_get_address(holder.list, i);
        Types::Address address;
        if (INTERNET_ADDRESS_IS_GROUP(ia)) {
            address.setGroup(true);
            address.setDisplayName(back.unmasked(gName(ia)));
            InternetAddressList *members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia));
            const int m = members ? internet_address_list_length(members) : 0;
            for (int j = 0; j < m; ++j) {
                InternetAddress *member = internet_address_list_get_address(members, j);
                if (INTERNET_ADDRESS_IS_MAILBOX(member)) {
                    address.addMailbox(mailboxFrom(member, back));
                }
            }
        } else if (INTERNET_ADDRESS_IS_MAILBOX(ia)) {
            address.addMailbox(mailboxFrom(ia, back));
        } else {
            continue;
        }
        result.append(address);
    }
    return result;
}

QList<Types::Address> parseWithGMime(const QByteArray &text)
{
    const AcePrefixMask probe(text);
    if (probe.isEmpty()) {
        return parseMasked(text, probe, false);
    }
    // A first reading with some marker shows what the names and addresses
    // decode to. Outside the markers the mask put in, a second reading with
    // another marker gives the same text, which then holds that marker only
    // where the mask put it in.
    QByteArrayList decoded;
    for (const Types::Address &address : parseMasked(text, probe, false)) {
        decoded.append(address.displayName().toUtf8());
        for (const Types::Mailbox &mailbox : address.mailboxes()) {
            decoded.append(mailbox.name().toUtf8());
            decoded.append(mailbox.address());
        }
    }
    return parseMasked(text, AcePrefixMask(text, decoded), true);
}

bool sameShape(const QList<Types::Address> &a, const QList<Types::Address> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Types::Address &x, const Types::Address &y) {
        return x.isGroup() == y.isGroup() && x.mailboxes().size() == y.mailboxes().size();
    });
}
}

QList<Types::Address> parseAddressList(const QByteArray &text)
{
    if (text.trimmed().isEmpty()) {
        return {};
    }
    // The names come from the text with its B words rewritten for GMime's
    // decoder; an address is no place for encoded words, so the addresses
    // come from the text as written (the rewrite keeps the list's shape).
    const QByteArray forNames = headerTextForGMime(text);
    QList<Types::Address> result = parseWithGMime(forNames);
    QByteArray asWritten = text;
    asWritten.replace('\0', ' ');
    if (asWritten == forNames) {
        return result;
    }
    const QList<Types::Address> written = parseWithGMime(asWritten);
    if (!sameShape(result, written)) {
        return result;
    }
    for (qsizetype i = 0; i < result.size(); ++i) {
        QList<Types::Mailbox> mailboxes = result.at(i).mailboxes();
        for (qsizetype j = 0; j < mailboxes.size(); ++j) {
            mailboxes[j].setAddress(written.at(i).mailboxes().at(j).address());
        }
        result[i].setMailboxes(mailboxes);
    }
    return result;
}

QString addressListToUnicode(const QList<Types::Address> &list)
{
    QStringList entries;
    for (const Types::Address &a : writableList(list)) {
        QStringList members;
        for (const Types::Mailbox &mb : a.mailboxes()) {
            members.append(mailboxToUnicode(mb));
        }
        if (a.isGroup()) {
            entries.append(quotedName(a.displayName()) + QStringLiteral(": ") + members.join(QStringLiteral(", ")) + u';');
        } else {
            entries += members;
        }
    }
    return entries.join(QStringLiteral(", "));
}

QByteArray addressListTo7Bit(const QList<Types::Address> &list)
{
    if (list.isEmpty()) {
        return {};
    }
    ListHolder holder(toGList(list));
    return fromGChars(internet_address_list_to_string(holder.list, nullptr, TRUE));
}

QByteArray addressListFolded(const QByteArray &name, const QList<Types::Address> &list)
{
    ListHolder holder(toGList(list));
    const QByteArray prefix = name + ": ";
    GString *str = g_string_new(prefix.constData());
    internet_address_list_encode(holder.list, nullptr, str);
    QByteArray line(str->str, qsizetype(str->len));
    g_string_free(str, TRUE);
    if (!line.endsWith('\n')) {
        line += '\n';
    }
    return line;
}
}

namespace Types
{
Mailbox::Mailbox(const QString &name, const QByteArray &address)
{
    setName(name);
    setAddress(address);
}

QString Mailbox::name() const
{
    return m_name;
}

void Mailbox::setName(const QString &name)
{
    m_name = Detail::sanitizedHeaderText(name).trimmed();
}

bool Mailbox::hasName() const
{
    return !m_name.isEmpty();
}

QByteArray Mailbox::address() const
{
    return m_address;
}

void Mailbox::setAddress(const QByteArray &address)
{
    m_address = Detail::sanitizedHeaderText(QString::fromUtf8(address)).trimmed().toUtf8();
}

void Mailbox::setAddress(const QString &address)
{
    setAddress(address.toUtf8());
}

bool Mailbox::hasAddress() const
{
    return !m_address.isEmpty();
}

bool Mailbox::isEmpty() const
{
    return m_name.isEmpty() && m_address.isEmpty();
}

QString Mailbox::prettyAddress() const
{
    if (isEmpty()) {
        return {};
    }
    Address a;
    a.addMailbox(*this);
    return Detail::addressListToUnicode({a});
}

QByteArray Mailbox::as7BitString() const
{
    if (isEmpty()) {
        return {};
    }
    Address a;
    a.addMailbox(*this);
    return Detail::addressListTo7Bit({a});
}

void Mailbox::fromUnicodeString(const QString &text)
{
    const QList<Mailbox> list = listFromUnicodeString(text);
    *this = list.isEmpty() ? Mailbox() : list.first();
}

QList<Mailbox> Mailbox::listFromUnicodeString(const QString &text)
{
    QList<Mailbox> result;
    for (const Address &a : Address::listFromUnicodeString(text)) {
        result += a.mailboxes();
    }
    return result;
}

QString Mailbox::listToUnicodeString(const QList<Mailbox> &mailboxes)
{
    QList<Address> list;
    for (const Mailbox &mb : mailboxes) {
        Address a;
        a.addMailbox(mb);
        list.append(a);
    }
    return Detail::addressListToUnicode(list);
}

bool Mailbox::operator==(const Mailbox &other) const
{
    return m_name == other.m_name && m_address == other.m_address;
}

bool Address::isGroup() const
{
    return m_group;
}

void Address::setGroup(bool group)
{
    m_group = group;
}

QString Address::displayName() const
{
    return m_displayName;
}

void Address::setDisplayName(const QString &name)
{
    m_displayName = name;
}

QList<Mailbox> Address::mailboxes() const
{
    return m_mailboxes;
}

void Address::setMailboxes(const QList<Mailbox> &mailboxes)
{
    m_mailboxes = mailboxes;
}

void Address::addMailbox(const Mailbox &mailbox)
{
    m_mailboxes.append(mailbox);
}

QList<Address> Address::listFromUnicodeString(const QString &text)
{
    return Detail::parseAddressList(Detail::sanitizedHeaderText(text).toUtf8());
}

QList<Address> Address::listFrom7BitString(const QByteArray &text)
{
    return Detail::parseAddressList(Detail::unfold(text));
}

bool Address::operator==(const Address &other) const
{
    return m_group == other.m_group && m_displayName == other.m_displayName && m_mailboxes == other.m_mailboxes;
}
}
}
