#include "codec_p.h"

#include "zvmime/headers.h"

#include <QStringDecoder>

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

QString decodeText(const QByteArray &value)
{
    if (value.isEmpty()) {
        return {};
    }
    ensureInitialized();
    return QString::fromUtf8(fromGChars(g_mime_utils_header_decode_text(parserOptions(), value.constData())));
}

QByteArray encodeText(const QString &text)
{
    if (text.isEmpty()) {
        return {};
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
    QByteArray out;
    out.reserve(value.size());
    for (char c : value) {
        if (c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out.trimmed();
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
