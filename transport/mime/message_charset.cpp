// The charset of one message: see message_charset.h.

#include "transport/mime/message_charset.h"

#include <algorithm>

namespace {

// The name is trimmed and matched in any letter case against three spellings.
bool namesAscii(const QString& name)
{
    const QStringView trimmed = QStringView(name).trimmed();
    return trimmed.compare(u"US-ASCII", Qt::CaseInsensitive) == 0 || trimmed.compare(u"US_ASCII", Qt::CaseInsensitive) == 0
           || trimmed.compare(u"ASCII", Qt::CaseInsensitive) == 0;
}

}  // namespace

CharsetFit::CharsetFit(TMimeChar charset, const QString& name)
    : m_charset(charset), m_name(name), m_asciiOnly(namesAscii(name))
{
}

bool CharsetFit::fits(QStringView text) const
{
    // ASCII text fits at once. Under an ASCII-only name, any other text fails without the charset
    // table being consulted.
    return QtPrivate::isAscii(text) || (!m_asciiOnly && fitsCharset(text.toString(), m_charset));
}

bool CharsetFit::fitsAll(const QStringList& texts) const
{
    return std::all_of(texts.begin(), texts.end(), [this](const QString& text) { return fits(text); });
}

// On a miss the message goes in UTF-8, flagged as the fallback.
MessageCharset CharsetFit::chosen(bool everyTextFits) const
{
    if (everyTextFits)
        return {m_charset, m_name, false};
    return {TMimeChar::UTF_8, CharsetName(TMimeChar::UTF_8), true};
}

MessageCharset messageCharsetFor(TMimeChar charset, const QString& name, const QStringList& texts)
{
    const CharsetFit fit(charset, name);
    // An empty text list fits, so the project's charset is chosen.
    return fit.chosen(fit.fitsAll(texts));
}
