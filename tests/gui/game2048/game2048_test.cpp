// 2048: the moves in all four directions with their merges and scores, new
// tiles, the full board, tiles past 2048, and the page: swipes, the long
// presses of Restart and Back, and the tiles' colours.
#include <array>
#include <string>

#include "page_fixture.h"
#include "ui_Game2048Page/app_Game2048Page.h"
#include "ui_Game2048Page/ui_Game2048Page.h"

namespace {

using page_test::PageFixture;
using widget_test::Harness;

using Board = std::array<uint16_t, GAME_2048_CELLS>;
using Line = std::array<uint32_t, 4>;  // tile values from the wall outwards, 0 empty

// Gives the power of two that the board stores for a tile value: 8 is halved three times, so it
// becomes 3. Both 0 and 1 give 0, the empty cell, so the zeros in a Line need no special case.
uint16_t exponent(uint32_t value) {
  uint16_t e = 0;
  while (value > 1) value >>= 1, ++e;
  return e;
}

enum Dir { kLeft, kRight, kUp, kDown };

// Cell of position i (0 at the wall) of line l for a swipe in `d`.
int cell(Dir d, int l, int i) {
  // The wall is the side the tiles move towards, so l picks a row for left and right and a column
  // for up and down. With l = 1 and i = 0, right gives 4 + 3 = 7, the end of the second row, and
  // down gives 12 + 1 = 13, the foot of the second column.
  switch (d) {
    case kLeft: return l * 4 + i;
    case kRight: return l * 4 + 3 - i;
    case kUp: return i * 4 + l;
    default: return (3 - i) * 4 + l;
  }
}

// Returns the move's own result, 1 if the board changed and 0 if not. The moves work on the board
// in place and add no new tile, which is why the tests can compare whole boards afterwards.
uint8_t do_move(Dir d, uint16_t *score, uint16_t *board) {
  switch (d) {
    case kLeft: return move_left(score, board);
    case kRight: return move_right(score, board);
    case kUp: return move_up(score, board);
    default: return move_down(score, board);
  }
}

const char *name(Dir d) { return d == kLeft ? "left" : d == kRight ? "right" : d == kUp ? "up" : "down"; }

// One line before and after a move, in tile values rather than exponents. `gain` is what a single
// such line adds to the score, and `moved` is also true for a slide without a merge, where the
// gain is 0.
struct LineCase {
  Line before, after;
  uint16_t gain;
  bool moved;
};

// A merge scores half of the new tile: 4, 2, 2 makes a 4 for 2 points and then an 8 for 4,
// together 6. The order of merging matters: 2, 2, 2 keeps the tile at the wall and joins the other
// two, and 2, 2, 4 stops at 4, 4, while 0, 4, 4, 8 runs on to 16.
const LineCase kLines[] = {
    {{2, 2, 2, 0}, {2, 4, 0, 0}, 2, true},
    {{4, 2, 2, 0}, {8, 0, 0, 0}, 6, true},  // a merged tile merges again
    {{2, 2, 4, 0}, {4, 4, 0, 0}, 2, true},
    {{2, 2, 2, 2}, {4, 4, 0, 0}, 4, true},
    {{0, 0, 0, 2}, {2, 0, 0, 0}, 0, true},
    {{0, 2, 0, 4}, {2, 4, 0, 0}, 0, true},
    {{2, 0, 2, 0}, {4, 0, 0, 0}, 2, true},
    {{0, 4, 4, 8}, {16, 0, 0, 0}, 12, true},
    {{2, 4, 8, 16}, {2, 4, 8, 16}, 0, false},
    {{2, 4, 0, 0}, {2, 4, 0, 0}, 0, false},
    {{1024, 1024, 0, 0}, {2048, 0, 0, 0}, 1024, true},
    {{2048, 2048, 4096, 0}, {4096, 4096, 0, 0}, 2048, true},  // past 2048
    {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, false},
};

TEST(Game2048Moves, EveryLineInEveryDirection) {
  for (Dir d : {kLeft, kRight, kUp, kDown}) {
    for (const LineCase &c : kLines) {
      SCOPED_TRACE(std::string(name(d)) + " " + std::to_string(c.before[0]) + "," + std::to_string(c.before[1]) +
                   "," + std::to_string(c.before[2]) + "," + std::to_string(c.before[3]));
      // The case on every line of the board.
      Board board{}, expected{};
      for (int l = 0; l < 4; ++l)
        for (int i = 0; i < 4; ++i) {
          board[cell(d, l, i)] = exponent(c.before[i]);
          expected[cell(d, l, i)] = exponent(c.after[i]);
        }
      // A score that does not start at 0 shows that the move adds to it instead of overwriting it.
      // Four equal lines count four times: a gain of 6 leads to 10 + 24 = 34.
      uint16_t score = 10;
      EXPECT_EQ(c.moved ? 1 : 0, do_move(d, &score, board.data()));
      EXPECT_EQ(expected, board);
      EXPECT_EQ(10 + 4 * c.gain, score);

      // The case on one line only: the other lines stay as they are.
      Board one{}, one_expected{};
      for (int i = 0; i < 4; ++i) {
        one[cell(d, 2, i)] = exponent(c.before[i]);
        one_expected[cell(d, 2, i)] = exponent(c.after[i]);
        one[cell(d, 0, i)] = one_expected[cell(d, 0, i)] = exponent(Line{2, 4, 2, 4}[i]);
      }
      score = 0;
      EXPECT_EQ(c.moved ? 1 : 0, do_move(d, &score, one.data()));
      EXPECT_EQ(one_expected, one);
      EXPECT_EQ(c.gain, score);
    }
  }
}

TEST(Game2048Moves, ScoreWrapsAt65536) {
  Board board{1, 1};
  uint16_t score = 65535;
  EXPECT_EQ(1, move_left(&score, board.data()));
  // Two 2s add 2 points, and 65535 + 2 = 65537 is 1 in sixteen bits.
  EXPECT_EQ(1, score);
  // Two tiles of 65536 add 65536: the score comes round to where it was.
  board = Board{16, 16};
  score = 7;
  EXPECT_EQ(1, move_left(&score, board.data()));
  // The board holds exponents, so 131072 is stored as 17 although the value itself would not fit
  // into sixteen bits.
  EXPECT_EQ(17, board[0]);
  EXPECT_EQ(7, score);
}

TEST(Game2048Moves, NewTilesGoToEmptyCells) {
  // At one in ten, 400 rounds give about 40 fours with a standard deviation of 6, so the bounds of
  // 10 and 80 below leave chance ample room.
  int fours = 0;
  for (int round = 0; round < 400; ++round) {
    Board board{};
    // Cells 0, 3, 6, 9, 12 and 15 are empty and the others hold an 8. A new tile is a 2 or a 4, so
    // it cannot be mistaken for one that was there before.
    for (int i = 0; i < GAME_2048_CELLS; ++i) board[i] = i % 3 ? 3 : 0;
    Board before = board;
    addRandom(board.data());
    int changed = 0;
    for (int i = 0; i < GAME_2048_CELLS; ++i) {
      if (board[i] == before[i]) continue;
      ++changed;
      EXPECT_EQ(0, before[i]) << i;
      EXPECT_TRUE(board[i] == 1 || board[i] == 2) << board[i];
      fours += board[i] == 2;
    }
    EXPECT_EQ(1, changed);
  }
  // A 4 one time in ten.
  EXPECT_GT(fours, 10);
  EXPECT_LT(fours, 80);

  // With no empty cell addRandom has to return and leave the board alone. The game counts as over
  // as soon as the board is full, even though these equal tiles could still merge; one empty cell
  // is enough to go on.
  Board full;
  full.fill(1);
  addRandom(full.data());
  Board ones;
  ones.fill(1);
  EXPECT_EQ(ones, full);
  EXPECT_EQ(1, game_over(full.data()));
  full[9] = 0;
  EXPECT_EQ(0, game_over(full.data()));
}

TEST(Game2048Moves, NewGameAndCellTexts) {
  game_2048_t game;
  // Stale values, so that the checks below fail if the init skips one of these fields.
  game.score = 99;
  game.over = 1;
  Game_2048_init(&game);
  EXPECT_EQ(0, game.score);
  EXPECT_EQ(0, game.over);
  int tiles = 0;
  for (uint16_t e : game.board) tiles += e != 0;
  EXPECT_EQ(2, tiles);
  // The map has 20 entries: 16 texts, a line break after each of the first three rows and the
  // empty string that ends an LVGL button map.
  for (int i : {4, 9, 14}) EXPECT_STREQ("\n", game.map[i]);
  EXPECT_STREQ("", game.map[19]);

  const uint16_t exps[GAME_2048_CELLS] = {0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 0, 0, 0, 0};
  // An empty cell's text is a blank, since an empty string would end the map at that cell.
  const char *texts[GAME_2048_CELLS] = {" ",     "2",     "4",     "8",     "1024",   "2048", "4096", "8192",
                                        "16384", "32768", "65536", "131072", " ",     " ",    " ",    " "};
  for (int i = 0; i < GAME_2048_CELLS; ++i) game.board[i] = exps[i];
  update_btnm_map(&game);
  // i / 4 skips the line breaks of the rows before: cell 4 is entry 5 and cell 15 is entry 18.
  for (int i = 0; i < GAME_2048_CELLS; ++i) EXPECT_STREQ(texts[i], game.map[i + i / 4]) << i;
}

TEST(Game2048Moves, ColourTable) {
  // The value 1 stands for an empty cell and has the colours of a 2. The text turns black from
  // 1024 on, and larger tiles keep the colours of 2048.
  const struct {
    uint32_t value, fill, text;
  } cases[] = {{1, 0x023535, 0xFFFFFF},      {2, 0x023535, 0xFFFFFF},     {4, 0x265C4B, 0xFFFFFF},
               {8, 0x146551, 0xFFFFFF},      {16, 0x146551, 0xFFFFFF},    {32, 0x007566, 0xFFFFFF},
               {64, 0x007566, 0xFFFFFF},     {128, 0x009A8D, 0xFFFFFF},   {256, 0x008F8C, 0xFFFFFF},
               {512, 0x0CABAB, 0xFFFFFF},    {1024, 0x8FC1B5, 0x000000},  {2048, 0x8FD1B5, 0x000000},
               {4096, 0x8FD1B5, 0x000000},   {131072, 0x8FD1B5, 0x000000}};
  for (const auto &c : cases) {
    EXPECT_EQ(c.fill, get_num_color(c.value)) << c.value;
    EXPECT_EQ(c.text, get_num_text_color(c.value)) << c.value;
  }
}

// Opens the page before each test. The page keeps its game in the global Game_2048, so a test can
// set up a position there, play it with real swipes and then read the game or the widgets.
class Game2048Page : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    start();
    open_page("Game2048Page");
    ASSERT_EQ("Game2048Page", current_page());
    restart = button("Restart");
    back = button("Back");
    ASSERT_NE(nullptr, restart);
    ASSERT_NE(nullptr, back);
  }

  lv_obj_t *button(const char *text) {
    lv_obj_t *label = find_label(text);
    return label ? lv_obj_get_parent(label) : nullptr;
  }

  // Puts `board` on the page as a swipe would leave it.
  void set_board(const Board &board, uint16_t score = 0) {
    // The texts must be rebuilt from the new board before the widget gets the map. The score label
    // is not refreshed here, so tests read it only after a swipe or a restart.
    for (int i = 0; i < GAME_2048_CELLS; ++i) Game_2048.board[i] = board[i];
    Game_2048.score = score;
    update_btnm_map(&Game_2048);
    lv_buttonmatrix_set_map(ui_Game2048BtnM, Game_2048.map);
  }

  Board board() const {
    Board b;
    for (int i = 0; i < GAME_2048_CELLS; ++i) b[i] = Game_2048.board[i];
    return b;
  }

  std::string score_text() const { return lv_label_get_text(ui_Game2048ScLabel); }

  // Swipes over the board.
  void swipe_board(lv_dir_t dir) { swipe(dir, 120, 120); }

  lv_obj_t *restart = nullptr;
  lv_obj_t *back = nullptr;
};

TEST_F(Game2048Page, SwipesPlayAndStayOnThePage) {
  EXPECT_EQ("Sc:    0", score_text());
  set_board(Board{1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3});
  swipe_board(LV_DIR_LEFT);
  ASSERT_EQ("Game2048Page", current_page());
  Board after = board();
  // 2, 2, 4 gives 4, 4 and 2 points; one new tile in an empty cell.
  Board moved{2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
  int new_tiles = 0;
  for (int i = 0; i < GAME_2048_CELLS; ++i) {
    // A cell that differs from the plain slide can only be the new tile, so it must have been
    // empty after the move.
    if (after[i] == moved[i]) continue;
    ++new_tiles;
    EXPECT_EQ(0, moved[i]);
    EXPECT_TRUE(after[i] == 1 || after[i] == 2);
  }
  EXPECT_EQ(1, new_tiles);
  EXPECT_EQ("Sc:    2", score_text());
  EXPECT_STREQ("4", lv_buttonmatrix_get_button_text(ui_Game2048BtnM, 0));

  // The random tile makes the board unpredictable from here on, so only the page is checked: these
  // swipes must not navigate away.
  for (lv_dir_t d : {LV_DIR_RIGHT, LV_DIR_TOP, LV_DIR_BOTTOM}) {
    swipe_board(d);
    EXPECT_EQ("Game2048Page", current_page());
  }
  save_png("game2048_page");
}

TEST_F(Game2048Page, SwipeThatMovesNothingAddsNoTile) {
  // The tiles already touch both the left and the top wall, and no two equal ones are neighbours.
  Board packed{1, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  set_board(packed, 12);
  swipe_board(LV_DIR_LEFT);
  EXPECT_EQ(packed, board());
  swipe_board(LV_DIR_TOP);
  EXPECT_EQ(packed, board());
  EXPECT_EQ(12, Game_2048.score);
}

TEST_F(Game2048Page, FullBoardIgnoresSwipesUntilRestart) {
  Board full;
  full.fill(1);  // equal neighbours everywhere
  set_board(full, 40);
  // A move in any of the four directions would merge here, so an unchanged board shows that the
  // page ignores the swipe.
  for (lv_dir_t d : {LV_DIR_LEFT, LV_DIR_RIGHT, LV_DIR_TOP, LV_DIR_BOTTOM}) {
    swipe_board(d);
    EXPECT_EQ(full, board());
  }
  EXPECT_EQ(1, Game_2048.over);
  // A short tap does nothing; a long press starts anew.
  tap(restart);
  EXPECT_EQ(full, board());
  lv_point_t p = centre(restart);
  long_press(p.x, p.y);
  int tiles = 0;
  for (uint16_t e : board()) tiles += e != 0;
  EXPECT_EQ(2, tiles);
  EXPECT_EQ(0, Game_2048.over);
  EXPECT_EQ("Sc:    0", score_text());
}

// Global because the event callback below is a plain function pointer, so its lambda cannot
// capture a local counter.
int g_clicks = 0;

TEST_F(Game2048Page, BackActsOnALongPressOnly) {
  tap(back);
  run(300);
  EXPECT_EQ("Game2048Page", current_page());
  // Held: the home page comes while the finger is still down, and its
  // release clicks nothing there.
  lv_point_t p = centre(back);
  harness->press(p.x, p.y);
  run(700);
  ASSERT_EQ("HomePage", current_page());
  // A button centred under the finger, half its size of 80 to each side, would catch a click if
  // the release still counted on the new page.
  lv_obj_t *under = lv_button_create(lv_screen_active());
  lv_obj_set_size(under, 80, 80);
  lv_obj_set_pos(under, p.x - 40, p.y - 40);
  g_clicks = 0;
  lv_obj_add_event_cb(under, [](lv_event_t *) { ++g_clicks; }, LV_EVENT_CLICKED, nullptr);
  run(100);
  harness->release();
  run(100);
  EXPECT_EQ(0, g_clicks);
  EXPECT_EQ("HomePage", current_page());
}

TEST_F(Game2048Page, ScoreWrapsOnThePage) {
  set_board(Board{1, 1}, 65535);
  swipe_board(LV_DIR_LEFT);
  EXPECT_EQ("Sc:    1", score_text());
}

TEST_F(Game2048Page, CellsAreDrawnInTheirColours) {
  const uint16_t exps[GAME_2048_CELLS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 0};
  Board b;
  for (int i = 0; i < GAME_2048_CELLS; ++i) b[i] = exps[i];
  set_board(b);
  // Button indices leave out the line breaks, so cell 12 is button 12 here although its text is
  // map entry 15.
  EXPECT_STREQ("4096", lv_buttonmatrix_get_button_text(ui_Game2048BtnM, 12));
  EXPECT_STREQ("131072", lv_buttonmatrix_get_button_text(ui_Game2048BtnM, 14));
  save_png("game2048_colours");
  const std::vector<uint16_t> frame = render();
  for (uint32_t i = 0; i < GAME_2048_CELLS; ++i) {
    SCOPED_TRACE(i);
    uint32_t value = exps[i] ? 1u << exps[i] : 1;
    lv_point_t c = key_centre(ui_Game2048BtnM, i);
    // Above the text: the fill.
    EXPECT_EQ(Harness::rgb565(get_num_color(value)), frame[(c.y - 16) * Harness::kW + c.x]);
    // In the middle: some of the text's colour (none on an empty cell).
    int text = 0;
    // The frame holds 16-bit pixels, so the colours are reduced the same way before they are
    // compared.
    uint16_t text_px = Harness::rgb565(get_num_text_color(value));
    for (int32_t y = c.y - 6; y <= c.y + 6; ++y)
      for (int32_t x = c.x - 12; x <= c.x + 12; ++x) text += frame[y * Harness::kW + x] == text_px;
    // Only pixels of the exact text colour count, and smoothed edges are blends, hence the low
    // threshold.
    if (exps[i])
      EXPECT_GT(text, 3);
    else
      EXPECT_EQ(0, text);
  }
}

}  // namespace
