// Code-page files: see code_page_file.h.

#include "dbase/code_page_file.h"

#include "dbase/file_lookup.h"
#include "dbase/language_drivers.h"
#include "platform/code_page.h"
#include "platform/regular_file.h"

#include <QFile>

namespace codepagefile {
namespace {

constexpr qint64 MaxFileBytes = 256;

// Names the code-page service does not know by these spellings.
struct Alias {
    const char* name;
    int codePage;
};
constexpr Alias Aliases[] = {
    {"UTF-8", 65001}, {"UTF8", 65001},  {"BIG5", 950},       {"GBK", 936},        {"GB2312", 936},
    {"SJIS", 932},    {"SHIFT_JIS", 932}, {"SHIFT-JIS", 932}, {"EUC-KR", 949},     {"US-ASCII", 20127},
};

// Drops a leading UTF-8 byte-order mark, stops at the first CR, LF or NUL, then trims and
// upper-cases, so all later matching ignores letter case: " latin1 \r\n" gives "LATIN1".
QByteArray firstLine(QByteArrayView text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    qsizetype end = 0;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
        ++end;
    return text.first(end).toByteArray().trimmed().toUpper();
}

// "8859-5", "8859_5", "ISO 8859-5", "ISO88595", "88595": the ISO 8859 part's page, else 0.
int iso8859Page(QByteArray name)
{
    if (name.startsWith("ISO"))
        name = name.mid(3);
    // The separators go after the optional "ISO", so "ISO-8859-5" becomes "88595", part 5, page
    // 28595; "ISO-8859-15" gives part 15, page 28605.
    name.replace('-', "").replace('_', "").replace(' ', "");
    if (!name.startsWith("8859") || name.size() < 5)
        return 0;
    bool isNumber = false;
    const int part = name.mid(4).toInt(&isNumber);
    return isNumber && part >= 1 && part <= 16 ? 28590 + part : 0;
}

// "LATIN1", "LATIN-9", "L5": the Latin alphabets as iconv names them, each an ISO 8859 part; else 0.
int latinPage(QByteArray name)
{
    static constexpr int Parts[] = {1, 2, 3, 4, 9, 10, 13, 14, 15, 16};   // Latin 1 ... Latin 10
    // LATIN is tested before the bare L: "LATIN-9" leaves "9", Parts[8] is 15, page 28605.
    // "LDID/87" also starts with L, but its rest does not parse, so it gets 0 here and reaches
    // languageDriverPage.
    if (name.startsWith("LATIN"))
        name = name.mid(5);
    else if (name.startsWith('L'))
        name = name.mid(1);
    else
        return 0;
    if (name.startsWith('-'))
        name = name.mid(1);
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    return isNumber && number >= 1 && number <= 10 ? 28590 + Parts[number - 1] : 0;
}

// "LDID/87": a language driver id, whose page the language table gives.
int languageDriverPage(const QByteArray& name)
{
    if (!name.startsWith("LDID/"))
        return 0;
    bool isNumber = false;
    const int id = name.mid(5).toInt(&isNumber);
    return isNumber && id > 0 && id < 256 ? languagedriver::codePageOfId(id) : 0;
}

int knownPage(int codePage)
{
    // A page counts only when the code-page service has an iconv name for it; any other page
    // becomes 0, and the table falls back to its other rules.
    return codePage != 0 && !codepage::iconvName(codePage).isEmpty() ? codePage : 0;
}

}  // namespace

int codePageOfName(QByteArrayView text)
{
    QByteArray name = firstLine(text);
    // The prefixes are stripped in turn, so "ANSI 1251" is matched as "1251".
    for (const char* prefix : {"ANSI ", "OEM "})
        if (name.startsWith(prefix))
            name = name.mid(qsizetype(qstrlen(prefix))).trimmed();
    if (name.isEmpty())
        return 0;
    for (const Alias& alias : Aliases)
        if (name == alias.name)
            return knownPage(alias.codePage);
    if (const int page = iso8859Page(name))
        return knownPage(page);
    if (const int page = latinPage(name))
        return knownPage(page);
    if (const int page = languageDriverPage(name))
        return knownPage(page);
    // A name that none of the rules above took is left to the code-page service's own name lookup.
    return knownPage(codepage::codePageFromName(name));
}

int codePageBeside(const QString& tablePath)
{
    const QString path = findCompanionFile(tablePath, QStringLiteral(".cpg"));
    if (path.isEmpty())
        return 0;
    QFile file(path);
    // A companion file that is not a regular file or cannot be opened counts as no ".cpg".
    if (!openRegularFile(file))
        return 0;
    return codePageOfName(file.read(MaxFileBytes));
}

}  // namespace codepagefile
