#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <initializer_list>

namespace Travik
{
// Finds an ASCII text in UTF-8 bytes, ignoring the case of ASCII letters,
// with a Boyer-Moore-Horspool scan.
//
// For contents that canStandInFor() accepts, the answer is the same as that of
// searching QString::fromUtf8(bytes) with Qt::CaseInsensitive: the bytes of a
// multi-byte sequence (or of an invalid one, which decoding replaces) are all
// outside ASCII and so never take part in a match of ASCII contents, and the
// contents hold no letter that a character outside ASCII folds to.
class AsciiCaseInsensitiveSearch
{
public:
    explicit AsciiCaseInsensitiveSearch(const QByteArray &needle);

    static bool canStandInFor(const QString &contents);

    bool contains(QByteArrayView haystack) const;

private:
    bool matchesAt(const uchar *h) const;

    QByteArray mNeedle; // folded to lower case
    std::array<qsizetype, 256> mShift{};
};

// Whether a rule's field is one of the names, whatever the case it is written in.
inline bool fieldIsOneOf(const QByteArray &field, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (qstricmp(field.constData(), name) == 0) {
            return true;
        }
    }
    return false;
}

// The address headers on which an end test also finds the end of an address
// before the closing angle bracket ("Name <a@b.example>" ends with
// "b.example"); the rule's matching and its Sieve form both go by it.
inline bool endTestAlsoBeforeBracket(const QByteArray &field)
{
    return fieldIsOneOf(field, {"to", "cc", "bcc", "from", "reply-to"});
}
}
