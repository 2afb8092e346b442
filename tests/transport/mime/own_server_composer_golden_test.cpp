// The own-server composer over a whole run: the messages to a list of recipients whose names and merged
// texts are ASCII, Latin-1, Cyrillic, Polish, CJK and emoji, composed one after another with what the sender
// keeps between messages, byte for byte against golden files. Subjects, names and bodies with and without
// merged values, so the charset of a message changes from one recipient to the next; plain, HTML, inline
// pictures and attachments of every encoding.

#include "transport/mime/own_server_composer.h"

#include "tests/support/test_home.h"
#include "tests/transport/composer_test_support.h"
#include "tests/transport/golden_messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using sorvanta::test::GoldenMessage;
using sorvanta::test::patternBytes;
using sorvanta::test::writeTestFile;

using Reader = sorvanta::test::GoldenReader;

// Built once and shared by every case, so each run goes through the same recipients in the same
// order.
const QList<Reader>& readers()
{
    static const QList<Reader> list =
        sorvanta::test::goldenReaders(QStringLiteral("example.test"), QStringLiteral("example.test"));
    return list;
}

// Bit flags combined with |. Plain is zero, so a case with no other bit sends only the text body.
enum Parts { Plain = 0, Html = 1, Pictures = 2, Attachments = 4 };

// One run: the project's charset name and value, how header words are coded, the sender's name,
// and the texts with {name} placeholders that mergedForReader fills for each reader.
struct RunCase {
    const char* name;
    const char* charset;
    TMimeChar mimeChar;
    THdrCoding coding;
    QString fromName;
    QString subject;        // "{name}" is the reader's name
    QStringList text;
    QStringList html;       // with Html
    // Parts values combined with |.
    int parts;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

using sorvanta::test::mergedForReader;

class OwnServerRunTest : public ::testing::TestWithParam<RunCase> {
protected:
    // The files each run may attach. The pictures and the PDF begin with the JPEG, PNG and PDF
    // signatures, followed by patternBytes filler. notes.txt has a line that starts with ".", and
    // the Latin-1 file holds a 0xE9 byte and a 1200-byte line.
    void SetUp() override
    {
        jpeg = writeTestFile("photo.jpg", "\xFF\xD8\xFF\xE0" + patternBytes(700, 1));
        png = writeTestFile("logo.png", "\x89PNG\r\n\x1a\n" + patternBytes(130, 2));
        pdf = writeTestFile("report.pdf", "%PDF-1.4\n" + patternBytes(1200, 3));
        notes = writeTestFile("notes.txt", "First line\r\n.starts with a dot\r\nlast line\r\n");
        latin = writeTestFile("caf\u00e9.txt", "caf\xe9 au lait\r\n" + QByteArray(1200, 'a') + "\r\n");
        uu = writeTestFile("data.bin", patternBytes(200, 4));
        own = writeTestFile("own.dat", patternBytes(100, 5));
    }

    // Builds the message for one reader. `number` goes into the Message-Id, so each message of the
    // run differs there, and `table` is the caller's, shared by every message of the run.
    ExternalMessage message(const RunCase& c, const Reader& reader, int number, AttachmentSlots& table) const
    {
        ExternalMessage m;
        m.FROM_Name = c.fromName;
        m.FROM_Address = "shop@example.test";
        // Recipients are written as "address|name".
        m.ListTo = {reader.address + u'|' + reader.name};
        m.Subject = mergedForReader(c.subject, reader);
        // A fixed Date and a fixed Message-Id pattern keep the bytes repeatable. Organization
        // takes the sender's name with its quotes removed.
        m.Headers = {"Date: Wed, 15 Jul 2026 10:04:05 +0000", "Reply-To: Shop <shop@example.test>",
                     "Organization: " + QString(c.fromName).remove(u'"'), "X-Mailer: Quarvel",
                     QStringLiteral("Message-Id: <20260715100405.%1.1A2B.23w9r9A@example.test>").arg(number)};
        m.MailText = mergedForReader(c.text, reader);
        m.Charset = c.charset;
        m.MimeChar = c.mimeChar;
        m.HdrCoding = c.coding;
        m.TypeContent = (c.parts & Html) ? TTypeContent::tcHtml : TTypeContent::tcPlain;
        m.Content_Type = (c.parts & Html) ? "text/html" : "text/plain";
        if (c.parts & Html)
            m.HtmlText = mergedForReader(c.html, reader);
        if (c.parts & Pictures) {
            m.HtmlFiles = {jpeg, png};
            m.HtmlCids = {"photo.jpg@1A2B", "logo.png@1A2B"};
        }
        if (c.parts & Attachments) {
            // Clearing first leaves only this message's four records in the shared table.
            // Otherwise rows from the previous reader would stay in it.
            table.clear();
            // Fields are name, encoding, content type, disposition, description and file path. No
            // name is given, so the name comes from the file.
            table.AddAttachment({QString(), AttachmentEncoding::Choose, "application/pdf", {}, {}, pdf}, m.Attachments);
            // The attachment's name carries the reader's name, so its header words change from one
            // recipient to the next.
            table.AddAttachment({QStringLiteral("Notizen f\u00fcr ") + reader.name, AttachmentEncoding::Choose, {},
                                 "inline", QStringLiteral("Beschreibung"), notes},
                                m.Attachments);
            // Quoted-printable is asked for the Latin-1 file with the 1200-byte line, so that
            // choice is tested rather than left to the chooser.
            table.AddAttachment({QString(), AttachmentEncoding::QuotedPrintable, "text/plain", {}, {}, latin},
                                m.Attachments);
            // Uuencode is asked for the binary file.
            table.AddAttachment({QStringLiteral("Daten"), AttachmentEncoding::Uuencode, {}, {}, {}, uu}, m.Attachments);
            m.Attachments << own;                          // the row's own file, without a record
        }
        return m;
    }

    QString jpeg, png, pdf, notes, latin, uu, own;
};

// Every message of the run as the sender composes it: one part cache for the whole run, a seed per message.
TEST_P(OwnServerRunTest, MessagesStayByteForByteTheSame)
{
    const RunCase& c = GetParam();
    // One cache and one slot table last for the whole run, as they do in the sender.
    ComposerPartCache cache;
    AttachmentSlots table;
    QList<GoldenMessage> messages;
    for (int round = 0; round < 2; ++round) {          // the second round meets every part kept already
        for (qsizetype i = 0; i < readers().size(); ++i) {
            // Message numbers continue across rounds: with n readers, reader i of the second round
            // is number n + i.
            const int number = int(round * readers().size() + i);
            // 1000 + number is a fixed seed for each message, so a rerun reproduces the same bytes
            // for the golden comparison.
            ExternalComposer composer(message(c, readers()[i], number, table), table, {}, quint32(1000 + number),
                                      &cache);
            const QByteArray bytes = composer.composeAll();
            // ASSERT stops the run at the first failed message and prints its error.
            ASSERT_FALSE(composer.failed()) << composer.errorString().toStdString();
            // The UTF-8 fallback flag is kept with the bytes, so the golden files check the
            // charset choice too.
            messages.append({bytes, composer.utf8Fallback()});
        }
    }
    // The golden file set is named "own_server_" plus the case name.
    sorvanta::test::expectGoldenMessages(QStringLiteral("own_server_") + c.name, messages);
}

// The empty line and the line that starts with "." check blank lines and dot-stuffing.
const QStringList kFixedText{"Good morning,", "", ".a line that starts with a dot", "Kind regards"};

// plain_fixed_ascii declares "us-ascii" over ISO_8859_1. The koi8-r case has a subject long enough
// to fold into several B words. The last case puts emoji into the sender's name and the subject
// under UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Runs, OwnServerRunTest,
    ::testing::Values(
        RunCase{"plain_fixed_ascii", "us-ascii", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn, "\"Bench\"",
                "Benchmark message", kFixedText, {}, Plain},
        RunCase{"plain_fixed_latin1", "ISO-8859-1", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn,
                "\"B\u00e4ckerei Z\u00fcrich\"", "Gr\u00fc\u00dfe aus Bern",
                {"Gr\u00fc\u00dfe,", ".", "Ihre B\u00e4ckerei"}, {}, Plain},
        RunCase{"plain_merged_latin1", "ISO-8859-1", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn, "\"Shop\"",
                "Hello {name}", {"Dear {name},", "caf\u00e9 for {name} today", "bye"}, {}, Plain},
        RunCase{"html_pictures_merged_latin1", "ISO-8859-1", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn,
                "\"Shop\"", "News for {name}", {"Dear {name},", "see the pictures"},
                {"<html><head><meta charset=\"ISO-8859-1\"></head>", "<body><p>Dear {name},</p>",
                 "<img src=\"cid:photo.jpg@1A2B\"><img src=\"cid:logo.png@1A2B\"></body></html>"},
                Html | Pictures},
        RunCase{"html_only_fixed_cp1250", "windows-1250", TMimeChar::CP1250, THdrCoding::hcQuotedPrn,
                "\"Sklep \u0141\u00f3d\u017a\"", "Witaj {name}", {},
                {"<html><body>", "<p>Dzie\u0144 dobry z \u0141odzi</p>", "</body></html>"}, Html},
        RunCase{"everything_koi8r_base64_words", "koi8-r", TMimeChar::KOI8_R, THdrCoding::hcBase64,
                "\"\u041c\u0430\u0433\u0430\u0437\u0438\u043d\"",
                "\u041d\u043e\u0432\u043e\u0441\u0442\u0438 \u0434\u043b\u044f {name}: "
                "\u0432\u0441\u0435 \u043d\u043e\u0432\u043e\u0441\u0442\u0438 \u043d\u0435\u0434\u0435\u043b\u0438 "
                "\u0432 \u043e\u0434\u043d\u043e\u043c \u043f\u0438\u0441\u044c\u043c\u0435",
                {"\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435, {name}!", "bye"},
                {"<html><body>{name}</body></html>"}, Html | Pictures | Attachments},
        RunCase{"attachments_fixed_utf8", "utf-8", TMimeChar::UTF_8, THdrCoding::hcQuotedPrn, "\"Shop \U0001F600\"",
                "Files \U0001F4CE for you", kFixedText, {}, Attachments}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
