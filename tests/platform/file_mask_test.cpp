// Windows-style file masks as a table.

#include "platform/file_mask.h"

#include <gtest/gtest.h>

namespace {

// The mask may hold several masks separated by ';'. matches is the expected result for this file
// name.
struct MaskCase {
    const char* name;
    const char* fileName;
    const char* mask;
    bool matches;
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileMaskTest, Matches)
{
    // Each case makes one call; the mask is not prepared or split beforehand.
    EXPECT_EQ(matchesFileMask(GetParam().fileName, GetParam().mask), GetParam().matches);
}

// "*.*" also matches a name without a dot. "*.txt" must reach the name's end, so "list.txt.bak"
// fails. "*mail.lst" needs the star to give back characters after its first stop. A blank after
// ';' is ignored. Case folding also applies to letters beyond ASCII.
INSTANTIATE_TEST_SUITE_P(
    Masks, FileMaskTest,
    ::testing::Values(MaskCase{"star_dot_star_matches_without_dot", "README", "*.*", true},
                      MaskCase{"star_dot_star_matches_dotted", "a.b.c", "*.*", true},
                      MaskCase{"extension_without_case", "List.TXT", "*.txt", true},
                      MaskCase{"other_extension", "list.csv", "*.txt", false},
                      MaskCase{"extension_is_whole", "list.txt.bak", "*.txt", false},
                      MaskCase{"question_is_one_char", "ab.lan", "a?.lan", true},
                      MaskCase{"question_needs_a_char", "a.lan", "a?.lan", false},
                      MaskCase{"star_backtracks", "mailmail.lst", "*mail.lst", true},
                      MaskCase{"several_masks", "data.dbf", "*.txt; *.dbf", true},
                      MaskCase{"several_masks_none", "data.mdx", "*.txt;*.dbf", false},
                      MaskCase{"empty_mask_matches_nothing", "x", "", false},
                      MaskCase{"exact_name", "setupkrn.ini", "SetupKrn.ini", true},
                      MaskCase{"non_ascii_without_case", "ÄRGER.txt", "ärger.*", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
