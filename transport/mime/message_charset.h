// The charset one message is written in: the project's charset when it holds every character of the
// message's texts (subject, names, bodies and file names after the merge), else UTF-8, header words and
// body parts alike, so that no letter ever becomes "_". A charset named "us-ascii" holds ASCII only,
// whatever table its name falls back to. ASCII texts are let through at once: every charset holds them.
#pragma once

#include "transport/mime/charsets.h"

#include <QString>
#include <QStringView>
#include <QStringList>

struct MessageCharset {
    TMimeChar charset = TMimeChar::ISO_8859_1;
    QString name;                   // written in the Content-Type lines and the HTML meta tags
    bool utf8Fallback = false;      // UTF-8 in place of the project's charset
};

// Whether texts fit the project's charset (charset, named name), and the charset a message then goes in.
class CharsetFit {
public:
    CharsetFit(TMimeChar charset, const QString& name);

    bool fits(QStringView text) const;
    bool fitsAll(const QStringList& texts) const;
    bool operator==(const CharsetFit& other) const
    {
        return m_charset == other.m_charset && m_asciiOnly == other.m_asciiOnly && m_name == other.m_name;
    }
    // The project's charset when every text of the message fits it, else UTF-8.
    MessageCharset chosen(bool everyTextFits) const;

private:
    TMimeChar m_charset;
    QString m_name;
    bool m_asciiOnly;
};

// The project's charset (charset, named name) when every text fits it, else UTF-8.
MessageCharset messageCharsetFor(TMimeChar charset, const QString& name, const QStringList& texts);
