#pragma once

// Internal glue between the message layer and GMime. Not part of the public
// interface: nothing outside platform/zvmime includes this header.

#include "zvmime/types.h"

#include <QByteArray>
#include <QList>
#include <QString>

typedef struct _GMimeParserOptions GMimeParserOptions;

namespace ZvMime::Detail
{
// Initialises GMime once per process; every entry point that calls GMime
// goes through here first.
void ensureInitialized();
// Takes over a string GMime allocated, frees it and returns its bytes.
QByteArray fromGChars(char *chars);
// The parser options every GMime call of this layer uses.
GMimeParserOptions *parserOptions();

// RFC 2047 decoding of an unstructured header value; raw 8-bit text is read
// as UTF-8 when valid, otherwise as Latin-1. Blanks that encoded words hold
// at the value's edges go, as do those written outside them (see codec.cpp).
QString decodeText(const QByteArray &value);
// Header text made ready for GMime's decoders: every base64 ("B") encoded
// word rewritten as a Q encoded word of the same charset and bytes, and NUL
// bytes (which would end the text for GMime) turned into blanks; everything
// else is left as it is (see codec.cpp).
QByteArray headerTextForGMime(const QByteArray &text);
// True when a text must be written as encoded words as a whole because it
// holds something a reader would take for the start or end of an encoded
// word ("=?", "?=").
bool looksEncoded(const QString &text);
// True when GMime's encoder cannot be trusted with a text: it looks encoded,
// or it holds '=' beside characters that need encoding (GMime then leaves the
// '=' of a Q word unencoded and the word ends early).
bool mustEncodeWholly(const QString &text);
// The whole text as UTF-8 base64 encoded words, split between characters.
QByteArray encodeAllWords(const QString &text);
// RFC 2047 encoding of a text for an unstructured header (one line, unfolded).
QByteArray encodeText(const QString &text);
// Folds "Name: value" into a header line ending in "\n".
QByteArray foldUnstructured(const QByteArray &name, const QByteArray &encodedValue);
// The same for structured values (addresses, parameters): folds only between tokens.
QByteArray foldStructured(const QByteArray &name, const QByteArray &encodedValue);

// Removes the line breaks of folded header text (CR and LF dropped, the
// following white space kept) and trims white space at both ends.
QByteArray unfold(const QByteArray &value);
// Replaces every line break ("\r\n" or "\n") by the given one.
QByteArray withNewline(const QByteArray &text, const QByteArray &newline);
// Line breaks and other control characters in a header value are turned into
// blanks so that a value can never start a header or a body of its own.
QString sanitizedHeaderText(const QString &text);

// Content-Transfer-Encoding decoding and encoding (base64, quoted-printable,
// uuencode); anything else is passed through unchanged.
QByteArray transferDecode(const QByteArray &data, int encoding);
QByteArray transferEncode(const QByteArray &data, int encoding);

// Text in a named charset; unknown or missing charsets fall back to UTF-8
// when the bytes are valid UTF-8, otherwise to Latin-1.
QString decodeCharset(const QByteArray &data, const QByteArray &charset);

// Address lists through GMime's RFC 5322 parser and writer.
QList<Types::Address> parseAddressList(const QByteArray &text);
QString addressListToUnicode(const QList<Types::Address> &list);
QByteArray addressListTo7Bit(const QList<Types::Address> &list);
// "Name: list" folded, ending in "\n".
QByteArray addressListFolded(const QByteArray &name, const QList<Types::Address> &list);
}
