// Files that are not regular ones, made in a test's own folder: a named pipe without a writer (an open() for
// reading waits for one), a character device with the zero device's numbers (endless bytes; made only as root,
// with mknod), a Unix socket, and a link to a named pipe. Each kind has a stable name for a test table.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <ostream>
#include <string>

namespace sorvanta::test {

enum class SpecialFile { NamedPipe, ZeroDevice, Socket, LinkToNamedPipe };

inline constexpr SpecialFile kSpecialFiles[] = {SpecialFile::NamedPipe, SpecialFile::ZeroDevice,
                                                SpecialFile::Socket, SpecialFile::LinkToNamedPipe};

std::string specialFileName(SpecialFile kind);
inline void PrintTo(SpecialFile kind, std::ostream* out) { *out << specialFileName(kind); }
// The name generator of INSTANTIATE_TEST_SUITE_P.
inline std::string specialFileCaseName(const ::testing::TestParamInfo<SpecialFile>& info)
{
    return specialFileName(info.param);
}

// Makes path a file of that kind; the empty text, or why it could not be made (the caller skips).
QString makeSpecialFile(const QString& path, SpecialFile kind);

}  // namespace sorvanta::test
