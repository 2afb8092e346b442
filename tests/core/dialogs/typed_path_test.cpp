// Paths typed or pasted into a folder picker.

#include "core/dialogs/typed_path.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// A typed text and the absolute path it should become.
struct TypedCase {
    const char* name;
    QString text;
    QString path;   // "~" stands for the home folder
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedPathTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedPathTest, IsMadeAbsoluteAndClean)
{
    // Expands the leading "~" in the expected path here, since the home folder differs from
    // machine to machine.
    QString expected = GetParam().path;
    if (expected.startsWith('~'))
        expected = QDir::homePath() + expected.mid(1);
    // Relative texts are resolved against /srv/mail. Comparing std::string values gives readable
    // failure output.
    EXPECT_EQ(typedPath(GetParam().text, "/srv/mail").toStdString(), expected.toStdString());
}

// Blanks and one pair of quotes around the text are stripped. File addresses become local paths
// with percent escapes decoded. "~" means home only alone or before a slash, so "~ann" stays
// relative. ".." is resolved, a trailing slash is dropped, and blank input gives an empty path.
INSTANTIATE_TEST_SUITE_P(
    Paths, TypedPathTest,
    ::testing::Values(TypedCase{"absolute", "/etc/ssl/", "/etc/ssl"},
                      TypedCase{"relative", "lists/../spring", "/srv/mail/spring"},
                      TypedCase{"parent", "..", "/srv"},
                      TypedCase{"blanks_and_quotes", "  \"/home/ann/My Files/a.pdf\" ", "/home/ann/My Files/a.pdf"},
                      TypedCase{"single_quotes", "'/tmp/x y'", "/tmp/x y"},
                      TypedCase{"file_address", "file:///home/ann/%D0%9E%D1%82%D1%87%D1%91%D1%82.pdf",
                                "/home/ann/Отчёт.pdf"},
                      TypedCase{"file_address_raw", "file:///tmp/a b.txt", "/tmp/a b.txt"},
                      TypedCase{"home", "~", "~"},
                      TypedCase{"below_home", "~/Documents", "~/Documents"},
                      TypedCase{"tilde_in_name", "~ann", "/srv/mail/~ann"},
                      TypedCase{"empty", "   ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
