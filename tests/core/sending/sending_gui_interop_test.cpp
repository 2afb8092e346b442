// A whole mailing through the sending window against real servers in a private network namespace:
// dnsmasq gives the recipients' domain its mail exchanger, python3-aiosmtpd receives by direct delivery
// on 127.0.0.1:25 and as the user's own server on 127.0.0.1:2525, and dovecot answers the POP3 login.
// A project of 20 rows with two placeholders in subject and bodies, an HTML body with a local picture
// and one attachment is sent both ways; each recipient must get exactly its own merged message, valid
// MIME with the picture related to the HTML and the attachment intact, every row a result and a log line.

#include "core/sending/sending_window.h"

#include "core/settings/accounts.h"
#include "core/sending/own_server_sending.h"
#include "core/settings/ini_info.h"
#include "core/project/list_file.h"
#include "core/project/project_attachments.h"
#include "platform/widgets/message_box.h"
#include "tests/support/aiosmtpd_server.h"
#include "tests/support/dnsmasq_server.h"
#include "tests/support/dovecot_server.h"
#include "tests/support/wait_until.h"
#include "tests/transport/composer_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QToolButton>

#include <map>
#include <memory>

using sorvanta::test::AiosmtpdServer;
using sorvanta::test::DnsmasqServer;
using sorvanta::test::DovecotServer;
using sorvanta::test::pythonMimeView;
using sorvanta::test::testHome;
using sorvanta::test::waitUntil;
using sorvanta::test::writeTestFile;

namespace {

// Recipients fill grid rows 1 to kRows, because makeProject puts the column titles in row 0. The
// counts the tests expect, such as kRows - 2 or 2 * kRows, are derived from this value.
constexpr int kRows = 20;

QString address(int row) { return QStringLiteral("reader%1@alpha.test").arg(row); }
QString name(int row) { return QStringLiteral("Reader %1").arg(row); }
QString city(int row) { return QStringLiteral("City%1").arg(row); }

// Both composers label every inline picture image/jpeg, so the project's picture is one.
QByteArray pictureBytes()
{
    // Every call returns the same bytes, so checkMessages can compare each received picture with a
    // fresh copy instead of a stored one.
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + sorvanta::test::patternBytes(700, 2) + QByteArray("\xFF\xD9", 2);
}

class SendingInteropTest : public ::testing::Test {
protected:
    // The message box responder records every text and answers IDOK, so a dialog never blocks the
    // run. send() then fails the test if any text was recorded.
    void SetUp() override
    {
        QString why;
        // Only dovecot's availability decides a skip. A failure to start dnsmasq or aiosmtpd is
        // reported as a failed assertion instead.
        if (!DovecotServer::canRun(&why))
            GTEST_SKIP() << why.toStdString();
        // The servers must start before makeProject, because the account takes its POP3 port from
        // pop3->port().
        startServers();
        makeProject();
        setMessageBoxResponder([this](const QString& text, const QString&, unsigned) {
            boxes << text;
            return IDOK;
        });
    }

    // Accounts and ProjectAttachments are globals that makeProject fills, so they are emptied here
    // to keep one test's project out of the next.
    void TearDown() override
    {
        window.reset();
        setMessageBoxResponder(nullptr);
        Accounts.Clear();
        ProjectAttachments.clear();
    }

    void startServers()
    {
        QString error;
        DnsmasqServer::Options dnsOptions;
        // pref.test's preferred host and down.test's only one are down: nothing listens on 127.0.0.3.
        dnsOptions.mxHosts = QStringList{"alpha.test,127.0.0.1,10", "pref.test,127.0.0.3,10", "pref.test,127.0.0.1,20",
                                         "down.test,127.0.0.3,10", "nullmx.test,.,0"};
        // Each entry reads domain, host, preference. gone.test has no entry, which is why the
        // third test expects a "not found" failure for it. nullmx.test has the "." target with
        // preference 0, the null MX form.
        dns = std::make_unique<DnsmasqServer>(dnsOptions);
        ASSERT_TRUE(dns->start(&error)) << error.toStdString();
        AiosmtpdServer::Options smtpOptions;
        smtpOptions.listen = QStringList{"127.0.0.1:25"};
        // The direct server refuses any recipient whose address begins with "refused". The second
        // test relies on this to force listed reply codes.
        smtpOptions.refusePrefix = "refused";
        direct = std::make_unique<AiosmtpdServer>(smtpOptions);
        ASSERT_TRUE(direct->start(&error)) << error.toStdString();
        // The same Options value is reused for the user's server: the port changes and the refusal
        // prefix is cleared, so the re-send is accepted.
        smtpOptions.listen = QStringList{"127.0.0.1:2525"};
        smtpOptions.refusePrefix.clear();
        own = std::make_unique<AiosmtpdServer>(smtpOptions);
        ASSERT_TRUE(own->start(&error)) << error.toStdString();
        // The account later reads the listening port back through port(), so it is not fixed here.
        pop3 = std::make_unique<DovecotServer>(DovecotServer::Options{"127.0.0.1", 0, "tim", "tanstaaf"});
        ASSERT_TRUE(pop3->start(&error)) << error.toStdString();
    }

    void makeProject()
    {
        const QString folder = testHome() + "projects/";
        ASSERT_TRUE(QDir().mkpath(folder + "offer"));
        ProjectIniInfo = DefaultIniInfoValues();
        ProjectIniInfo.PathPro = folder;
        ProjectIniInfo.ProjectName = "offer";
        // The subject mixes [Column#2] and [column#3], and checkMessages expects both replaced by
        // name and city. Placeholders must therefore match regardless of case.
        ProjectIniInfo.Subject = "Offer for [Column#2] in [column#3]";
        ProjectIniInfo.Html = true;
        ProjectIniInfo.CreateLog = true;
        ProjectIniInfo.CharSet = "English(en),utf-8";
        // Points the sender's MX lookups at the dnsmasq instance started above.
        ProjectIniInfo.DnsIP = "127.0.0.1";
        ProjectIniInfo.NumberConnect = 4;
        // The plain body keeps CRLF line ends; checkMessages searches for "\r\n" inside the merged
        // text.
        writeTestFile("projects/offer.mml", "Dear [Column#2],\r\nour shop in [Column#3] is open.\r\n");
        // The picture is referenced relative to the projects folder. checkMessages expects the
        // composer to rewrite this src to a "cid:part1." reference.
        writeTestFile("projects/offer.htm", "<html><body><p>Dear [Column#2],</p><img src=\"offer/logo.jpg\">"
                                            "<p>our shop in [Column#3] is open.</p></body></html>\r\n");
        writeTestFile("projects/offer/logo.jpg", pictureBytes());
        // Kept in a member so checkMessages can compare each received attachment byte for byte.
        // The file name contains a blank and is matched by filename, not by type.
        attachment = sorvanta::test::patternBytes(3000, 5);
        ProjectAttachments = {attachmentForFile(writeTestFile("price list.bin", attachment))};

        Accounts.Clear();
        auto account = std::make_unique<tAccountObj>();
        account->Name = "Shop";
        account->UserID = "tim";
        account->Password = "tanstaaf";
        account->PopServer = "127.0.0.1";
        account->PopPort = pop3->port();
        // The account's SMTP server is the "own" instance on port 2525. Its ReturnAddress is
        // checked as the envelope sender after an external send.
        account->SMTPServer = "127.0.0.1";
        account->SMTPPort = 2525;
        account->ReturnAddress = "shop@origin.test";
        account->MailDomain = "mail.origin.test";
        Accounts.Add(std::move(account));

        list = StringGrid(3, kRows + 1);
        TitleListColumns(list);
        for (int row = 1; row <= kRows; ++row)
            list.setRowCells(row, {address(row), name(row), city(row)});
    }

    // Pop3Identify follows the external flag, so the POP3 login happens only in runs through the
    // user's server. The first test then looks for "tim" in dovecot's log.
    void send(bool external)
    {
        ProjectIniInfo.ExternalSmtp = external;
        ProjectIniInfo.Pop3Identify = external;
        // The window is built once and reused for a second send() in the same test. The second and
        // third tests build their own window first, so they can check cbIsp before sending.
        if (!window)
            window = std::make_unique<T_PostSrv>(&list, ListColumnTitles(list));
        window->show();
        window->cbIspD->setChecked(external);
        window->StartButton->click();
        // Waits up to 120 seconds for the run to finish. An ASSERT here returns only from send(),
        // not from the test.
        ASSERT_TRUE(waitUntil([&] { return !window->sending(); }, 120000));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    }

    // Each recipient got one message, merged for its own row, with the picture and the attachment.
    void checkMessages(const QList<AiosmtpdServer::Message>& messages)
    {
        std::map<QString, int> arrivals;
        for (const AiosmtpdServer::Message& message : messages) {
            // Each envelope must carry exactly one recipient, because every row is merged into its
            // own message.
            ASSERT_EQ(message.to.size(), 1);
            const QString to = message.to.first();
            ++arrivals[to];
            const int row = to.mid(6, to.indexOf('@') - 6).toInt();
            const QJsonObject view = pythonMimeView(message.data);
            EXPECT_EQ(view["defects"].toArray().size(), 0) << to.toStdString();
            // The composers end each header value with two blanks.
            EXPECT_EQ(view["subject"].toString().trimmed().toStdString(),
                      ("Offer for " + name(row) + " in " + city(row)).toStdString());
            const QString tree = view["tree"].toString();
            // The HTML part and the picture must share one multipart/related parent, with the HTML
            // first.
            EXPECT_TRUE(tree.contains("multipart/related(text/html,image/jpeg)")) << tree.toStdString();
            int pictures = 0;
            int attachments = 0;
            for (const QJsonValue& value : view["leaves"].toArray()) {
                const QJsonObject leaf = value.toObject();
                // The view carries each leaf's decoded payload as hex text, which is turned back
                // into raw bytes for the comparisons.
                const QByteArray payload = QByteArray::fromHex(leaf["payload"].toString().toLatin1());
                if (leaf["type"] == "text/plain") {
                    EXPECT_TRUE(QString::fromUtf8(payload).contains("Dear " + name(row) + ",\r\nour shop in " + city(row)));
                }
                if (leaf["type"] == "text/html") {
                    const QString html = QString::fromUtf8(payload);
                    EXPECT_TRUE(html.contains("<p>Dear " + name(row) + ",</p>"));
                    EXPECT_TRUE(html.contains("<img src=\"cid:part1.")) << html.toStdString();
                }
                if (leaf["type"] == "image/jpeg") {
                    ++pictures;
                    EXPECT_EQ(payload, pictureBytes());
                    EXPECT_TRUE(leaf["cid"].toString().startsWith("<part1."));
                }
                if (leaf["filename"] == "price list.bin") {
                    ++attachments;
                    EXPECT_EQ(payload, attachment);
                }
            }
            EXPECT_EQ(pictures, 1) << to.toStdString();
            EXPECT_EQ(attachments, 1) << to.toStdString();
        }
        // Together with the per-address counts below, this proves exactly kRows distinct
        // recipients each got one message. Any extra or duplicate recipient changes a count.
        EXPECT_EQ(arrivals.size(), size_t(kRows));
        for (const auto& [to, count] : arrivals)
            EXPECT_EQ(count, 1) << to.toStdString();
    }

    void checkRows(const QString& result)
    {
        // Results are read from the window's last run. The state, result text and Good/Bad totals
        // must agree for every row.
        const StringGrid& results = window->run().results;
        for (int row = 1; row <= kRows; ++row) {
            EXPECT_EQ(results.rowStatus(row), rowGood) << row;
            EXPECT_EQ(results.cell(colState, row), "Ok");
            EXPECT_EQ(results.cell(colResult, row), result);
        }
        EXPECT_EQ(window->run().Good, kRows);
        EXPECT_EQ(window->run().Bad, 0);
    }

    QStringList logLines() const
    {
        QStringList lines;
        // Every send_*.log file in the logs folder is read. Lines therefore accumulate across
        // sends in one test, which is why the second send expects 2 * kRows.
        for (const QString& file : QDir(testHome() + "logs").entryList({"send_*.log"}, QDir::Files)) {
            QFile log(testHome() + "logs/" + file);
            // EXPECT rather than ASSERT: a log that cannot be opened adds no lines, so the line
            // counts fail instead.
            EXPECT_TRUE(log.open(QIODevice::ReadOnly));
            lines << QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
        }
        return lines;
    }

    std::unique_ptr<DnsmasqServer> dns;
    std::unique_ptr<AiosmtpdServer> direct;
    std::unique_ptr<AiosmtpdServer> own;
    std::unique_ptr<DovecotServer> pop3;
    StringGrid list;
    QByteArray attachment;
    std::unique_ptr<T_PostSrv> window;
    QStringList boxes;
};

TEST_F(SendingInteropTest, MailsEveryRowByDirectDeliveryAndThroughTheUsersServer)
{
    send(false);
    checkMessages(direct->messages());
    checkRows("Delivered and available to the recipient!");
    QStringList lines = logLines();
    EXPECT_EQ(lines.size(), kRows);
    for (int row = 1; row <= kRows; ++row)
        EXPECT_EQ(lines.filter(";" + address(row) + ";Ok;Delivered").size(), 1) << row;

    send(true);
    // messages() of the user's server holds only this second run; the direct server still keeps
    // the first run's messages.
    checkMessages(own->messages());
    checkRows("Sent through ISP smtp mail server");
    EXPECT_EQ(own->messages().value(0).from, "shop@origin.test");
    lines = logLines();
    EXPECT_EQ(lines.size(), 2 * kRows);
    for (int row = 1; row <= kRows; ++row)
        EXPECT_EQ(lines.filter(QRegularExpression(";" + QRegularExpression::escape(address(row)) + ";Ok$")).size(), 1);
    EXPECT_TRUE(pop3->log().contains("tim")) << pop3->log().toStdString();
}

TEST_F(SendingInteropTest, RowsTheRelayCouldNotDeliverGoAgainThroughTheUsersServer)
{
    // setCell takes column then row, so this sets the address column of rows 3 and 7.
    list.setCell(0, 3, "refused3@alpha.test");
    list.setCell(0, 7, "refused7@alpha.test");
    // With cbIsp checked, rows whose reply code is in this list are sent again through the
    // account's server. The refusal of rows 3 and 7 is expected to produce one of these codes.
    ProjectIniInfo.Codes = "421;550";
    window = std::make_unique<T_PostSrv>(&list, ListColumnTitles(list));
    window->cbIsp->setChecked(true);
    std::optional<bool> idleDuringResend;
    // loginStarted fires when the re-send logs in. If it never fires, idleDuringResend stays empty
    // and the check against false fails.
    QObject::connect(window->findChild<ExternalSending*>(), &ExternalSending::loginStarted, [&] {
        idleDuringResend = window->StartButton->isEnabled() || !window->StopButton->isEnabled();
    });
    send(false);

    EXPECT_EQ(idleDuringResend, std::optional<bool>(false));   // the controls stayed running for the re-send
    EXPECT_TRUE(window->StartButton->isEnabled());
    EXPECT_FALSE(window->StopButton->isEnabled());
    QStringList refused = direct->refusedRecipients();
    refused.sort();
    EXPECT_EQ(refused, (QStringList{"refused3@alpha.test", "refused7@alpha.test"}));
    // kRows - 2 = 18: every row except the two refused ones reached the direct server.
    EXPECT_EQ(direct->messages().size(), kRows - 2);
    QStringList resent;
    for (const AiosmtpdServer::Message& message : own->messages())
        resent << message.to;
    resent.sort();
    EXPECT_EQ(resent, (QStringList{"refused3@alpha.test", "refused7@alpha.test"}));
    const StringGrid& results = window->run().results;
    for (int row = 1; row <= kRows; ++row)
        EXPECT_EQ(results.rowStatus(row), rowGood) << row;
    EXPECT_EQ(results.cell(colResult, 3), "Sent through ISP smtp mail server");
    EXPECT_EQ(results.cell(colResult, 4), "Delivered and available to the recipient!");
    EXPECT_EQ(window->run().Good, kRows);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(";refused3@alpha.test;No;Failed: Mailbox unavailable").size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression(";refused3@alpha.test;Ok$")).size(), 1);
    // kRows + 2 = 22 lines: one per row from the first pass, plus one Ok line each for rows 3 and
    // 7 after the re-send.
    EXPECT_EQ(lines.size(), kRows + 2);
    // Every session ends with QUIT, the refused recipients' too; the re-send keeps one session.
    EXPECT_TRUE(waitUntil([&] { return direct->quitCount() == kRows && own->quitCount() == 1; }, 30000))
        << direct->quitCount() << " " << own->quitCount();
}

// Failures on our side of the wire show their own texts and codes that no server reply has, so a re-send
// list of server codes (here 500, the code they used to show) leaves them alone; a domain whose preferred
// host is down is delivered through the next one.
TEST_F(SendingInteropTest, LocalFailuresAreToldApartFromServerReplies)
{
    list.setCell(0, 2, "reader2@pref.test");
    list.setCell(0, 5, "reader5@down.test");
    list.setCell(0, 9, "reader9@gone.test");
    list.setCell(0, 12, "reader12@nullmx.test");
    // 500 is listed so that a local failure reported under that code would be re-sent. The test
    // then checks that the user's server received nothing.
    ProjectIniInfo.Codes = "500;550";
    window = std::make_unique<T_PostSrv>(&list, ListColumnTitles(list));
    window->cbIsp->setChecked(true);
    send(false);

    const StringGrid& results = window->run().results;
    EXPECT_EQ(results.cell(colResult, 2), "Delivered and available to the recipient!");
    const struct {
        int row;
        const char* code;
        const char* result;
    } failures[] = {
        {5, "10061", "Failed: Cannot reach 127.0.0.3: Connection refused"},
        {9, "11001", "Failed: Host gone.test not found"},
        {12, "-1", "Failed: Invalid DNS"},
    };
    const QStringList lines = logLines();
    for (const auto& f : failures) {
        EXPECT_EQ(results.rowStatus(f.row), rowBad) << f.row;
        EXPECT_EQ(results.cell(colCode, f.row), f.code) << f.row;
        EXPECT_EQ(results.cell(colResult, f.row), f.result) << f.row;
        // The log line is built from the grid's email column, so the address the row used and the
        // logged failure text must agree.
        EXPECT_EQ(lines.filter(";" + results.cell(colEmail, f.row) + ";No;" + f.result).size(), 1) << f.row;
    }
    EXPECT_EQ(results.cell(colComment, 12), "nullmx.test accepts no mail (null MX)");
    EXPECT_TRUE(own->messages().isEmpty());            // nothing was re-sent through the user's server
    // kRows - 3 = 17: rows 5, 9 and 12 fail, and row 2 arrives at the direct server through
    // pref.test's second host.
    EXPECT_EQ(direct->messages().size(), kRows - 3);
    EXPECT_EQ(window->run().Bad, 3);
}

}  // namespace
