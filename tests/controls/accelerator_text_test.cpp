// Captions without their accelerator marks.

#include "controls/accelerator_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case pairs a caption with the text expected once its accelerator marks are removed, and its
// name becomes the test's suffix through the lambda at the instantiation.
struct CaptionCase {
    const char* name;
    const char* caption;
    const char* plain;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class AcceleratorTextTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(AcceleratorTextTest, StripsMarks)
{
    EXPECT_EQ(captionWithoutAccelerators(QString::fromUtf8(GetParam().caption)), QString::fromUtf8(GetParam().plain));
}

// "&&" yields one "&" and a lone "&" is dropped, even at the end, so "&&&Go" reads as "&&" then
// "&G" and gives "&Go".
INSTANTIATE_TEST_SUITE_P(Captions, AcceleratorTextTest, ::testing::Values(
    CaptionCase{"single_mark", "&Close", "Close"},
    CaptionCase{"mark_inside", "E&xit", "Exit"},
    CaptionCase{"double_shows_one", "Save && Exit", "Save & Exit"},
    CaptionCase{"double_then_mark", "&&&Go", "&Go"},
    CaptionCase{"mark_at_end", "OK&", "OK"},
    CaptionCase{"no_marks", "OK", "OK"},
    CaptionCase{"empty", "", ""},
    CaptionCase{"only_doubles", "&&&&", "&&"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
