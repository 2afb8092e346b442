// SendMail's kept parts: see composer_part_cache.h.

#include "transport/mime/composer_part_cache.h"

#include "transport/mime/html_meta_charset.h"
#include "transport/mime/quoted_printable.h"

// HTML lines first get their meta tags rewritten to declare charsetName. Each line then gets CR LF
// and the joined text is encoded in one call, so {"a","b"} becomes "a\r\nb\r\n" in the charset. An
// empty list gives empty bytes.
std::shared_ptr<ComposedBody> composeBody(const QStringList& lines, TMimeChar charset, bool html,
                                          const QString& charsetName)
{
    const QStringList text = html ? withMetaCharset(lines, charsetName) : lines;
    QString joined;
    for (const QString& line : text)
        joined += line + QStringLiteral("\r\n");
    auto body = std::make_shared<ComposedBody>();
    body->bytes = encodeInCharset(joined, charset);
    body->encoded = BodyNeedsEncoding(body->bytes);
    return body;
}

std::shared_ptr<ComposedBody> ComposerPartCache::body(const QStringList& lines, TMimeChar charset, bool html,
                                                      const QString& charsetName)
{
    // Slot 0 keeps the last text body and slot 1 the last HTML body, so alternating text and HTML
    // calls do not evict each other.
    KeptBody& kept = m_bodies[html ? 1 : 0];
    // charsetName matters only for HTML, where it is written into the lines. A text body asked for
    // under another name still hits. The line-list comparison comes last because it costs the
    // most.
    if (!kept.body || kept.charset != charset || (html && kept.charsetName != charsetName) || kept.lines != lines)
        kept.body = composeAgain(kept, lines, charset, html, charsetName);
    return kept.body;
}

// The same bytes as composeBody: every line break of the joined text is ASCII CR LF, so the text encodes
// line by line as it does whole.
std::shared_ptr<ComposedBody> ComposerPartCache::composeAgain(KeptBody& kept, const QStringList& lines,
                                                              TMimeChar charset, bool html, const QString& charsetName)
{
    const QStringList written = html ? withMetaCharset(lines, charsetName) : lines;
    // Lines are reused only under the same charset; on the first call kept.body is null, so every
    // line is encoded.
    const bool sameCharset = kept.body && kept.charset == charset;
    QList<QByteArray> encoded;
    encoded.reserve(written.size());
    auto body = std::make_shared<ComposedBody>();
    for (qsizetype i = 0; i < written.size(); ++i) {
        // Lines are compared by position, after the meta rewrite: written {"a","b"} against new
        // {"x","a","b"} reuses nothing, because every line has shifted.
        const bool same = sameCharset && i < kept.written.size() && kept.written[i] == written[i];
        encoded.append(same ? kept.encoded[i] : encodeInCharset(written[i] + QStringLiteral("\r\n"), charset));
        body->bytes += encoded.back();
    }
    body->encoded = BodyNeedsEncoding(body->bytes);
    // The raw lines are kept for body()'s hit test and the written lines and their bytes for the
    // next partial reuse.
    kept = {lines, charset, charsetName, body, written, encoded};
    return body;
}

bool ComposerPartCache::linesFit(const QStringList& lines, bool html, const CharsetFit& fit)
{
    KeptFit& kept = m_fits[html ? 1 : 0];
    // The fit is worked out again when the charset test or the lines differ. Otherwise the kept
    // answer stands.
    if (!kept.fit || !(*kept.fit == fit) || kept.lines != lines)
        kept = {lines, fit, fit.fitsAll(lines)};
    return kept.fits;
}

QByteArray ComposerPartCache::headerLine(qsizetype slot, const QString& text, const QString& more, int encoding,
                                         const std::function<QByteArray()>& encode)
{
    // A new slot starts with encoding -1 and empty texts, so it misses for any other encoding.
    if (slot >= qsizetype(m_headers.size()))
        m_headers.resize(size_t(slot) + 1);
    KeptHeader& kept = m_headers[size_t(slot)];
    // encode is called only on a miss, and its line replaces the slot's.
    if (kept.encoding != encoding || kept.text != text || kept.more != more)
        kept = {text, more, encoding, encode()};
    return kept.line;
}
