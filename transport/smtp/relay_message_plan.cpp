// The direct-delivery run's message plan: see relay_message_plan.h.

#include "transport/smtp/relay_message_plan.h"

#include "transport/mime/html_meta_charset.h"
#include "transport/mime/mailbox_header.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The number of characters each header's name already takes on its line, handed to the encoders.
constexpr qsizetype kFromUsed = 6;          // "From: "
constexpr qsizetype kToUsed = 4;            // "To: "
constexpr qsizetype kSubjectUsed = 9;       // "Subject: "

// An empty list fits. pathOf turns an item into a path, and only the file name part of that path
// is tested.
bool fileNamesFit(const CharsetFit& fit, const QStringList& paths, QString (*pathOf)(const QString&))
{
    return std::all_of(paths.begin(), paths.end(),
                       [&](const QString& item) { return fit.fits(QFileInfo(pathOf(item)).fileName()); });
}

QString asItIs(const QString& path) { return path; }

}  // namespace

QString relayAttachmentPath(const QString& item)
{
    const QString trimmed = item.trimmed();
    // "a.pdf\t\tapplication/pdf" gives "a.pdf". The item is trimmed first, so outer spaces and
    // tabs never reach the path.
    const qsizetype separator = trimmed.indexOf(QLatin1String("\t\t"));
    return separator < 0 ? trimmed : trimmed.left(separator);
}

QList<QByteArray> encodeLines(const QStringList& lines, TMimeChar charset)
{
    QList<QByteArray> encoded;
    encoded.reserve(lines.size());
    for (const QString& line : lines)
        encoded.append(encodeInCharset(line, charset));
    return encoded;
}

RelayMessagePlan::RelayMessagePlan(TMimeChar charset, const QString& charsetName, const QString& headerFrom,
                                   const QString& subject, const QStringList& body, const QStringList& attachments)
    : m_fit(charset, charsetName), m_headerFrom(headerFrom), m_subject(subject), m_body(body)
{
    // Kept apart because forMerged combines it with the recipient's own texts.
    m_headerFromFits = m_fit.fits(headerFrom);
    m_runTextsFit = m_headerFromFits && m_fit.fits(subject) && m_fit.fitsAll(body)
                    && fileNamesFit(m_fit, attachments, relayAttachmentPath);
}

const RelayMessagePlan::EncodedRunTexts& RelayMessagePlan::encodedIn(const MessageCharset& charset)
{
    // Slot 0 is the project's charset, slot 1 the UTF-8 fallback; each is encoded on first need
    // and reused for every later recipient.
    std::optional<EncodedRunTexts>& encoded = m_encoded[charset.utf8Fallback ? 1 : 0];
    if (!encoded)
        encoded = EncodedRunTexts{encodeMailboxHeader(m_headerFrom, charset.charset, kFromUsed),
                                  encodeHeaderValue(m_subject, charset.charset, kSubjectUsed),
                                  encodeLines(m_body, charset.charset)};
    return *encoded;
}

RelayMessageTexts RelayMessagePlan::forAddress(const QString& headerTo)
{
    RelayMessageTexts texts;
    // The run's texts fitting is not enough: the recipient's To text must fit as well, or chosen()
    // is given false.
    texts.charset = m_fit.chosen(m_runTextsFit && m_fit.fits(headerTo));
    const EncodedRunTexts& run = encodedIn(texts.charset);
    texts.headerFrom = run.headerFrom;
    texts.headerTo = encodeMailboxHeader(headerTo, texts.charset.charset, kToUsed);
    texts.subject = run.subject;
    texts.body = run.body;
    return texts;
}

RelayMessageTexts RelayMessagePlan::forMerged(const RelayMergedTexts& merged)
{
    const bool fits = m_headerFromFits && m_fit.fits(merged.headerTo) && m_fit.fits(merged.subject)
                      && m_fit.fitsAll(merged.body) && m_fit.fitsAll(merged.htm)
                      && fileNamesFit(m_fit, merged.htmFiles, asItIs)
                      && fileNamesFit(m_fit, merged.attachments, relayAttachmentPath);
    RelayMessageTexts texts;
    texts.charset = m_fit.chosen(fits);
    const TMimeChar charset = texts.charset.charset;
    // Only From comes from the run's cache; subject and body are the recipient's own.
    texts.headerFrom = encodedIn(texts.charset).headerFrom;
    texts.headerTo = encodeMailboxHeader(merged.headerTo, charset, kToUsed);
    texts.subject = encodeHeaderValue(merged.subject, charset, kSubjectUsed);
    texts.body = encodeMergedLines(merged.body, charset, m_mergedBody);
    // The meta charset is set before encoding, so the HTML names the charset the message actually
    // goes in.
    texts.htm = encodeMergedLines(withMetaCharset(merged.htm, texts.charset.name), charset, m_mergedHtm);
    return texts;
}

QList<QByteArray> RelayMessagePlan::encodeMergedLines(const QStringList& lines, TMimeChar charset,
                                                      EncodedLines& before)
{
    QList<QByteArray> encoded;
    encoded.reserve(lines.size());
    const bool sameCharset = before.charset == charset;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool kept = sameCharset && i < before.lines.size() && before.lines[i] == lines[i];
        encoded.append(kept ? before.encoded[i] : encodeInCharset(lines[i], charset));
    }
    // Remembered for the next recipient; body and HTML each keep their own record.
    before = {lines, charset, encoded};
    return encoded;
}
