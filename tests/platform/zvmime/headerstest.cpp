#include "support/testenvironment.h"
#include "zvmime/headers.h"
#include "zvmime/message.h"

#include <QObject>
#include <QTest>

using namespace ZvMime;

namespace
{
// The header as read from one header line of a message.
const Headers::Base *readHeader(Message &holder, const QByteArray &line)
{
    holder.setContent(line + "\n\nbody\n");
    holder.parse();
    const QList<Headers::Base *> all = holder.headers();
    return all.isEmpty() ? nullptr : all.constFirst();
}
}

class HeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createHeader_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("addressList");
        QTest::newRow("from") << QByteArray("from") << QByteArray("From") << true;
        QTest::newRow("reply-to") << QByteArray("Reply-To") << QByteArray("Reply-To") << true;
        QTest::newRow("bcc") << QByteArray("BCC") << QByteArray("Bcc") << true;
        QTest::newRow("disposition-notification-to") << QByteArray("Disposition-Notification-To") << QByteArray("Disposition-Notification-To") << true;
        QTest::newRow("subject") << QByteArray("SUBJECT") << QByteArray("Subject") << false;
        QTest::newRow("content-type") << QByteArray("content-type") << QByteArray("Content-Type") << false;
        QTest::newRow("generic keeps its name") << QByteArray("X-Quelby-Transport") << QByteArray("X-Quelby-Transport") << false;
        QTest::newRow("generic drops bad characters") << QByteArray("X-Bad Name:\r\nBcc") << QByteArray("X-BadNameBcc") << false;
    }

    void createHeader()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, type);
        QFETCH(bool, addressList);
        Headers::Base::Ptr h = Headers::createHeader(name);
        QVERIFY(h);
        QCOMPARE(QByteArray(h->type()), type);
        QVERIFY(h->is(type.toLower().constData()));
        QCOMPARE(dynamic_cast<Headers::AddressList *>(h.get()) != nullptr, addressList);
        QVERIFY(h->isEmpty());
    }

    void unstructuredText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("Subject: hello world") << QStringLiteral("hello world");
        QTest::newRow("folded") << QByteArray("Subject: hello\n world") << QStringLiteral("hello world");
        QTest::newRow("utf-8 b") << QByteArray("Subject: =?UTF-8?B?R3LDvMOfZQ==?=") << QStringLiteral("Grüße");
        QTest::newRow("latin-1 q, two words") << QByteArray("Subject: =?iso-8859-1?q?K=F6ln?= =?iso-8859-1?q?_und_Bonn?=")
                                              << QStringLiteral("Köln und Bonn");
        QTest::newRow("raw utf-8") << QByteArray("Subject: \xc3\xa4rger") << QStringLiteral("ärger");
        QTest::newRow("raw latin-1") << QByteArray("Subject: \xe4rger") << QStringLiteral("ärger");
        QTest::newRow("generic") << QByteArray("X-Spam-Flag: YES") << QStringLiteral("YES");
        QTest::newRow("empty") << QByteArray("Subject:") << QString();
    }

    void unstructuredText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        Message holder;
        const Headers::Base *h = readHeader(holder, line);
        QVERIFY(h);
        QCOMPARE(h->asUnicodeString(), text);
        QVERIFY(!h->isModified());
        QCOMPARE(h->as7BitString(false), line.mid(line.indexOf(':') + 1).replace('\n', "").trimmed());
    }

    void copyThroughSevenBitForm_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("encoded subject") << QByteArray("Subject: =?UTF-8?B?R3LDvMOfZQ==?= und mehr");
        QTest::newRow("address list") << QByteArray("To: =?ISO-8859-1?Q?J=F6rg?= <j@example.de>, \"A, B\" <ab@example.de>");
        QTest::newRow("content type") << QByteArray("Content-Type: text/plain; charset=\"utf-8\"; format=flowed");
        QTest::newRow("date") << QByteArray("Date: Tue, 01 Dec 2026 10:11:12 +0530");
    }

    void copyThroughSevenBitForm()
    {
        QFETCH(QByteArray, line);
        Message holder;
        const Headers::Base *h = readHeader(holder, line);
        QVERIFY(h);
        Headers::Base::Ptr copy = Headers::createHeader(h->type());
        copy->from7BitString(h->as7BitString(false));
        QCOMPARE(copy->asUnicodeString(), h->asUnicodeString());
        Message target;
        target.appendHeader(std::move(copy));
        target.assemble();
        Message reread;
        reread.setContent(target.encodedContent());
        QCOMPARE(reread.headers().value(0)->asUnicodeString(), h->asUnicodeString());
    }

    void contentType_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("mimeType");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("boundary");
        QTest::newRow("text") << QByteArray("text/plain; charset=\"ISO-8859-1\"") << QByteArray("text/plain") << QByteArray("ISO-8859-1") << QString()
                              << QByteArray();
        QTest::newRow("case folded") << QByteArray("TEXT/HTML; CHARSET=utf-8") << QByteArray("text/html") << QByteArray("utf-8") << QString()
                                     << QByteArray();
        QTest::newRow("multipart") << QByteArray("multipart/mixed;\n boundary=\"=_b 1\"") << QByteArray("multipart/mixed") << QByteArray()
                                   << QString() << QByteArray("=_b 1");
        QTest::newRow("rfc 2231 continuation") << QByteArray("application/pdf; name*0*=UTF-8''%C3%A4; name*1=bc.pdf")
                                               << QByteArray("application/pdf") << QByteArray() << QStringLiteral("äbc.pdf") << QByteArray();
        QTest::newRow("encoded word in quotes") << QByteArray("image/png; name=\"=?UTF-8?B?w6RiYy5wbmc=?=\"") << QByteArray("image/png")
                                                << QByteArray() << QStringLiteral("äbc.png") << QByteArray();
        QTest::newRow("no slash means text/plain") << QByteArray("garbage; charset=utf-8") << QByteArray("text/plain") << QByteArray("utf-8")
                                                   << QString() << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray("text/plain") << QByteArray() << QString() << QByteArray();
    }

    void contentType()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, mimeType);
        QFETCH(QByteArray, charset);
        QFETCH(QString, name);
        QFETCH(QByteArray, boundary);
        Message holder;
        holder.setContent("Content-Type: " + value + "\n\nx");
        const Headers::ContentType *ct = static_cast<const Message &>(holder).contentType();
        QVERIFY(ct);
        QCOMPARE(ct->mimeType(), mimeType);
        QCOMPARE(ct->charset(), charset);
        QCOMPARE(ct->name(), name);
        QCOMPARE(ct->boundary(), boundary);
        QVERIFY(ct->isMimeType(mimeType.toUpper().constData()));
        QCOMPARE(ct->isMultipart(), mimeType.startsWith("multipart/"));
    }

    void parametersAreEncodedAndFolded()
    {
        Message msg;
        Headers::ContentType *ct = msg.contentType();
        ct->setMimeType("application/octet-stream");
        const QString longName = QStringLiteral("Überweisung für März ").repeated(6) + QStringLiteral(".pdf");
        ct->setName(longName);
        Headers::ContentDisposition *cd = msg.contentDisposition();
        cd->setDisposition(Headers::CDattachment);
        cd->setFilename(longName);
        msg.setBody("AA==\n");
        msg.assemble();
        const QByteArray raw = msg.encodedContent();
        for (const QByteArray &line : raw.split('\n')) {
            QVERIFY2(line.size() <= 78, line.constData());
            for (char c : line) {
                QVERIFY(static_cast<unsigned char>(c) < 128);
            }
        }
        Message reread;
        reread.setContent(raw);
        QCOMPARE(reread.contentType()->name(), longName);
        QCOMPARE(reread.contentDisposition()->filename(), longName);
        QCOMPARE(reread.contentDisposition()->disposition(), Headers::CDattachment);

        cd->setParameter("filename", QString());
        QVERIFY(!cd->hasParameter("filename"));
    }

    void transferEncoding_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("encoding");
        QTest::newRow("base64") << QByteArray("Base64") << int(Headers::CEbase64);
        QTest::newRow("qp") << QByteArray(" quoted-printable ") << int(Headers::CEquPr);
        QTest::newRow("8bit") << QByteArray("8bit") << int(Headers::CE8Bit);
        QTest::newRow("uuencode") << QByteArray("x-uuencode") << int(Headers::CEuuenc);
        QTest::newRow("unknown") << QByteArray("x-strange") << int(Headers::CE7Bit);
    }

    void transferEncoding()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, encoding);
        Message holder;
        holder.setContent("Content-Transfer-Encoding: " + value + "\n\nx");
        QCOMPARE(int(holder.contentTransferEncoding()->encoding()), encoding);
    }

    void messageId()
    {
        Message holder;
        holder.setContent("Message-ID: <abc.123@example.org> (a comment)\n\nx");
        QCOMPARE(holder.messageID()->identifier(), QByteArray("abc.123@example.org"));
        holder.messageID()->generate("example.net");
        QVERIFY(holder.messageID()->identifier().endsWith("@example.net"));
        holder.assemble();
        QVERIFY(holder.encodedContent().startsWith("Message-ID: <"));
    }

    void mailboxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("pretty");
        QTest::newRow("name and address") << QStringLiteral("Jane Doe <jane@example.com>") << QStringLiteral("Jane Doe")
                                          << QByteArray("jane@example.com") << QStringLiteral("Jane Doe <jane@example.com>");
        QTest::newRow("comma needs quotes") << QStringLiteral("\"Doe, Jane\" <jane@example.com>") << QStringLiteral("Doe, Jane")
                                            << QByteArray("jane@example.com") << QStringLiteral("\"Doe, Jane\" <jane@example.com>");
        QTest::newRow("bare") << QStringLiteral("jane@example.com") << QString() << QByteArray("jane@example.com")
                              << QStringLiteral("jane@example.com");
        QTest::newRow("comment as name") << QStringLiteral("jane@example.com (Jane)") << QStringLiteral("Jane") << QByteArray("jane@example.com")
                                         << QStringLiteral("Jane <jane@example.com>");
        QTest::newRow("unicode name") << QStringLiteral("Zoë <zoe@example.com>") << QStringLiteral("Zoë") << QByteArray("zoe@example.com")
                                      << QStringLiteral("Zoë <zoe@example.com>");
    }

    void mailboxes()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QByteArray, address);
        QFETCH(QString, pretty);
        Types::Mailbox mb;
        mb.fromUnicodeString(text);
        QCOMPARE(mb.name(), name);
        QCOMPARE(mb.address(), address);
        QCOMPARE(mb.prettyAddress(), pretty);
        Types::Mailbox back;
        back.fromUnicodeString(QString::fromLatin1(mb.as7BitString()));
        QCOMPARE(back, mb);
    }
};

TRAVIK_TEST_GUILESS_MAIN(HeadersTest)

#include "headerstest.moc"
