#include "codec_p.h"

#include "zvmime/headers.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>

#include <gmime/gmime.h>

namespace ZvMime::Detail
{
QByteArray fromGChars(char *p)
{
    if (!p) {
        return {};
    }
    QByteArray result(p);
    g_free(p);
    return result;
}

GMimeParserOptions *parserOptions()
{
    ensureInitialized();
    static GMimeParserOptions *options = [] {
        GMimeParserOptions *o = g_mime_parser_options_new();
        // Unlabelled 8-bit header text: UTF-8 first, Latin-1 accepts anything else.
        const char *fallback[] = {"UTF-8", "ISO-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        return o;
    }();
    return options;
}

namespace
{
bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

GMimeContentEncoding gmimeEncoding(int encoding)
{
    switch (encoding) {
    case Headers::CEbase64:
        return GMIME_CONTENT_ENCODING_BASE64;
    case Headers::CEquPr:
        return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    case Headers::CEuuenc:
        return GMIME_CONTENT_ENCODING_UUENCODE;
    default:
        return GMIME_CONTENT_ENCODING_DEFAULT;
    }
}

QByteArray runEncoding(const QByteArray &data, int contentEncoding, bool encode)
{
    const GMimeContentEncoding encoding = gmimeEncoding(contentEncoding);
    if (encoding == GMIME_CONTENT_ENCODING_DEFAULT || data.isEmpty()) {
        return data;
    }
    ensureInitialized();
    GMimeEncoding state;
    QByteArray input = data;
    if (encode) {
        g_mime_encoding_init_encode(&state, encoding);
    } else {
        g_mime_encoding_init_decode(&state, encoding);
        if (encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
            // The decoder starts after the "begin <mode> <name>" line.
            const qsizetype begin = input.startsWith("begin ") ? 0 : input.indexOf("\nbegin ");
            if (begin >= 0) {
                const qsizetype lineEnd = input.indexOf('\n', begin + 1);
                input = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
            }
            state.state |= GMIME_UUDECODE_STATE_BEGIN;
        }
    }
    if (!encode && encoding == GMIME_CONTENT_ENCODING_BASE64) {
        // GMime only writes out whole groups of four characters: a body whose
        // writer left out the final "=" padding would lose its last one or two
        // bytes. Completing the last group with the padding it lacks keeps
        // them; a lone last character carries no whole byte and stays dropped.
        qsizetype significant = 0;
        for (char c : std::as_const(input)) {
            if (isBase64Character(c)) {
                ++significant;
            } else if (c == '=') {
                // Padding ends the data for GMime; what comes after is ignored.
                significant = 0;
                break;
            }
        }
        const qsizetype missing = significant % 4 == 1 ? 0 : (4 - significant % 4) % 4;
        input.append(missing, '=');
    }
    QByteArray out;
    out.resize(qsizetype(g_mime_encoding_outlen(&state, size_t(input.size()))) + 16);
    const size_t n = g_mime_encoding_flush(&state, input.constData(), size_t(input.size()), out.data());
    out.truncate(qsizetype(n));
    return out;
}
}

void ensureInitialized()
{
    static const bool initialized = [] {
        g_mime_init();
        return true;
    }();
    Q_UNUSED(initialized);
}

namespace
{
// The shown value of a header keeps no blanks at its edges, wherever they
// were written: "=?utf-8?q?_Hello_world_?=" reads as "Hello world", like
// "  Hello world  ". A filter server reads the value with its trailing blanks
// and tabs dropped and allows for any leading white space where it tests the
// value's start: the leading white space goes (line breaks and other ASCII
// white space a word may hold included), at the end only blanks and tabs, so
// that the shown value ends where the server's does.
QString withoutEdgeBlanks(const QString &text)
{
    const auto leading = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    const auto trailing = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && leading(text.at(begin))) {
        ++begin;
    }
    while (end > begin && trailing(text.at(end - 1))) {
        --end;
    }
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}
}

QString decodeText(const QByteArray &value)
{
    if (value.isEmpty()) {
        return {};
    }
    ensureInitialized();
    const QByteArray text = headerTextForGMime(value);
    return withoutEdgeBlanks(QString::fromUtf8(fromGChars(g_mime_utils_header_decode_text(parserOptions(), text.constData()))));
}

bool looksEncoded(const QString &text)
{
    // "?=" too: GMime's Q encoder leaves the "=" of it unencoded, and the
    // word then ends early.
    return text.contains(QLatin1String("=?")) || text.contains(QLatin1String("?="));
}

bool mustEncodeWholly(const QString &text)
{
    if (looksEncoded(text)) {
        return true;
    }
    return text.contains(u'=') && std::any_of(text.begin(), text.end(), [](QChar c) {
               return c.unicode() < 0x20 || c.unicode() > 0x7e;
           });
}

QByteArray encodeAllWords(const QString &text)
{
    // 45 bytes make 60 base64 characters: a word of at most 72, as RFC 2047
    // asks (75 at most).
    constexpr qsizetype chunk = 45;
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype pos = 0;
    while (pos < utf8.size()) {
        qsizetype end = qMin(pos + chunk, utf8.size());
        while (end < utf8.size() && end > pos + 1 && (static_cast<unsigned char>(utf8.at(end)) & 0xc0) == 0x80) {
            --end;
        }
        if (!out.isEmpty()) {
            out += ' ';
        }
        out += "=?UTF-8?B?" + utf8.mid(pos, end - pos).toBase64() + "?=";
        pos = end;
    }
    return out;
}

// True when a zero byte in text of the charset is a NUL of its own, as in
// ASCII, and not part of a wider character (UTF-16, UTF-32).
bool nulIsACharacter(QByteArrayView charset)
{
    const QByteArray name = charset.toByteArray().toLower().replace('-', QByteArray()).replace('_', QByteArray());
    for (const char *wide : {"utf16", "utf32", "ucs2", "ucs4", "unicode"}) {
        if (name.startsWith(wide)) {
            return false;
        }
    }
    return true;
}

// GMime joins the payloads of adjacent encoded words of one charset before
// decoding them, so that a character split across two words survives. For
// base64 words that breaks: its decoder stops at the "=" padding that ends
// the first word (or loses the bit alignment after a short unpadded one), and
// every later word is gone. Q words join without that trouble, so each B word
// is decoded on its own and handed on as a Q word carrying the same bytes.
// A NUL, written in the text or in an encoded word, is read as a blank, as
// mail filter servers read an encoded one (GMime would show "?").
QByteArray headerTextForGMime(const QByteArray &value)
{
    QByteArray text = value;
    text.replace('\0', ' ');
    qsizetype start = text.indexOf("=?");
    if (start < 0) {
        return text;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    qsizetype copied = 0;
    for (; start >= 0; start = text.indexOf("=?", start + 2)) {
        // =?charset?B?payload?= with no blank, "?" or control character in
        // charset or payload.
        const qsizetype charsetEnd = text.indexOf('?', start + 2);
        if (charsetEnd < 0) {
            break;
        }
        if (charsetEnd == start + 2 || charsetEnd + 2 >= text.size() || text.at(charsetEnd + 2) != '?') {
            continue;
        }
        const char encoding = text.at(charsetEnd + 1);
        const bool q = encoding == 'Q' || encoding == 'q';
        if (!q && encoding != 'B' && encoding != 'b') {
            continue;
        }
        const qsizetype payloadEnd = text.indexOf("?=", charsetEnd + 3);
        if (payloadEnd < 0) {
            break;
        }
        const auto plain = [](char c) {
            return static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127;
        };
        // Only the base64 alphabet: then the word and its Q form are both
        // one atom, and an address list keeps its shape.
        const auto base64 = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        };
        const QByteArrayView charset(text.constData() + start + 2, charsetEnd - start - 2);
        const QByteArrayView payload(text.constData() + charsetEnd + 3, payloadEnd - charsetEnd - 3);
        if (!std::all_of(charset.begin(), charset.end(), plain)) {
            continue;
        }
        const bool nul = nulIsACharacter(charset);
        if (q) {
            // Only an encoded NUL changes: "=00" becomes "=20".
            if (!nul || !payload.contains("=00")) {
                continue;
            }
            out += QByteArrayView(text.constData() + copied, charsetEnd + 3 - copied);
            for (qsizetype i = 0; i < payload.size(); ++i) {
                if (payload.at(i) == '=' && i + 2 < payload.size()) {
                    const QByteArrayView escape = payload.sliced(i, 3);
                    out += escape == "=00" ? QByteArrayView("=20") : escape;
                    i += 2;
                } else {
                    out += payload.at(i);
                }
            }
            out += "?=";
            copied = payloadEnd + 2;
            start = payloadEnd;
            continue;
        }
        if (!std::all_of(payload.begin(), payload.end(), base64)) {
            continue;
        }
        const QByteArray bytes = transferDecode(payload.toByteArray(), Headers::CEbase64);
        out += QByteArrayView(text.constData() + copied, start - copied);
        out += "=?";
        out += charset;
        out += "?Q?";
        for (char c : bytes) {
            const auto u = static_cast<unsigned char>(c == '\0' && nul ? ' ' : c);
            out += '=';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
        out += "?=";
        copied = payloadEnd + 2;
        start = payloadEnd;
    }
    out += QByteArrayView(text.constData() + copied, text.size() - copied);
    return out;
}

QByteArray encodeText(const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    // GMime leaves a literal "=?" as it is, and a reader then decodes it.
    if (mustEncodeWholly(text)) {
        return encodeAllWords(text);
    }
    ensureInitialized();
    return fromGChars(g_mime_utils_header_encode_text(nullptr, text.toUtf8().constData(), "utf-8"));
}

namespace
{
using FoldFunction = char *(*)(GMimeParserOptions *, GMimeFormatOptions *, const char *);

QByteArray fold(FoldFunction function, const QByteArray &name, const QByteArray &encodedValue)
{
    const QByteArray line = name + ": " + encodedValue;
    QByteArray folded = fromGChars(function(parserOptions(), nullptr, line.constData()));
    if (!folded.endsWith('\n')) {
        folded += '\n';
    }
    return folded;
}
}

QByteArray foldUnstructured(const QByteArray &name, const QByteArray &encodedValue)
{
    return fold(g_mime_utils_unstructured_header_fold, name, encodedValue);
}

QByteArray foldStructured(const QByteArray &name, const QByteArray &encodedValue)
{
    return fold(g_mime_utils_structured_header_fold, name, encodedValue);
}

QByteArray unfold(const QByteArray &value)
{
    // A line break followed by a blank or tab is a fold: the break goes and
    // the first blank or tab becomes one blank, as Sieve servers and mail
    // readers show a folded value ("alpha" + CRLF + TAB + "beta" reads
    // "alpha beta"). A line break without one is dropped.
    QByteArray out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = value.at(i);
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        while (i + 1 < n && (value.at(i + 1) == '\r' || value.at(i + 1) == '\n')) {
            ++i;
        }
        if (i + 1 < n && (value.at(i + 1) == ' ' || value.at(i + 1) == '\t')) {
            out += ' ';
            ++i;
        }
    }
    // White space goes at the start; at the end only blanks and tabs go, as
    // a filter server drops them: a vertical tab or form feed there stays,
    // and a test of the value's end sees it on both sides.
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(out.at(begin)))) {
        ++begin;
    }
    while (end > begin && (out.at(end - 1) == ' ' || out.at(end - 1) == '\t')) {
        --end;
    }
    return out.mid(begin, end - begin);
}

QByteArray withNewline(const QByteArray &text, const QByteArray &newline)
{
    if (newline == "\n" && !text.contains('\r')) {
        return text;
    }
    QByteArray lf = text;
    lf.replace("\r\n", "\n");
    if (newline == "\n") {
        return lf;
    }
    return lf.replace("\n", newline);
}

QString sanitizedHeaderText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) {
            c = QLatin1Char(' ');
        }
    }
    return out;
}

QByteArray transferDecode(const QByteArray &data, int encoding)
{
    return runEncoding(data, encoding, false);
}

QByteArray transferEncode(const QByteArray &data, int encoding)
{
    return runEncoding(data, encoding, true);
}

QString decodeCharset(const QByteArray &data, const QByteArray &charset)
{
    const QByteArray cs = charset.trimmed().toLower();
    if (!cs.isEmpty() && cs != "us-ascii" && cs != "ascii") {
        QStringDecoder decoder(cs.constData());
        if (decoder.isValid()) {
            return decoder.decode(data);
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(data);
}
}
