// SendMail's dialogue against the scripted loopback peer: HELO/EHLO choice, AUTH mechanism, LOGIN,
// CRAM-MD5 and DIGEST-MD5 exchanges, the recipient walk, kept-open messages, and how runs end (error
// replies, early close, reset, refusal, resolution) with exactly one OnDone each.

#include "transport/smtp/send_mail.h"

#include "tests/support/closed_port.h"
#include "tests/transport/composer_test_support.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/stalled_listener.h"
#include "tests/support/wait_until.h"
#include "transport/mime/base64.h"
#include "transport/net/helo_name.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using sorvanta::test::closedPort;
using sorvanta::test::pumpEvents;
using sorvanta::test::ScriptedPeer;
using sorvanta::test::StalledListener;
using sorvanta::test::waitUntil;
using sorvanta::test::writeTestFile;

namespace {

using Event = std::pair<int, QString>;

// The default greeting over loopback: the host name when it is dotted, else "[127.0.0.1]".
const QByteArray kLocal = heloNameFor(TStarSocket::localHostName(), QString(), "127.0.0.1").toUtf8();

// Builds the whole expected error list. Comparing with it checks at once that exactly one error
// came, with its code and its text.
std::vector<Event> only(int code, const QString& text)
{
    return {Event(code, text)};
}

// The owner as the sending window behaves: cancels at every error, counts OnDone.
class SendMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every OnMailInfo is kept in order. Tests compare codes and texts, for example code 0
        // with the server address first and code 9 once per recipient.
        QObject::connect(&mail, &SendMail::OnMailInfo, [this](int info, const QString& text) {
            infos.emplace_back(info, text);
        });
        // Cancelling inside the error handler mirrors the owner. Tests then check that this cancel
        // adds neither a second OnDone nor anything on the wire beyond the session's end.
        QObject::connect(&mail, &SendMail::OnMailError, [this](int error, const QString& text) {
            errors.emplace_back(error, text);
            mail.setAction(TMailAction::Cancel_SendMail);
        });
        QObject::connect(&mail, &SendMail::OnDone, [this] { ++doneCount; });
        mail.FROM_Address = "sender@example.test";
        mail.TO_Address = "first@example.test";
        mail.Subject = "Test";
        // The line starting with "." makes the DATA stream depend on how leading dots are handled.
        // composed() builds the same stream through the composer, so the check covers it without
        // spelling the bytes out.
        mail.MailText = {"Hello,", ".a line with a leading dot", "bye"};
        mail.Content_Type = "text/plain";
        mail.Charset = "us-ascii";
    }

    void start(const ScriptedPeer& peer)
    {
        mail.setSMTP_Server(peer.address());
        mail.SMTP_Port = peer.port();
        mail.setAction(TMailAction::Send_Mail);
    }

    // The DATA stream of the fixture's message to its first recipient: a single text part, so no random
    // boundary is in it and its bytes are known before the run.
    QByteArray composed() const
    {
        // The expected message is built the way the run builds it: TO_Address with its "|name"
        // part goes in front of ListTo, Cc is included and ListBcc is left out. Tests with a Bcc
        // recipient still match these bytes, so the Bcc address is not in the data. The
        // terminating ".\r\n" is added here.
        ExternalMessage message;
        message.FROM_Address = mail.FROM_Address;
        message.ListTo = QStringList{mail.TO_Address + '|' + mail.TO_Name} + mail.ListTo;
        message.Listcc = mail.Listcc;
        message.Subject = mail.Subject;
        message.MailText = mail.MailText;
        message.Content_Type = mail.Content_Type;
        message.Charset = mail.Charset;
        return ExternalComposer(message, AttachmentSlots(), ComposerEvents()).composeAll() + ".\r\n";
    }

    // The server's side of one message after the greeting: MAIL FROM, the RCPTs, DATA and the data.
    static void acceptMessage(ScriptedPeer& peer, int recipients, const QByteArray& data)
    {
        peer.expectLine().send("250 sender ok\r\n");
        for (int i = 0; i < recipients; ++i)
            peer.expectLine().send("250 recipient ok\r\n");
        // expectBytes reads exactly the message's length. The peer's next expectLine therefore
        // starts at the client's following command, such as QUIT or the next MAIL FROM.
        peer.expectLine().send("354 go ahead\r\n").expectBytes(int(data.size())).send("250 queued as 1\r\n");
    }

    // The server's side of a HELO session with one recipient up to its "354" to DATA.
    static ScriptedPeer& acceptUpToData(ScriptedPeer& peer)
    {
        // Returns the peer so a test can add what happens after the "354", such as
        // expectData().close().
        return peer.send("220 mx\r\n")
            .expectLine().send("250 hello\r\n")
            .expectLine().send("250 sender ok\r\n")
            .expectLine().send("250 recipient ok\r\n")
            .expectLine().send("354 go ahead\r\n");
    }

    static QByteArray mailCommands(const QByteArrayList& recipients, const QByteArray& data)
    {
        // The sender is fixed to the fixture's FROM_Address. Tests that change that address do not
        // use this helper.
        QByteArray bytes = "MAIL FROM:<sender@example.test>\r\n";
        for (const QByteArray& recipient : recipients)
            bytes += "RCPT TO:<" + recipient + ">\r\n";
        return bytes + "DATA\r\n" + data;
    }

    // Compares with >= and a target count, because doneCount grows across the runs of one test.
    bool waitDone(int count = 1) { return waitUntil([&] { return doneCount >= count; }); }

    // The fixture's message once more, after the run before ended; true once this run is done.
    bool sendAgain()
    {
        // TO_Address is set again before every further run, as each multi-run test here does. The
        // pumpEvents after the wait lets a late error or a second OnDone arrive before the caller
        // counts them.
        mail.TO_Address = "first@example.test";
        mail.setAction(TMailAction::Send_Mail);
        const bool done = waitDone(doneCount + 1);
        pumpEvents(50);
        return done;
    }

    int infoCount(int info) const
    {
        int n = 0;
        for (const Event& event : infos)
            n += event.first == info;
        return n;
    }

    SendMail mail;
    std::vector<Event> infos;
    std::vector<Event> errors;
    int doneCount = 0;
};

// ---- greeting

struct GreetingCase {
    const char* name;
    // banner is the server's whole greeting, possibly multi-line. smtpAuth, heloDef and heloTxt
    // are the client settings. expected is the client's first command without CRLF.
    QByteArray banner;
    bool smtpAuth;
    bool heloDef;
    QByteArray heloTxt;
    QByteArray expected;
};

void PrintTo(const GreetingCase& c, std::ostream* os)
{
    *os << c.name;
}

class GreetingTest : public SendMailTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(GreetingTest, BannerAndSettingsChooseTheGreeting)
{
    const GreetingCase& c = GetParam();
    mail.SmtpAuth = c.smtpAuth;
    mail.HeloDef = c.heloDef;
    mail.HeloTxt = QString::fromUtf8(c.heloTxt);
    ScriptedPeer peer;
    // The peer closes after the first command, so received(0) holds only the greeting command.
    peer.send(c.banner).expectLine().close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(peer.received(0), c.expected + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Greetings, GreetingTest,
    ::testing::Values(
        GreetingCase{"esmtp_with_auth", "220 mx ESMTP ready\r\n", true, true, "", "EHLO " + kLocal},
        GreetingCase{"esmtp_without_auth", "220 mx ESMTP ready\r\n", false, true, "", "HELO " + kLocal},
        GreetingCase{"hello_banner_with_auth", "220 HELLO there\r\n", true, true, "", "HELO " + kLocal},
        GreetingCase{"esmtp_wins_over_hello", "220 HELLO ESMTP\r\n", true, true, "", "EHLO " + kLocal},
        GreetingCase{"plain_banner_with_auth", "220 mx ready\r\n", true, true, "", "EHLO " + kLocal},
        GreetingCase{"case_sensitive_search", "220 hello esmtp\r\n", true, true, "", "EHLO " + kLocal},
        GreetingCase{"own_helo_text", "220 mx\r\n", false, false, "client.example", "HELO client.example"},
        GreetingCase{"empty_helo_text_uses_local_name", "220 mx\r\n", false, false, "", "HELO " + kLocal},
        GreetingCase{"empty_ehlo_text_uses_default_name", "220 ESMTP\r\n", true, false, "", "EHLO " + kLocal},
        GreetingCase{"multiline_banner_first_line_decides", "220-HELLO\r\n220 ESMTP\r\n", true, true, "",
                     "HELO " + kLocal}),
    [](const auto& info) { return std::string(info.param.name); });

// A desktop whose name has no dot greets with the account's mail domain, not an address literal that
// filters score; the preferences' text still wins.
TEST_F(SendMailTest, ShortHostNameGreetsWithTheMailDomain)
{
    // With a dotted host name the default greeting is that name, so MailDomain would never show.
    if (TStarSocket::localHostName().contains(u'.'))
        GTEST_SKIP() << "the host name is dotted: it is the greeting";
    // Each round counts its own OnDone from runsBefore. TO_Address is reset because the run before
    // may have used it.
    for (const bool ownText : {false, true}) {
        // With HeloDef on, the undotted host greets with MailDomain. With it off, HeloTxt wins
        // over the mail domain.
        mail.HeloDef = !ownText;
        mail.HeloTxt = QStringLiteral("client.example");
        mail.MailDomain = QStringLiteral("origin.test");
        mail.TO_Address = "first@example.test";
        ScriptedPeer peer;
        peer.send("220 mx\r\n").expectLine().close();
        ASSERT_TRUE(peer.listen());
        const int runsBefore = doneCount;
        start(peer);
        ASSERT_TRUE(waitDone(runsBefore + 1));
        EXPECT_EQ(peer.received(0), ownText ? "HELO client.example\r\n" : "HELO origin.test\r\n");
    }
}

// ---- AUTH mechanism from the EHLO reply

struct AuthCase {
    const char* name;
    QByteArray ehloReply;
    QByteArray expected;
};

void PrintTo(const AuthCase& c, std::ostream* os)
{
    *os << c.name;
}

class AuthChoiceTest : public SendMailTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(AuthChoiceTest, EhloReplyChoosesTheMechanism)
{
    mail.SmtpAuth = true;
    mail.SmtpUser = "user@example.test";
    mail.SmtpPsw = "secret";
    ScriptedPeer peer;
    // After the EHLO reply the peer reads one more line and closes, so the second command shows
    // the mechanism chosen.
    peer.send("220 mx ESMTP\r\n").expectLine().send(GetParam().ehloReply).expectLine().close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(peer.received(0), "EHLO " + kLocal + "\r\n" + GetParam().expected + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Mechanisms, AuthChoiceTest,
    ::testing::Values(
        AuthCase{"login_among_others", "250-mx\r\n250-AUTH LOGIN PLAIN\r\n250 SIZE 1000\r\n", "AUTH LOGIN"},
        AuthCase{"old_equals_form", "250-mx\r\n250-AUTH=LOGIN\r\n250 OK\r\n", "AUTH LOGIN"},
        AuthCase{"cram_preferred", "250-mx\r\n250 AUTH LOGIN DIGEST-MD5 CRAM-MD5\r\n", "AUTH CRAM-MD5"},
        AuthCase{"digest_over_login", "250-mx\r\n250-AUTH login digest-md5\r\n250 8BITMIME\r\n",
                 "AUTH DIGEST-MD5"},
        AuthCase{"nothing_offered", "250-mx\r\n250 SIZE\r\n", "AUTH LOGIN"},
        AuthCase{"bare_code_ends_the_reply", "250-mx\r\n250-AUTH CRAM-MD5\r\n250\r\n", "AUTH CRAM-MD5"},
        AuthCase{"plain_only", "250-mx\r\n250 AUTH PLAIN\r\n",
                 "AUTH PLAIN " + base64::encode(QByteArray("\0user@example.test\0secret", 25))},
        AuthCase{"login_over_plain", "250-mx\r\n250 AUTH PLAIN LOGIN\r\n", "AUTH LOGIN"},
        AuthCase{"cram_over_plain", "250-mx\r\n250 AUTH PLAIN CRAM-MD5\r\n", "AUTH CRAM-MD5"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- authentication exchanges

TEST_F(SendMailTest, LoginSendsUserAndPasswordThenTheMessageAndQuits)
{
    mail.SmtpAuth = true;
    mail.SmtpUser = "user@example.test";
    mail.SmtpPsw = "secret";
    const QByteArray data = composed();
    ScriptedPeer peer;
    // The client answers the two 334 prompts in turn with base64 of the user, then of the
    // password, whatever the prompts say.
    peer.send("220 mx ESMTP\r\n")
        .expectLine().send("250-mx\r\n250-AUTH LOGIN\r\n250 HELP\r\n")
        .expectLine().send("334 VXNlcm5hbWU6\r\n")
        .expectLine().send("334 UGFzc3dvcmQ6\r\n")
        .expectLine().send("235 2.7.0 Authentication successful\r\n");
    acceptMessage(peer, 1, data);
    peer.expectLine().send("221 bye\r\n").close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(peer.received(0), "EHLO " + kLocal + "\r\nAUTH LOGIN\r\n" + base64::encode("user@example.test") +
                                    "\r\n" + base64::encode("secret") + "\r\n" +
                                    mailCommands({"first@example.test"}, data) + "QUIT\r\n");
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(mail.MessageAccepted());
    // The run's info stream starts with code 0 carrying the server address and ends with code 3
    // and no text. Code 4 comes exactly once in between.
    EXPECT_EQ(infos.front(), Event(0, peer.address()));
    EXPECT_EQ(infoCount(4), 1);
    EXPECT_EQ(infos.back(), Event(3, QString()));
    // Lets any late event arrive so the count proves a single OnDone.
    pumpEvents(20);
    EXPECT_EQ(doneCount, 1);
}

// A LOGIN exchange the server ends early with success: MAIL FROM follows at once instead of a wait for ever.
TEST_F(SendMailTest, LoginEndedWithoutAChallengeGoesOnWithMailFrom)
{
    mail.SmtpAuth = true;
    mail.SmtpUser = "user";
    mail.SmtpPsw = "secret";
    // With 0 the server accepts right after "AUTH LOGIN"; with 1 it accepts after the user line.
    // In both cases the next command must be MAIL FROM. waitDone takes challenges + 1 because
    // doneCount carries over from the first round.
    for (const int challenges : {0, 1}) {
        ScriptedPeer peer;
        peer.send("220 mx ESMTP\r\n").expectLine().send("250 AUTH LOGIN\r\n");
        for (int i = 0; i < challenges; ++i)
            peer.expectLine().send("334 VXNlcm5hbWU6\r\n");
        peer.expectLine().send("235 already fine\r\n").expectLine().close();
        ASSERT_TRUE(peer.listen());
        start(peer);
        ASSERT_TRUE(waitDone(challenges + 1)) << challenges;
        EXPECT_TRUE(peer.received(0).endsWith("MAIL FROM:<sender@example.test>\r\n")) << challenges;
        mail.TO_Address = "first@example.test";
    }
}

TEST_F(SendMailTest, RejectedPasswordIsAnErrorAndNothingMoreIsSent)
{
    mail.SmtpAuth = true;
    mail.SmtpUser = "user";
    mail.SmtpPsw = "wrong";
    ScriptedPeer peer;
    peer.send("220 mx ESMTP\r\n")
        .expectLine().send("250-mx\r\n250 AUTH LOGIN\r\n")
        .expectLine().send("334 VXNlcm5hbWU6\r\n")
        .expectLine().send("334 UGFzc3dvcmQ6\r\n")
        .expectLine().send("535 5.7.8 Authentication credentials invalid\r\n")
        .expectLine().send("221 bye\r\n");
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    pumpEvents(20);
    // After the 535 the owner cancels, and the only bytes after the password are QUIT.
    // lastErrorCode() is expected to hold 14 while the reported error's code is 13.
    EXPECT_EQ(errors, only(13, "Unexpected response: 535 5.7.8 Authentication credentials invalid"));
    EXPECT_TRUE(peer.received(0).endsWith(base64::encode("wrong") + "\r\nQUIT\r\n"));   // the session's end only
    EXPECT_FALSE(mail.MessageAccepted());
    EXPECT_EQ(mail.lastErrorCode(), 14);
    EXPECT_EQ(doneCount, 1);
}

TEST_F(SendMailTest, CramMd5AnswersTheChallengeOfRfc2195)
{
    mail.SmtpAuth = true;
    mail.SmtpUser = "tim";
    mail.SmtpPsw = "tanstaaftanstaaf";
    ScriptedPeer peer;
    // The challenge and the expected answer are fixed. The answer line matches only if the client
    // decodes the challenge, takes HMAC-MD5 of it keyed with the password, and sends base64 of the
    // user, a space and the hex digest.
    peer.send("220 mx ESMTP\r\n")
        .expectLine().send("250-mx\r\n250 AUTH CRAM-MD5\r\n")
        .expectLine().send("334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n")
        .expectLine().send("235 ok\r\n")
        .expectLine().close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(peer.received(0), "EHLO " + kLocal + "\r\nAUTH CRAM-MD5\r\n" +
                                    "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw\r\n" +
                                    "MAIL FROM:<sender@example.test>\r\n");
}

// The directives of a DIGEST-MD5 answer: key=value or key="value", comma-separated.
QMap<QByteArray, QByteArray> directives(const QByteArray& text)
{
    QMap<QByteArray, QByteArray> result;
    for (const QByteArray& item : text.split(',')) {
        const qsizetype equals = item.indexOf('=');
        QByteArray value = item.mid(equals + 1);
        if (value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.insert(item.left(equals), value);
    }
    return result;
}

QByteArray md5(const QByteArray& data)
{
    // Returns the raw 16-byte digest, not hex. A1's first part needs the raw bytes.
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// RFC 2831 section 2.1.2.1, computed here independently of the component.
QByteArray digestValue(const QMap<QByteArray, QByteArray>& d, const QByteArray& password, const QByteArray& a2Prefix)
{
    // A1 hashes user:realm:password to raw bytes and then appends nonce and cnonce. A2 is the
    // prefix and digest-uri: "AUTHENTICATE" for the client's response, empty for the server's
    // rspauth. The result is the hex MD5 of hex(A1), nonce, nc, cnonce, qop and hex(A2), joined by
    // colons.
    const QByteArray a1 = md5(d["username"] + ':' + d["realm"] + ':' + password) + ':' + d["nonce"] + ':' + d["cnonce"];
    const QByteArray a2 = a2Prefix + ':' + d["digest-uri"];
    return md5(md5(a1).toHex() + ':' + d["nonce"] + ':' + d["nc"] + ':' + d["cnonce"] + ':' + d["qop"] + ':' +
               md5(a2).toHex())
        .toHex();
}

TEST_F(SendMailTest, DigestMd5FollowsRfc2831AndAnswersTheServerProofWithAnEmptyLine)
{
    mail.SmtpAuth = true;
    mail.SmtpUser = "chris";
    mail.SmtpPsw = "secret";
    QMap<QByteArray, QByteArray> answer;
    ScriptedPeer peer;
    peer.send("220 mx ESMTP\r\n")
        .expectLine().send("250-mx\r\n250 AUTH DIGEST-MD5\r\n")
        .expectLine()
        .send("334 " + base64::encode("realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\","
                                      "algorithm=md5-sess,charset=utf-8") + "\r\n")
        .expectLine()
        .respond([&](const QByteArray& line) -> QByteArray {
            // trimmed() drops the CRLF before the base64 is decoded. The parsed answer stays in
            // the test for the field checks below.
            answer = directives(base64::decode(line.trimmed()));
            // The peer accepts only a response it computes itself from the client's own fields. It
            // then proves its side with rspauth, computed with the empty A2 prefix.
            if (answer["response"] != digestValue(answer, "secret", "AUTHENTICATE"))
                return "535 wrong response\r\n";
            return "334 " + base64::encode("rspauth=" + digestValue(answer, "secret", "")) + "\r\n";
        })
        .expectLine().send("235 ok\r\n")
        .expectLine().close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(answer["username"], "chris");
    EXPECT_EQ(answer["realm"], "elwood.innosoft.com");
    EXPECT_EQ(answer["nonce"], "OA6MG9tEQGm2hh");
    // cnonce is the client's choice, so only its presence is checked. nc must be the first count,
    // and digest-uri is "smtp/" followed by the server address.
    EXPECT_FALSE(answer["cnonce"].isEmpty());
    EXPECT_EQ(answer["nc"], "00000001");
    EXPECT_EQ(answer["qop"], "auth");
    EXPECT_EQ(answer["digest-uri"], "smtp/" + peer.address().toUtf8());
    // The empty line after the rspauth challenge shows as "\r\n\r\n". The peer then closes after
    // MAIL FROM, which is why the run ends with error 17.
    EXPECT_TRUE(peer.received(0).endsWith("\r\n\r\nMAIL FROM:<sender@example.test>\r\n"));
    EXPECT_EQ(errors, only(17, "Prematurely Disconnected"));
}

TEST_F(SendMailTest, DigestMd5ChallengeWithoutNonceIsRefusedWithAStar)
{
    mail.SmtpAuth = true;
    ScriptedPeer peer;
    peer.send("220 mx ESMTP\r\n")
        .expectLine().send("250-mx\r\n250 AUTH DIGEST-MD5\r\n")
        .expectLine().send("334 " + base64::encode("realm=\"x\",qop=\"auth\",algorithm=md5-sess") + "\r\n")
        .expectLine().send("501 5.7.0 Auth aborted\r\n")
        .expectLine().send("221 bye\r\n");
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_TRUE(peer.received(0).endsWith("AUTH DIGEST-MD5\r\n*\r\nQUIT\r\n"));
    EXPECT_EQ(errors, only(13, "Unexpected response: 501 5.7.0 Auth aborted"));
}

// ---- recipients

TEST_F(SendMailTest, EveryRecipientGetsOneRcptInListOrderThenData)
{
    // The recipients are ordered TO_Address, ListTo, Listcc, then ListBcc. The "|name" parts must
    // not reach RCPT TO.
    mail.ListTo = {"b@example.test|Bee", "c@example.test"};
    mail.Listcc = {"d@example.test|Dee"};
    mail.ListBcc = {"e@example.test"};
    const QByteArray data = composed();
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().send("250 hello\r\n");
    acceptMessage(peer, 5, data);
    peer.expectLine().send("221 bye\r\n").close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(peer.received(0), "HELO " + kLocal + "\r\n" +
                                    mailCommands({"first@example.test", "b@example.test", "c@example.test",
                                                  "d@example.test", "e@example.test"},
                                                 data) +
                                    "QUIT\r\n");
    std::vector<QString> announced;
    // Code-9 infos announce each recipient, and their order must equal the RCPT order.
    for (const Event& event : infos)
        if (event.first == 9)
            announced.push_back(event.second);
    EXPECT_EQ(announced, (std::vector<QString>{"first@example.test", "b@example.test", "c@example.test",
                                               "d@example.test", "e@example.test"}));
    // The first recipient was put in front of ListTo for the run only.
    EXPECT_EQ(mail.ListTo, (QStringList{"b@example.test|Bee", "c@example.test"}));
}

TEST_F(SendMailTest, RefusedSecondRecipientIsAnErrorAndNoDataIsSent)
{
    mail.ListTo = {"b@example.test", "c@example.test"};
    ScriptedPeer peer;
    // The second RCPT is refused. The owner's cancel then ends the session with QUIT, and no DATA
    // is sent.
    peer.send("220 mx\r\n")
        .expectLine().send("250 hello\r\n")
        .expectLine().send("250 sender ok\r\n")
        .expectLine().send("250 recipient ok\r\n")
        .expectLine().send("550 5.1.1 <b@example.test> unknown\r\n")
        .expectLine().send("221 bye\r\n");
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    pumpEvents(20);
    EXPECT_EQ(errors, only(13, "Unexpected response: 550 5.1.1 <b@example.test> unknown"));
    EXPECT_TRUE(peer.received(0).endsWith("RCPT TO:<first@example.test>\r\nRCPT TO:<b@example.test>\r\nQUIT\r\n"));
    EXPECT_EQ(doneCount, 1);
}

struct FailedSessionCase {
    const char* name;
    // The server side of one session that fails. error is the one error text reported, and
    // sessionEnd is the tail the client's bytes must end with.
    std::function<void(ScriptedPeer& peer)> script;
    QByteArray error;           // the one error reported
    QByteArray sessionEnd;      // the last bytes the client sent
};

void PrintTo(const FailedSessionCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedSessionTest : public SendMailTest, public ::testing::WithParamInterface<FailedSessionCase> {};

// The owner cancels the run at the error reply. A session still in step ends with QUIT (RFC 5321 section
// 4.1.1.10), and the run ends at its reply or at the server's close, which is then no error of its own. A
// server that spoke in the middle of the message still waits for its end: a QUIT would be part of the
// message, so the connection is cut.
TEST_P(FailedSessionTest, EndsWithQuitUnlessTheMessageWasCut)
{
    ScriptedPeer peer;
    GetParam().script(peer);
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    // Waiting for the disconnect makes sure the client has sent everything before its bytes are
    // compared.
    ASSERT_TRUE(waitUntil([&] { return peer.disconnectedCount() == 1; }));
    pumpEvents(20);
    EXPECT_EQ(errors, only(13, QString::fromLatin1(GetParam().error)));
    EXPECT_EQ(doneCount, 1);
    EXPECT_FALSE(mail.MessageAccepted());
    const QByteArray sent = peer.received(0);
    // Compared as std::string so a failure prints both tails readably.
    EXPECT_EQ(sent.right(GetParam().sessionEnd.size()).toStdString(), GetParam().sessionEnd.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FailedSessionTest,
    ::testing::Values(
        FailedSessionCase{"quit_answered",
                          [](ScriptedPeer& peer) {
                              // RCPT is refused and QUIT is answered with 221. expectData keeps
                              // the peer listening until the client closes.
                              peer.send("220 mx\r\n").expectLine().send("250 hello\r\n").expectLine()
                                  .send("250 sender ok\r\n").expectLine().send("550 5.1.1 unknown\r\n")
                                  .expectLine().send("221 bye\r\n").expectData();
                          },
                          "Unexpected response: 550 5.1.1 unknown", "RCPT TO:<first@example.test>\r\nQUIT\r\n"},
        FailedSessionCase{"closed_instead_of_an_answer",
                          [](ScriptedPeer& peer) {
                              // MAIL FROM is refused and the server closes instead of answering
                              // QUIT. That close must not add a second error.
                              peer.send("220 mx\r\n").expectLine().send("250 hello\r\n").expectLine()
                                  .send("553 5.7.1 sender refused\r\n").expectLine().close();
                          },
                          "Unexpected response: 553 5.7.1 sender refused",
                          "MAIL FROM:<sender@example.test>\r\nQUIT\r\n"},
        FailedSessionCase{"refused_in_the_middle_of_the_message",
                          [](ScriptedPeer& peer) {
                              // The "354" and the "554" arrive in one write. The client must send
                              // neither the message nor QUIT, so its last bytes are "DATA\r\n".
                              peer.send("220 mx\r\n").expectLine().send("250 hello\r\n").expectLine()
                                  .send("250 sender ok\r\n").expectLine().send("250 recipient ok\r\n")
                                  .expectLine().send("354 go ahead\r\n554 5.6.0 not now\r\n").expectData();
                          },
                          "Unexpected response: 554 5.6.0 not now", "DATA\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendMailTest, FirstRecipientComesFromTheListsWhenToAddressIsEmpty)
{
    // With TO_Address empty, the first address from the lists becomes the first RCPT. Here that is
    // the Cc address, without its name.
    mail.TO_Address.clear();
    mail.Listcc = {"cc@example.test|Cee"};
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().send("250 hello\r\n").expectLine().send("250 ok\r\n").expectLine().close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    EXPECT_TRUE(peer.received(0).endsWith("MAIL FROM:<sender@example.test>\r\nRCPT TO:<cc@example.test>\r\n"));
}

// Refused before anything is sent: not even the connection is made.
TEST_F(SendMailTest, LineBreakInAnAddressCannotSmuggleInACommand)
{
    mail.FROM_Address = "sender@example.test>\r\nRCPT TO:<victim@example.test";
    ScriptedPeer peer;
    // This script would have let the injected RCPT through if the client had connected.
    // connectionCount 0 shows the address was refused first.
    peer.send("220 mx\r\n").expectLine().send("250 hello\r\n").expectLine().wait(50).close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    pumpEvents(20);
    EXPECT_EQ(peer.connectionCount(), 0);
    // The error shows the CR and LF escaped as \x0d\x0a text in the invalid address.
    EXPECT_EQ(errors, only(18, "Mail Destination Error: invalid address "
                               "'sender@example.test>\\x0d\\x0aRCPT TO:<victim@example.test'"));
}

TEST_F(SendMailTest, NoRecipientAtAllFailsWithoutConnecting)
{
    mail.TO_Address.clear();
    ScriptedPeer peer;
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    pumpEvents(20);
    EXPECT_EQ(errors, only(18, "Mail Destination Error"));
    EXPECT_EQ(peer.connectionCount(), 0);
    EXPECT_EQ(doneCount, 1);
}

// ---- kept-open connection

TEST_F(SendMailTest, KeptOpenConnectionCarriesTheNextMessageFromMailFrom)
{
    mail.KeepConnectionOpen = true;
    const QByteArray data = composed();
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().send("250 hello\r\n");
    acceptMessage(peer, 1, data);
    acceptMessage(peer, 1, data);
    // Sent right after the second message is accepted, without waiting for a command. The client
    // must treat this close of a kept connection as no error.
    peer.send("421 4.4.2 idle too long\r\n").close();   // what a server does to an idle client
    ASSERT_TRUE(peer.listen());

    start(peer);
    ASSERT_TRUE(waitDone(1));
    EXPECT_TRUE(mail.MessageAccepted());
    // After an accepted message, ListTo is empty.
    EXPECT_TRUE(mail.ListTo.isEmpty());
    mail.TO_Address = "first@example.test";
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(waitDone(2));
    EXPECT_TRUE(mail.MessageAccepted());
    ASSERT_TRUE(waitUntil([&] { return peer.disconnectedCount() == 1; }));
    pumpEvents(50);
    const QByteArray message = mailCommands({"first@example.test"}, data);
    // On the kept connection the second message starts directly at MAIL FROM, with no RSET between
    // messages and no QUIT at the end.
    EXPECT_EQ(peer.received(0), "HELO " + kLocal + "\r\n" + message + message);   // no RSET, no QUIT
    EXPECT_EQ(doneCount, 2);
    EXPECT_TRUE(errors.empty());
    // The idle close raises no code-3 info and no error. The next run instead opens a new
    // connection, whose first info is again code 0.
    EXPECT_EQ(infoCount(3), 0);

    // The idle close was only noted: the next message connects and greets again.
    const size_t infosBefore = infos.size();
    mail.TO_Address = "first@example.test";
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(waitDone(3));
    EXPECT_EQ(peer.connectionCount(), 2);
    EXPECT_EQ(peer.received(1), "HELO " + kLocal + "\r\n" + message);
    EXPECT_EQ(infos[infosBefore], Event(0, peer.address()));
}

// The end of a run on a kept connection: QUIT, then the connection closes at the server's 221, or at
// the bound on that reply when the server says nothing; neither is an error or another OnDone.
TEST_F(SendMailTest, QuitEndsTheKeptConnection)
{
    mail.KeepConnectionOpen = true;
    // TimeoutReply counts countdown steps. One step bounds the wait for the 221, so the silent
    // round also ends well inside 30 seconds.
    mail.TimeoutReply = 1;
    const QByteArray data = composed();
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "221 to QUIT" : "silent server");
        ScriptedPeer peer;
        peer.send("220 mx\r\n").expectLine().send("250 hello\r\n");
        acceptMessage(peer, 1, data);
        peer.expectLine();
        if (answers)
            peer.send("221 bye\r\n");
        ASSERT_TRUE(peer.listen());
        const int doneBefore = doneCount;
        mail.TO_Address = "first@example.test";
        start(peer);
        ASSERT_TRUE(waitUntil([&] { return doneCount == doneBefore + 1; }, 30000));
        // QUIT is sent only by this call, after the run's OnDone. The closing that follows must
        // add neither an OnDone nor an error.
        mail.QuitKeptConnection();
        ASSERT_TRUE(waitUntil([&] { return peer.disconnectedCount() == 1; }, 30000));
        EXPECT_TRUE(peer.received(0).endsWith(".\r\nQUIT\r\n"));
        EXPECT_EQ(doneCount, doneBefore + 1);
        EXPECT_TRUE(errors.empty());
    }
}

// The bound on a reply is taken from the run that waits: a shorter one set between two messages on a kept
// connection ends the second message's wait in time, although the first run's wait was much longer.
TEST_F(SendMailTest, ShorterReplyBoundHoldsForTheNextMessage)
{
    mail.KeepConnectionOpen = true;
    // With 10 ms steps, 60000 steps is ten minutes and 10 steps is a tenth of a second.
    mail.setCountdownStep(std::chrono::milliseconds(10));
    mail.TimeoutReply = 60000;                          // ten minutes
    const QByteArray data = composed();
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().send("250 hello\r\n");
    acceptMessage(peer, 1, data);
    peer.expectLine();                                  // the second MAIL FROM goes unanswered
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    ASSERT_TRUE(errors.empty());
    mail.TimeoutReply = 10;                             // a tenth of a second
    mail.TO_Address = "first@example.test";
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(waitDone(2));
    ASSERT_EQ(errors.size(), 1u);
    // Code 8 is the same code SilentConnectRunsOutItsCountdown expects for its connect timeout.
    EXPECT_EQ(errors[0].first, 8);
    EXPECT_FALSE(mail.MessageAccepted());
}

struct KeptEndCase {
    const char* name;
    std::function<void(ScriptedPeer&)> endMailFrom;   // what the server does to the second MAIL FROM
};

void PrintTo(const KeptEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeptConnectionEndTest : public SendMailTest, public ::testing::WithParamInterface<KeptEndCase> {};

// The server ends the kept connection before the second message's data: that message goes again, once, on a
// new connection, with no error.
TEST_P(KeptConnectionEndTest, MessageGoesAgainOnANewConnection)
{
    mail.KeepConnectionOpen = true;
    const QByteArray data = composed();
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().send("250 hello\r\n");
    acceptMessage(peer, 1, data);
    // Each case ends the kept connection in its own way before the second message's data. In the
    // 421-to-RCPT case the server does not close at all.
    GetParam().endMailFrom(peer);
    ASSERT_TRUE(peer.listen());

    start(peer);
    ASSERT_TRUE(waitDone(1));
    // The second message is sent once more on a new connection. That resend adds neither an error
    // nor an extra OnDone, so doneCount stays 2.
    ASSERT_TRUE(sendAgain());
    EXPECT_TRUE(errors.empty()) << errors.front().second.toStdString();
    EXPECT_TRUE(mail.MessageAccepted());
    EXPECT_EQ(peer.connectionCount(), 2);
    EXPECT_EQ(peer.received(1), "HELO " + kLocal + "\r\n" + mailCommands({"first@example.test"}, data));
    EXPECT_EQ(doneCount, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, KeptConnectionEndTest,
    ::testing::Values(
        KeptEndCase{"421_to_mail_from",
                    [](ScriptedPeer& p) { p.expectLine().send("421 4.7.0 too many messages\r\n").close(); }},
        KeptEndCase{"closed_at_mail_from", [](ScriptedPeer& p) { p.expectLine().close(); }},
        KeptEndCase{"reset_at_mail_from", [](ScriptedPeer& p) { p.expectLine().reset(); }},
        KeptEndCase{"421_to_rcpt_to", [](ScriptedPeer& p) {
                        p.expectLine().send("250 sender ok\r\n").expectLine().send("421 4.3.2 shutting down\r\n");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that ends every connection at the second MAIL FROM: the message goes again once, not for ever.
TEST_F(SendMailTest, KeptConnectionIsOpenedAgainOnlyOnce)
{
    mail.KeepConnectionOpen = true;
    // Shared so every copy of the responder counts into one number the test can read afterwards.
    auto mails = std::make_shared<int>(0);
    ScriptedPeer peer;
    peer.respond([mails](const QByteArray& line) -> QByteArray {
            // An empty line gets the greeting. The first MAIL gets 250 and every later one gets
            // 421. Lines without a listed answer, such as message lines and QUIT, get "" and are
            // not replied to. repeat() runs the same script on each new connection.
            if (line.isEmpty())
                return "220 mx\r\n";
            if (line.startsWith("MAIL"))
                return ++*mails == 1 ? "250 ok\r\n" : "421 4.7.0 too many messages\r\n";
            if (line == "DATA\r\n")
                return "354 go ahead\r\n";
            return line.startsWith("HELO") || line.startsWith("RCPT") || line == ".\r\n" ? "250 ok\r\n" : "";
        })
        .expectLine()
        .repeat();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone(1));
    ASSERT_TRUE(sendAgain());
    EXPECT_EQ(errors, only(13, "Unexpected response: 421 4.7.0 too many messages"));
    EXPECT_EQ(peer.connectionCount(), 2);
    // Three MAIL FROMs in total: the first message, the second on the kept connection, and its
    // single resend on the new one. That resend's 421 becomes the run's error.
    EXPECT_EQ(*mails, 3);
}

// ---- how runs end

TEST_F(SendMailTest, CloseAfterDataBeforeAcceptanceIsPrematureDisconnect)
{
    ScriptedPeer peer;
    // The peer reads the message and closes without a reply. An unaccepted message ending that way
    // is error 17.
    acceptUpToData(peer).expectData().close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    pumpEvents(50);
    EXPECT_EQ(errors, only(17, "Prematurely Disconnected"));
    EXPECT_FALSE(mail.MessageAccepted());
    EXPECT_EQ(doneCount, 1);   // the owner's cancel inside the error adds no second one
}

// The message was accepted: whatever the server answers to QUIT is no error of the run.
TEST_F(SendMailTest, ErrorReplyToQuitLeavesTheAcceptedMessageAccepted)
{
    const QByteArray data = composed();
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().send("250 hello\r\n");
    acceptMessage(peer, 1, data);
    // The 500 answers QUIT after the "250 queued". The message stays accepted and only one code-3
    // info records it.
    peer.expectLine().send("500 5.5.1 what?\r\n").close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    pumpEvents(50);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(mail.MessageAccepted());
    EXPECT_EQ(infoCount(3), 1);
    EXPECT_EQ(doneCount, 1);
}

TEST_F(SendMailTest, ResetByServerIsReportedOnceWithOneDone)
{
    ScriptedPeer peer;
    // The reset after the greeting command is reported once as error 7, and the run ends with a
    // single OnDone.
    peer.send("220 mx\r\n").expectLine().reset();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    pumpEvents(50);
    EXPECT_EQ(errors, only(7, "Connection reset by remote side"));
    EXPECT_EQ(doneCount, 1);
}

TEST_F(SendMailTest, RefusedConnectionIsReported)
{
    mail.setSMTP_Server("127.0.0.1");
    mail.SMTP_Port = closedPort();
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(waitDone());
    pumpEvents(20);
    EXPECT_EQ(errors, only(12, "Connection Refused"));
    EXPECT_EQ(doneCount, 1);
}

TEST_F(SendMailTest, SilentConnectRunsOutItsCountdown)
{
    // The listener never speaks. TimeoutConnect of 10 steps of 10 ms ends the wait with error 8.
    StalledListener listener;
    ASSERT_NE(listener.port(), 0);
    mail.setCountdownStep(std::chrono::milliseconds(10));
    mail.TimeoutConnect = 10;
    mail.setSMTP_Server("127.0.0.1");
    mail.SMTP_Port = listener.port();
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(waitDone());
    pumpEvents(50);
    EXPECT_EQ(errors, only(8, "Connection timed out"));
    EXPECT_EQ(doneCount, 1);
}

TEST_F(SendMailTest, UnreadableAttachmentEndsTheRunWithoutTheEndOfData)
{
    // The path cannot be read. The run fails with error 15 after the "354" and never sends the
    // final "\r\n.\r\n", so the server cannot take a truncated message.
    mail.Attachments = {"/nonexistent/folder/report.pdf"};
    ScriptedPeer peer;
    acceptUpToData(peer);
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(waitDone());
    ASSERT_TRUE(waitUntil([&] { return peer.disconnectedCount() == 1; }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 15);
    EXPECT_FALSE(errors[0].second.isEmpty());
    EXPECT_FALSE(peer.received(0).endsWith("\r\n.\r\n"));
    EXPECT_FALSE(mail.MessageAccepted());
}

// A message's attachments start afresh: a record of an earlier message never claims a plain file's slot.
TEST_F(SendMailTest, ClearedAttachmentSlotsLeaveALaterPlainFileItsOwnPart)
{
    const QString stale = writeTestFile("stale.txt", "stale text\r\n");
    const QString plain = writeTestFile("plain.txt", "plain text\r\n");
    // The stale record is cleared before the plain path is added. The checks then show that no
    // part takes the stale file's name or content; "tale" covers both "Stale" and "stale".
    mail.AddAttachment({"Stale.txt", AttachmentEncoding::PlainText, "", "", "", stale});
    mail.ClearAttachments();
    EXPECT_TRUE(mail.Attachments.isEmpty());
    mail.Attachments << plain;
    ScriptedPeer peer;
    acceptUpToData(peer);
    ASSERT_TRUE(peer.listen());
    start(peer);
    // The script has no reply to the data. The test therefore waits for the end of data and
    // cancels the run itself.
    ASSERT_TRUE(waitUntil([&] { return peer.received(0).endsWith("\r\n.\r\n"); }));
    EXPECT_TRUE(errors.empty());
    mail.setAction(TMailAction::Cancel_SendMail);
    ASSERT_TRUE(waitDone());
    const QByteArray received = peer.received(0);
    EXPECT_TRUE(received.contains(QByteArray("plain text\r\n").toBase64())) << received.toStdString();
    EXPECT_TRUE(received.contains("filename=\"plain.txt\""));
    EXPECT_FALSE(received.contains("tale"));
    EXPECT_FALSE(received.contains(QByteArray("stale text\r\n").toBase64()));
}

TEST_F(SendMailTest, EmptyServerIsAnAddressResolutionError)
{
    mail.setSMTP_Server("mail.example.test");
    // Clearing the server after setting it must leave nothing to connect to, so the run fails with
    // error 16.
    mail.setSMTP_Server("");
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(errors, only(16, "Address resolution error"));
}

TEST_F(SendMailTest, HostNameIsResolvedBeforeConnecting)
{
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().close();
    ASSERT_TRUE(peer.listen());
    mail.setSMTP_Server("localhost");
    mail.SMTP_Port = peer.port();
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(waitDone());
    ASSERT_GE(infos.size(), 3u);
    // Resolving "localhost" raises code 15 with the name, then code 14 with the address found, and
    // only then code 0 for the connection.
    EXPECT_EQ(infos[0], Event(15, "localhost"));
    EXPECT_EQ(infos[1], Event(14, "127.0.0.1"));
    EXPECT_EQ(infos[2], Event(0, "127.0.0.1"));
}

TEST_F(SendMailTest, StartWhileBusyOnlyReportsBusy)
{
    ScriptedPeer peer;
    peer.send("220 mx\r\n").expectLine().close();
    ASSERT_TRUE(peer.listen());
    start(peer);
    // A second start while a run is busy only adds an info 13 with no text, right away. It opens
    // no second connection and adds no OnDone.
    mail.setAction(TMailAction::Send_Mail);
    EXPECT_EQ(infos.back(), Event(13, QString()));
    ASSERT_TRUE(waitDone());
    pumpEvents(20);
    EXPECT_EQ(peer.connectionCount(), 1);
    EXPECT_EQ(doneCount, 1);
}

}  // namespace
