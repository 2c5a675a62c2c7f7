/*
 * Deals the memory cards and decides what each touch does. A touch is compared with the one before
 * it through the record's last index, and a matched pair is set to 0, the value the finish test
 * looks for. The map shows card numbers only as of the last updata_btnm call, which a touch does
 * not make.
 */
#include "app_GameMemoryPage.h"

#include <cstdlib>
#include <utility>

#include "sys_env.h"

game_mem_t Game_Mem;
const char *const num_list[GAME_MEM_PAIRS + 1] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};

void Game_Mem_Init(game_mem_t *game) {
  for (uint8_t &c : game->cells) c = 0;
  for (uint8_t &f : game->face) f = GAME_MEM_FACE_DOWN;
  game->last = game->current = GAME_MEM_NONE;
  for (const char *&entry : game->map) entry = "";
  game->map[4] = game->map[9] = game->map[14] = "\n";
  list_rand_number(game->cells, GAME_MEM_CELLS, GAME_MEM_PAIRS);
  updata_btnm(game->map, game->cells);
}

void list_rand_number(uint8_t *cells, uint8_t n, uint8_t k) {
  std::srand(sys_random_seed());
  for (uint8_t i = 0; i < n; ++i) cells[i] = static_cast<uint8_t>(i % k + 1);
  // A Fisher-Yates pass over each run of k cells.
  for (uint8_t i = 0; i < n; ++i) {
    // With k = 8 and i = 10, m is 6 and the partner lies in cells 10 to 15. n must be a multiple
    // of k, or the last run would reach past the end.
    int m = k - i % k;
    std::swap(cells[i], cells[i + std::rand() % m]);
  }
}

void updata_btnm(const char **map, const uint8_t *cells) {
  for (int i = 0; i < GAME_MEM_CELLS; ++i) {
    uint8_t number = cells[i] <= GAME_MEM_PAIRS ? cells[i] : 0;
    map[i + i / 4] = num_list[number];  // a row break after every four cells
  }
}

uint8_t Game_Mem_Finish(const game_mem_t *game) {
  for (int i = 0; i < GAME_MEM_CELLS; ++i)
    if (game->cells[i] != 0) return 0;
  return 1;
}

game_mem_touch_t Game_Mem_Touch(game_mem_t *game, uint8_t a, uint8_t *other) {
  game->current = a;
  // Without the second test a card would match itself. GAME_MEM_NONE also ends here, being above
  // the last cell.
  if (a >= GAME_MEM_CELLS || a == game->last) return GAME_MEM_UNCHANGED;
  game_mem_touch_t result;
  uint8_t last = game->last;
  if (last != GAME_MEM_NONE && game->cells[a] == game->cells[last]) {
    game->cells[a] = game->cells[last] = 0;
    if (other) *other = last;
    result = GAME_MEM_MATCHED;
  } else {
    // After a match `last` is a removed card: only the new card turns.
    if (last != GAME_MEM_NONE) game->face[last] = GAME_MEM_FACE_DOWN;
    game->face[a] = GAME_MEM_FACE_UP;
    result = GAME_MEM_TURNED;
  }
  game->last = a;
  return result;
}
