// SendMail's message writer. The constructor plans the whole message as a queue of steps (literal
// lines, body parts, files); nextBlock() runs steps until a few KB of the DATA stream are ready. Every
// byte passes through one SmtpDataStream, so dot-stuffing and CR LF line ends hold across block edges.

#include "transport/mime/own_server_composer.h"

#include "platform/regular_file.h"
#include "transport/mime/base64.h"
#include "transport/mime/mailbox_list.h"
#include "transport/mime/message_charset.h"
#include "transport/mime/uuencode.h"

#include <QFileInfo>
#include <QList>

namespace {

constexpr qsizetype kBlockTarget = 8192;        // bytes of stream handed out per nextBlock()
constexpr qsizetype kBlockReserve = 16 * 1024;  // a block passes the target by at most one encoded step
// Source bytes per call for a body and for quoted-printable or plain-text files.
constexpr qsizetype kBodyBlock = 2048;
constexpr qsizetype kBase64FileBlock = 2280;    // 40 lines of 57 bytes
constexpr qsizetype kBase64LineBytes = 57;      // 76 characters
constexpr qsizetype kPictureLineBytes = 45;     // 60 characters
constexpr qsizetype kMaxLineLength = 998;       // RFC 5322 section 2.1.1, without CR LF
// Most characters of a header value kept after ": "; a longer value is cut off, not folded.
constexpr qsizetype kMaxHeaderValue = 999;
constexpr qsizetype kUuencodeBlock = 1800;      // 40 lines of 45 bytes
constexpr qsizetype kMaxHeaderLine = 76;        // RFC 2047 section 2, for lines with encoded words

// Bits of m_flags; their combination chooses the multipart type and how many boundaries are drawn.
enum PartFlag { TextFlag = 1, AttachmentsFlag = 2, HtmlFlag = 4, PicturesFlag = 8 };

QByteArray quoted(QByteArrayView text)
{
    QByteArray result;
    result.reserve(text.size() + 2);
    return result.append('"').append(text).append('"');
}

// Bytes 0 to 31 and DEL.
bool isControlByte(unsigned char c) { return c < 32 || c == 127; }

// What a file's bytes allow: text as it is, text through quoted-printable, or base64 only.
struct FileScan {
    // False when the file would not open; all the other fields are then false as well.
    bool readable = false;
    bool binary = false;            // a control byte other than CR, LF and TAB
    bool eightBit = false;
    // Set when any run of more than 998 bytes without CR or LF appears anywhere in the file.
    bool longLines = false;
};

FileScan scanFile(const QString& path)
{
    // Reads the whole file once, in 64 KB blocks, before any of it is written. The file is opened
    // again when its step runs.
    FileScan scan;
    QFile file(path);
    if (!openRegularFile(file))
        return scan;
    scan.readable = true;
    qsizetype lineLength = 0;
    while (!file.atEnd()) {
        // An empty read before atEnd ends the scan; the findings so far stand.
        const QByteArray block = file.read(64 * 1024);
        if (block.isEmpty())
            break;
        for (const char c : block) {
            const auto byte = static_cast<unsigned char>(c);
            // CR and LF each end a line, so CR LF counts as two ends and a lone CR resets the
            // count too.
            if (byte == '\r' || byte == '\n') {
                lineLength = 0;
                continue;
            }
            // Every byte counts toward the length, 8-bit bytes included.
            if (++lineLength > kMaxLineLength)
                scan.longLines = true;
            // A byte of 128 or more counts only as 8-bit, never as binary.
            if (byte >= 128)
                scan.eightBit = true;
            else if (isControlByte(byte) && byte != '\t')
                scan.binary = true;
        }
    }
    return scan;
}

// Text sent as it is must be text: binary files go base64 and over-long lines quoted-printable.
AttachmentEncoding chosenEncoding(AttachmentEncoding wanted, const FileScan& scan)
{
    if (wanted == AttachmentEncoding::Choose)
        wanted = scan.eightBit || scan.binary ? AttachmentEncoding::Base64 : AttachmentEncoding::PlainText;
    // Binary is checked before long lines, so a binary file with long lines goes base64 rather
    // than quoted-printable. A wanted base64, quoted-printable or uuencode coding is kept whatever
    // the scan found.
    if (wanted == AttachmentEncoding::PlainText && scan.binary)
        return AttachmentEncoding::Base64;
    if (wanted == AttachmentEncoding::PlainText && scan.longLines)
        return AttachmentEncoding::QuotedPrintable;
    return wanted;
}

// The text after the last '/'; the whole path when there is none.
QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

bool isPlainHeaderText(const QString& text)
{
    // Control characters are encoded too, so a line break in a name cannot start a new header line.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        // Printable ASCII and the blank pass. TAB, CR, LF, DEL and every non-ASCII character make
        // the text non-plain, and an empty text counts as plain.
        return c.unicode() < 128 && !isControlByte(uchar(c.unicode()));
    });
}

// A quoted display name that must be encoded loses its quotes: inside encoded words they would be shown as
// part of the name. A plain name stays as it is, quotes and all.
QString displayName(const QString& name)
{
    // E.g. a name "Zoë" written with its quotes loses them before it is encoded, while "Bob" in
    // quotes stays as it is.
    if (isPlainHeaderText(name) || name.size() < 2 || !name.startsWith(u'"') || !name.endsWith(u'"'))
        return name;
    return name.mid(1, name.size() - 2);
}

// The display name of a recipient item "address|name"; empty without a name.
QStringView nameOfItem(const QString& item)
{
    // The name is what follows the first '|'.
    const qsizetype bar = item.indexOf(u'|');
    return bar < 0 ? QStringView() : QStringView(item).sliced(bar + 1);
}

QStringView fileNameView(const QString& path) { return QStringView(path).sliced(path.lastIndexOf(u'/') + 1); }

bool namesFit(const QStringList& items, const CharsetFit& fit)
{
    // Only the display names are checked: appendRecipients writes addresses as UTF-8 whatever the
    // charset.
    return std::all_of(items.begin(), items.end(), [&](const QString& item) { return fit.fits(nameOfItem(item)); });
}

// The names a message writes of its attachments and pictures.
bool fileNamesFit(const ExternalMessage& message, const AttachmentSlots& attachmentSlots, const CharsetFit& fit)
{
    // Pictures are checked by the file name part of their path, the name planPicture writes.
    for (const QString& path : message.HtmlFiles)
        if (!fit.fits(fileNameView(path)))
            return false;
    // Slots count from 1 to match Attachments[k - 1]. A slot without a record is written under the
    // path's own file name, as planBareAttachment does.
    for (int k = 1; k <= message.Attachments.size(); ++k) {
        const AttachmentRecord* record = attachmentSlots.slot(k);
        if (!record) {
            if (!fit.fits(fileNameView(message.Attachments[k - 1])))
                return false;
            continue;
        }
        // Every text a record's part header can carry is checked, including the path's file name
        // that Content-Disposition writes.
        if (!fit.fits(record->displayName) || !fit.fits(record->description) || !fit.fits(record->disposition)
            || !fit.fits(fileNameView(record->filePath)))
            return false;
    }
    return true;
}

// Identifies the charset and coding of header lines kept between messages.
int headerEncoding(TMimeChar charset, THdrCoding coding) { return int(charset) * 2 + int(coding); }

// An empty line gives the lone CR LF that ends a header block.
void appendLine(QByteArray& block, QByteArrayView line) { block.append(line).append("\r\n"); }

QByteArray wordPrefix(TMimeChar charset, THdrCoding coding)
{
    // Gives "=?" + charset name + "?Q?" for quoted-printable coding, and "?B?" for any other
    // coding.
    return "=?" + CharsetName(charset).toLatin1() + (coding == THdrCoding::hcQuotedPrn ? "?Q?" : "?B?");
}

QByteArray encodeWordBytes(QByteArrayView bytes, THdrCoding coding)
{
    return coding == THdrCoding::hcQuotedPrn ? qEncodeWord(bytes) : base64::encode(bytes);
}

}  // namespace

QByteArray EncodeHeaderWord(const QString& text, TMimeChar charset, THdrCoding coding)
{
    // Plain text goes out unchanged as Latin-1. Any other text becomes one encoded word, however
    // long.
    if (isPlainHeaderText(text))
        return text.toLatin1();
    return wordPrefix(charset, coding) + encodeWordBytes(encodeInCharset(text, charset), coding) + "?=";
}

QByteArray EncodeHeaderText(const QString& text, TMimeChar charset, THdrCoding coding, qsizetype firstLineUsed)
{
    const QByteArray single = EncodeHeaderWord(text, charset, coding);
    // Plain text is never split here, however long; non-plain text that fits the line keeps its
    // single word.
    if (isPlainHeaderText(text) || firstLineUsed + single.size() <= kMaxHeaderLine)
        return single;
    // Split between characters, never inside one, so every word decodes on its own.
    const QByteArray prefix = wordPrefix(charset, coding);
    // Room for encoded bytes on the first line, after the prefix and the closing "?=". E.g. 9 used
    // columns and a 10-byte prefix leave 76 - 9 - 10 - 2 = 55. The room is at least 12 minus these
    // two, even when the line is nearly full.
    qsizetype room = qMax(qsizetype(12), kMaxHeaderLine - firstLineUsed) - prefix.size() - 2;
    QByteArray words;
    QByteArray pending;
    // Closes the pending bytes as one word. Each word after the first goes on a folded line that
    // starts with a blank, so later words get 76 - 1 - prefix - 2.
    const auto flush = [&] {
        if (!words.isEmpty())
            words += "\r\n ";
        words += prefix + encodeWordBytes(pending, coding) + "?=";
        pending.clear();
        room = kMaxHeaderLine - 1 - prefix.size() - 2;           // after the folding blank
    };
    // toUcs4 gives whole code points, so a surrogate pair is encoded as one character.
    for (const uint codePoint : text.toUcs4()) {
        const char32_t unit = codePoint;
        const QByteArray character = encodeInCharset(QString::fromUcs4(&unit, 1), charset);
        // A character moves to the next word when adding it would push the encoded word past room.
        // A word always takes at least one character, so a character too large for room still goes
        // alone.
        if (!pending.isEmpty() && encodeWordBytes(pending + character, coding).size() > room)
            flush();
        pending += character;
    }
    if (!pending.isEmpty())
        flush();
    return words;
}

namespace {

QByteArrayView firstLine(const QByteArray& text)
{
    const qsizetype fold = text.indexOf("\r\n");
    return fold < 0 ? QByteArrayView(text) : QByteArrayView(text).first(fold);
}

qsizetype lastLineLength(const QByteArray& text, qsizetype firstLineUsed)
{
    const qsizetype fold = text.lastIndexOf("\r\n");
    // With no fold the text continues the first line, so the used columns count too; e.g. 4 used
    // plus 20 bytes gives 24.
    return fold < 0 ? firstLineUsed + text.size() : text.size() - fold - 2;
}

// One mailbox with its display name encoded where it is not plain; nothing when the address cannot go as
// it stands.
std::optional<QByteArray> encodeMailbox(const Mailbox& mailbox, TMimeChar charset, THdrCoding coding,
                                        qsizetype firstLineUsed)
{
    // An address that is not plain ASCII makes the whole field fall back to being encoded as text.
    if (!isPlainHeaderText(mailbox.address))
        return std::nullopt;
    const QByteArray address = mailbox.address.toLatin1();
    if (mailbox.name.isEmpty())
        return address;
    // A non-plain name is encoded without its surrounding quotes, starting at the column given, so
    // its first word fits the line.
    const QByteArray name = isPlainHeaderText(mailbox.name)
                                ? mailbox.name.toLatin1()
                                : EncodeHeaderText(unquotedName(mailbox.name), charset, coding, firstLineUsed);
    return name + ' ' + address;
}

// The value of an address field with only the display names encoded; a mailbox that would pass the line's
// 76 characters goes on a folded line. Nothing when the value is no list of mailboxes or an address holds
// characters outside plain ASCII: it is encoded as text then.
std::optional<QByteArray> encodeMailboxList(const QString& value, TMimeChar charset, THdrCoding coding,
                                            qsizetype firstLineUsed)
{
    // No list of mailboxes means the caller encodes the whole value as text.
    const std::optional<QList<Mailbox>> mailboxes = parseMailboxList(value);
    if (!mailboxes)
        return std::nullopt;
    QByteArray list;
    for (qsizetype i = 0; i < mailboxes->size(); ++i) {
        // Later mailboxes start after ", " on the current last line, hence the + 2.
        const qsizetype used = i == 0 ? firstLineUsed : lastLineLength(list, firstLineUsed) + 2;
        std::optional<QByteArray> encoded = encodeMailbox(mailboxes->at(i), charset, coding, used);
        if (!encoded)
            return std::nullopt;
        // When the next mailbox's first line would pass 76, the separator folds instead. The
        // mailbox is then encoded again from column 1, right after the folding blank.
        if (i > 0 && used + firstLine(*encoded).size() > kMaxHeaderLine) {
            list += ",\r\n ";
            encoded = encodeMailbox(mailboxes->at(i), charset, coding, 1);
        } else if (i > 0) {
            list += ", ";
        }
        list += *encoded;
    }
    return list;
}

}  // namespace

// Blanks at the end of a header line end up in the decoded value, and filters count them. In address fields
// only the display names are encoded.
QByteArray EncodeHeaderLine(const QString& text, TMimeChar charset, THdrCoding coding)
{
    // The line is cut at 999 characters after the first ": " and loses its trailing blanks; no
    // folding is done.
    if (isPlainHeaderText(text)) {                       // every part of it goes as it is
        const qsizetype cut = text.indexOf(QStringLiteral(": "));
        QByteArray plain = (cut < 0 ? text : text.left(cut + 2 + kMaxHeaderValue)).toLatin1();
        while (plain.endsWith(' ') || plain.endsWith('\t'))
            plain.chop(1);
        return plain;
    }
    QString line = text;
    // Trailing blanks are removed before encoding so they do not end up inside an encoded word.
    while (line.endsWith(u' ') || line.endsWith(u'\t'))
        line.chop(1);
    const qsizetype cut = line.indexOf(QStringLiteral(": "));
    // Only when the field is an address field and its value parses as mailboxes does the field
    // name go as it stands with only the display names encoded.
    if (cut > 0 && isAddressField(QStringView(line).first(cut))) {
        if (const std::optional<QByteArray> list = encodeMailboxList(line.mid(cut + 2, kMaxHeaderValue), charset,
                                                                     coding, cut + 2))
            return line.first(cut + 2).toLatin1() + *list;
    }
    // A line without ": " becomes one word. Otherwise the name and its ": " go through
    // EncodeHeaderWord, unchanged when plain, and the value is split into words starting at column
    // cut + 2.
    QByteArray encoded = cut < 0 ? EncodeHeaderWord(line, charset, coding)
                                 : EncodeHeaderWord(line.left(cut + 2), charset, coding)
                                       + EncodeHeaderText(line.mid(cut + 2, kMaxHeaderValue), charset, coding, cut + 2);
    while (encoded.endsWith(' ') || encoded.endsWith('\t'))
        encoded.chop(1);
    return encoded;
}

QByteArray MakeBoundary(QRandomGenerator& random)
{
    QByteArray boundary = "----------";
    // bounded(255) gives 0 to 254, written in hexadecimal with no padding as one or two digits
    // each, so a boundary is 22 to 34 characters long.
    for (int i = 0; i < 12; ++i)
        boundary += QByteArray::number(random.bounded(255), 16).toUpper();
    return boundary;
}

ExternalComposer::ExternalComposer(const ExternalMessage& message, const AttachmentSlots& attachmentSlots,
                                   ComposerEvents events, std::optional<quint32> seed, ComposerPartCache* cache)
    : m_events(std::move(events)),
      m_coding(message.HdrCoding),
      m_cache(cache)
{
    // The charset is chosen first, because the bodies and headers planned next are encoded in it.
    chooseCharset(message, attachmentSlots);
    planMessage(message, attachmentSlots, seed);
    // A failure while planning, such as an unreadable file, empties the queue, so nextBlock writes
    // nothing.
    if (failed())
        m_steps.clear();
}

ExternalComposer::~ExternalComposer() = default;

void ExternalComposer::planMessage(const ExternalMessage& message, const AttachmentSlots& attachmentSlots,
                                   std::optional<quint32> seed)
{
    const bool html = message.TypeContent == TTypeContent::tcHtml;
    // Pictures count only in an HTML message; e.g. text and HTML with pictures and no attachments
    // give 1 | 4 | 8 = 13.
    m_flags = (message.MailText.isEmpty() ? 0 : TextFlag) | (message.Attachments.isEmpty() ? 0 : AttachmentsFlag)
              | (html ? HtmlFlag : 0) | (html && !message.HtmlFiles.isEmpty() ? PicturesFlag : 0);
    // The boundaries depend on m_flags, so they are drawn only after it is set.
    planBoundaries(seed);
    m_textBody = body(message.MailText, false, QString::fromLatin1(m_charsetName));
    m_htmlBody = body(message.HtmlText, true, QString::fromLatin1(m_charsetName));

    planHeaders(message);
    // With a feed the owner supplies everything after the header block, so no part steps are
    // planned.
    if (m_events.feedData) {
        m_steps.push_back(Feed{});
        return;
    }
    if (m_flags & TextFlag)
        planTextPart();
    if (m_flags & HtmlFlag)
        planHtmlPart(message);
    if (m_flags & AttachmentsFlag)
        planAttachments(message, attachmentSlots);
    // m_index is set only when the header opens a multipart. planHtmlPart brings it to -1 when the
    // related part is the message itself, so that boundary is not closed twice.
    if (m_index >= 0)
        closeBoundary();
}

// Every text the message writes in its charset. A fed body comes in the owner's charset, so with a feed the
// charset stays as it was named.
void ExternalComposer::chooseCharset(const ExternalMessage& message, const AttachmentSlots& attachmentSlots)
{
    const CharsetFit fit(message.MimeChar, message.Charset);
    MessageCharset chosen{message.MimeChar, message.Charset, false};
    // Without a feed the charset may change, depending on whether every text fits the named one.
    if (!m_events.feedData)
        chosen = fit.chosen(textsFit(message, attachmentSlots, fit));
    m_charset = chosen.charset;
    m_charsetName = chosen.name.toLatin1();
    m_utf8Fallback = chosen.utf8Fallback;
}

bool ExternalComposer::textsFit(const ExternalMessage& message, const AttachmentSlots& attachmentSlots,
                                const CharsetFit& fit) const
{
    // The && stops at the first text that does not fit.
    return fit.fits(message.FROM_Name) && fit.fits(message.Subject) && namesFit(message.ListTo, fit)
           && namesFit(message.Listcc, fit) && fit.fitsAll(message.Headers) && linesFit(message.MailText, false, fit)
           && linesFit(message.HtmlText, true, fit) && fileNamesFit(message, attachmentSlots, fit);
}

bool ExternalComposer::linesFit(const QStringList& lines, bool html, const CharsetFit& fit) const
{
    return m_cache ? m_cache->linesFit(lines, html, fit) : fit.fitsAll(lines);
}

// A single-part message has no boundary and needs no random values at all.
void ExternalComposer::planBoundaries(std::optional<quint32> seed)
{
    const bool text = m_flags & TextFlag;
    const bool html = m_flags & HtmlFlag;
    // A single body part with nothing attached or embedded needs no boundary.
    if (!(m_flags & (AttachmentsFlag | PicturesFlag)) && !(text && html))
        return;
    // A given seed makes the boundaries repeatable; otherwise one value from the system generator
    // seeds them.
    QRandomGenerator random(seed ? *seed : QRandomGenerator::system()->generate());
    // Boundaries are appended outermost first (mixed, alternative, related), and m_index walks
    // this list as the parts nest.
    if (m_flags & AttachmentsFlag)
        m_boundaries.append(MakeBoundary(random));
    if (text && html)
        m_boundaries.append(MakeBoundary(random));
    if (m_flags & PicturesFlag)
        m_boundaries.append(MakeBoundary(random));
}

std::shared_ptr<ComposedBody> ExternalComposer::body(const QStringList& lines, bool html,
                                                     const QString& charsetName) const
{
    return m_cache ? m_cache->body(lines, m_charset, html, charsetName)
                   : composeBody(lines, m_charset, html, charsetName);
}

// The header block, written as one step: the lines that are not the recipient's own come as the message
// before wrote them when their texts are the same.
void ExternalComposer::planHeaders(const ExternalMessage& message)
{
    QByteArray block;
    block.reserve(1024);
    // The From line is kept by both name and address, so a new address rewrites it. The 6 is the
    // width of "From: ".
    appendLine(block, keptHeader(FromSlot, message.FROM_Name, message.FROM_Address, [&] {
        return "From: " + headerText(displayName(message.FROM_Name), 6) + " <" + message.FROM_Address.toUtf8() + '>';
    }));
    appendRecipients(block, message.ListTo, "To: ");
    appendRecipients(block, message.Listcc, "cc: ");
    if (!message.Subject.isEmpty())
        appendLine(block, keptHeader(SubjectSlot, message.Subject, {}, [&] {
            return EncodeHeaderLine("Subject: " + message.Subject, m_charset, m_coding);
        }));
    appendLine(block, "MIME-Version: 1.0");
    for (qsizetype i = 0; i < message.Headers.size(); ++i) {
        const QString& header = message.Headers[i];
        // An extra header is kept by its position: slot FirstExtraSlot + i is looked up with the
        // i-th line's text.
        appendLine(block, keptHeader(FirstExtraSlot + i, header, {},
                                     [&] { return EncodeHeaderLine(header, m_charset, m_coding); }));
    }
    appendContentType(block, message);
    // The blank line ends the header block, and the whole block becomes one text step.
    appendLine(block, {});
    m_steps.push_back(std::move(block));
}

void ExternalComposer::appendRecipients(QByteArray& block, const QStringList& list, QByteArrayView field) const
{
    for (const QString& item : list) {
        const qsizetype bar = item.indexOf(u'|');
        // The address is written as UTF-8 inside angle brackets. Only the name is encoded,
        // starting after the field's width.
        const QByteArray address = (bar < 0 ? QStringView(item) : QStringView(item).first(bar)).toUtf8();
        const QString name = bar < 0 ? QString() : item.mid(bar + 1);
        block.append(field);
        if (name.isEmpty())
            block.append('<').append(address).append('>');
        else
            block.append(headerText(name, field.size())).append(" <").append(address).append('>');
        block.append("\r\n");
    }
}

void ExternalComposer::appendContentType(QByteArray& block, const ExternalMessage& message)
{
    // In a single-part message the header gives the body's own type with the charset. A transfer
    // encoding line is added only for a quoted-printable body; without one, 7bit applies.
    if (m_boundaries.isEmpty()) {
        block.append("Content-Type: ").append(message.Content_Type.toLatin1()).append("; charset=\"");
        appendLine(block.append(m_charsetName).append('"'), {});
        if (((m_flags & HtmlFlag) ? m_htmlBody : m_textBody)->encoded)
            appendLine(block, "Content-Transfer-Encoding: quoted-printable");
        return;
    }
    // mixed when anything is attached; related only for HTML with pictures and nothing else;
    // alternative otherwise, which covers text with HTML, with or without pictures.
    const QByteArray type = (m_flags & AttachmentsFlag)              ? "mixed"
                            : m_flags == (HtmlFlag | PicturesFlag) ? "related"
                                                                     : "alternative";
    // Nesting starts at the outermost boundary, and the part planners move m_index from here.
    m_index = 0;
    // No charset parameter: RFC 2046 defines none for multipart types.
    appendLine(block, "Content-Type: multipart/" + type + ';');
    if (type == "related") {
        appendLine(block, " boundary=" + quoted(m_boundaries[0]) + ';');
        appendLine(block, " type=\"text/html\"");          // RFC 2387 section 3.1: the root part's type
    } else {
        appendLine(block, " boundary=" + quoted(m_boundaries[0]));
    }
}

QByteArray ExternalComposer::keptHeader(qsizetype slot, const QString& text, const QString& more,
                                        const std::function<QByteArray()>& encode) const
{
    // Without a cache the line is encoded each time; with one, the charset and coding go along as
    // a single number next to the texts.
    return m_cache ? m_cache->headerLine(slot, text, more, headerEncoding(m_charset, m_coding), encode) : encode();
}

void ExternalComposer::planTextPart()
{
    const bool encoded = m_textBody->encoded;
    // A single-part message has no boundary, and its body follows the header directly.
    if (!m_boundaries.isEmpty())
        addLine(boundaryLine());
    // With attachments and HTML, the text and HTML sit in a multipart/alternative nested inside
    // the mixed part; the bound check keeps m_index inside the boundary list.
    if ((m_flags & AttachmentsFlag) && (m_flags & HtmlFlag) && m_index + 1 < m_boundaries.size()) {
        ++m_index;
        addLine("Content-Type: multipart/alternative;");
        addLine(" boundary=" + quoted(m_boundaries[m_index]));
        addLine({});
        addLine(boundaryLine());
    }
    // Only a text-only message leaves out the part header, since the message header already
    // carries its type.
    if (m_flags != TextFlag) {
        addLine("Content-Type: text/plain; charset=" + quoted(m_charsetName));
        if (encoded)
            addLine("Content-Transfer-Encoding: quoted-printable");
        addLine({});
    }
    addBody(m_textBody);
    // The blank line after the body makes the next delimiter start on a line of its own.
    addLine({});
}

void ExternalComposer::planHtmlPart(const ExternalMessage& message)
{
    const bool encoded = m_htmlBody->encoded;
    // An HTML-only message has its type in the message header already.
    if (m_flags != HtmlFlag) {
        addLine(boundaryLine());
        const bool furtherBoundary = m_index + 1 < m_boundaries.size();
        // A related part is nested only when something encloses it: text before it, or an outer
        // mixed part. With HTML and pictures alone, the message itself is the related part.
        if ((m_flags & PicturesFlag) && ((m_flags & TextFlag) || furtherBoundary)) {
            if (furtherBoundary)
                ++m_index;
            addLine("Content-Type: multipart/related;");
            addLine(" boundary=" + quoted(m_boundaries[m_index]) + ';');
            addLine(" type=\"text/html\"");
            addLine({});
            addLine(boundaryLine());
        }
        addLine("Content-Type: text/html; charset=" + quoted(m_charsetName));
        // Unlike the text part, the HTML part always names its transfer encoding, 7bit when it is
        // not encoded.
        addLine(encoded ? "Content-Transfer-Encoding: Quoted-Printable" : "Content-Transfer-Encoding: 7bit");
        addLine({});
    }
    addBody(m_htmlBody);
    addLine({});
    if (m_flags & PicturesFlag) {
        // Planning stops at the first unreadable picture, and the constructor then empties the
        // queue.
        for (qsizetype j = 0; j < message.HtmlFiles.size() && !failed(); ++j)
            planPicture(message.HtmlFiles[j], message.HtmlCids.value(j));
        closeBoundary();
        // Back to the enclosing boundary, or to -1 when the related part is the message itself.
        --m_index;
    }
    // Closes the nested alternative of a message with attachments, so m_index returns to the mixed
    // boundary.
    if (m_index > 0) {
        closeBoundary();
        --m_index;
    }
}

void ExternalComposer::planAttachments(const ExternalMessage& message, const AttachmentSlots& attachmentSlots)
{
    // Planning stops at the first failure.
    for (int k = 1; k <= message.Attachments.size() && !failed(); ++k) {
        if (const AttachmentRecord* record = attachmentSlots.slot(k))
            planRecordAttachment(*record);
        else
            planBareAttachment(message.Attachments[k - 1]);
    }
}

void ExternalComposer::planRecordAttachment(const AttachmentRecord& record)
{
    const QString& path = record.filePath;
    // The file is scanned now, while planning, to choose how it is coded.
    const FileScan scan = scanFile(path);
    if (!scan.readable)
        return fail(QStringLiteral("Cannot read the attachment ") + path);
    const AttachmentEncoding encoding = chosenEncoding(record.encoding, scan);
    // A record without a type gets one from the file's path.
    const QByteArray type = record.mimeType.isEmpty() ? m_partTypes.forFile(path) : record.mimeType.toLatin1();
    const QString disposition = record.disposition.isEmpty() ? QStringLiteral("attachment") : record.disposition;
    const QString name = record.displayName.isEmpty() ? fileNamePart(path) : record.displayName;
    addLine({});
    addLine(boundaryLine());
    switch (encoding) {
    case AttachmentEncoding::Choose:
        // chosenEncoding never returns Choose.
        Q_UNREACHABLE();
    case AttachmentEncoding::Base64:
        addLine("Content-Type: " + type + "; name=" + quoted(headerWord(name)));
        addLine("Content-Transfer-Encoding: base64");
        // Content-Disposition names the path's own file, while Content-Type's name may be the
        // display name.
        addDispositionAndDescription(disposition, fileNamePart(path), record.description);
        addFile(path, FileCoding::Base64Attachment);
        return;
    case AttachmentEncoding::QuotedPrintable:
        addLine("Content-Type: " + type + "; name=" + quoted(headerWord(name)));
        addLine("Content-Transfer-Encoding: Quoted-Printable");
        addDispositionAndDescription(disposition, fileNamePart(path), record.description);
        // A binary file keeps every byte: its CR and LF are not line breaks of a text.
        addFile(path, scan.binary ? FileCoding::QuotedPrintableBinary : FileCoding::QuotedPrintable);
        return;
    case AttachmentEncoding::PlainText:
        addLine("Content-Type: " + type + "; name=" + quoted(headerWord(name)));
        // Plain text names no transfer encoding.
        addDispositionAndDescription(disposition, fileNamePart(path), record.description);
        addFile(path, FileCoding::PlainText);
        return;
    case AttachmentEncoding::Uuencode: {
        const qsizetype dot = name.lastIndexOf(u'.');
        // E.g. "photo.jpg" is announced as "photo.uue", while the begin line keeps "photo.jpg" in
        // the message charset.
        const QString uuName = (dot < 0 ? name : name.left(dot)) + QStringLiteral(".uue");
        addLine("Content-Type: application/octet-stream; name=" + quoted(headerWord(uuName)));
        addDispositionAndDescription(disposition, uuName, record.description);
        addLine(QByteArray(61, '='));
        addLine("begin 666 " + encodeInCharset(name, m_charset));
        addFile(path, FileCoding::Uuencode);
        addLine({});
        addLine("end");
        return;
    }
    }
}

void ExternalComposer::addDispositionAndDescription(const QString& disposition, const QString& fileName,
                                                    const QString& description)
{
    addLine("Content-Disposition: " + headerWord(disposition) + "; filename=" + quoted(headerWord(fileName)));
    if (!description.isEmpty())
        addLine("Content-Description: " + headerWord(description));
    // This blank line ends the part header, so the caller adds the file right after it.
    addLine({});
}

void ExternalComposer::planBareAttachment(const QString& path)
{
    // No scan here: a bare attachment always goes base64 in 60-character lines, like a picture,
    // with its type taken from the path.
    if (!checkReadable(path))
        return;
    addLine({});
    addLine(boundaryLine());
    addLine("Content-Type: " + m_partTypes.forFile(path) + ';');
    addLine("Content-Transfer-Encoding: base64");
    addLine("Content-Disposition: attachment; filename=" + quoted(headerWord(fileNamePart(path))));
    addLine({});
    addFile(path, FileCoding::Base64Picture);
    addLine({});
}

void ExternalComposer::planPicture(const QString& path, const QString& cid)
{
    if (!checkReadable(path))
        return;
    addLine({});
    addLine(boundaryLine());
    addLine("Content-Type: " + m_partTypes.forFile(path));
    // The cid given for the picture at the same index, or an empty text when HtmlCids is shorter
    // than HtmlFiles.
    addLine("Content-ID: <" + cid.toUtf8() + '>');
    addLine("Content-Transfer-Encoding: base64");
    addLine("Content-Disposition: inline; filename=" + quoted(headerWord(fileNamePart(path))));
    addLine({});
    addFile(path, FileCoding::Base64Picture);
}

bool ExternalComposer::checkReadable(const QString& path)
{
    // Only checked for being a readable regular file; the file is opened again when its step runs.
    if (QFileInfo(path).isFile() && QFileInfo(path).isReadable())
        return true;
    fail(QStringLiteral("Cannot read the attachment ") + path);
    return false;
}

void ExternalComposer::addLine(const QByteArray& line)
{
    // Consecutive literal lines merge into one text step, so the queue alternates text steps with
    // body, feed and file steps.
    if (!m_steps.empty())
        if (auto* text = std::get_if<QByteArray>(&m_steps.back())) {
            text->append(line).append("\r\n");
            return;
        }
    m_steps.push_back(line + "\r\n");
}

void ExternalComposer::addBody(const std::shared_ptr<ComposedBody>& body)
{
    Body step;
    step.part = body;
    m_steps.push_back(std::move(step));
}

void ExternalComposer::addFile(const QString& path, FileCoding coding)
{
    FilePart step;
    step.path = path;
    step.coding = coding;
    if (coding == FileCoding::QuotedPrintableBinary)
        step.encoder.reset(QuotedPrintableEncoder::Content::Binary);
    m_steps.push_back(std::move(step));
}

QByteArray ExternalComposer::boundaryLine() const
{
    // Only valid while m_index points into m_boundaries.
    return "--" + m_boundaries[m_index];
}

void ExternalComposer::closeBoundary()
{
    addLine({});
    // The "--" after the boundary marks the close delimiter of that nesting level.
    addLine("--" + m_boundaries[m_index] + "--");
}

QByteArray ExternalComposer::headerWord(const QString& text) const
{
    return EncodeHeaderWord(text, m_charset, m_coding);
}

QByteArray ExternalComposer::headerText(const QString& text, qsizetype firstLineUsed) const
{
    return EncodeHeaderText(text, m_charset, m_coding, firstLineUsed);
}

QByteArray ExternalComposer::nextBlock()
{
    m_stream.reserve(kBlockReserve);
    // A step that returns false has more to write and stays at the front of the queue, so it runs
    // again until the target is reached.
    while (!m_steps.empty() && m_stream.size() < kBlockTarget) {
        if (!runStep(m_steps.front()))
            continue;
        // A failing step returns true, so the failure is seen here before the step would be
        // removed.
        if (failed())
            break;
        m_steps.pop_front();
    }
    // On failure everything pending is dropped and an empty block is returned; the error text is
    // kept in m_errorString.
    if (failed()) {
        m_steps.clear();
        m_stream.take();
        return {};
    }
    // The stream is finished only once the last step is done.
    if (m_steps.empty())
        m_stream.finish();
    return m_stream.take();
}

QByteArray ExternalComposer::composeAll()
{
    QByteArray all;
    while (!atEnd())
        all += nextBlock();
    // A failure anywhere gives an empty result, never a partial message.
    return failed() ? QByteArray() : all;
}

bool ExternalComposer::runStep(Step& step)
{
    if (auto* text = std::get_if<QByteArray>(&step)) {
        // A text step is written whole in one call, however long.
        m_stream.append(*text);
        return true;
    }
    if (auto* body = std::get_if<Body>(&step))
        return runBody(*body);
    if (auto* feed = std::get_if<Feed>(&step))
        return runFeed(*feed);
    return runFile(std::get<FilePart>(step));
}

// Kept blocks were written from the start of a line; anywhere else the part is built as new.
bool ExternalComposer::startReplay(Replay& replay, bool kept)
{
    // The stream's state must equal its default, the state that kept blocks start from.
    const bool atLineStart = m_stream.state() == SmtpDataStream::State{};
    replay.replaying = kept && atLineStart;
    // Recording needs a cache, a part that is not replayed, and a line start, so that the recorded
    // blocks can be replayed later.
    replay.recording = m_cache && !kept && atLineStart;
    return replay.replaying;
}

// A file too large to keep is not recorded either.
bool ExternalComposer::startFileReplay(FilePart& part)
{
    const bool replaying = startReplay(part.replay, part.kept != nullptr);
    // A file whose key says it is not worth keeping is never recorded.
    part.replay.recording = part.replay.recording && part.key.worthKeeping();
    return replaying;
}

void ExternalComposer::record(Replay& replay, qsizetype from, qsizetype source)
{
    if (replay.recording)
        replay.recorded.append({m_stream.writtenSince(from).toByteArray(), m_stream.state(), source});
}

bool ExternalComposer::runBody(Body& body)
{
    ComposedBody& part = *body.part;
    // A done value below 0 marks a body not yet started: its size is reported and replay is
    // decided on the first call only.
    if (body.done < 0) {
        info(InfoBodySize, QString::number(part.bytes.size()));
        body.done = 0;
        startReplay(body.replay, part.streamed);
    }
    // An empty body is done at once.
    if (body.done >= part.bytes.size())
        return true;
    if (body.replay.replaying) {
        // Replay writes one kept block per call and moves done on by the source bytes that block
        // stands for, until done reaches the body's size.
        const ComposedBlock& block = part.blocks[body.replay.next++];
        m_stream.appendWire(block.wire, block.after);
        body.done += block.source;
    } else {
        // At most 2048 source bytes per call; e.g. a 5000-byte body goes as 2048, 2048 and 904.
        const QByteArrayView block =
            QByteArrayView(part.bytes).sliced(body.done, qMin(kBodyBlock, part.bytes.size() - body.done));
        const qsizetype from = m_stream.size();
        if (part.encoded) {
            QByteArray out;
            body.encoder.encode(block, out);
            // The encoder is finished only with the last slice, so a quoted-printable line can run
            // across slices.
            if (body.done + block.size() == part.bytes.size())
                body.encoder.finish(out);
            m_stream.append(out);
        } else {
            m_stream.append(block);
        }
        record(body.replay, from, block.size());
        body.done += block.size();
    }
    info(InfoBodyDone, QString::number(body.done));
    if (body.done < part.bytes.size())
        return false;
    // A fully recorded body stores its blocks in the shared ComposedBody and is marked streamed,
    // so a later use of the same body can replay them.
    if (body.replay.recording) {
        part.blocks = std::move(body.replay.recorded);
        part.streamed = true;
    }
    return true;
}

bool ExternalComposer::runFeed(Feed& feed)
{
    const QByteArray data = m_events.feedData();
    // The feed is called until it returns nothing; each piece goes through the stream as it is,
    // and the step stays queued.
    if (data.isEmpty())
        return true;
    feed.total += data.size();
    info(InfoBodyDone, QString::number(feed.total));
    m_stream.append(data);
    return false;
}

bool ExternalComposer::runFile(FilePart& part)
{
    // A file that failed to open returns true, so nextBlock sees failed() and stops.
    if (!part.started && !startFile(part))
        return true;
    if (nextFileBlock(part))
        return false;
    // A read error stops here without finishing the file.
    if (failed())
        return true;
    finishFile(part);
    return true;
}

// A kept file is not opened again: its key says the file is still what was written before.
bool ExternalComposer::startFile(FilePart& part)
{
    part.started = true;
    // With a cache, the key made from the path and coding decides whether kept blocks can be put
    // back.
    if (m_cache) {
        part.key = FileKey::of(part.path, int(part.coding));
        part.kept = m_cache->files().find(part.key);
    }
    qint64 size = 0;
    // When not replaying (no kept entry, or the stream is mid-line), the kept entry is dropped and
    // the file is read from disk.
    if (!startFileReplay(part)) {
        part.kept.reset();
        part.file = std::make_shared<QFile>(part.path);
        if (!openRegularFile(*part.file)) {
            fail(QStringLiteral("Cannot read the attachment ") + part.path);
            return false;
        }
        size = part.file->size();
    } else {
        // Replay takes the size recorded with the kept file.
        size = part.kept->size;
    }
    info(InfoFileStarts, part.path);
    if (part.coding == FileCoding::Base64Attachment)
        info(InfoBase64FileSize, QString::number(size));
    return true;
}

// Writes the file's next block; false at its end or when it could not be read.
bool ExternalComposer::nextFileBlock(FilePart& part)
{
    if (part.replay.replaying) {
        if (part.replay.next == part.kept->blocks.size())
            return false;
        const ComposedBlock& block = part.kept->blocks[part.replay.next++];
        countFileBlock(part, block.source);
        m_stream.appendWire(block.wire, block.after);
        return true;
    }
    // Block sizes are whole lines: 2280 = 40 × 57 for attachments, 1800 = 40 × 45 for pictures and
    // uuencode, so each block ends on a line; the other codings take 2048.
    const qsizetype blockSize = part.coding == FileCoding::Base64Attachment ? kBase64FileBlock
                                : part.coding == FileCoding::Base64Picture || part.coding == FileCoding::Uuencode
                                    ? kUuencodeBlock
                                    : kBodyBlock;
    const QByteArray data = part.file->read(blockSize);
    if (!data.isEmpty()) {
        countFileBlock(part, data.size());
        const qsizetype from = m_stream.size();
        encodeFileBlock(part, data);
        record(part.replay, from, data.size());
        return true;
    }
    // An empty read with an error fails, while one without an error means the file is complete.
    if (part.file->error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read the attachment ") + part.path);
    return false;
}

void ExternalComposer::finishFile(FilePart& part)
{
    if (part.coding == FileCoding::Base64Attachment)
        info(InfoBase64FileDone, QString::number(part.done));
    if (part.coding == FileCoding::PlainText)
        m_stream.finish();
    // The encoder still holds the file's last line (written with a soft break: a hard one would add a line
    // end to the file's content); a kept file has it in its blocks.
    if (isQuotedPrintable(part.coding) && !part.replay.replaying) {
        QByteArray out;
        part.encoder.finish(out);
        const qsizetype from = m_stream.size();
        m_stream.append(out);
        // Recorded as zero source bytes, since it only flushes what earlier blocks read.
        record(part.replay, from, 0);
    }
    if (part.replay.recording)
        m_cache->files().keep(part.key, {part.done, std::move(part.replay.recorded)});
    // The file is closed once its last holder releases it.
    part.file.reset();
}

// The progress a block of the file brings: a base64 attachment reports after every line.
void ExternalComposer::countFileBlock(FilePart& part, qsizetype size)
{
    if (part.coding != FileCoding::Base64Attachment) {
        part.done += size;
        return;
    }
    // E.g. a 2280-byte block gives 40 reports, 57 bytes further each; a shorter last block reports
    // its remainder.
    for (qsizetype start = 0; start < size; start += kBase64LineBytes) {
        part.done += qMin(kBase64LineBytes, size - start);
        info(InfoBase64FileDone, QString::number(part.done));
    }
}

void ExternalComposer::encodeFileBlock(FilePart& part, const QByteArray& data)
{
    QByteArray out;
    switch (part.coding) {
    case FileCoding::Base64Attachment:
        base64::appendEncodedLines(out, data, kBase64LineBytes);
        break;
    case FileCoding::Base64Picture:
        base64::appendEncodedLines(out, data, kPictureLineBytes);
        break;
    case FileCoding::QuotedPrintable:
    case FileCoding::QuotedPrintableBinary:
        part.encoder.encode(data, out);
        break;
    case FileCoding::PlainText:
        out = data;
        break;
    case FileCoding::Uuencode:
        uuencode::appendLines(out, data);
        break;
    }
    m_stream.append(out);
}

void ExternalComposer::info(int code, const QString& text)
{
    // Events are optional; without mailInfo, progress is not reported.
    if (m_events.mailInfo)
        m_events.mailInfo(code, text);
}

void ExternalComposer::fail(const QString& text)
{
    // Only the first error text is kept.
    if (m_errorString.isEmpty())
        m_errorString = text;
}
