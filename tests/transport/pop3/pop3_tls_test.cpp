// GetMail over TLS against the scripted peer's TLS server: STLS listed by CAPA and taken (USER and PASS
// only on the secured connection), CAPA without STLS (the login in clear as before), STLS refused and a
// failed handshake (nothing sent after them, the host and reason named), and implicit TLS on port 995.

#include "transport/pop3/pop3_client.h"

#include "tests/support/scripted_peer.h"
#include "tests/support/test_certificates.h"
#include "tests/support/wait_until.h"
#include "tests/transport/get_mail_recorder.h"
#include "transport/net/send_mail_errors.h"
#include "transport/net/tls_session.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using sorvanta::test::GetMailRecorder;
using sorvanta::test::ScriptedPeer;
using sorvanta::test::TestCertificate;
using sorvanta::test::TestCertificateAuthority;

namespace {

// The port the client treats as TLS from the first byte: a peer bound to it gets a handshake at
// once and no CAPA or STLS. The last test skips when it cannot bind it.
constexpr quint16 kImplicitTlsPort = 995;
// A multi-line CAPA reply that ends only at the lone "." line. STLS sits between other
// capabilities, so the client must read the whole list and pick STLS out of it rather than stop at
// the first line.
const QByteArray kCapaWithStls = "+OK capabilities follow\r\nUSER\r\nSTLS\r\nUIDL\r\n.\r\n";

class GetMailTlsTest : public ::testing::Test {
protected:
    // Runs before each test and its subclass's tests. Only m_trusted's certificate file goes into
    // the variable that TlsSession reads extra CA certificates from. A server certificate from
    // m_stranger therefore fails its handshake with an unknown issuer. TearDown removes the
    // variable so no later test inherits the trust.
    void SetUp() override
    {
        ASSERT_TRUE(m_trusted.isValid() && m_stranger.isValid());
        qputenv(TlsSession::extraCaVariable(), m_trusted.certificateFile().toLocal8Bit());
        // These credentials are what the expected wire text checks: "USER tim" and "PASS secret".
        mail.User_ID = "tim";
        mail.User_Password = "secret";
    }
    void TearDown() override { qunsetenv(TlsSession::extraCaVariable()); }

    TestCertificate serverCertificate(TestCertificateAuthority& issuer)
    {
        return issuer.issue(QStringLiteral("pop"), {QStringLiteral("IP:127.0.0.1")});
    }

    // Setting the action to Get_Mail starts the run, so the server and port must be set before
    // that line.
    void start(const ScriptedPeer& peer)
    {
        mail.setMail_Server(peer.address());
        mail.Mail_Port = peer.port();
        mail.setMail_Action(TGetMailAction::Get_Mail);
    }

    // Members are built in declaration order. The temporary folder must exist before the two
    // authorities write their files into it, and the recorder must come after the GetMail it
    // watches.
    QTemporaryDir m_folder;
    TestCertificateAuthority m_trusted{m_folder.path(), QStringLiteral("trusted")};
    TestCertificateAuthority m_stranger{m_folder.path(), QStringLiteral("stranger")};
    GetMail mail;
    GetMailRecorder owner{mail};
};

TEST_F(GetMailTlsTest, StlsListedIsTakenBeforeUser)
{
    const TestCertificate server = serverCertificate(m_trusted);
    ScriptedPeer peer;
    // The server's script in order: greeting, CAPA reply, "+OK" to STLS, handshake, then USER and
    // PASS answered inside TLS. The final wait holds the connection open after the login.
    peer.send("+OK ready\r\n").expectLine().send(kCapaWithStls).expectLine().send("+OK begin TLS\r\n")
        .startTls(server.certificateFile, server.keyFile)
        .expectLine().send("+OK user\r\n").expectLine().send("+OK logged in\r\n").wait(300);
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(owner.finishedOnce());
    EXPECT_TRUE(owner.errors.empty()) << owner.errors.front().second.toStdString();
    EXPECT_TRUE(owner.granted());
    // received() is what the peer read after decryption; wireBytes() is the raw socket bytes.
    // Finding USER in the first but neither USER nor the password in the second shows the login
    // crossed the wire encrypted.
    EXPECT_TRUE(peer.tlsEstablished(0));
    EXPECT_EQ(peer.received(0), "CAPA\r\nSTLS\r\nUSER tim\r\nPASS secret\r\n");
    EXPECT_FALSE(peer.wireBytes(0).contains("USER") || peer.wireBytes(0).contains("secret"));
}

// The capability list is read to its end; without STLS the login goes on in clear as it always did.
TEST_F(GetMailTlsTest, CapaWithoutStlsLogsInAsBefore)
{
    ScriptedPeer peer;
    // "stls-not" only contains the letters of STLS. The expected bytes below show it is not taken
    // as the capability, so the client goes from CAPA straight to USER.
    peer.send("+OK ready\r\n").expectLine().send("+OK\r\nUSER\r\nstls-not\r\n.\r\n")
        .expectLine().send("+OK user\r\n").expectLine().send("+OK logged in\r\n").wait(300);
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(owner.finishedOnce());
    EXPECT_TRUE(owner.granted());
    EXPECT_EQ(peer.received(0), "CAPA\r\nUSER tim\r\nPASS secret\r\n");
}

// STLS stripped from CAPA (or CAPA refused) after the account used TLS: no USER, no PASS, the reason named.
TEST_F(GetMailTlsTest, StrippedStlsSendsNoCredentialsOnceTlsWasUsed)
{
    // A first run completes over STLS so that TlsUsed() is true. This is the state the loop below
    // reproduces by setting RequireTls on a fresh client.
    const TestCertificate server = serverCertificate(m_trusted);
    ScriptedPeer secured;
    secured.send("+OK ready\r\n").expectLine().send(kCapaWithStls).expectLine().send("+OK begin TLS\r\n")
        .startTls(server.certificateFile, server.keyFile)
        .expectLine().send("+OK user\r\n").expectLine().send("+OK logged in\r\n").wait(300);
    ASSERT_TRUE(secured.listen());
    start(secured);
    ASSERT_TRUE(owner.finishedOnce());
    ASSERT_TRUE(owner.granted());
    EXPECT_TRUE(mail.TlsUsed());

    // Two ways a server can withhold STLS: a capability list without it, and a refused CAPA. Both
    // must end the run before any credential is sent.
    for (const QByteArray capa : {QByteArray("+OK\r\nUSER\r\nUIDL\r\n.\r\n"), QByteArray("-ERR unknown\r\n")}) {
        GetMail again;
        GetMailRecorder recorder{again};
        again.User_ID = "tim";
        again.User_Password = "secret";
        again.RequireTls = true;
        ScriptedPeer stripping;
        // expectData leaves the peer waiting for whatever else the client sends. The check on
        // received(0) then proves nothing followed CAPA.
        stripping.send("+OK ready\r\n").expectLine().send(capa).expectData();
        ASSERT_TRUE(stripping.listen());
        again.setMail_Server(stripping.address());
        again.Mail_Port = stripping.port();
        again.setMail_Action(TGetMailAction::Get_Mail);
        ASSERT_TRUE(recorder.finishedOnce());
        EXPECT_FALSE(recorder.granted());
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.errors[0].first, sendmail_error::SecureConnectionFailed);
        EXPECT_TRUE(recorder.errors[0].second.contains("no longer offers a secure connection"));
        EXPECT_EQ(stripping.received(0), "CAPA\r\n");
    }
}

// One way a secured login can fail after STLS is offered. reason is the text the reported error
// must contain.
struct RefusedTlsCase {
    const char* name;
    bool refuseStls;                    // "-ERR" to STLS; else the handshake meets an unknown issuer
    const char* reason;
};

void PrintTo(const RefusedTlsCase& c, std::ostream* os)
{
    *os << c.name;
}

class GetMailTlsRefusalTest : public GetMailTlsTest, public ::testing::WithParamInterface<RefusedTlsCase> {};

TEST_P(GetMailTlsRefusalTest, NothingFollowsARefusedOrFailedStls)
{
    const RefusedTlsCase& c = GetParam();
    // The certificate comes from m_stranger, whose CA is not in the trusted variable. In the
    // handshake case the client must reject it.
    const TestCertificate server = serverCertificate(m_stranger);
    ScriptedPeer peer;
    peer.send("+OK ready\r\n").expectLine().send(kCapaWithStls).expectLine();
    // When refuseStls is true, the server answers STLS with -ERR and waits. Otherwise it agrees
    // and starts TLS with the untrusted certificate, and the client's handshake fails.
    if (c.refuseStls)
        peer.send("-ERR not now\r\n").expectData();
    else
        peer.send("+OK begin TLS\r\n").startTls(server.certificateFile, server.keyFile).expectLine();
    ASSERT_TRUE(peer.listen());
    start(peer);
    ASSERT_TRUE(owner.finishedOnce());
    ASSERT_EQ(owner.errors.size(), 1u);
    EXPECT_EQ(owner.errors[0].first, sendmail_error::SecureConnectionFailed);
    // The error names the host as the client addressed it and then the reason, so both cases share
    // this prefix.
    EXPECT_TRUE(owner.errors[0].second.startsWith(QStringLiteral("Secure connection to 127.0.0.1 failed: ")));
    EXPECT_TRUE(owner.errors[0].second.contains(QString::fromLatin1(c.reason)))
        << owner.errors[0].second.toStdString();
    EXPECT_FALSE(owner.granted());
    // In both cases the session stops right after STLS: no USER in clear after a refusal, and
    // nothing after a failed handshake.
    EXPECT_EQ(peer.received(0), "CAPA\r\nSTLS\r\n");
    EXPECT_FALSE(peer.wireBytes(0).contains("USER"));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, GetMailTlsRefusalTest,
    ::testing::Values(RefusedTlsCase{"stls_refused", true, "refused STLS"},
                      RefusedTlsCase{"unknown_issuer", false, "unknown issuer"}),
    [](const auto& info) { return std::string(info.param.name); });

// Port 995 speaks TLS from the first byte: the greeting comes through it and USER follows at once.
TEST_F(GetMailTlsTest, Port995IsImplicitTls)
{
    const TestCertificate server = serverCertificate(m_trusted);
    ScriptedPeer peer;
    // startTls comes first in the script, so the peer's greeting is itself sent inside TLS.
    peer.startTls(server.certificateFile, server.keyFile).send("+OK ready\r\n")
        .expectLine().send("+OK user\r\n").expectLine().send("+OK logged in\r\n").wait(300);
    // Binding 995 can fail when another process holds it. The test then skips instead of failing.
    if (!peer.listen(kImplicitTlsPort))
        GTEST_SKIP() << "127.0.0.1:995 is taken";
    start(peer);
    ASSERT_TRUE(owner.finishedOnce());
    EXPECT_TRUE(owner.errors.empty()) << owner.errors.front().second.toStdString();
    EXPECT_TRUE(owner.granted());
    EXPECT_TRUE(peer.tlsEstablished(0));
    // No CAPA or STLS precede USER because the connection is already secured. The raw wire bytes
    // therefore never show USER.
    EXPECT_EQ(peer.received(0), "USER tim\r\nPASS secret\r\n");
    EXPECT_FALSE(peer.wireBytes(0).contains("USER"));
}

}  // namespace
