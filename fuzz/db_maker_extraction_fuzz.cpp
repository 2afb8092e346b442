// libFuzzer target for the DB Maker extraction over one file's bytes: the first byte picks the record
// markers and fields, the rest is the file. Every run must end, stay inside the bytes and give no more rows
// than records; reading the file in small pieces gives the rows of reading it whole, in field mode as in the
// table and delimited modes, and passing over records that cannot give a value gives the rows of cutting
// each one. Records past a small hold limit are searched as they are read (their values may be cut at their
// window, so only the bounds are checked there); tables and files of lines past a small hold limit give the
// rows of the whole text unless a row was cut.
// Build and run: scripts/fuzz build, then scripts/fuzz run 60 db_maker_extraction_fuzz (see scripts/fuzz).

#include "lists/db_maker/db_maker_delimited.h"
#include "lists/db_maker/db_maker_engine.h"
#include "lists/db_maker/db_maker_field.h"
#include "lists/db_maker/db_maker_piece_modes.h"
#include "lists/db_maker/db_maker_table.h"
#include "lists/db_maker/db_maker_table_pieces.h"
#include "tests/lists/db_maker/piece_mode_runs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

DbMakerSettings settingsFor(uint8_t choice)
{
    static const char* const begins[] = {"", "<tr>", "#", "name:"};
    static const char* const ends[] = {"", "\n", "</tr>", ";"};
    static const QList<QStringList> fieldSets[] = {
        {{"Mail", "^Find@", "", "", "", "", "", "", "Yes"}},
        {{"Url", "^FindUrl^+^FindDomain", "", "2"}, {"Any", "^Find@^+^Other"}},
        {{"Text", "a", "b", "1", "3", "2", "2", "2"}, {"Rest", "", "", "", "", "", "", "", "Yes"}},
        {{"Lines", "<br>", "", "0", "", "", "1", "3"}, {"Words", " ", "", "", "", "4"}},
    };
    DbMakerSettings settings;
    settings.beginMarker = begins[choice & 3];
    settings.endMarker = ends[(choice >> 2) & 3];
    settings.fieldRows = fieldSets[(choice >> 4) & 3];
    settings.limitLength = choice & 0x40;
    settings.maxLength = QString::number(choice & 0x0F);
    return settings;
}

using sorvanta::test::PieceRun;

// Table mode over bytes read maxRead at a time.
PieceRun tableRows(QByteArrayView bytes, int number, qsizetype maxRead, qsizetype holdLimit = DbMakerRecordHoldLimit)
{
    return sorvanta::test::tableInPieces(bytes, number, {maxRead, maxRead}, holdLimit);
}

PieceRun delimitedRows(QByteArrayView bytes, DelimitedRule rule, qsizetype maxRead,
                       qsizetype holdLimit = DbMakerRecordHoldLimit)
{
    return sorvanta::test::delimitedInPieces(bytes, rule, {maxRead, maxRead}, holdLimit);
}

// Past a small hold limit the rows are those of the whole text when nothing was cut; a cut row gives at most
// one row, so never more rows than the whole text.
bool agreesPastSmallLimit(const PieceRun& run, const QList<QStringList>& whole)
{
    return run.rowsCut == 0 ? run.rows == whole : run.rows.size() <= whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));
    const qsizetype smallPieces = 1 + data[0] % 7;
    const qsizetype wholeFile = bytes.size() + 1;   // one piece (not 8 MB, which would slow every run)
    const DbMakerSettings settings = settingsFor(data[0]);
    const QList<QStringList> rows = extractFieldRows(bytes, settings, wholeFile);
    if (rows.size() > bytes.size())
        std::abort();   // every record holds at least one byte
    if (extractFieldRows(bytes, settings, smallPieces) != rows)
        std::abort();
    if (extractFieldRows(bytes, settings, smallPieces, 16).size() > bytes.size())
        std::abort();
    if (!settings.limitLength) {   // a maximum no record reaches cuts each record, passing over none
        DbMakerSettings oneByOne = settings;
        oneByOne.limitLength = true;
        oneByOne.maxLength = "1000000000";
        if (extractFieldRows(bytes, oneByOne, smallPieces) != rows)
            std::abort();
    }
    constexpr qsizetype smallHold = 32;
    const int table = 1 + data[0] % 3;
    const QList<QStringList> wholeTable = htmlTableRows(bytes, lowerAscii(bytes), table);
    if (tableRows(bytes, table, smallPieces).rows != wholeTable)
        std::abort();
    if (!agreesPastSmallLimit(tableRows(bytes, table, smallPieces, smallHold), wholeTable))
        std::abort();
    const DelimitedRule rule = DelimitedRule(data[0] % 3);
    const QList<QStringList> wholeLines = delimitedRows(bytes, rule, wholeFile).rows;
    if (delimitedRows(bytes, rule, smallPieces).rows != wholeLines)
        std::abort();
    if (!agreesPastSmallLimit(delimitedRows(bytes, rule, smallPieces, smallHold), wholeLines))
        std::abort();
    const QString line = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 512)));
    for (DelimitedRule each : {DelimitedRule::Plain, DelimitedRule::SeveralAsOne, DelimitedRule::QuoteAware})
        splitDelimitedLine(line, ';', each);
    return 0;
}
