// The direct-delivery relay over a whole run: the messages to a list of recipients whose names and merged
// texts are ASCII, Latin-1, Cyrillic, Polish, CJK and emoji, as a scripted server receives them, byte for
// byte against golden files. With and without per-recipient texts, so the charset of a message changes from
// one recipient to the next; plain, HTML, inline pictures and attachments; a server with and without
// 8BITMIME. The date comes from a manual clock in UTC; the random parts (boundaries, the process's part of
// the Message-ID) and the process-wide message number are replaced by names before the comparison.

#include "transport/smtp/smtp_relay.h"

#include "platform/clock.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"
#include "tests/transport/composer_test_support.h"
#include "tests/transport/dns_fixtures.h"
#include "tests/transport/golden_messages.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QTimeZone>

#include <ostream>
#include <string>

using namespace std::chrono_literals;
using sorvanta::test::GoldenMessage;
using sorvanta::test::patternBytes;
using sorvanta::test::ScriptedPeer;
using sorvanta::test::writeTestFile;

namespace {

constexpr std::time_t SummerNoon = 1784109845;   // 2026-07-15 10:04:05 UTC

// Reads the question's name from a DNS query: labels start at byte 12, just past the fixed header,
// each as a length byte and that many characters, up to the zero byte or the end of the data.
QByteArray queriedName(const QByteArray& query)
{
    QByteArray name;
    // Each step moves past one label. For example, the bytes 3 o n e 4 t e s t 0 give "one.test".
    for (qsizetype p = 12; p < query.size() && query[p] != 0; p += 1 + quint8(query[p]))
        name += (name.isEmpty() ? "" : ".") + query.mid(p + 1, quint8(query[p]));
    return name;
}

// Every name gets the MX host 127.0.0.1.
QByteArray mxReply(const QByteArray& query)
{
    using namespace dns_fixtures;
    // The query's ID is its first two bytes, high byte first; the reply carries the same ID so
    // that the relay takes it as the answer to its query.
    const int id = (quint8(query[0]) << 8) | quint8(query[1]);
    // The MX record's owner is a pointer to offset 12, the question's name that queriedName read.
    return reply(id, 0x8180, queriedName(query), {mx(pointerTo(12), 10, wireName("127.0.0.1"))});
}

// Stateless, so every connection gets the same answers. Only the EHLO reply depends on the case:
// it offers 8BITMIME when the case's eightBitMime is set.
QByteArray answerLine(bool eightBitMime, const QByteArray& line)
{
    if (line.startsWith("EHLO "))
        return eightBitMime ? QByteArray("250-mx.test\r\n250 8BITMIME\r\n") : QByteArray("250 mx.test\r\n");
    if (line.startsWith("MAIL FROM:") || line.startsWith("RCPT TO:"))
        return "250 ok\r\n";
    if (line == "DATA\r\n")
        return "354 go ahead\r\n";
    if (line == ".\r\n")
        return "250 queued\r\n";
    if (line == "QUIT\r\n")
        return "221 bye\r\n";
    // Header and body lines of the message get no reply.
    return {};
}

using Reader = sorvanta::test::GoldenReader;

// Built once and shared by every case. A reader's position in this list is the recipient index the
// relay reports and passes to OnGetDataEx.
const QList<Reader>& readers()
{
    static const QList<Reader> list = sorvanta::test::goldenReaders(QStringLiteral("one.test"), QStringLiteral("two.test"));
    return list;
}

// One run of the relay, and also the name of its golden files.
struct RelayRunCase {
    const char* name;
    const char* charset;
    TContentType contentType;
    QString headerFrom;
    QString subject;        // "{name}" is the reader's name; a case without it sends the run's texts as they are
    QStringList body;
    QStringList html;
    bool perRecipient;      // OnGetDataEx gives each reader its own texts, pictures and attachments
    // Adds the PDF and the JPEG to the run; rows with odd indexes also get a file of their own
    // when perRecipient is set.
    bool attachments;
    // Only changes the server's EHLO reply; see answerLine.
    bool eightBitMime;
};

// gtest prints a failing case by its name instead of by its bytes.
void PrintTo(const RelayRunCase& c, std::ostream* out) { *out << c.name; }

using sorvanta::test::mergedForReader;

// The message of each "DATA" of a session as it went on the wire (dot-stuffed), without the "." line.
QList<QByteArray> wireMessages(const QByteArray& session)
{
    QList<QByteArray> messages;
    qsizetype position = 0;
    // The CR LF before DATA keeps a body line that merely ends in "DATA" from matching.
    while ((position = session.indexOf("\r\nDATA\r\n", position)) >= 0) {
        // Skips the eight bytes of "\r\nDATA\r\n", so the message starts on its first header line.
        position += 8;
        // Dot-stuffing sends a body line "." as "..", so the first "\r\n.\r\n" marks the message's
        // end. A message without that end is dropped, together with any message after it.
        const qsizetype end = session.indexOf("\r\n.\r\n", position);
        if (end < 0)
            break;
        // end + 2 keeps the CR LF of the last message line and leaves out the "." line.
        messages << session.mid(position, end + 2 - position);
        position = end;
    }
    return messages;
}

// Boundaries become BOUNDARY-1, -2 ... in the order they first appear; the Message-ID's number and random
// part become N and R.
QByteArray withNamedRandomParts(QByteArray message)
{
    // The first pattern matches boundary strings and the second matches the Message-ID's number
    // and random part.
    static const QRegularExpression boundary(QStringLiteral("----------[0-9A-F]{12,24}"));
    static const QRegularExpression messageId(QStringLiteral("\\.mail\\.[0-9]+\\.[0-9A-F]{16}@"));
    // Latin-1 maps each byte to one character and back, so 8-bit and UTF-8 bytes come through the
    // round trip unchanged.
    QString text = QString::fromLatin1(message);
    QMap<QString, QString> names;
    // names.size() + 1 at the time of insertion numbers boundaries by first appearance. For
    // example, the first distinct match becomes BOUNDARY-1, and a later repeat of it keeps that
    // name.
    for (const QRegularExpressionMatch& match : boundary.globalMatch(text))
        if (!names.contains(match.captured()))
            names.insert(match.captured(), QStringLiteral("BOUNDARY-%1").arg(names.size() + 1));
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        text.replace(it.key(), it.value());
    text.replace(messageId, QStringLiteral(".mail.N.R@"));
    return text.toLatin1();
}

class RelayRunTest : public ::testing::TestWithParam<RelayRunCase> {
protected:
    void SetUp() override
    {
        // Every file's bytes end up in the golden messages, so each case writes them afresh with
        // the same contents.
        jpeg = writeTestFile("photo.jpg", "\xFF\xD8\xFF\xE0" + patternBytes(700, 1));
        png = writeTestFile("logo.png", "\x89PNG\r\n\x1a\n" + patternBytes(130, 2));
        pdf = writeTestFile("report.pdf", "%PDF-1.4\n" + patternBytes(1200, 3));
        // A file name outside ASCII.
        latin = writeTestFile("caf\u00e9.txt", "caf\xe9 au lait\r\n");
    }

    void perRecipientTexts(const RelayRunCase& c)
    {
        // Captures the case by value. The relay calls this during Send, once for each row, with
        // the row's index.
        relay.OnGetDataEx = [this, c](TSmtpRelayServer2*, int index, QString& headerTo, QString& subject,
                                      QStringList& mml, QStringList& attach, QStringList& htm, QStringList& files,
                                      QStringList& cids) {
            const Reader& reader = readers()[index];
            headerTo = reader.name + " <" + reader.address + ">";
            subject = mergedForReader(c.subject, reader);
            mml = mergedForReader(c.body, reader);
            htm = mergedForReader(c.html, reader);
            // The content IDs are the ones that the HTML case's img tags refer to.
            if (!c.html.isEmpty()) {
                files = {jpeg, png};
                cids = {"photo.jpg@1A2B", "logo.png@1A2B"};
            }
            // Appended to the items attach already holds, so the row's file is added to the run's
            // own attachments.
            if (index % 2 == 1)
                attach << latin;                       // a file of the row's own
        };
    }

    ScriptedPeer dns{ScriptedPeer::Protocol::Udp};
    ScriptedPeer smtp;
    // Declared after the peers, so it is destroyed before them.
    TSmtpRelayServer2 relay;
    QString jpeg, png, pdf, latin;
};

TEST_P(RelayRunTest, MessagesStayByteForByteTheSame)
{
    const RelayRunCase& c = GetParam();
    sorvanta::test::ScopedTimeZone utc("UTC");
    // Fixes the Date header: a manual clock that does not move, in UTC.
    ScopedManualClock clock(QDateTime::fromSecsSinceEpoch(SummerNoon, QTimeZone::utc()));
    dns.expectData().respond(mxReply).repeat();
    ASSERT_TRUE(dns.listen());
    smtp.send("220 mx.test ready\r\n");
    // 300 line answers leave room for the longest message of the cases, header and body included.
    for (int i = 0; i < 300; ++i)
        smtp.expectLine().respond([c](const QByteArray& line) { return answerLine(c.eightBitMime, line); });
    ASSERT_TRUE(smtp.listen());

    relay.setDns(dns.address());
    relay.setDnsPort(QString::number(dns.port()));
    relay.setSmtpPort(QString::number(smtp.port()));
    // 250 relay seconds of 20 ms each give a 5 s time-out.
    relay.setSecondLength(20ms);
    relay.setTimeOut(250);
    relay.setConnections(1);                            // one recipient after the other: the list's order
    relay.Signon = "relay.test";
    relay.HdrMailDomain = "origin.test";
    relay.From = "shop@origin.test";
    relay.HeaderFrom = c.headerFrom;
    relay.charSet = c.charset;
    relay.ContentType = c.contentType;
    relay.setSubject(c.subject);
    relay.setBody(c.body);
    if (c.attachments)
        relay.setAttachments({pdf + "\t\tapplication/pdf", jpeg});
    if (c.perRecipient)
        perRecipientTexts(c);
    StringList recipients;
    for (qsizetype i = 0; i < readers().size(); ++i)
        recipients.add(readers()[i].address, int(i) + 1);
    relay.setRecipients(recipients);
    int delivered = 0;
    bool finished = false;
    // Counts only relayDelivered. The golden comparison below is meaningful only once every reader
    // was delivered.
    relay.OnEMailProcessed = [&](TSmtpRelayServer2*, int, int err, const QString&) { delivered += err == relayDelivered; };
    relay.OnFinished = [&](TSmtpRelayServer2*, bool) { finished = true; };
    relay.Send();
    ASSERT_TRUE(sorvanta::test::waitUntil([&] { return finished; }, 20000));
    ASSERT_EQ(delivered, readers().size());

    QList<GoldenMessage> messages;
    // Connections are read in the order they were opened. With one connection at a time, this
    // follows the readers' order.
    for (int i = 0; i < smtp.connectionCount(); ++i)
        for (const QByteArray& message : wireMessages(smtp.received(i)))
            messages.append({withNamedRandomParts(message)});
    ASSERT_EQ(messages.size(), readers().size());
    // The golden files for this case are found under "direct_" followed by the case's name.
    sorvanta::test::expectGoldenMessages(QStringLiteral("direct_") + c.name, messages);
}

// The empty line and the line that starts with a dot show up on the wire as an empty line and a
// dot-stuffed line.
const QStringList kFixedBody{"Good morning,", "", ".a line that starts with a dot", "Kind regards"};

// The generator names each instance by its case, so each instance matches the name of its golden
// files.
INSTANTIATE_TEST_SUITE_P(
    Runs, RelayRunTest,
    ::testing::Values(
        RelayRunCase{"plain_fixed_ascii", "us-ascii", ctPlainText, "Bench <shop@origin.test>", "Benchmark message",
                     kFixedBody, {}, false, false, false},
        RelayRunCase{"plain_fixed_latin1", "iso-8859-1", ctPlainText,
                     "\"B\u00e4ckerei Z\u00fcrich\" <shop@origin.test>", "Gr\u00fc\u00dfe aus Bern",
                     {"Gr\u00fc\u00dfe,", ".", "Ihre B\u00e4ckerei"}, {}, false, true, false},
        RelayRunCase{"plain_fixed_euro_latin1", "iso-8859-1", ctPlainText, "\"Caf\u00e9\" <shop@origin.test>",
                     "Preis: 10 \u20ac", {"Nur 10 \u20ac,", "caf\u00e9"}, {}, false, false, false},
        RelayRunCase{"plain_merged_latin1", "iso-8859-1", ctPlainText, "Shop <shop@origin.test>", "Hello {name}",
                     {"Dear {name},", "caf\u00e9 for {name} today", "bye"}, {}, true, false, false},
        RelayRunCase{"html_pictures_merged_latin1_8bit", "iso-8859-1", ctHTML, "Shop <shop@origin.test>",
                     "News for {name}", {"Dear {name},", "see the pictures"},
                     {"<html><head><meta charset=\"ISO-8859-1\"></head>", "<body><p>Dear {name},</p>",
                      "<img src=\"cid:photo.jpg@1A2B\"><img src=\"cid:logo.png@1A2B\"></body></html>"},
                     true, true, true},
        RelayRunCase{"html_merged_cp1250", "windows-1250", ctHTML, "\"Sklep \u0141\u00f3d\u017a\" <shop@origin.test>",
                     "Witaj {name}", {},
                     {"<html><body>", "<p>Dzie\u0144 dobry z \u0141odzi, {name}</p>", "</body></html>"}, true, false,
                     false},
        RelayRunCase{"plain_merged_koi8r_long_subject", "koi8-r", ctPlainText,
                     "\"\u041c\u0430\u0433\u0430\u0437\u0438\u043d\" <shop@origin.test>",
                     "\u041d\u043e\u0432\u043e\u0441\u0442\u0438 \u0434\u043b\u044f {name}: "
                     "\u0432\u0441\u0435 \u043d\u043e\u0432\u043e\u0441\u0442\u0438 \u043d\u0435\u0434\u0435\u043b\u0438 "
                     "\u0432 \u043e\u0434\u043d\u043e\u043c \u043f\u0438\u0441\u044c\u043c\u0435",
                     {"\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435, {name}!", "bye"}, {},
                     true, false, true},
        RelayRunCase{"plain_fixed_utf8_attachments", "utf-8", ctPlainText, "\"Shop \U0001F600\" <shop@origin.test>",
                     "Files \U0001F4CE for you", kFixedBody, {}, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
