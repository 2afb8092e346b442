// The external-server composer: the ten part combinations as Python's email package reads them, coded
// header words, quoted-printable body lines, base64 and uuencode attachment lines, the encoding chosen
// for attachment files, content types from mime.def, and dot-stuffing and line ends across block edges.

#include "transport/mime/own_server_composer.h"

#include "transport/mime/base64.h"
#include "tests/support/test_home.h"
#include "tests/transport/charset_cases.h"
#include "tests/transport/composer_test_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

using sorvanta::test::CharsetCase;
using sorvanta::test::charsetCaseName;
using sorvanta::test::charsetBody;
using sorvanta::test::charsetCases;
using sorvanta::test::charsetHtml;
using sorvanta::test::charsetSubject;
using sorvanta::test::expectMergedTextsReadBack;
using sorvanta::test::patternBytes;
using sorvanta::test::pythonStrictView;
using sorvanta::test::unstuffedData;
using sorvanta::test::pythonMimeView;
using sorvanta::test::testHome;
using sorvanta::test::writeTestFile;

// Reads one string field of a leaf part, counted from 0 in document order, from the JSON that
// pythonMimeView gives. A missing field reads as an empty string, as QJsonValue::toString does.
QString leafField(const QJsonObject& view, int leaf, const char* field)
{
    return view["leaves"].toArray()[leaf].toObject()[field].toString();
}

// Payloads come through the JSON as hex, so binary bytes survive, and are turned back into raw
// bytes here.
QByteArray leafPayload(const QJsonObject& view, int leaf)
{
    return QByteArray::fromHex(leafField(view, leaf, "payload").toLatin1());
}

// A base message: two To recipients in "address|name" form (the second without a name), one cc, a
// Latin-1 subject and the ISO-8859-1 charset. It has no body, and each test adds its own.
ExternalMessage basicMessage()
{
    ExternalMessage message;
    message.FROM_Name = "\"Sender\"";
    message.FROM_Address = "sender@example.test";
    message.ListTo = {"first@example.test|J\u00fcrgen M\u00fcller", "second@example.test"};
    message.Listcc = {"copy@example.test|Copy"};
    message.Subject = "Gr\u00fc\u00dfe aus Bern";
    message.Headers = {"X-Mailer: Quarvel"};
    message.Content_Type = "text/plain";
    message.Charset = "ISO-8859-1";
    message.MimeChar = TMimeChar::ISO_8859_1;
    return message;
}

// Composes in one call with the fixed seed 42, so the same message gives the same bytes. A failure
// is reported without stopping the test, and the stream is returned all the same.
QByteArray compose(const ExternalMessage& message, const AttachmentSlots& table = {}, ComposerEvents events = {})
{
    ExternalComposer composer(message, table, std::move(events), 42);
    const QByteArray stream = composer.composeAll();
    EXPECT_FALSE(composer.failed()) << composer.errorString().toStdString();
    return stream;
}

// One part combination, and the MIME tree Python should see for it, written as type(children,...).
struct CombinationCase {
    const char* name;
    bool text;
    bool html;
    bool pictures;
    bool attachments;
    const char* tree;
};

void PrintTo(const CombinationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ComposerCombinationTest : public ::testing::TestWithParam<CombinationCase> {};

// Builds the message from the case's flags, checks the header block by hand, and then checks
// Python's reading of the tree and of each leaf's payload.
TEST_P(ComposerCombinationTest, PythonReadsStructureAndPayloads)
{
    const CombinationCase& c = GetParam();
    const QByteArray picture = patternBytes(1000);
    const QByteArray pdf = patternBytes(3001);
    ExternalMessage message = basicMessage();
    if (c.text)
        message.MailText = {"Hello J\u00fcrgen,", ".", "bye"};
    if (c.html) {
        message.TypeContent = TTypeContent::tcHtml;
        message.Content_Type = "text/html";
        message.HtmlText = {"<p>Hello <img src=\"cid:pic1\"></p>"};
    }
    if (c.pictures) {
        message.HtmlFiles = {writeTestFile("logo.gif", picture)};
        message.HtmlCids = {"pic1"};
    }
    if (c.attachments)
        message.Attachments = {writeTestFile("report.pdf", pdf)};

    const QByteArray stream = compose(message);
    // The header ends at the first blank line. The + 2 keeps the CR LF of its last line, so every
    // header line ends in CR.
    const QByteArray header = stream.left(stream.indexOf("\r\n\r\n") + 2);
    // Splitting on '\n' leaves the CR on each line, so a trailing blank or tab shows up as " \r"
    // or "\t\r".
    for (const QByteArray& line : header.split('\n'))
        EXPECT_FALSE(line.endsWith(" \r") || line.endsWith("\t\r")) << line.toStdString();
    // RFC 2046 defines no charset parameter for multipart types.
    const QByteArray contentType = header.mid(header.indexOf("Content-Type: "));
    // The first Content-Type carries a charset exactly when it is not multipart.
    EXPECT_EQ(contentType.startsWith("Content-Type: multipart/"), !contentType.contains("charset="))
        << contentType.toStdString();
    const QJsonObject view = pythonMimeView(stream);
    EXPECT_EQ(view["tree"].toString().toStdString(), c.tree);
    EXPECT_TRUE(view["defects"].toArray().isEmpty()) << QJsonDocument(view["defects"].toArray()).toJson().toStdString();
    EXPECT_EQ(view["subject"].toString(), message.Subject);
    // Both To addresses are read back. The cc address is not in this list.
    EXPECT_EQ(view["to"].toArray().size(), 2);
    // related_types holds the type parameter of each multipart/related part, which exists only
    // when pictures are sent.
    EXPECT_EQ(view["related_types"].toArray().size(), c.pictures ? 1 : 0);
    for (const QJsonValue type : view["related_types"].toArray())
        EXPECT_EQ(type.toString(), "text/html");             // RFC 2387: the root part's type

    // The leaf index moves forward in the same order as the leaves of the tree.
    int leaf = 0;
    if (c.text) {
        // Without a closing alternative part the empty line before the next boundary stays in the text.
        const QByteArray expected = c.html ? "Hello J\xfcrgen,\n.\nbye\n" : "Hello J\xfcrgen,\n.\nbye\n\n";
        // In ISO-8859-1, ü is the single byte 0xFC. Line ends are made LF so that only the text
        // itself is compared.
        EXPECT_EQ(leafPayload(view, leaf).replace("\r\n", "\n"), expected);
        EXPECT_EQ(leafField(view, leaf++, "charset"), "iso-8859-1");
    }
    if (c.html) {
        // trimmed() drops the line breaks around the HTML, which do not depend on the case.
        EXPECT_EQ(leafPayload(view, leaf++).trimmed(), QByteArray("<p>Hello <img src=\"cid:pic1\"></p>"));
    }
    if (c.pictures) {
        // The Content-ID is read back in angle brackets, while HtmlCids holds it bare.
        EXPECT_EQ(leafField(view, leaf, "cid"), "<pic1>");
        EXPECT_EQ(leafPayload(view, leaf++), picture);
    }
    if (c.attachments) {
        EXPECT_EQ(leafField(view, leaf, "filename"), "report.pdf");
        EXPECT_EQ(leafPayload(view, leaf++), pdf);
    }
}

// Ten combinations: a lone part is the top level, text with HTML is alternative, pictures make
// related around the HTML, and attachments wrap everything in mixed.
INSTANTIATE_TEST_SUITE_P(Parts, ComposerCombinationTest, ::testing::Values(
    CombinationCase{"text", true, false, false, false, "text/plain"},
    CombinationCase{"html", false, true, false, false, "text/html"},
    CombinationCase{"text_html", true, true, false, false, "multipart/alternative(text/plain,text/html)"},
    CombinationCase{"html_pictures", false, true, true, false, "multipart/related(text/html,image/gif)"},
    CombinationCase{"text_html_pictures", true, true, true, false,
                    "multipart/alternative(text/plain,multipart/related(text/html,image/gif))"},
    CombinationCase{"attachments_text", true, false, false, true, "multipart/mixed(text/plain,application/pdf)"},
    CombinationCase{"attachments_html", false, true, false, true, "multipart/mixed(text/html,application/pdf)"},
    CombinationCase{"attachments_text_html", true, true, false, true,
                    "multipart/mixed(multipart/alternative(text/plain,text/html),application/pdf)"},
    CombinationCase{"attachments_html_pictures", false, true, true, true,
                    "multipart/mixed(multipart/related(text/html,image/gif),application/pdf)"},
    CombinationCase{"attachments_text_html_pictures", true, true, true, true,
                    "multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,image/gif)),"
                    "application/pdf)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WordCase { const char* name; QString text; THdrCoding coding; QByteArray encoded; };

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(HeaderWordTest, EncodesWord)
{
    // Every word case is coded in ISO-8859-1.
    EXPECT_EQ(EncodeHeaderWord(GetParam().text, TMimeChar::ISO_8859_1, GetParam().coding), GetParam().encoded);
}

// ASCII text goes out unchanged. In the last case CR LF becomes =0D=0A and ":" becomes =3A, so the
// text cannot start a new header line.
INSTANTIATE_TEST_SUITE_P(Words, HeaderWordTest, ::testing::Values(
    WordCase{"ascii_unchanged", "Plain subject", THdrCoding::hcQuotedPrn, "Plain subject"},
    WordCase{"q_high_byte_and_blank", "\u00fc ber", THdrCoding::hcQuotedPrn, "=?ISO-8859-1?Q?=FC_ber?="},
    // Only letters, digits and !*+-/ stay; "?", "=", "_", quotes and parentheses are escaped.
    WordCase{"q_specials", "\u00e9?=_\"(x)!*+-/", THdrCoding::hcQuotedPrn,
             "=?ISO-8859-1?Q?=E9=3F=3D=5F=22=28x=29!*+-/?="},
    WordCase{"b_word", "\u00fc ber", THdrCoding::hcBase64, "=?ISO-8859-1?B?/CBiZXI=?="},
    WordCase{"line_break_encoded", "a\r\nBcc: x", THdrCoding::hcQuotedPrn, "=?ISO-8859-1?Q?a=0D=0ABcc=3A_x?="}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks at the end of a header line would end up in the decoded value: none is written.
TEST(HeaderLineTest, EncodesValueWithoutBlanksAtItsEnd)
{
    EXPECT_EQ(EncodeHeaderLine("Subject: \u00fc x", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn),
              QByteArray("Subject: =?ISO-8859-1?Q?=FC_x?="));
    EXPECT_EQ(EncodeHeaderLine("Subject: hello", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn),
              QByteArray("Subject: hello"));
    // Trailing blanks and tabs are dropped, and no encoded word is needed for plain ASCII.
    EXPECT_EQ(EncodeHeaderLine("Subject: hello \t ", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn),
              QByteArray("Subject: hello"));
    // A line without a colon comes back unchanged.
    EXPECT_EQ(EncodeHeaderLine("NoSeparator", TMimeChar::ISO_8859_1, THdrCoding::hcQuotedPrn),
              QByteArray("NoSeparator"));
}

// A long subject becomes several encoded words of at most 75 characters on folded lines, split between
// characters, so Python reads back the same text.
TEST(HeaderLineTest, LongSubjectFoldsIntoWholeCharacterWords)
{
    struct Long { TMimeChar charset; QString charsetName; THdrCoding coding; QString subject; };
    // Q words in Latin-1, B words over three-byte UTF-8 euro signs, and Q words ending in a
    // four-byte emoji. A split inside one character would break Python's read-back.
    const Long cases[] = {
        {TMimeChar::ISO_8859_1, "ISO-8859-1", THdrCoding::hcQuotedPrn, QString(60, u'\u00fc') + " und mehr Text"},
        {TMimeChar::UTF_8, "UTF-8", THdrCoding::hcBase64, QString(50, u'\u20ac') + " euro"},
        {TMimeChar::UTF_8, "UTF-8", THdrCoding::hcQuotedPrn, QString(30, u'\u00e9') + QString::fromUcs4(U"\U0001F600", 1)},
    };
    for (const Long& c : cases) {
        ExternalMessage message = basicMessage();
        message.MimeChar = c.charset;
        message.Charset = c.charsetName;
        message.HdrCoding = c.coding;
        message.Subject = c.subject;
        message.MailText = {"x"};
        const QByteArray stream = compose(message);
        const QByteArray headers = stream.left(stream.indexOf("\r\n\r\n"));
        for (const QByteArray& line : headers.split('\n'))
            EXPECT_LE(line.trimmed().size() + (line.startsWith(' ') ? 1 : 0), 76) << line.toStdString();
        const QJsonObject view = pythonMimeView(stream);
        // trimmed() because folding may leave whitespace at the edges of the decoded subject.
        EXPECT_EQ(view["subject"].toString().trimmed(), c.subject);
        EXPECT_TRUE(view["defects"].toArray().isEmpty());
    }
}

// The body lines after the first blank line. Each keeps its CR because the split is on '\n'.
QList<QByteArray> bodyLines(const QByteArray& stream)
{
    const qsizetype start = stream.indexOf("\r\n\r\n") + 4;
    return stream.mid(start).split('\n');
}

// RFC 2045 section 6.7: line breaks stay line breaks, blanks stay blanks but before a break, soft breaks
// keep every line within 76 characters, and a "." opening a line is escaped.
TEST(ComposerBodyTest, QuotedPrintableLines)
{
    ExternalMessage message = basicMessage();
    // A 200-character line forces soft breaks. ".dot" checks the escaped dot, "x = y " an equals
    // sign and a trailing blank, then an empty line, and a line ending in a tab.
    message.MailText = {QString(200, u'a') + u'\u00e9', ".dot", "x = y ", "", "tab\tend\t"};
    const QByteArray stream = compose(message);
    EXPECT_TRUE(stream.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    const QList<QByteArray> lines = bodyLines(stream);
    for (const QByteArray& line : lines) {
        EXPECT_LE(line.size(), 77) << line.toStdString();            // 76 characters and the CR
        EXPECT_FALSE(line.startsWith('.')) << line.toStdString();
    }
    // Removing the soft breaks "=\r\n" joins the wrapped pieces, so the encoding shows: 0xE9 as
    // =E9, a leading "." as =2E, "=" as =3D, a blank before a break as =20, and a tab before a
    // break as =09.
    const QByteArray joined = stream.mid(stream.indexOf("\r\n\r\n") + 4).replace("=\r\n", "");
    EXPECT_TRUE(joined.startsWith(QByteArray(200, 'a') + "=E9\r\n=2Edot\r\nx =3D y=20\r\n\r\ntab\tend=09"))
        << joined.toStdString();
    const QJsonObject view = pythonMimeView(stream);
    EXPECT_TRUE(view["defects"].toArray().isEmpty());
    // Python decodes the lines back to the original Latin-1 bytes, with each line break as CR LF.
    EXPECT_TRUE(QByteArray::fromHex(view["leaves"].toArray()[0].toObject()["payload"].toString().toLatin1())
                    .startsWith(QByteArray(200, 'a') + "\xE9\r\n.dot\r\nx = y \r\n\r\ntab\tend\t"));
}

TEST(ComposerBodyTest, AsciiBodyUnencodedWithLineEndsMended)
{
    ExternalMessage message = basicMessage();
    // A bare CR and a bare LF inside one entry both become CR LF, and the "." line is stuffed to
    // "..". Pure ASCII needs no transfer encoding.
    message.MailText = {"one\rtwo\nthree", "."};
    const QByteArray stream = compose(message);
    EXPECT_FALSE(stream.contains("Content-Transfer-Encoding"));
    EXPECT_TRUE(stream.endsWith("\r\n\r\none\r\ntwo\r\nthree\r\n..\r\n\r\n")) << stream.toStdString();
}

TEST(ComposerBodyTest, LongLineGoesQuotedPrintable)
{
    ExternalMessage message = basicMessage();
    // 998 characters is the longest line sent unencoded. At 999 the body switches to
    // quoted-printable.
    message.MailText = {QString(999, u'x')};
    EXPECT_TRUE(compose(message).contains("Content-Transfer-Encoding: quoted-printable"));
    message.MailText = {QString(998, u'x')};
    EXPECT_FALSE(compose(message).contains("Content-Transfer-Encoding"));
}

// Lines that begin with "." at the 2048-byte body block edge and at the edges of the handed-out blocks.
TEST(ComposerBodyTest, DotStuffingAcrossBlockEdges)
{
    ExternalMessage message = basicMessage();
    // Lines of 998, 998 and 46 characters and their CR LF fill the first 2048-byte block exactly.
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << (i % 4 == 3 ? QString(".%1").arg(i) : QString(i % 4 == 2 ? 46 : 998, u'a'));
    const QString body = lines.join("\r\n") + "\r\n";
    message.MailText = lines;

    // Seed 1, with no slots and no event callbacks.
    ExternalComposer composer(message, {}, {}, 1);
    QByteArray stream;
    int blocks = 0;
    // Pulls the stream block by block as a sender would. More than two blocks shows that block
    // edges were crossed.
    while (!composer.atEnd()) {
        stream += composer.nextBlock();
        ++blocks;
    }
    EXPECT_GT(blocks, 2);
    const QByteArray sent = stream.mid(stream.indexOf("\r\n\r\n") + 4);
    QByteArray unstuffed;
    // Undoes the stuffing by hand: every line that starts with "." must start with "..", and one
    // dot is removed.
    for (const QByteArray& line : sent.split('\n')) {
        if (line.startsWith('.')) {
            EXPECT_TRUE(line.startsWith("..")) << line.left(20).toStdString();
        }
        unstuffed += (line.startsWith('.') ? line.mid(1) : line) + '\n';
    }
    // Drops the '\n' added after the last piece.
    unstuffed.chop(1);
    EXPECT_TRUE(sent.startsWith(QByteArray(998, 'a') + "\r\n" + QByteArray(998, 'a') + "\r\n" + QByteArray(46, 'a')
                                + "\r\n..3\r\n"));
    // The unstuffed body is the original lines plus one more CR LF, which the composer writes
    // after the body.
    EXPECT_EQ(unstuffed, body.toLatin1() + "\r\n");
}

TEST(ComposerAttachmentTest, Base64AttachmentLines)
{
    ExternalMessage message = basicMessage();
    message.MailText = {"see attached"};
    AttachmentSlots table;
    // 58 bytes encode to 80 base64 characters (20 groups of 4): one full 76-character line, then 4
    // characters ending in "==" because 58 = 3 × 19 + 1.
    const QByteArray data = patternBytes(58);
    // No content type is given, so application/octet-stream is used. The first field gives both
    // name and filename, and the fifth the description.
    ASSERT_TRUE(table.AddAttachment({"data.bin", AttachmentEncoding::Base64, "", "", "Some data",
                                     writeTestFile("data.bin", data)}, message.Attachments));
    QList<std::pair<int, QString>> events;
    // Only event codes 5 to 7 are kept. The file's size, 58, arrives as text with codes 6 and 7.
    const QByteArray stream = compose(message, table, {[&](int code, const QString& text) {
        if (code >= 5 && code <= 7)
            events.append({code, text});
    }, {}});
    const QByteArray encoded = base64::encode(data);
    EXPECT_TRUE(stream.contains("Content-Type: application/octet-stream; name=\"data.bin\"\r\n"
                                "Content-Transfer-Encoding: base64\r\n"
                                "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
                                "Content-Description: Some data\r\n\r\n"
                                + encoded.left(76) + "\r\n" + encoded.mid(76) + "\r\n"));
    EXPECT_TRUE(encoded.mid(76).endsWith("==") && encoded.mid(76).size() == 4);
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events[1], std::make_pair(6, QString("58")));
    EXPECT_EQ(events[3], std::make_pair(7, QString("58")));
    EXPECT_TRUE(pythonMimeView(stream)["defects"].toArray().isEmpty());
}

struct ChoiceCase {
    const char* name;
    AttachmentEncoding wanted;
    QByteArray content;
    const char* encodingHeader;     // Content-Transfer-Encoding python sees ("" for none)
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class AttachmentChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AttachmentChoiceTest, ChoosesEncodingAndKeepsBytes)
{
    const ChoiceCase& c = GetParam();
    ExternalMessage message = basicMessage();
    message.MailText = {"body"};
    AttachmentSlots table;
    // No name is given, so the filename comes from the file path.
    table.AddAttachment({"", c.wanted, "", "", "", writeTestFile("file.txt", c.content)}, message.Attachments);
    const QJsonObject view = pythonMimeView(compose(message, table));
    EXPECT_TRUE(view["defects"].toArray().isEmpty());
    // Leaf 0 is the body and leaf 1 the attachment.
    EXPECT_EQ(leafField(view, 1, "encoding").toLower().toStdString(), c.encodingHeader);
    EXPECT_EQ(leafField(view, 1, "filename"), "file.txt");
    QByteArray expected = c.content;
    // Without a transfer encoding, line ends are compared as CR LF. CR LF is first folded to LF so
    // that no CR gets doubled.
    if (QByteArrayView(c.encodingHeader).isEmpty())
        expected.replace("\r\n", "\n").replace('\n', "\r\n");
    EXPECT_EQ(leafPayload(view, 1), expected);
}

// Under Choose, a high byte or a control byte leads to base64 and a 1200-character line to
// quoted-printable. Even a PlainText request turns into base64 once the file holds a control byte.
INSTANTIATE_TEST_SUITE_P(Files, AttachmentChoiceTest, ::testing::Values(
    ChoiceCase{"ascii_text_stays_plain", AttachmentEncoding::Choose, "line one\r\nline\ttwo\r\n", ""},
    ChoiceCase{"high_bytes_base64", AttachmentEncoding::Choose, "caf\xe9\r\n", "base64"},
    ChoiceCase{"control_bytes_base64", AttachmentEncoding::Choose, QByteArray("a\0b\x01\r\n", 6), "base64"},
    ChoiceCase{"plain_with_control_bytes_base64", AttachmentEncoding::PlainText, QByteArray("a\x02\r\n", 4),
               "base64"},
    ChoiceCase{"long_line_quoted_printable", AttachmentEncoding::Choose, QByteArray(1200, 'z') + "\r\n",
               "quoted-printable"},
    ChoiceCase{"quoted_printable_asked", AttachmentEncoding::QuotedPrintable, ".x = y\r\n", "quoted-printable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposerAttachmentTest, UuencodeLines)
{
    ExternalMessage message = basicMessage();
    message.MailText = {"body"};
    AttachmentSlots table;
    // 100 bytes make two full lines of 45 bytes, whose length character is 'M' (32 + 45), and a
    // last line of 10 bytes (32 + 10).
    const QByteArray data = patternBytes(100);
    table.AddAttachment({"pack.bin", AttachmentEncoding::Uuencode, "", "", "", writeTestFile("pack.bin", data)},
                        message.Attachments);
    const QByteArray stream = compose(message, table);
    // The content type names the file with a .uue extension, while the begin line keeps the
    // original name.
    EXPECT_TRUE(stream.contains("Content-Type: application/octet-stream; name=\"pack.uue\"\r\n"));
    const qsizetype begin = stream.indexOf("begin 666 pack.bin\r\n");
    ASSERT_GE(begin, 0);
    // A line of 61 equals signs comes right before the begin line.
    EXPECT_TRUE(stream.mid(0, begin).endsWith(QByteArray(61, '=') + "\r\n"));
    const QList<QByteArray> lines = stream.mid(begin).split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[1].at(0), 'M');
    EXPECT_EQ(lines[1].size(), 62);                     // "M", 60 characters, CR
    EXPECT_EQ(lines[3].at(0), char(32 + 10));
    // An empty line and then "end" close the encoded data.
    EXPECT_EQ(lines[4], QByteArray("\r"));
    EXPECT_EQ(lines[5], QByteArray("end\r"));

    // Python's binascii decodes the lines back to the file.
    QProcess python;
    // python3 is started from /usr/bin.
    python.start("/usr/bin/python3", {"-c", "import binascii,sys\n"
                                            "out=b''.join(binascii.a2b_uu(l) for l in sys.stdin.buffer.read().split(b'\\r\\n'))\n"
                                            "sys.stdout.write(out.hex())"});
    python.waitForStarted();
    // Only the three data lines are sent, with their CR removed and joined by CR LF, to match the
    // split in the script.
    python.write(lines[1].chopped(1) + "\r\n" + lines[2].chopped(1) + "\r\n" + lines[3].chopped(1));
    python.closeWriteChannel();
    python.waitForFinished();
    EXPECT_EQ(QByteArray::fromHex(python.readAllStandardOutput()), data);
}

// Types "mime.def" lists come from it; others from the desktop's MIME database by name and content (a text
// file with an unknown extension is text/plain); binary bytes it cannot name stay application/octet-stream.
TEST(ComposerAttachmentTest, ContentTypesFromMimeDef)
{
    ExternalMessage message = basicMessage();
    message.MailText = {"body"};
    message.Attachments = {writeTestFile("photo.jpeg", "j"), writeTestFile("anim.gif", "g"),
                           writeTestFile("blob.xyz", QByteArray("\0\x01\xff", 3)), writeTestFile("paper.pdf", "p"),
                           writeTestFile("notes.xyz", "plain notes\r\n")};
    // The leaves follow the order of Attachments after the text body.
    const QJsonObject view = pythonMimeView(compose(message));
    EXPECT_EQ(view["tree"].toString().toStdString(),
              "multipart/mixed(text/plain,image/jpeg,image/gif,application/octet-stream,application/pdf,"
              "application/octet-stream)");   // text by content only is no type: it may be any data
}

// ".png" is not in "mime.def": the desktop's MIME database names it, so the picture shows in the message.
TEST(ComposerAttachmentTest, PngInlineAndAttachedGoesAsPicture)
{
    // The 8-byte PNG signature followed by filler.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + patternBytes(200);
    ExternalMessage message = basicMessage();
    message.TypeContent = TTypeContent::tcHtml;
    message.Content_Type = "text/html";
    message.HtmlText = {"<p><img src=\"cid:logo\"></p>"};
    message.HtmlFiles = {writeTestFile("logo.png", png)};
    message.HtmlCids = {"logo"};
    // Leaf 1 is the inline picture and leaf 2 the attached one. Both must carry the same bytes as
    // image/png.
    message.Attachments = {writeTestFile("chart.png", png), writeTestFile("blob.xyz", QByteArray("\0\x01\xff", 3))};
    const QJsonObject view = pythonMimeView(compose(message));
    EXPECT_EQ(view["tree"].toString().toStdString(),
              "multipart/mixed(multipart/related(text/html,image/png),image/png,application/octet-stream)");
    EXPECT_EQ(leafPayload(view, 1), png);
    EXPECT_EQ(leafPayload(view, 2), png);
}

TEST(ComposerTest, HtmlDeclaresTheCharsetItIsSentIn)
{
    ExternalMessage message = basicMessage();
    message.TypeContent = TTypeContent::tcHtml;
    message.Content_Type = "text/html";
    // The HTML declares utf-8 both in a meta charset and in an http-equiv content split over two
    // lines. Both declarations must be rewritten to the charset actually used, while
    // "charset=utf-8" in the body text stays as written.
    message.HtmlText = {"<html><head><meta charset=\"utf-8\">",
                        "<META http-equiv=\"Content-Type\"", " content=\"text/html; charset=UTF-8\">",
                        "</head><body>Gr\u00fc\u00dfe, charset=utf-8</body></html>"};
    const QJsonObject view = pythonMimeView(compose(message));
    EXPECT_EQ(leafPayload(view, 0).replace("\r\n", "\n").toStdString(),
              "<html><head><meta charset=\"ISO-8859-1\">\n<META http-equiv=\"Content-Type\"\n"
              " content=\"text/html; charset=ISO-8859-1\">\n"
              "</head><body>Gr\xfc\xdf" "e, charset=utf-8</body></html>\n\n");
}

// Names, subject and both bodies in the project's charset when it holds them, else the whole message in
// UTF-8: Python reads back exactly the text, nothing becomes "_".
class ComposerCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(ComposerCharsetTest, SendsInTheCharsetOrInUtf8WithoutLoss)
{
    const CharsetCase& c = GetParam();
    ExternalMessage message = basicMessage();
    message.Charset = c.charset;
    message.MimeChar = CharsetFromName(c.charset);
    // The case's text goes into the sender's name, the reader's name, the subject and both bodies,
    // so any one of them can force the fallback.
    message.FROM_Name = "\"" + c.text + " Shop\"";
    message.ListTo = {"first@example.test|" + c.text + " Reader"};
    message.Listcc.clear();
    message.Headers = {"Date: Mon, 1 Jan 2024 10:00:00 +0000"};
    message.Subject = charsetSubject(c);
    message.MailText = charsetBody(c);
    message.TypeContent = TTypeContent::tcHtml;
    message.Content_Type = "text/html";
    message.HtmlText = charsetHtml(c);
    ExternalComposer composer(message, {}, {}, 42);
    const QByteArray stream = composer.composeAll();
    // The fallback happens exactly when the case's text does not fit its charset.
    EXPECT_EQ(composer.utf8Fallback(), !c.fits);
    // unstuffedData removes the dot-stuffing before the strict parser reads the message.
    expectMergedTextsReadBack(pythonStrictView(unstuffedData(stream)), c, "sender@example.test", "first@example.test",
                              "Hello " + c.text + "\r\nbye\r\n");
}

INSTANTIATE_TEST_SUITE_P(Scripts, ComposerCharsetTest, ::testing::ValuesIn(charsetCases()),
                         [](const auto& info) { return charsetCaseName(info.param); });

TEST(ComposerAttachmentTest, MissingFileFailsWithoutStream)
{
    ExternalMessage message = basicMessage();
    message.MailText = {"body"};
    // The attachment names a file that does not exist in the test home.
    message.Attachments = {testHome() + "absent.pdf"};
    ExternalComposer composer(message, {}, {}, 1);
    // The failure is known right after construction, and no block is ever handed out.
    EXPECT_TRUE(composer.failed());
    EXPECT_TRUE(composer.errorString().contains("absent.pdf"));
    EXPECT_TRUE(composer.atEnd());
    EXPECT_TRUE(composer.nextBlock().isEmpty());
}

TEST(ComposerAttachmentTest, SlotTableHolds256)
{
    AttachmentSlots table;
    QStringList attachments;
    for (int k = 1; k <= 256; ++k)
        ASSERT_TRUE(table.AddAttachment({"", AttachmentEncoding::Choose, "", "", "", QString("f%1").arg(k)}, attachments));
    // The 257th file is refused and not appended, so the list stays at 256.
    EXPECT_FALSE(table.AddAttachment({"", AttachmentEncoding::Choose, "", "", "", "f257"}, attachments));
    EXPECT_EQ(attachments.size(), 256);
    EXPECT_EQ(table.slot(256)->filePath, "f256");
    EXPECT_EQ(table.slot(257), nullptr);
}

TEST(ComposerFeedTest, FedDataReplacesBodyAndIsStuffed)
{
    ExternalMessage message = basicMessage();
    message.MailText = {"ignored"};
    // A "." at the end of one piece starts the line that the next piece continues, so stuffing has
    // to carry across pieces. The bare LF becomes CR LF, and the final "last" gets one too.
    QList<QByteArray> feed = {"first line\n.", "hidden\r\nlast"};
    QStringList progress;
    const QByteArray stream = compose(message, {}, {[&](int code, const QString& text) {
        if (code == 11)
            progress << text;
    }, [&] { return feed.isEmpty() ? QByteArray() : feed.takeFirst(); }});
    EXPECT_TRUE(stream.endsWith("\r\n\r\nfirst line\r\n..hidden\r\nlast\r\n")) << stream.toStdString();
    EXPECT_FALSE(stream.contains("ignored"));
    // Progress reports the running total of fed bytes: "first line\n." is 12, and "hidden\r\nlast"
    // adds 12 for 24.
    EXPECT_EQ(progress, QStringList({"12", "24"}));
}

TEST(ComposerTest, SameMessageComposesTheSameTwice)
{
    ExternalMessage message = basicMessage();
    message.MailText = {"Gr\u00fc\u00dfe"};
    // The fixed seed gives identical output on every compose.
    EXPECT_EQ(compose(message), compose(message));
    EXPECT_TRUE(compose(message).contains("Gr=FC=DFe\r\n"));
}

TEST(ComposerTest, HeaderBlock)
{
    ExternalMessage message = basicMessage();
    message.MailText = {"x"};
    const QByteArray stream = compose(message);
    // A name outside ASCII becomes an encoded word, a recipient without a name gets a bare
    // <address>, the cc field is written as "cc:", and extra headers follow MIME-Version.
    EXPECT_TRUE(stream.startsWith(
        "From: \"Sender\" <sender@example.test>\r\n"
        "To: =?ISO-8859-1?Q?J=FCrgen_M=FCller?= <first@example.test>\r\n"
        "To: <second@example.test>\r\n"
        "cc: Copy <copy@example.test>\r\n"
        "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_Bern?=\r\n"
        "MIME-Version: 1.0\r\n"
        "X-Mailer: Quarvel\r\n"
        "Content-Type: text/plain; charset=\"ISO-8859-1\"\r\n\r\n")) << stream.toStdString();
}

// An extra address header with a name outside ASCII: only the display name becomes encoded words, the
// address stays as it is, so a reader still finds it (an encoded word may not stand in an address).
// Headers that hold no addresses keep their single encoded word.
struct AddressHeaderCase {
    const char* name;
    QString header;
    THdrCoding coding;
    // The header as written, including any folded lines.
    QByteArray line;                                    // as written
    QStringList replyTo;                                // "display name|address" as Python reads them;
                                                        // none: the field is not read back
};

void PrintTo(const AddressHeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddressHeaderTest : public ::testing::TestWithParam<AddressHeaderCase> {};

TEST_P(AddressHeaderTest, EncodesOnlyTheDisplayNames)
{
    const AddressHeaderCase& c = GetParam();
    ExternalMessage message = basicMessage();
    message.HdrCoding = c.coding;
    message.Headers = {"Date: Mon, 1 Jan 2024 10:00:00 +0000", c.header};
    message.MailText = {"x"};
    const QByteArray stream = compose(message);
    // Finds the header by its field name and colon after a CR LF. + 2 skips that CR LF, so a miss
    // leaves start at 1, which the ASSERT below catches.
    const qsizetype start = stream.indexOf("\r\n" + c.line.left(c.line.indexOf(':') + 1)) + 2;
    ASSERT_GE(start, 2) << stream.toStdString();
    qsizetype end = start;
    // Extends end over continuation lines that start with a blank or a tab. end then points just
    // past the CR LF of the header's last line.
    while ((end = stream.indexOf("\r\n", end) + 2) < stream.size() && (stream[end] == ' ' || stream[end] == '\t')) {
    }
    EXPECT_EQ(stream.mid(start, end - 2 - start).toStdString(), c.line.toStdString());
    // The "Bcc:" put into the line_break case must never start a header line of its own.
    EXPECT_FALSE(stream.contains("\r\nBcc:"));
    if (c.replyTo.isEmpty())
        return;
    const QJsonObject view = pythonStrictView(unstuffedData(stream));
    QStringList replyTo;
    for (const QJsonValue pair : view["reply_to"].toArray())
        replyTo << pair[0].toString() + u'|' + pair[1].toString();
    EXPECT_EQ(replyTo.join(u'/').toStdString(), c.replyTo.join(u'/').toStdString());
    EXPECT_TRUE(view["reply_to_defects"].toArray().isEmpty()) << QJsonDocument(view).toJson().toStdString();
}

// Q and B words for the display name, a name holding a comma that must stay inside one quoted
// name, a mailbox without a name, and a header that is not an address field.
INSTANTIATE_TEST_SUITE_P(Fields, AddressHeaderTest, ::testing::Values(
    AddressHeaderCase{"quoted_name", "Reply-To: \"J\u00fcrgen\" <j@example.org>", THdrCoding::hcQuotedPrn,
                      "Reply-To: =?ISO-8859-1?Q?J=FCrgen?= <j@example.org>", {"J\u00fcrgen|j@example.org"}},
    AddressHeaderCase{"bare_name", "Reply-To: J\u00fcrgen <j@example.org>", THdrCoding::hcQuotedPrn,
                      "Reply-To: =?ISO-8859-1?Q?J=FCrgen?= <j@example.org>", {"J\u00fcrgen|j@example.org"}},
    AddressHeaderCase{"base64_words", "reply-to: J\u00fcrgen <j@example.org>", THdrCoding::hcBase64,
                      "reply-to: =?ISO-8859-1?B?SvxyZ2Vu?= <j@example.org>", {"J\u00fcrgen|j@example.org"}},
    AddressHeaderCase{"two_mailboxes",
                      "Reply-To: \"M\u00fcller, J\u00fcrgen\" <j@example.org>, Ann <a@example.org>, <b@example.org>",
                      THdrCoding::hcQuotedPrn,
                      "Reply-To: =?ISO-8859-1?Q?M=FCller=2C_J=FCrgen?= <j@example.org>,\r\n Ann <a@example.org>,"
                      " <b@example.org>",
                      {"M\u00fcller, J\u00fcrgen|j@example.org", "Ann|a@example.org", "|b@example.org"}},
    // A line break in the address may not start a header line of its own: the whole value is encoded as text.
    AddressHeaderCase{"line_break_in_address", "Reply-To: J\u00fcrgen <j@example.org\r\nBcc: x@example.org>",
                      THdrCoding::hcQuotedPrn,
                      "Reply-To: =?ISO-8859-1?Q?J=FCrgen_=3Cj=40example=2Eorg=0D=0ABcc=3A_x=40exa?=\r\n"
                      " =?ISO-8859-1?Q?mple=2Eorg=3E?=", {}},
    AddressHeaderCase{"other_field_unchanged", "X-Note: J\u00fcrgen <j@example.org>", THdrCoding::hcQuotedPrn,
                      "X-Note: =?ISO-8859-1?Q?J=FCrgen_=3Cj=40example=2Eorg=3E?=", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposerTest, BoundaryShape)
{
    // A fixed seed of 7 makes the 50 boundaries the same on every run.
    QRandomGenerator random(7);
    for (int i = 0; i < 50; ++i) {
        const QByteArray boundary = MakeBoundary(random);
        EXPECT_TRUE(boundary.startsWith("----------"));
        // Ten dashes followed by 12 to 24 characters with no lowercase letters.
        const qsizetype digits = boundary.size() - 10;
        EXPECT_TRUE(digits >= 12 && digits <= 24);
        EXPECT_EQ(boundary.mid(10), boundary.mid(10).toUpper());
    }
}

}  // namespace
