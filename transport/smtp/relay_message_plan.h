// RelayMessagePlan: what every message of a direct-delivery run shares, worked out once when the run starts:
// whether the run's own texts (From header, subject, body, attachment file names) fit the project's charset,
// and those texts encoded, in that charset and in UTF-8 (each made when first needed). Each recipient then
// costs only its own texts: the address alone when the owner gives no texts, else the merged ones. The
// bytes are those that encoding every text anew for each recipient gives.
#pragma once

#include "transport/mime/message_charset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One recipient's message texts, in the charset the message goes in; header texts as encoded words where
// they are not plain ASCII.
struct RelayMessageTexts {
    MessageCharset charset;
    QByteArray headerFrom;
    QByteArray headerTo;
    QByteArray subject;
    QList<QByteArray> body;
    QList<QByteArray> htm;
};

// What the owner's event gave one recipient.
struct RelayMergedTexts {
    QString headerTo;
    QString subject;
    QStringList body;               // wrapped
    QStringList htm;
    QStringList htmFiles;
    QStringList attachments;        // items "path" or "path" TAB TAB "MIME type"
};

class RelayMessagePlan {
public:
    RelayMessagePlan() = default;
    // body: the run's body, wrapped; attachments: the run's items.
    RelayMessagePlan(TMimeChar charset, const QString& charsetName, const QString& headerFrom, const QString& subject,
                     const QStringList& body, const QStringList& attachments);

    // A recipient of the run's own texts, sent to headerTo.
    RelayMessageTexts forAddress(const QString& headerTo);
    // A recipient whose texts the owner's event gave.
    RelayMessageTexts forMerged(const RelayMergedTexts& texts);

private:
    // The run's own texts encoded in one charset.
    struct EncodedRunTexts {
        QByteArray headerFrom;
        QByteArray subject;
        QList<QByteArray> body;
    };
    // Merged lines as the recipient before had them are not encoded again: only the lines that hold its
    // own values are.
    struct EncodedLines {
        QStringList lines;
        TMimeChar charset = TMimeChar::ISO_8859_1;
        QList<QByteArray> encoded;
    };
    const EncodedRunTexts& encodedIn(const MessageCharset& charset);
    static QList<QByteArray> encodeMergedLines(const QStringList& lines, TMimeChar charset, EncodedLines& before);

    CharsetFit m_fit{TMimeChar::ISO_8859_1, QString()};
    QString m_headerFrom;
    QString m_subject;
    QStringList m_body;
    bool m_headerFromFits = true;
    bool m_runTextsFit = true;              // From, subject, body and attachment names
    std::array<std::optional<EncodedRunTexts>, 2> m_encoded;   // project's charset, UTF-8
    EncodedLines m_mergedBody;
    EncodedLines m_mergedHtm;
};

// The path of an attachment item "path" or "path" TAB TAB "MIME type".
QString relayAttachmentPath(const QString& item);
// Each line in the charset.
QList<QByteArray> encodeLines(const QStringList& lines, TMimeChar charset);
