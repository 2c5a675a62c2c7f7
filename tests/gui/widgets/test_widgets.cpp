// Behaviour of the widgets as the desktop uses them, driven through the
// headless display and a scripted touch pointer.
#include <gtest/gtest.h>

#include <string>

#include "widget_harness.h"

using widget_test::centre;
using widget_test::EventCounter;
using widget_test::Harness;

namespace {

// googletest builds a new fixture for each test, so no test sees another's Harness. The active
// screen is fetched in SetUp, after the member h has been constructed.
class Widgets : public ::testing::Test {
protected:
    Harness h;
    lv_obj_t * scr = nullptr;
    void SetUp() override
    {
        scr = lv_screen_active();
        h.run(10);
    }
};

// Builds the options "00" to "23", one per line. There is no newline after the last, because the
// roller counts newlines and a trailing one would add an empty 25th option.
std::string hours_0_23()
{
    std::string s;
    for(int i = 0; i < 24; i++) {
        char b[4];
        snprintf(b, sizeof(b), "%02d", i);
        s += b;
        if(i < 23) s += "\n";
    }
    return s;
}

// ---------------------------------------------------------------- roller

struct RollerCase {
    // One selection: the index that is set, and the option index the roller must then report in
    // the given mode.
    lv_roller_mode_t mode;
    uint32_t set;
    uint32_t expected;
};

TEST_F(Widgets, RollerSelectedIndexArithmetic)
{
    // In infinite mode the reported index is the entry modulo 24, so 44 gives 20 and 24 gives 0.
    // The 7 copies hold 7 * 24 = 168 entries, so 100000 stops at entry 167, which is option 23.
    // Normal mode has a single copy and stops at 23.
    const RollerCase cases[] = {
        {LV_ROLLER_MODE_INFINITE, 44, 20},   // an index past the options: entry 44 of the repeated list
        {LV_ROLLER_MODE_INFINITE, 5, 5},
        {LV_ROLLER_MODE_INFINITE, 23, 23},
        {LV_ROLLER_MODE_INFINITE, 24, 0},
        {LV_ROLLER_MODE_INFINITE, 100000, 167 % 24}, // clamped to the last entry of the 7 copies
        {LV_ROLLER_MODE_NORMAL, 44, 23},     // clamped to the last option
        {LV_ROLLER_MODE_NORMAL, 7, 7},
    };
    std::string opts = hours_0_23();
    for(const auto & c : cases) {
        lv_obj_t * r = lv_roller_create(scr);
        lv_roller_set_options(r, opts.c_str(), c.mode);
        lv_roller_set_selected(r, c.set, LV_ANIM_OFF);
        EXPECT_EQ(lv_roller_get_selected(r), c.expected) << "mode " << c.mode << " set " << c.set;
        char buf[8];
        // The text is checked as well as the index; for these options it is the index in two
        // digits, so 5 must read "05".
        lv_roller_get_selected_str(r, buf, sizeof(buf));
        char want[8];
        snprintf(want, sizeof(want), "%02u", (unsigned)c.expected);
        EXPECT_STREQ(buf, want);
        // The count is that of the options given, not of the repeated entries in infinite mode.
        EXPECT_EQ(lv_roller_get_option_count(r), 24u);
        lv_obj_delete(r);
    }
}

TEST_F(Widgets, RollerDragSnapsToARowAndReportsTheChange)
{
    lv_obj_t * r = lv_roller_create(scr);
    lv_roller_set_options(r, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9", LV_ROLLER_MODE_INFINITE);
    lv_obj_set_size(r, 60, 110);
    lv_obj_center(r);
    lv_roller_set_selected(r, 3, LV_ANIM_OFF);
    EventCounter changed;
    changed.attach(r, LV_EVENT_VALUE_CHANGED);
    h.run(20);

    const lv_font_t * font = lv_obj_get_style_text_font(r, LV_PART_MAIN);
    int32_t row = lv_font_get_line_height(font) + lv_obj_get_style_text_line_space(r, LV_PART_MAIN);
    lv_point_t c = centre(r);
    // Drag up by two rows and a bit (68 px) and hold: the options move up,
    // later ones come to the middle; the option whose line holds the
    // roller's middle is taken: 5.
    h.press(c.x, c.y);
    for(int i = 1; i <= 5; i++) h.move(c.x, c.y - (2 * row + 4) * i / 5);
    h.run(200);
    h.release();
    EXPECT_EQ(lv_roller_get_selected(r), 5u);
    EXPECT_EQ(changed.count, 1);
    h.run(300);

    // From 0, three rows down (96 px) wraps round in infinite mode: 7
    lv_roller_set_selected(r, 0, LV_ANIM_OFF);
    h.press(c.x, c.y);
    for(int i = 1; i <= 5; i++) h.move(c.x, c.y + (3 * row) * i / 5);
    h.run(200);
    h.release();
    EXPECT_EQ(lv_roller_get_selected(r), 7u);
    EXPECT_EQ(changed.count, 2);
    h.run(300);

    // The same 68 px up at a steady 0.4 px/ms, lifted while still moving:
    // the throw carries the options on past the held drag's 5.
    lv_roller_set_selected(r, 3, LV_ANIM_OFF);
    h.press(c.x, c.y);
    for(int d = 2; d <= 2 * row + 4; d += 2) {
        Harness::pointer().point = {c.x, c.y - d};
        h.run(5);
    }
    h.release();
    EXPECT_GT(lv_roller_get_selected(r), 5u);
}

// A tap picks the line of the options' text under it, each line owning its
// text and the line space above it; a tap above the first line picks it. A
// tap that changes nothing is reported too.
TEST_F(Widgets, RollerTapPicksTheLineUnderIt)
{
    struct Case {
        lv_roller_mode_t mode;
        uint32_t selected;
        int32_t y;
        uint32_t picked;
    };
    // 60 x 110 in the middle of the screen: y 65..174, content from y 80 on,
    // 16 px lines 32 px apart; with 3 selected, line 3's text is at y 112..127.
    const Case cases[] = {
        {LV_ROLLER_MODE_NORMAL, 3, 65, 2},   {LV_ROLLER_MODE_NORMAL, 3, 96, 2},
        {LV_ROLLER_MODE_NORMAL, 3, 97, 3},   {LV_ROLLER_MODE_NORMAL, 3, 128, 3},
        {LV_ROLLER_MODE_NORMAL, 3, 129, 4},  {LV_ROLLER_MODE_NORMAL, 3, 160, 4},
        {LV_ROLLER_MODE_NORMAL, 3, 161, 5},  {LV_ROLLER_MODE_NORMAL, 3, 174, 5},
        {LV_ROLLER_MODE_NORMAL, 0, 65, 0},   {LV_ROLLER_MODE_NORMAL, 0, 128, 0},
        {LV_ROLLER_MODE_NORMAL, 0, 129, 1},  {LV_ROLLER_MODE_NORMAL, 9, 174, 9},
        {LV_ROLLER_MODE_INFINITE, 0, 96, 9}, {LV_ROLLER_MODE_INFINITE, 0, 97, 0},
        {LV_ROLLER_MODE_INFINITE, 9, 129, 0},
    };
    for(const Case & c : cases) {
        lv_obj_t * r = lv_roller_create(scr);
        lv_roller_set_options(r, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9", c.mode);
        lv_obj_set_size(r, 60, 110);
        lv_obj_center(r);
        lv_roller_set_selected(r, c.selected, LV_ANIM_OFF);
        EventCounter changed;
        changed.attach(r, LV_EVENT_VALUE_CHANGED);
        h.run(20);
        h.tap(160, c.y);
        h.run(300);
        EXPECT_EQ(lv_roller_get_selected(r), c.picked) << "mode " << c.mode << " from " << c.selected << " at y " << c.y;
        EXPECT_EQ(changed.count, 1);
        lv_obj_delete(r);
    }
}

// ---------------------------------------------------------- button matrix

const char * const kKeys[] = {"1", "2", "3", "+", "\n", "4", "5", "6", "-", ""};

// Makes the matrix the key tests share. In the map "\n" starts a new row and takes no index, and
// "" ends the list, so the keys are 0 to 3 above and 4 to 7 below. The matrix keeps a pointer to
// the map, which therefore has to outlive it. The layout is updated here so that key_point reads
// final coordinates.
lv_obj_t * keypad(lv_obj_t * scr)
{
    lv_obj_t * m = lv_buttonmatrix_create(scr);
    lv_buttonmatrix_set_map(m, kKeys);
    lv_obj_set_size(m, 240, 120);
    lv_obj_align(m, LV_ALIGN_TOP_LEFT, 0, 0);
    lv_obj_update_layout(m);
    return m;
}

// centre of key i of a 4 x 2 matrix laid over 240 x 120 (approximately)
lv_point_t key_point(lv_obj_t * m, uint32_t i)
{
    lv_area_t a;
    lv_obj_get_content_coords(m, &a);
    // The content area is cut into equal cells and the gaps between keys are ignored, which is
    // near enough to land inside a key. Were the area exactly 240 x 120 at the origin, key 6 would
    // be column 2, row 1, and its point (2 * 60 + 30, 60 + 30) = (150, 90).
    int32_t w = lv_area_get_width(&a) / 4;
    int32_t hh = lv_area_get_height(&a) / 2;
    return {a.x1 + w * (int32_t)(i % 4) + w / 2, a.y1 + hh * (int32_t)(i / 4) + hh / 2};
}

TEST_F(Widgets, ButtonMatrixMapTextsAndSelection)
{
    lv_obj_t * m = keypad(scr);
    EXPECT_STREQ(lv_buttonmatrix_get_button_text(m, 0), "1");
    // The row break between "+" and "4" is skipped in the numbering, so "4" has index 4 although
    // it is entry 5 of the map.
    EXPECT_STREQ(lv_buttonmatrix_get_button_text(m, 4), "4");
    EXPECT_STREQ(lv_buttonmatrix_get_button_text(m, 7), "-");
    // Eight keys end at index 7; an index past them yields null, not an empty string.
    EXPECT_EQ(lv_buttonmatrix_get_button_text(m, 8), nullptr);
    EXPECT_EQ(lv_buttonmatrix_get_selected_button(m), (uint32_t)LV_BUTTONMATRIX_BUTTON_NONE);
    lv_point_t p = key_point(m, 6);
    h.tap(p.x, p.y);
    // The selection outlives the release, so it can still be read after the tap.
    EXPECT_EQ(lv_buttonmatrix_get_selected_button(m), 6u);
}

// Whether the keys have the no-repeat flag, and whether holding one must then report exactly one
// change or several.
struct HoldCase {
    bool no_repeat;
    bool expect_one;
};

TEST_F(Widgets, ButtonMatrixHeldKeyRepeatsUnlessNoRepeat)
{
    const HoldCase cases[] = {{true, true}, {false, false}};
    for(const auto & c : cases) {
        lv_obj_t * m = keypad(scr);
        if(c.no_repeat) lv_buttonmatrix_set_button_ctrl_all(m, LV_BUTTONMATRIX_CTRL_NO_REPEAT);
        EventCounter changed;
        changed.attach(m, LV_EVENT_VALUE_CHANGED);
        lv_point_t p = key_point(m, 1);
        h.press(p.x, p.y);
        // Two seconds are long enough for the long press to begin and to repeat several times.
        h.run(2000);
        h.release();
        if(c.expect_one) EXPECT_EQ(changed.count, 1);
        else EXPECT_GT(changed.count, 1);
        // The matrix is deleted while the counter attached to it is still in scope, and the next
        // case starts on an empty screen.
        lv_obj_delete(m);
    }
}

TEST_F(Widgets, ButtonMatrixHiddenKeyCannotBeHit)
{
    lv_obj_t * m = keypad(scr);
    lv_buttonmatrix_set_button_ctrl(m, 2, LV_BUTTONMATRIX_CTRL_HIDDEN);
    EventCounter changed;
    changed.attach(m, LV_EVENT_VALUE_CHANGED);
    lv_point_t p = key_point(m, 2);
    h.tap(p.x, p.y);
    // The tap must neither report a change nor alter the selection, which is still unset because
    // no key has been hit before.
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(lv_buttonmatrix_get_selected_button(m), (uint32_t)LV_BUTTONMATRIX_BUTTON_NONE);
    // the key beside it still works
    p = key_point(m, 3);
    h.tap(p.x, p.y);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(lv_buttonmatrix_get_selected_button(m), 3u);
}

TEST_F(Widgets, ButtonMatrixOneCheckedKeepsOneKeyChecked)
{
    lv_obj_t * m = keypad(scr);
    // The keys have to be checkable first, since a tap does not toggle a key without that flag.
    lv_buttonmatrix_set_button_ctrl_all(m, LV_BUTTONMATRIX_CTRL_CHECKABLE);
    lv_buttonmatrix_set_one_checked(m, true);
    lv_point_t p = key_point(m, 0);
    h.tap(p.x, p.y);
    p = key_point(m, 5);
    h.tap(p.x, p.y);
    // Checking key 5 has to clear key 0, the one checked by the tap before.
    EXPECT_FALSE(lv_buttonmatrix_has_button_ctrl(m, 0, LV_BUTTONMATRIX_CTRL_CHECKED));
    EXPECT_TRUE(lv_buttonmatrix_has_button_ctrl(m, 5, LV_BUTTONMATRIX_CTRL_CHECKED));
    h.tap(p.x, p.y); // a checked key stays checked
    EXPECT_TRUE(lv_buttonmatrix_has_button_ctrl(m, 5, LV_BUTTONMATRIX_CTRL_CHECKED));
}

// Runs for each draw task the matrix adds, before the task is drawn, so changes to its descriptor
// show on the screen. For the items part id1 is the index of the key; other parts are left alone.
void paint_key_5(lv_event_t * e)
{
    lv_draw_task_t * t = lv_event_get_draw_task(e);
    lv_draw_dsc_base_t * base = static_cast<lv_draw_dsc_base_t *>(lv_draw_task_get_draw_dsc(t));
    if(base->part != LV_PART_ITEMS) return;
    // The getter returns null when the task is not a fill, and the label getter below does
    // likewise, so one handler can take tasks of either kind.
    lv_draw_fill_dsc_t * fill = lv_draw_task_get_fill_dsc(t);
    if(fill && base->id1 == 5) {
        fill->color = lv_color_hex(0x20C040);
        fill->opa = LV_OPA_COVER;
        fill->radius = 0;
    }
    lv_draw_label_dsc_t * label = lv_draw_task_get_label_dsc(t);
    if(label && base->id1 == 5) label->opa = LV_OPA_TRANSP; // keep the centre pixel plain
}

TEST_F(Widgets, ButtonMatrixDrawTaskHandlerColoursItsKey)
{
    lv_obj_t * m = keypad(scr);
    // Without this flag the object sends no draw task events and the handler would not run.
    lv_obj_add_flag(m, LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS);
    lv_obj_add_event_cb(m, paint_key_5, LV_EVENT_DRAW_TASK_ADDED, nullptr);
    lv_point_t p5 = key_point(m, 5);
    lv_point_t p6 = key_point(m, 6);
    EXPECT_EQ(h.pixel(p5.x, p5.y), Harness::rgb565(0x20C040));
    // The neighbouring key must keep its own colour, which shows that the handler changed one key
    // and not the whole matrix.
    EXPECT_NE(h.pixel(p6.x, p6.y), Harness::rgb565(0x20C040));
}

// Carries the font from the event callback to the test. The callback gets no user data, so the
// result goes through this variable, which holds the font of the last label drawn.
const lv_font_t * g_key_font = nullptr;

void record_key_font(lv_event_t * e)
{
    lv_draw_label_dsc_t * label = lv_draw_task_get_label_dsc(lv_event_get_draw_task(e));
    if(label) g_key_font = label->font;
}

TEST_F(Widgets, ButtonMatrixKeysUseTheMatrixFont)
{
    // the keypad's font is set on the matrix; its keys (the items part) take it
    lv_obj_t * m = keypad(scr);
    lv_obj_set_style_text_font(m, &lv_font_montserrat_24, 0);
    lv_obj_add_flag(m, LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS);
    lv_obj_add_event_cb(m, record_key_font, LV_EVENT_DRAW_TASK_ADDED, nullptr);
    // Cleared just before the drawing, so a value from an earlier frame cannot satisfy the check.
    g_key_font = nullptr;
    // The pixel itself does not matter; reading it makes the screen draw, and that runs the
    // callback.
    h.pixel(0, 0);
    EXPECT_EQ(g_key_font, &lv_font_montserrat_24);
}

// ---------------------------------------------------------------- text area

TEST_F(Widgets, TextAreaCountsCharactersNotBytes)
{
    lv_obj_t * ta = lv_textarea_create(scr);
    lv_textarea_set_max_length(ta, 5);
    // The literal is split after \x97 because a hex escape takes all hex digits that follow it,
    // and "45678" would become part of it.
    lv_textarea_add_text(ta, "12\xC3\x97" "45678"); // "12×45678"
    // Five characters fit: 1, 2, ×, 4 and 5. They take six bytes, so a limit counted in bytes
    // would have dropped the 5.
    EXPECT_STREQ(lv_textarea_get_text(ta), "12\xC3\x97" "45");
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 5u);
    // The text is full, so this character is dropped and nothing already there is pushed out.
    lv_textarea_add_text(ta, "9");
    EXPECT_STREQ(lv_textarea_get_text(ta), "12\xC3\x97" "45");

    lv_textarea_delete_char(ta);
    lv_textarea_delete_char(ta);
    EXPECT_STREQ(lv_textarea_get_text(ta), "12\xC3\x97");
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 3u);
    lv_textarea_delete_char(ta); // the two bytes of "×" go at once
    EXPECT_STREQ(lv_textarea_get_text(ta), "12");

    // The cursor now stands between "1" and "2"; the insertion goes there and moves it on by one
    // character, to 2, although "÷" has two bytes.
    lv_textarea_set_cursor_pos(ta, 1);
    lv_textarea_add_text(ta, "\xC3\xB7"); // "÷"
    EXPECT_STREQ(lv_textarea_get_text(ta), "1\xC3\xB7" "2");
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 2u);
    // Only the two characters before the cursor can go. The other 18 calls find the cursor at 0
    // and change nothing, and the "2" behind it stays.
    for(int i = 0; i < 20; i++) lv_textarea_delete_char(ta);
    EXPECT_STREQ(lv_textarea_get_text(ta), "2");
    EXPECT_EQ(lv_textarea_get_cursor_pos(ta), 0u);
}

TEST_F(Widgets, TextAreaCursorShowsOnlyWhenFocusedAndBlinks)
{
    lv_obj_t * ta = lv_textarea_create(scr);
    lv_obj_set_size(ta, 100, 60);
    lv_obj_align(ta, LV_ALIGN_TOP_LEFT, 0, 0);
    // Black ground, white text and no border leave the cursor as the only thing that can light a
    // pixel, and the padding of 4 fixes its place.
    lv_obj_set_style_bg_color(ta, lv_color_black(), 0);
    lv_obj_set_style_bg_opa(ta, LV_OPA_COVER, 0);
    lv_obj_set_style_border_width(ta, 0, 0);
    lv_obj_set_style_text_color(ta, lv_color_white(), 0);
    lv_obj_set_style_pad_all(ta, 4, 0);
    // the cursor at the start of an empty text: a bar from (4, 4) down
    auto bar_lit = [&]() {
        // Looks at a small patch around the bar's left edge and takes any pixel that is not black
        // as lit, so neither the exact width nor the blending of the bar matters.
        for(int y = 5; y < 12; y++) {
            for(int x = 3; x <= 6; x++) {
                if(h.pixel(x, y) != Harness::rgb565(0x000000)) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(bar_lit());
    lv_obj_add_state(ta, LV_STATE_FOCUSED);
    EXPECT_TRUE(bar_lit());
    // the theme's cursor blinks: 400 ms on, 400 ms off
    h.run(300);
    EXPECT_TRUE(bar_lit());
    h.run(200);
    EXPECT_FALSE(bar_lit()) << "off at 500 ms";
    h.run(400);
    EXPECT_TRUE(bar_lit()) << "on again at 900 ms";
    // This is 1300 ms after the focus, or 500 ms into the second 800 ms cycle, so the cursor is in
    // its off half.
    h.run(400);
    EXPECT_FALSE(bar_lit());
    // The text is empty and the cursor is already at 0; setting the position still starts the
    // blink afresh with the cursor on.
    lv_textarea_set_cursor_pos(ta, 0);
    EXPECT_TRUE(bar_lit()) << "a moved cursor shows at once";
    // unfocused, it neither shows nor blinks
    lv_obj_remove_state(ta, LV_STATE_FOCUSED);
    EXPECT_FALSE(bar_lit());
    // A null callback matches any animation of the text area, so this shows that none is left
    // running on it.
    EXPECT_EQ(lv_anim_get(ta, nullptr), nullptr);
}

// ------------------------------------------------------------ message box

TEST_F(Widgets, ModalMessageBoxBlocksTouchesBeneathAndClosesFromItsButton)
{
    lv_obj_t * below = lv_button_create(scr);
    lv_obj_set_size(below, 320, 240);
    lv_obj_center(below);
    EventCounter clicked;
    clicked.attach(below, LV_EVENT_CLICKED);
    h.run(40); // a press finds what the last layout placed
    h.tap(10, 10);
    // Shows that a tap at this point does reach the button; without it the unchanged count further
    // down would prove nothing.
    ASSERT_EQ(clicked.count, 1);

    // With no parent the box is modal: it is put on a backdrop on the top layer. That backdrop is
    // the single child counted below.
    lv_obj_t * mbox = lv_msgbox_create(nullptr);
    lv_msgbox_add_title(mbox, "Note");
    lv_msgbox_add_text(mbox, "Time set success.");
    lv_obj_t * close = lv_msgbox_add_close_button(mbox);
    EXPECT_EQ(lv_obj_get_child_count(lv_layer_top()), 1u);
    h.run(40); // laid out by the next refresh
    h.tap(10, 10); // outside the box, on the backdrop
    EXPECT_EQ(clicked.count, 1);

    lv_point_t c = centre(close);
    h.tap(c.x, c.y);
    h.run(20);
    // The backdrop must go with the box; if it stayed behind, it would still catch the tap that
    // follows.
    EXPECT_EQ(lv_obj_get_child_count(lv_layer_top()), 0u);
    h.tap(10, 10);
    EXPECT_EQ(clicked.count, 2);
}

TEST_F(Widgets, MessageBoxCloseRemovesBoxAndBackdrop)
{
    lv_obj_t * mbox = lv_msgbox_create(nullptr);
    lv_msgbox_add_text(mbox, "x");
    lv_msgbox_close(mbox);
    // No time is run between the close and this check, so the removal has to be complete when the
    // call returns.
    EXPECT_EQ(lv_obj_get_child_count(lv_layer_top()), 0u);
}

// ------------------------------------------------------- switch and slider

TEST_F(Widgets, SwitchClickTogglesCheckedAndReports)
{
    lv_obj_t * sw = lv_switch_create(scr);
    lv_obj_set_size(sw, 50, 25);
    lv_obj_center(sw);
    EventCounter changed;
    changed.attach(sw, LV_EVENT_VALUE_CHANGED);
    lv_point_t c = centre(sw);
    h.tap(c.x, c.y);
    EXPECT_TRUE(lv_obj_has_state(sw, LV_STATE_CHECKED));
    EXPECT_EQ(changed.count, 1);
    h.tap(c.x, c.y);
    EXPECT_FALSE(lv_obj_has_state(sw, LV_STATE_CHECKED));
    // Switching off reports a change just as switching on does.
    EXPECT_EQ(changed.count, 2);
}

// The slider's size, the finger's place as a fraction of its width and height, and the value
// expected there in a range of 0 to 100.
struct SliderCase {
    int32_t w, h;
    double frac_x, frac_y; // where along the slider the finger is
    int32_t expected;
};

TEST_F(Widgets, BarShowsItsValueAsAShareOfTheTrack)
{
    lv_obj_t * bar = lv_bar_create(scr);
    lv_obj_set_size(bar, 200, 20);
    lv_obj_center(bar);
    // A range of 200 units over a track of 200 pixels makes one unit one pixel, which gives the
    // offsets used below.
    lv_bar_set_range(bar, -50, 150);
    // A value past the range is clamped to its end, here from 250 to 150.
    lv_bar_set_value(bar, 250, LV_ANIM_OFF);
    EXPECT_EQ(lv_bar_get_value(bar), 150);
    lv_bar_set_value(bar, 50, LV_ANIM_OFF);
    EXPECT_EQ(lv_bar_get_start_value(bar), -50);
    lv_obj_update_layout(bar);
    lv_area_t a;
    lv_obj_get_coords(bar, &a);
    int32_t y = (a.y1 + a.y2) / 2;
    uint16_t indicator = Harness::rgb565(0x2196F3); // the theme's primary colour
    // The value 50 lies 100 units above the minimum, so the indicator takes the first 100 pixels:
    // offset 50 is inside it and offset 150 is not.
    EXPECT_EQ(h.pixel(a.x1 + 50, y), indicator);
    EXPECT_NE(h.pixel(a.x1 + 150, y), indicator);
    // range mode: the indicator starts at the start value
    lv_bar_set_mode(bar, LV_BAR_MODE_RANGE);
    lv_bar_set_start_value(bar, 0, LV_ANIM_OFF);
    // With the start value at 0 the indicator runs from offset 50 to 100, which leaves offset 20
    // bare and covers 75.
    EXPECT_NE(h.pixel(a.x1 + 20, y), indicator);
    EXPECT_EQ(h.pixel(a.x1 + 75, y), indicator);
}

/* The indicator's end along the bar's middle row: the last pixel in the
 * indicator's colour, or one left of the bar when there is none. */
int32_t indicator_end(Harness & h, lv_obj_t * bar)
{
    lv_area_t a;
    lv_obj_get_coords(bar, &a);
    const std::vector<uint16_t> & px = h.render();
    // With no pixel in the indicator's colour, end keeps this starting value; for a bar at x = 10
    // that is 9.
    int32_t y = (a.y1 + a.y2) / 2, end = a.x1 - 1;
    for(int32_t x = a.x1; x <= a.x2; x++)
        if(px[y * Harness::kW + x] == Harness::rgb565(0x2196F3)) end = x;
    return end;
}

TEST_F(Widgets, BarMovesToANewValueOverItsAnimationDuration)
{
    lv_obj_t * bar = lv_bar_create(scr);
    lv_obj_set_size(bar, 200, 20);
    lv_obj_set_pos(bar, 10, 10);
    lv_obj_set_style_radius(bar, 0, LV_PART_INDICATOR);
    lv_obj_set_style_anim_duration(bar, 200, 0);
    lv_obj_update_layout(bar);
    EXPECT_EQ(indicator_end(h, bar), 9);

    lv_bar_set_value(bar, 100, LV_ANIM_ON);
    EXPECT_EQ(lv_bar_get_value(bar), 100) << "the value is the new one at once";
    h.run(100);
    EXPECT_NEAR(indicator_end(h, bar), 10 + 100, 6) << "half way after half the time";
    h.run(150);
    EXPECT_EQ(indicator_end(h, bar), 209);

    // a new value while moving sets out from where the last one was heading
    lv_bar_set_value(bar, 0, LV_ANIM_ON);
    h.run(100);
    lv_bar_set_value(bar, 50, LV_ANIM_ON);
    EXPECT_EQ(indicator_end(h, bar), 9);
    h.run(100);
    EXPECT_NEAR(indicator_end(h, bar), 10 + 50, 6);
    h.run(150);
    EXPECT_EQ(indicator_end(h, bar), 110) << "a value's indicator ends one pixel past its share";

    // without animation, or once the bar is gone, nothing moves any more
    lv_bar_set_value(bar, 80, LV_ANIM_ON);
    lv_bar_set_value(bar, 20, LV_ANIM_OFF);
    EXPECT_EQ(indicator_end(h, bar), 50);
    lv_bar_set_value(bar, 90, LV_ANIM_ON);
    uint16_t running = lv_anim_count_running();
    lv_obj_delete(bar);
    EXPECT_EQ(lv_anim_count_running(), running - 1) << "the deleted bar's move goes with it";
    h.run(250);
}

TEST_F(Widgets, BarIndicatorStaysInsideTheRoundedBackground)
{
    // a square-cornered indicator at the start of a pill-shaped bar
    lv_obj_t * bar = lv_bar_create(scr);
    lv_obj_set_size(bar, 200, 20);
    lv_obj_set_pos(bar, 10, 10);
    lv_obj_set_style_radius(bar, 10, 0);
    lv_obj_set_style_radius(bar, 0, LV_PART_INDICATOR);
    // Five units are 10 pixels, so the indicator covers x = 10 to 19, all within the bar's rounded
    // end of radius 10.
    lv_bar_set_value(bar, 5, LV_ANIM_OFF);
    lv_obj_update_layout(bar);
    uint16_t indicator = Harness::rgb565(0x2196F3);
    const std::vector<uint16_t> & px = h.render();
    auto at = [&](int32_t x, int32_t y) { return px[y * Harness::kW + x]; };
    EXPECT_EQ(at(12, 20), indicator) << "the middle of the left end";
    EXPECT_NE(at(10, 10), indicator) << "the corner, outside the background's rounding";
    EXPECT_NE(at(10, 29), indicator);
    EXPECT_EQ(at(18, 20), indicator);
    // once past the rounded end, the corners are the indicator's own again
    lv_bar_set_value(bar, 50, LV_ANIM_OFF);
    const std::vector<uint16_t> & px2 = h.render();
    // At 50 the indicator reaches x = 109, so column 105 is near its right end and far from the
    // rounding on the left. Rows 10 and 29 are the bar's first and last.
    EXPECT_EQ(px2[10 * Harness::kW + 105], indicator);
    EXPECT_EQ(px2[29 * Harness::kW + 105], indicator);
}

TEST_F(Widgets, SliderFollowsTheFingerVerticallyWhenTall)
{
    const SliderCase cases[] = {
        {50, 150, 0.5, 0.0, 100},  // vertical: the top is the maximum
        {50, 150, 0.5, 1.0, 0},
        {50, 150, 0.5, 0.25, 75},
        {240, 15, 0.0, 0.5, 0},    // horizontal: the left is the minimum
        {240, 15, 0.75, 0.5, 75},
    };
    for(const auto & c : cases) {
        lv_obj_t * s = lv_slider_create(scr);
        lv_slider_set_range(s, 0, 100);
        lv_obj_set_size(s, c.w, c.h);
        lv_obj_center(s);
        lv_obj_update_layout(s);
        lv_area_t a;
        lv_obj_get_coords(s, &a);
        EventCounter changed;
        changed.attach(s, LV_EVENT_VALUE_CHANGED);
        // The value starts at 50, away from the expected ones, so the drag has to change it in
        // each case.
        lv_slider_set_value(s, 50, LV_ANIM_OFF);
        EXPECT_EQ(changed.count, 0) << "setting the value is not a user change";
        // The fraction is taken of the size less one, so that 1.0 is the last pixel inside the
        // slider. For a height of 150, 0.25 gives row 37 of 0 to 149, which is about 75 counted
        // from the bottom.
        int32_t x = a.x1 + (int32_t)(c.frac_x * (lv_area_get_width(&a) - 1));
        int32_t y = a.y1 + (int32_t)(c.frac_y * (lv_area_get_height(&a) - 1));
        // The press lands in the middle of the longer side and the move then goes to the target,
        // so the value comes from a drag and not just from the first touch.
        h.press(lv_area_get_width(&a) > lv_area_get_height(&a) ? a.x1 + lv_area_get_width(&a) / 2 : x,
                lv_area_get_width(&a) > lv_area_get_height(&a) ? y : a.y1 + lv_area_get_height(&a) / 2);
        h.move(x, y);
        // This has to be asked before the release, which ends the drag.
        EXPECT_TRUE(lv_slider_is_dragged(s));
        h.release();
        EXPECT_NEAR(lv_slider_get_value(s), c.expected, 1) << c.w << "x" << c.h;
        EXPECT_GE(changed.count, 1);
        lv_obj_delete(s);
    }
}

// --------------------------------------------------------------- calendar

TEST_F(Widgets, ChineseCalendarShowsLunarNamesInTheCells)
{
    lv_obj_t * cal = lv_calendar_create(scr);
    lv_obj_set_size(cal, 320, 320);
    lv_calendar_set_today_date(cal, 2025, 1, 21);
    lv_calendar_set_showed_date(cal, 2025, 1);
    lv_calendar_set_chinese_mode(cal, true);
    lv_obj_t * m = lv_calendar_get_btnmatrix(cal);
    // January 2025 starts on a Wednesday: day d is button 7 + 3 + d - 1
    auto cell = [&](int day) { return std::string(lv_buttonmatrix_get_button_text(m, 7 + 3 + day - 1)); };
    // This is also the first day of a lunar month; the festival's name takes precedence over the
    // month's.
    EXPECT_EQ(cell(29), "29\n\xE6\x98\xA5\xE8\x8A\x82");       // 春节, the lunar new year
    EXPECT_EQ(cell(28), "28\n\xE9\x99\xA4\xE5\xA4\x95");       // 除夕
    EXPECT_EQ(cell(1), "1\n\xE5\x85\x83\xE6\x97\xA6");         // 元旦
    EXPECT_EQ(cell(30), "30\n\xE5\x88\x9D\xE4\xBA\x8C");       // 初二
    EXPECT_EQ(cell(2), "2\n\xE5\x88\x9D\xE4\xB8\x89");         // 初三
    // The calendar marks today with a custom flag, here on button 30 for the 21st. Days outside
    // the shown month are disabled instead.
    EXPECT_TRUE(lv_buttonmatrix_has_button_ctrl(m, 7 + 3 + 21 - 1, LV_BUTTONMATRIX_CTRL_CUSTOM_1)); // today
    EXPECT_TRUE(lv_buttonmatrix_has_button_ctrl(m, 7 + 0, LV_BUTTONMATRIX_CTRL_DISABLED)); // 29 December
}

// The calendar's own festival and month names: a month's first day is named
// after the month (the eleventh "十一月"), festivals are the calendar's list.
TEST_F(Widgets, ChineseCalendarNamesFestivalsAndMonths)
{
    struct Case {
        uint16_t y;
        uint8_t m, d;
        const char * name;
    } cases[] = {
        {2025, 3, 15, "\xE6\xB6\x88\xE8\xB4\xB9\xE8\x8A\x82"},             // 消费节
        {2025, 12, 20, "\xE5\x8D\x81\xE4\xB8\x80\xE6\x9C\x88"},            // 十一月: lunar 11/1
        {2025, 10, 1, "\xE5\x88\x9D\xE5\x8D\x81"},                         // 初十: no 国庆节
        {2025, 12, 25, "\xE5\x88\x9D\xE5\x85\xAD"},                        // 初六: no 圣诞节
        {2025, 1, 22, "\xE5\xBB\xBF\xE4\xB8\x89"},                         // 廿三: no 小年
        {2025, 3, 1, "\xE5\x88\x9D\xE4\xBA\x8C"},                          // 初二: no 龙抬头
        {2025, 1, 7, "\xE8\x85\x8A\xE5\x85\xAB\xE8\x8A\x82"},              // 腊八节
    };
    for(const Case & c : cases) {
        lv_calendar_date_t g = {c.y, static_cast<int8_t>(c.m), static_cast<int8_t>(c.d)};
        const char * name = lv_calendar_get_day_name(&g);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name) << c.y << "-" << int(c.m) << "-" << int(c.d);
    }
}

// A 320 x 240 calendar showing the month, with a drop-down header.
lv_obj_t * calendar_with_header(lv_obj_t * scr, uint32_t year, uint32_t month)
{
    lv_obj_t * cal = lv_calendar_create(scr);
    lv_obj_set_size(cal, 320, 240);
    lv_calendar_set_showed_date(cal, year, month);
    lv_calendar_header_dropdown_create(cal);
    return cal;
}

std::string selected_str(lv_obj_t * dropdown)
{
    char buf[8];
    lv_dropdown_get_selected_str(dropdown, buf, sizeof(buf));
    return buf;
}

TEST_F(Widgets, CalendarHeaderDropdownsChangeTheShownMonth)
{
    lv_obj_t * cal = calendar_with_header(scr, 2025, 3);
    lv_obj_t * header = lv_obj_get_child(cal, 0);
    lv_obj_t * year_dd = lv_obj_get_child(header, 0);
    lv_obj_t * month_dd = lv_obj_get_child(header, 1);
    EXPECT_EQ(selected_str(year_dd), "2025");
    EXPECT_EQ(lv_dropdown_get_selected(month_dd), 2u);

    h.run(20);
    lv_point_t c = centre(month_dd);
    h.tap(c.x, c.y); // open the month list
    lv_obj_t * list = lv_dropdown_get_list(month_dd);
    ASSERT_NE(list, nullptr);
    lv_obj_update_layout(list);
    // the options are the lines of the list's label, which scrolls with the list
    lv_area_t la;
    lv_obj_get_coords(lv_obj_get_child(list, 0), &la);
    const lv_font_t * font = lv_obj_get_style_text_font(list, LV_PART_MAIN);
    int32_t row = lv_font_get_line_height(font) + lv_obj_get_style_text_line_space(list, LV_PART_MAIN);
    h.tap(la.x1 + 10, la.y1 + row * 4 + lv_font_get_line_height(font) / 2); // "05"
    h.run(20);
    EXPECT_EQ(lv_calendar_get_showed_date(cal)->month, 5);
    EXPECT_EQ(lv_calendar_get_showed_date(cal)->year, 2025);
    EXPECT_FALSE(lv_dropdown_is_open(month_dd));

    lv_calendar_set_showed_date(cal, 1999, 12);
    EXPECT_EQ(selected_str(year_dd), "1999");
    EXPECT_EQ(lv_dropdown_get_selected(month_dd), 11u);
}

TEST_F(Widgets, CalendarHeaderYearListIsCopiedAndFollowsTheNextShownDate)
{
    lv_obj_t * cal = calendar_with_header(scr, 2026, 3);
    lv_obj_t * year_dd = lv_obj_get_child(lv_obj_get_child(cal, 0), 0);
    // The default years run 2025 down to 1901: a later year wraps to the last row.
    EXPECT_EQ(lv_dropdown_get_option_count(year_dd), 125u);
    EXPECT_EQ(selected_str(year_dd), "1901");

    char list[] = "2030\n2029\n2028\n2027\n2026\n2025";
    lv_calendar_header_dropdown_set_year_list(cal, list);
    list[3] = '9'; // the drop-down keeps its own copy
    EXPECT_STREQ(lv_dropdown_get_options(year_dd), "2030\n2029\n2028\n2027\n2026\n2025");
    EXPECT_EQ(lv_dropdown_get_selected(year_dd), 0u); // until the calendar shows a date
    lv_calendar_set_showed_date(cal, 2026, 3);
    EXPECT_EQ(selected_str(year_dd), "2026");

    // Picking a row shows the year that many below the list's first one.
    lv_dropdown_set_selected(year_dd, 1);
    lv_obj_send_event(year_dd, LV_EVENT_VALUE_CHANGED, NULL);
    EXPECT_EQ(lv_calendar_get_showed_date(cal)->year, 2029);
    EXPECT_EQ(lv_calendar_get_showed_date(cal)->month, 3);
}

// ----------------------------------------------------------------- canvas

TEST_F(Widgets, CanvasLinesThroughALayer)
{
    // RGB565 takes two bytes a pixel. The canvas draws in this buffer and does not copy it, and
    // the buffer is static because the canvas is still on the screen when the test function
    // returns.
    static uint8_t buf[320 * 240 * 2];
    lv_obj_t * canvas = lv_canvas_create(scr);
    lv_canvas_set_buffer(canvas, buf, 320, 240, LV_COLOR_FORMAT_RGB565);
    lv_canvas_fill_bg(canvas, lv_color_white(), LV_OPA_COVER);
    EXPECT_EQ(lv_canvas_get_px(canvas, 100, 100).red, 255);

    lv_layer_t layer;
    // The line has to be drawn between this call and lv_canvas_finish_layer, which completes the
    // drawing into the buffer; the pixels are read only after that.
    lv_canvas_init_layer(canvas, &layer);
    lv_draw_line_dsc_t d;
    lv_draw_line_dsc_init(&d);
    d.color = lv_color_black();
    d.width = 5;
    d.round_start = 1;
    d.round_end = 1;
    d.p1.x = 50;
    d.p1.y = 120;
    d.p2.x = 250;
    d.p2.y = 120;
    lv_draw_line(&layer, &d);
    lv_canvas_finish_layer(canvas, &layer);

    // A width of 5 around y = 120 inks about rows 118 to 122, so row 130 must still be the white
    // background.
    lv_color32_t on = lv_canvas_get_px(canvas, 150, 120);
    EXPECT_LT(on.red, 40);
    lv_color32_t off = lv_canvas_get_px(canvas, 150, 130);
    EXPECT_EQ(off.red, 255);
    // round cap: just past the end on the line's axis is still inked, the corner is not
    EXPECT_LT(lv_canvas_get_px(canvas, 251, 120).red, 128);
    // The cap is a half circle of radius 2.5 about (250, 120). The point (252, 123) is about 3.6
    // away and stays white, while (251, 120) is only 1 away.
    EXPECT_EQ(lv_canvas_get_px(canvas, 252, 123).red, 255);
}

}  // namespace
