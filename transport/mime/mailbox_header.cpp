// Direct-path header texts: see mailbox_header.h.

#include "transport/mime/mailbox_header.h"

#include "transport/mime/own_server_composer.h"

#include <algorithm>

namespace {

// Empty text counts as plain ASCII.
bool isPlainAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

}  // namespace

// Other_Control covers CR, LF, tab and NUL, so a value can never start another header line.
QString withControlsBlanked(QString text)
{
    std::replace_if(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }, u' ');
    return text;
}

QByteArray encodeHeaderValue(const QString& text, TMimeChar charset, qsizetype firstLineUsed)
{
    const QString blanked = withControlsBlanked(text);
    // ASCII values go out as they are, with no encoded words.
    if (isPlainAscii(blanked))
        return blanked.toLatin1();
    return EncodeHeaderText(blanked, charset, THdrCoding::hcQuotedPrn, firstLineUsed);
}

QByteArray encodeMailboxHeader(const QString& text, TMimeChar charset, qsizetype firstLineUsed)
{
    const QString blanked = withControlsBlanked(text);
    if (isPlainAscii(blanked))
        return blanked.toLatin1();
    // The last '<' starts the address, so "A <b> <c@d>" has the name "A <b>".
    const qsizetype open = blanked.lastIndexOf(u'<');
    QString name = open < 0 ? QString() : blanked.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    // With no non-ASCII name, the whole text goes raw in the charset and any non-ASCII stays
    // inside the address.
    if (name.isEmpty() || isPlainAscii(name))
        return encodeInCharset(blanked, charset);            // nothing to encode outside the address
    // Only the name becomes encoded words, because RFC 2047 forbids them inside an address. The
    // address is written from '<' on.
    return EncodeHeaderText(name, charset, THdrCoding::hcQuotedPrn, firstLineUsed) + ' '
           + encodeInCharset(blanked.mid(open), charset);
}
