// The memory game: the deal, the card touches on the page, the end of a game
// with "Replay", and how the cards are drawn.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "ui_GameMemoryPage/app_GameMemoryPage.h"
#include "ui_GameMemoryPage/ui_GameMemoryPage.h"

namespace {

using page_test::PageFixture;
using widget_test::Harness;

// Checks the state right after a deal. Each half of eight cards holds 1 to 8 once, so a number's
// two cards lie in different halves. Sorting a copy takes the random order out of the comparison.
void expect_fresh_deal(const game_mem_t &g) {
  for (int half = 0; half < 2; ++half) {
    std::vector<int> numbers(g.cells + half * 8, g.cells + half * 8 + 8);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), numbers) << "half " << half;
  }
  // `cells` has one entry beyond the cards, which has to be 0.
  EXPECT_EQ(0, g.cells[GAME_MEM_CELLS]);
  for (uint8_t f : g.face) EXPECT_EQ(GAME_MEM_FACE_DOWN, f);
  EXPECT_EQ(GAME_MEM_NONE, g.last);
  EXPECT_EQ(GAME_MEM_NONE, g.current);
  for (int i = 0; i < GAME_MEM_CELLS; ++i) EXPECT_STREQ(num_list[g.cells[i]], g.map[i + i / 4]) << i;
  for (int i : {4, 9, 14}) EXPECT_STREQ("\n", g.map[i]);
  EXPECT_STREQ("", g.map[19]);
}

TEST(GameMemoryDeal, EachHalfHoldsOneToEight) {
  for (int round = 0; round < 20; ++round) {
    game_mem_t g;
    // Fills the game with values that a fresh deal cannot have, so anything the init leaves
    // untouched shows up in the checks.
    std::fill(std::begin(g.cells), std::end(g.cells), 7);
    std::fill(std::begin(g.face), std::end(g.face), 255);
    g.last = g.current = 3;
    Game_Mem_Init(&g);
    expect_fresh_deal(g);
    EXPECT_EQ(0, Game_Mem_Finish(&g));
  }
}

TEST(GameMemoryDeal, ShuffleKeepsEveryRunAPermutation) {
  uint8_t small[6];
  list_rand_number(small, 6, 3);
  // The runs are checked separately, because sorting all six together would also accept 1, 1, 2
  // followed by 2, 3, 3.
  std::vector<int> a(small, small + 3), b(small + 3, small + 6);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), a);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), b);
}

TEST(GameMemoryDeal, ASetSeedDealsTheSameGameEachTime) {
  auto deal = [](const char *seed) {
    setenv("ROBOT_RANDOM_SEED", seed, 1);
    game_mem_t g;
    Game_Mem_Init(&g);
    return std::vector<int>(g.cells, g.cells + GAME_MEM_CELLS);
  };
  const std::vector<int> first = deal("7");
  EXPECT_EQ(first, deal("7"));
  EXPECT_NE(first, deal("8")) << "the seed chooses the deal";
  unsetenv("ROBOT_RANDOM_SEED");
}

// The deal is random, so the tests read the global Game_Mem to choose their cards, and then play
// by tapping the widget.
class GameMemoryPage : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    start();
    open_page("GameMemoryPage");
    ASSERT_EQ("GameMemoryPage", current_page());
  }

  void touch(int card) {
    lv_point_t p = key_centre(ui_GameMem_BtnM, static_cast<uint32_t>(card));
    tap(p.x, p.y);
  }

  // A card with the same number as `card`, and one with another number.
  static int partner(int card) {
    // Ask before the pair is touched: removed cards all hold 0, so a removed card would be matched
    // with another removed one.
    for (int i = 0; i < GAME_MEM_CELLS; ++i)
      if (i != card && Game_Mem.cells[i] == Game_Mem.cells[card]) return i;
    return -1;
  }
  static int stranger(int card) {
    // Skips removed cards, whose number is 0, and returns the lowest index that fits.
    for (int i = 0; i < GAME_MEM_CELLS; ++i)
      if (Game_Mem.cells[i] && Game_Mem.cells[i] != Game_Mem.cells[card]) return i;
    return -1;
  }

  std::vector<int> face_up() const {
    std::vector<int> up;
    for (int i = 0; i < GAME_MEM_CELLS; ++i)
      if (Game_Mem.face[i] == GAME_MEM_FACE_UP) up.push_back(i);
    return up;
  }

  // Reads the widget's flag and not the game's data, so a test can check that the two agree.
  bool hidden(int card) const {
    return lv_buttonmatrix_has_button_ctrl(ui_GameMem_BtnM, static_cast<uint32_t>(card), LV_BUTTONMATRIX_CTRL_HIDDEN);
  }

  int hidden_count() const {
    int n = 0;
    for (int i = 0; i < GAME_MEM_CELLS; ++i) n += hidden(i);
    return n;
  }

  bool replay_shown() const { return !lv_obj_has_flag(ui_new_game_btn, LV_OBJ_FLAG_HIDDEN); }
};

TEST_F(GameMemoryPage, EveryBuildDealsAnew) {
  expect_fresh_deal(Game_Mem);
  EXPECT_FALSE(replay_shown());
  EXPECT_EQ(0, hidden_count());
}

TEST_F(GameMemoryPage, FirstCardTurnsAndTheSameCardAgainChangesNothing) {
  touch(5);
  EXPECT_EQ(std::vector<int>{5}, face_up());
  // A card has the same number as itself, so the page must tell a second touch on it from a
  // matching pair; otherwise card 5 would vanish.
  touch(5);
  EXPECT_EQ(std::vector<int>{5}, face_up());
  EXPECT_EQ(5, Game_Mem.last);
  EXPECT_EQ(0, hidden_count());
}

TEST_F(GameMemoryPage, ANonMatchingPairLeavesOnlyTheSecondFaceUp) {
  int a = 0, b = stranger(0);
  touch(a);
  touch(b);
  EXPECT_EQ(std::vector<int>{b}, face_up());
  EXPECT_EQ(0, hidden_count());
}

TEST_F(GameMemoryPage, AMatchingPairDisappears) {
  int a = 2, b = partner(2);
  touch(a);
  touch(b);
  EXPECT_TRUE(hidden(a));
  EXPECT_TRUE(hidden(b));
  EXPECT_EQ(0, Game_Mem.cells[a]);
  EXPECT_EQ(0, Game_Mem.cells[b]);
  // A touch on a removed card's place does nothing; the next card only turns.
  touch(a);
  // `last` still names the second card of the removed pair, so the touch on the empty place was
  // not taken as a turn.
  EXPECT_EQ(b, Game_Mem.last);
  // `a` is 2, so this asks about card 0, which is still there: the partner of card 2 lies in the
  // other half.
  int c = stranger(a == 0 ? 1 : 0);
  touch(c);
  EXPECT_EQ(2, hidden_count());
  EXPECT_EQ(GAME_MEM_FACE_UP, Game_Mem.face[c]);
}

TEST_F(GameMemoryPage, TheEighthPairShowsReplayWhichDealsAnew) {
  for (int pair = 0; pair < GAME_MEM_PAIRS; ++pair) {
    EXPECT_FALSE(replay_shown());
    // Finds the first card still on the table. At least one pair is left at the start of each
    // pass, so the search ends within the cards.
    int a = 0;
    while (Game_Mem.cells[a] == 0) ++a;
    int b = partner(a);
    touch(a);
    touch(b);
  }
  EXPECT_EQ(GAME_MEM_CELLS, hidden_count());
  EXPECT_EQ(1, Game_Mem_Finish(&Game_Mem));
  ASSERT_TRUE(replay_shown());
  save_png("game_memory_replay");

  tap(ui_new_game_btn);
  EXPECT_FALSE(replay_shown());
  // The removed cards were hidden by flags on the widget, so a new deal has to clear those as well
  // as the game's data.
  EXPECT_EQ(0, hidden_count());
  expect_fresh_deal(Game_Mem);
  // The new deal plays.
  touch(7);
  EXPECT_EQ(std::vector<int>{7}, face_up());
}

TEST_F(GameMemoryPage, CardsAreBrownWithTheirNumberOnlyFaceUp) {
  // The card's blue of 0x10 comes to 2 out of 31 in the 16-bit pixel, far below the 16 that
  // `whitish` asks for, so the card itself is never counted as text.
  const uint16_t brown = Harness::rgb565(0xB07010);
  // A number's pixels are white or, at its anti-aliased edges, white mixed
  // with the card: at least half white has a blue channel of half or more
  // (the brown card and the dark background have almost none). A thin "1"
  // has hardly any fully white pixel.
  auto whitish = [](uint16_t p) { return (p & 0x1F) >= 16; };
  int a = 1, b = partner(1);
  // Chosen before the touches; its number differs from the pair's, so it is still there once they
  // are gone.
  int up = stranger(1);
  touch(a);
  touch(b);  // a and b go
  touch(up);
  save_png("game_memory_page");
  const std::vector<uint16_t> frame = render();
  for (int i = 0; i < GAME_MEM_CELLS; ++i) {
    SCOPED_TRACE(i);
    lv_point_t c = key_centre(ui_GameMem_BtnM, static_cast<uint32_t>(i));
    int whites = 0;
    for (int32_t y = c.y - 8; y <= c.y + 8; ++y)
      for (int32_t x = c.x - 8; x <= c.x + 8; ++x) whites += whitish(frame[y * Harness::kW + x]);
    if (i == a || i == b) {
      // The point 16 above the centre lies clear of the number, so it shows the card's fill, or
      // the background where a card was removed.
      EXPECT_NE(brown, frame[(c.y - 16) * Harness::kW + c.x]);
      EXPECT_EQ(0, whites);
    } else {
      EXPECT_EQ(brown, frame[(c.y - 16) * Harness::kW + c.x]);
      // The map holds the numbers of face-down cards too, so it is the drawing that must keep them
      // out of sight.
      if (i == up)
        EXPECT_GT(whites, 3);
      else
        EXPECT_EQ(0, whites);
    }
  }
}

TEST_F(GameMemoryPage, SwipesGoBack) {
  swipe(LV_DIR_LEFT);
  EXPECT_EQ("HomePage", current_page());
  // The first swipe has left the page, so it is opened again for the other direction.
  open_page("GameMemoryPage");
  swipe(LV_DIR_RIGHT);
  EXPECT_EQ("HomePage", current_page());
}

}  // namespace
