// Line wrapping with long words allowed to break (built with
// LV_TXT_LINE_BREAK_LONG_LEN 12, PRE_MIN_LEN 3 and POST_MIN_LEN 3): a word
// of 12 letters or more that does not fit is cut where it stops fitting,
// keeping at least 3 of its letters on the line and moving at least 3.
#include "../text_cases.h"

#include <gtest/gtest.h>

static_assert(LV_TXT_LINE_BREAK_LONG_LEN == 12 && LV_TXT_LINE_BREAK_LONG_PRE_MIN_LEN == 3 &&
                  LV_TXT_LINE_BREAK_LONG_POST_MIN_LEN == 3,
              "built with the long-word settings these cases assume");

using lvtest::WrapCase;

TEST(TextWrapLongWords, LongWordsBreakInsideShortOnesMoveWhole)
{
    const lv_font_t f = lvtest::mono_font();
    const WrapCase cases[] = {
        /* cut where it stops fitting */
        {"ab abcdefghijklmnop", 100, 0, LV_TEXT_FLAG_NONE, {"ab abcdefg", "hijklmnop"}},
        /* at least 3 letters move on */
        {"ab abcdefghijkl", 140, 0, LV_TEXT_FLAG_NONE, {"ab abcdefghi", "jkl"}},
        /* fewer than 3 letters would stay: the word moves, then is cut as a first word */
        {"abcdefgh abcdefghijklmn", 100, 0, LV_TEXT_FLAG_NONE, {"abcdefgh ", "abcdefghij", "klmn"}},
        /* a word shorter than 12 letters moves whole */
        {"ab abcdefghi", 60, 0, LV_TEXT_FLAG_NONE, {"ab ", "abcdef", "ghi"}},
    };
    for(const WrapCase & c : cases) EXPECT_EQ(lvtest::wrap(&f, c), c.lines) << '"' << c.text << "\" in " << c.width << " px";
}
