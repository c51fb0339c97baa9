#include "search/textsearch_p.h"

#include <QChar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TRAVIK_TEXTSEARCH_AVX2 1
#endif

using namespace Travik;

namespace
{
inline uchar fold(uchar c)
{
    return (c >= 'A' && c <= 'Z') ? uchar(c + 32) : c;
}

// The ASCII characters that some character outside ASCII folds to under the
// case folding of Qt's case-insensitive comparison (the Kelvin sign to "k",
// the long s to "s").
std::array<bool, 128> foldTargetsOutsideAscii()
{
    std::array<bool, 128> targets{};
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        const char32_t folded = QChar::toCaseFolded(c);
        if (folded < 0x80) {
            targets[folded] = true;
            targets[QChar::toUpper(folded)] = true;
        }
    }
    return targets;
}
}

AsciiCaseInsensitiveSearch::AsciiCaseInsensitiveSearch(const QByteArray &needle)
    : mNeedle(needle)
{
    for (char &c : mNeedle) {
        c = char(fold(uchar(c)));
    }
    const qsizetype n = mNeedle.size();
    mShift.fill(n);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const uchar c = uchar(mNeedle.at(i));
        mShift[c] = n - 1 - i;
        if (c >= 'a' && c <= 'z') {
            mShift[c - 32] = n - 1 - i;
        }
    }
}

bool AsciiCaseInsensitiveSearch::canStandInFor(const QString &contents)
{
    static const std::array<bool, 128> excluded = foldTargetsOutsideAscii();
    if (contents.isEmpty()) {
        return false;
    }
    for (QChar c : contents) {
        if (c.unicode() >= 0x80 || excluded[c.unicode()]) {
            return false;
        }
    }
    return true;
}

bool AsciiCaseInsensitiveSearch::matchesAt(const uchar *h) const
{
    const auto *needle = reinterpret_cast<const uchar *>(mNeedle.constData());
    for (qsizetype i = mNeedle.size() - 1; i >= 0; --i) {
        if (fold(h[i]) != needle[i]) {
            return false;
        }
    }
    return true;
}

#if defined(TRAVIK_TEXTSEARCH_AVX2)
namespace
{
// The candidate scan of contains() 32 positions at a time, on processors that
// have AVX2 (checked once at run time; the library is built for the x86-64
// baseline). Returns the position where the scalar scan goes on, or -1 when
// the needle was found.
__attribute__((target("avx2"))) qsizetype scanAvx2(const uchar *h, qsizetype size, const QByteArray &needle,
                                                    bool (*matchesAt)(const void *, const uchar *), const void *self)
{
    const qsizetype n = needle.size();
    const auto isLetter = [](uchar c) {
        return c >= 'a' && c <= 'z';
    };
    const uchar first = uchar(needle.at(0));
    const uchar last = uchar(needle.at(n - 1));
    const __m256i firstValue = _mm256_set1_epi8(char(first));
    const __m256i lastValue = _mm256_set1_epi8(char(last));
    const __m256i firstFold = _mm256_set1_epi8(isLetter(first) ? 0x20 : 0);
    const __m256i lastFold = _mm256_set1_epi8(isLetter(last) ? 0x20 : 0);
    qsizetype pos = 0;
    for (; pos + n - 1 + 32 <= size; pos += 32) {
        const __m256i firstBlock = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + pos)), firstFold);
        const __m256i lastBlock = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + pos + n - 1)), lastFold);
        auto mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(firstBlock, firstValue), _mm256_cmpeq_epi8(lastBlock, lastValue))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (matchesAt(self, h + pos + bit)) {
                return -1;
            }
            mask &= mask - 1;
        }
    }
    return pos;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
}
#endif

bool AsciiCaseInsensitiveSearch::contains(QByteArrayView haystack) const
{
    const qsizetype n = mNeedle.size();
    const qsizetype size = haystack.size();
    if (n == 0) {
        return true;
    }
    const auto *h = reinterpret_cast<const uchar *>(haystack.data());
    const uchar last = uchar(mNeedle.at(n - 1));
    qsizetype pos = 0;
#if defined(TRAVIK_TEXTSEARCH_AVX2)
    if (hasAvx2()) {
        const auto matcher = [](const void *self, const uchar *at) {
            return static_cast<const AsciiCaseInsensitiveSearch *>(self)->matchesAt(at);
        };
        pos = scanAvx2(h, size, mNeedle, matcher, this);
        if (pos < 0) {
            return true;
        }
    }
#endif
#if defined(__SSE2__)
    // Sixteen positions at a time: a position is a candidate when its first
    // and its last byte fit the needle's. Setting bit 5 folds an ASCII letter
    // to lower case; it is set only where the needle has a letter, and no
    // other byte becomes that letter by it.
    const auto isLetter = [](uchar c) {
        return c >= 'a' && c <= 'z';
    };
    const uchar first = uchar(mNeedle.at(0));
    const __m128i firstValue = _mm_set1_epi8(char(first));
    const __m128i lastValue = _mm_set1_epi8(char(last));
    const __m128i firstFold = _mm_set1_epi8(isLetter(first) ? 0x20 : 0);
    const __m128i lastFold = _mm_set1_epi8(isLetter(last) ? 0x20 : 0);
    for (; pos + n - 1 + 16 <= size; pos += 16) {
        const __m128i firstBlock = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + pos)), firstFold);
        const __m128i lastBlock = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + pos + n - 1)), lastFold);
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firstBlock, firstValue), _mm_cmpeq_epi8(lastBlock, lastValue))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (matchesAt(h + pos + bit)) {
                return true;
            }
            mask &= mask - 1;
        }
    }
#endif
    // Horspool for what is left.
    while (pos + n <= size) {
        const uchar c = h[pos + n - 1];
        if (fold(c) == last && matchesAt(h + pos)) {
            return true;
        }
        pos += mShift[c];
    }
    return false;
}
