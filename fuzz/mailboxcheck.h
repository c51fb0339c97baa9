#pragma once

// Comparing mailboxes after they went through a header, for the harnesses
// that write address lists.

#include "fuzzcheck.h"
#include "zvmime/types.h"

#include <QUrl>

#include <idn2.h>

#include <algorithm>

namespace ZvMime::Types
{
// Found by the checks' output through argument-dependent lookup.
inline QByteArray show(const Mailbox &mailbox)
{
    return FuzzCheck::show(mailbox.name()) + " <" + FuzzCheck::show(mailbox.address()) + '>';
}
}

namespace MailboxCheck
{
// A domain in its ASCII (IDNA) form as GMime's writer makes it with libidn2,
// which also takes labels that are no host names; empty when it cannot.
inline QByteArray idnaForm(const QString &domain)
{
    const QByteArray utf8 = domain.toUtf8();
    for (int flags : {int(IDN2_NONTRANSITIONAL), int(IDN2_TRANSITIONAL)}) {
        char *ascii = nullptr;
        if (idn2_to_ascii_8z(utf8.constData(), &ascii, flags) == IDN2_OK) {
            const QByteArray out = QByteArray(ascii).toLower();
            idn2_free(ascii);
            return out;
        }
    }
    return {};
}

// A mailbox whose address can stand in a written list. Left out are
// "addresses" without '@' outside quotes (a quoted local part with no domain
// after it), or holding "=?": no address at all, but what the lenient parser
// kept of garbage. GMime writes such a one bare, and reads it back together
// with the entry after it (as one name, or one encoded word). Left out too
// are domains whose IDNA mapping brings in a header special ("x.⒦" maps
// to "x.(k)", which reads back as a comment): no host name either.
inline bool isWritable(const ZvMime::Types::Mailbox &mailbox)
{
    const QByteArray address = mailbox.address();
    const qsizetype at = address.lastIndexOf('@');
    if (at <= address.lastIndexOf('"') || address.contains("=?")) {
        return false;
    }
    const QByteArray ace = idnaForm(QString::fromUtf8(address.mid(at + 1)));
    static const QByteArray specials("()<>[]:;@\\,\"");
    return std::none_of(ace.begin(), ace.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || specials.contains(c);
    });
}

// The header form writes a non-ASCII domain in its ASCII (IDNA) form, which
// reads back case-folded and normalised: the same domain.
inline bool sameDomain(const QString &a, const QString &b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QByteArray aceA = QUrl::toAce(a);
    if (!aceA.isEmpty() && aceA == QUrl::toAce(b)) {
        return true;
    }
    const QByteArray idnaA = idnaForm(a);
    return !idnaA.isEmpty() && idnaA == idnaForm(b);
}

inline bool same(const ZvMime::Types::Mailbox &a, const ZvMime::Types::Mailbox &b)
{
    const QString addressA = QString::fromUtf8(a.address());
    const QString addressB = QString::fromUtf8(b.address());
    const qsizetype atA = addressA.lastIndexOf(u'@');
    const qsizetype atB = addressB.lastIndexOf(u'@');
    if (a.name() != b.name() || atA != atB) {
        return false;
    }
    return atA < 0 ? addressA == addressB : addressA.left(atA) == addressB.left(atB) && sameDomain(addressA.mid(atA + 1), addressB.mid(atB + 1));
}

inline bool same(const QList<ZvMime::Types::Mailbox> &a, const QList<ZvMime::Types::Mailbox> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!same(a.at(i), b.at(i))) {
            return false;
        }
    }
    return true;
}

inline bool allWritable(const QList<ZvMime::Types::Mailbox> &list)
{
    return std::all_of(list.begin(), list.end(), isWritable);
}
}
