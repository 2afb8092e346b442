// What SendMail keeps between its messages so that what comes out the same every time is worked out once
// per run: a body (its lines in the charset, and the blocks of DATA stream it gave), a file (the blocks it
// gave), whether the lines of each body fit the charset, and each header line that is not the recipient's
// own. A part is found again only when it is made of the same things: the same lines, charset and declared
// charset for a body; the same path, coding, size and modification time for a file; the same texts and
// encoding for a header line. Merged texts simply miss and are built per message. Files are kept as
// kept_files.h says.
#pragma once

#include "transport/mime/charsets.h"
#include "transport/mime/kept_files.h"
#include "transport/mime/message_charset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct ComposedBody {
    QByteArray bytes;               // the lines in the charset, each followed by CR LF
    bool encoded = false;           // goes quoted-printable (BodyNeedsEncoding)
    bool streamed = false;          // blocks holds the whole body, written from the start of a line
    QList<ComposedBlock> blocks;
};

// A body converted to the charset; an HTML body declares charsetName in its <meta> tags.
std::shared_ptr<ComposedBody> composeBody(const QStringList& lines, TMimeChar charset, bool html,
                                          const QString& charsetName);

class ComposerPartCache {
public:
    // The last text or HTML body if it was made of the same, else a new one that replaces it.
    std::shared_ptr<ComposedBody> body(const QStringList& lines, TMimeChar charset, bool html,
                                       const QString& charsetName);
    KeptFiles& files() { return m_files; }
    // Whether every line of the text (html false) or HTML body fits; kept for the lines last asked about.
    bool linesFit(const QStringList& lines, bool html, const CharsetFit& fit);
    // The header line at position slot of the message: the one the message before wrote there when it was made
    // of the same texts under the same encoding (any number naming charset and coding), else encode()'s.
    QByteArray headerLine(qsizetype slot, const QString& text, const QString& more, int encoding,
                          const std::function<QByteArray()>& encode);

private:
    struct KeptFit {
        QStringList lines;
        std::optional<CharsetFit> fit;
        bool fits = false;
    };
    struct KeptHeader {
        QString text;
        QString more;
        int encoding = -1;
        QByteArray line;
    };
    struct KeptBody {
        QStringList lines;
        TMimeChar charset = TMimeChar::ISO_8859_1;
        QString charsetName;
        std::shared_ptr<ComposedBody> body;
        QStringList written;                // the lines as written (an HTML body's meta tags rewritten)
        QList<QByteArray> encoded;          // each written line and its CR LF in the charset
    };
    // A body of other lines: each written line the body before had at the same place is not encoded again.
    std::shared_ptr<ComposedBody> composeAgain(KeptBody& kept, const QStringList& lines, TMimeChar charset,
                                               bool html, const QString& charsetName);
    KeptBody m_bodies[2];           // text, HTML
    KeptFit m_fits[2];              // text, HTML
    std::vector<KeptHeader> m_headers;
    KeptFiles m_files;
};
