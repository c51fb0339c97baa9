/*
 * Defines raw messages as inline constants, so the files that include this header share one object
 * for each. The bytes matter exactly: trailing blanks, missing final line breaks and odd
 * boundaries are what the cases consist of. Each value is built from a character pointer and ends
 * at the first NUL, so a message with a zero byte would need an explicit size.
 */
#pragma once

// Small messages that exercise the parser: well-formed ones of each shape and
// malformed ones that must survive untouched. All use LF; tests derive the
// CRLF forms themselves.

#include <QByteArray>

namespace Corpus
{
// The comma in "Doe, Jane" is quoted, so the To line holds two recipients, not three. The
// signature separator ends in a blank.
inline const QByteArray plain =
    "Return-Path: <alice@example.org>\n"
    "From: Alice Example <alice@example.org>\n"
    "To: Bob <bob@example.com>, \"Doe, Jane\" <jane@example.com>\n"
    "Subject: Lunch on Friday?\n"
    "Date: Tue, 01 Dec 2026 10:11:12 +0530\n"
    "Message-ID: <lunch.1@example.org>\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "Shall we meet at noon?\n"
    "-- \n"
    "Alice\n";

// Text stands before the first delimiter and after the closing one; neither belongs to a part.
inline const QByteArray mixedWithAttachment =
    "From: carol@example.net\n"
    "To: dave@example.net\n"
    "Subject: Report\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"outer-b\"\n"
    "\n"
    "This is a multi-part message in MIME format.\n"
    "--outer-b\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Here is the report, Gr=C3=BC=C3=9Fe.\n"
    "--outer-b\n"
    "Content-Type: application/pdf; name=\"report.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=\"report.pdf\"\n"
    "\n"
    "JVBERi0xLjQKJcOkw7zDtsOfCg==\n"
    "--outer-b--\n"
    "epilogue text\n";

// The inner multipart closes before the outer one goes on. The same word is one escaped byte in
// the ISO-8859-1 part and two raw bytes in the UTF-8 part.
inline const QByteArray nestedAlternative =
    "From: erin@example.org\n"
    "Subject: Newsletter\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=mixed-1\n"
    "\n"
    "--mixed-1\n"
    "Content-Type: multipart/alternative; boundary=\"alt-2\"\n"
    "\n"
    "--alt-2\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "K=F6ln\n"
    "--alt-2\n"
    "Content-Type: text/html; charset=utf-8\n"
    "\n"
    "<p>K\xc3\xb6ln</p>\n"
    "--alt-2--\n"
    "\n"
    "--mixed-1\n"
    "Content-Type: image/png\n"
    "Content-Disposition: inline\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "iVBORw0KGgo=\n"
    "--mixed-1--\n";

// Inside the second part the first blank line ends the part's head and the next one ends the head
// of the enclosed message.
inline const QByteArray forwarded =
    "From: frank@example.com\n"
    "Subject: Fwd: Minutes\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"fw\"\n"
    "\n"
    "--fw\n"
    "Content-Type: text/plain\n"
    "\n"
    "See below.\n"
    "--fw\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "From: grace@example.com\n"
    "Subject: Minutes\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "\n"
    "Item one.\n"
    "--fw--\n";

// The last literal is split before "e" because that letter is a hex digit and would otherwise
// extend the escape \x9f.
inline const QByteArray encodedWords =
    "From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <juergen@example.de>\n"
    "To: =?ISO-8859-1?Q?J=F6rg_Kr=E4mer?= <joerg@example.de>\n"
    "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?= aus\n"
    " =?iso-8859-1?q?K=F6ln?=\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "Gr\xc3\xbc\xc3\x9f" "e\n";

// One file name is a single percent-encoded value; the other comes in two sections, of which only
// the first carries a charset and escapes.
inline const QByteArray rfc2231 =
    "From: henry@example.org\n"
    "Subject: Files\n"
    "Content-Type: multipart/mixed; boundary=\"b2231\"\n"
    "\n"
    "--b2231\n"
    "Content-Type: application/octet-stream\n"
    "Content-Disposition: attachment;\n"
    " filename*=UTF-8''%C3%A4rger%20%E2%82%AC.txt\n"
    "\n"
    "abc\n"
    "--b2231\n"
    "Content-Type: text/plain; name*0*=iso-8859-1''K%F6ln;\n"
    " name*1=.txt\n"
    "\n"
    "def\n"
    "--b2231--\n";

// The third line has no colon and no leading blank, so it is neither a header nor a continuation.
inline const QByteArray noBlankLine =
    "From: ivan@example.org\n"
    "Subject: no separator\n"
    "This line starts the body without a blank line.\n"
    "Second body line.\n";

inline const QByteArray missingClosingBoundary =
    "From: judy@example.org\n"
    "Content-Type: multipart/mixed; boundary=\"never-closed\"\n"
    "\n"
    "--never-closed\n"
    "Content-Type: text/plain\n"
    "\n"
    "first\n"
    "--never-closed\n"
    "Content-Type: text/plain\n"
    "\n"
    "second, and the message just ends";

// \xe9 and \xfc are not valid UTF-8 where they stand, while \xc3\xa0 is, so the headers cannot all
// be read with one charset guess.
inline const QByteArray eightBitHeader =
    "From: Caf\xe9 Owner <cafe@example.fr>\n"
    "Subject: Men\xfc du jour\n"
    "X-Utf8: \xc3\xa0 midi\n"
    "X-Raw: \xff\xfe\x01binary\n"
    "\n"
    "body\n";

inline const QByteArray brokenEncodings =
    "From: =?utf-8?b?broken <k@example.org>\n"
    "Subject: =?unknown-charset?q?abc?= =?utf-8?q?=ZZ?=\n"
    "Content-Type: text/plain; charset=no-such-charset\n"
    "Content-Transfer-Encoding: base64\n"
    "Date: yesterday-ish\n"
    "\n"
    "!!!not base64 at all===\n";

inline const QByteArray noHeaders = "\nJust a body, no headers at all.\n";

// The first line has a blank after "From", yet the time in it contains colons, so looking for a
// colon is not enough to tell it from a header.
inline const QByteArray mboxEnvelope =
    "From MAILER-DAEMON Fri Jul  8 12:08:34 2011\n"
    "From: leo@example.org\n"
    "Subject: envelope first\n"
    "\n"
    "text\n";

inline const QByteArray headOnlyNoNewline = "Subject: only a header";

// Two delimiters in a row leave a part without head or body, and the last line has no line break.
inline const QByteArray emptyParts =
    "Content-Type: multipart/mixed; boundary=e\n"
    "\n"
    "--e\n"
    "--e\n"
    "\n"
    "--e--";

// The part's head is empty, and parts of a digest are messages by default, so "Subject" belongs to
// the inner message.
inline const QByteArray digest =
    "Content-Type: multipart/digest; boundary=dg\n"
    "\n"
    "--dg\n"
    "\n"
    "Subject: inner one\n"
    "\n"
    "one\n"
    "--dg--\n";
}
