// libFuzzer target for the extra header lines of the own-server composer: the first byte picks the charset
// and the coding of the encoded words, the rest is the line as UTF-8 ("Reply-To: Name <address>", any field,
// any text). Whatever the text, the result is one header line: a line break in it is always CR LF followed by
// a blank (a fold), so no text can start a header line of its own.
// Build and run: scripts/fuzz build, then scripts/fuzz run 60 header_line_fuzz (see scripts/fuzz).

#include "transport/mime/own_server_composer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kCharsets = int(TMimeChar::UTF_7) + 1;

bool isOneHeaderLine(const QByteArray& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\n')
            return false;                           // an LF outside a fold
        if (line[i] != '\r')
            continue;
        if (i + 2 >= line.size() || line[i + 1] != '\n' || (line[i + 2] != ' ' && line[i + 2] != '\t'))
            return false;
        i += 2;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto charset = TMimeChar(data[0] % kCharsets);
    const THdrCoding coding = data[0] & 0x80 ? THdrCoding::hcBase64 : THdrCoding::hcQuotedPrn;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!isOneHeaderLine(EncodeHeaderLine(text, charset, coding)))
        std::abort();
    return 0;
}
