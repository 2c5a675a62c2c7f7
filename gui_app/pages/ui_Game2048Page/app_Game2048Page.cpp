/*
 * Holds the rules of the 2048 board and keeps the button texts in step with it. All four swipes
 * run through one routine, which packs each line on a small stack and differs only in the cell
 * order it is given. The moves change just the board and the score: adding a tile, testing for a
 * full board and refreshing the texts are separate calls.
 */
#include "app_Game2048Page.h"

#include <cstdio>
#include <cstdlib>

#include "sys_env.h"

game_2048_t Game_2048;

void Stack_init(tile_stack_t *s) { *s = tile_stack_t{}; }

uint8_t Stack_Push(tile_stack_t *s, int16_t e) {
  if (s->count >= 4) return 255;
  s->item[s->count++] = e;
  return 0;
}

uint8_t Stack_Pop(tile_stack_t *s, int16_t *e) {
  if (s->count == 0) return 255;
  *e = s->item[--s->count];
  s->item[s->count] = 0;
  return 0;
}

uint8_t Stack_isEmpty(const tile_stack_t *s) { return s->count == 0; }

void Stack_Clear(tile_stack_t *s) { Stack_init(s); }

uint32_t tile_value(uint16_t e) {
  // A 4 x 4 board holds at most a tile of 2^17; the shift stays in range anyway.
  return e == 0 ? 0 : e < 32 ? 1u << e : 0x80000000u;
}

uint32_t get_num_color(uint32_t value) {
  // Tiles are powers of two, so some share a band: 8 and 16 have one colour, 32 and 64 another,
  // and all from 2048 up the last.
  if (value <= 2) return 0x023535;
  if (value <= 4) return 0x265C4B;
  if (value <= 16) return 0x146551;
  if (value <= 64) return 0x007566;
  if (value <= 128) return 0x009A8D;
  if (value <= 256) return 0x008F8C;
  if (value <= 512) return 0x0CABAB;
  if (value <= 1024) return 0x8FC1B5;
  return 0x8FD1B5;
}

uint32_t get_num_text_color(uint32_t value) { return value <= 512 ? 0xFFFFFF : 0x000000; }

void Game_2048_init(game_2048_t *game) {
  game->score = 0;
  game->over = 0;
  // Entry 19 keeps its empty string, which ends the button-matrix map; the cell entries are filled
  // in by update_btnm_map.
  for (const char *&entry : game->map) entry = "";
  game->map[4] = game->map[9] = game->map[14] = "\n";
  init_matrix_num(game->board);
  update_btnm_map(game);
}

void init_matrix_num(uint16_t *board) {
  for (int i = 0; i < GAME_2048_CELLS; ++i) board[i] = 0;
  addRandom(board);
  addRandom(board);
}

void update_btnm_map(game_2048_t *game) {
  for (int i = 0; i < GAME_2048_CELLS; ++i) {
    uint16_t e = game->board[i];
    if (e == 0)
      std::snprintf(game->text[i], sizeof(game->text[i]), " ");
    else
      std::snprintf(game->text[i], sizeof(game->text[i]), "%u", static_cast<unsigned>(tile_value(e)));
    // Cell 5 goes to entry 6 and cell 15 to entry 18. The entries point into this same record, so
    // a copy of it would still show the original's texts.
    game->map[i + i / 4] = game->text[i];  // a row break after every four cells
  }
}

void addRandom(uint16_t *board) {
  static bool seeded = false;
  if (!seeded) {
    std::srand(sys_random_seed());
    seeded = true;
  }
  int empty[GAME_2048_CELLS];
  int n = 0;
  for (int i = 0; i < GAME_2048_CELLS; ++i)
    if (board[i] == 0) empty[n++] = i;
  if (n == 0) return;
  int cell = empty[std::rand() % n];
  // The remainder 0 to 8 divided by 9 gives 0, hence exponent 1 (a 2); only 9 gives exponent 2 (a
  // 4).
  board[cell] = static_cast<uint16_t>(std::rand() % 10 / 9 + 1);
}

uint8_t game_over(const uint16_t *board) {
  for (int i = 0; i < GAME_2048_CELLS; ++i)
    if (board[i] == 0) return 0;
  return 1;
}

namespace {

// For each of the four lines, its cells from the one farthest from the wall
// the tiles move to, to the wall cell.
typedef int8_t line_order_t[4][4];

const line_order_t kLeft = {{3, 2, 1, 0}, {7, 6, 5, 4}, {11, 10, 9, 8}, {15, 14, 13, 12}};
const line_order_t kRight = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};
const line_order_t kUp = {{12, 8, 4, 0}, {13, 9, 5, 1}, {14, 10, 6, 2}, {15, 11, 7, 3}};
const line_order_t kDown = {{0, 4, 8, 12}, {1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}};

// Example for a left swipe over exponents 2, 1, 1, 0: the cells are visited from the right, the
// two 1s merge into a 2, and that merges with the 2 in the wall cell, leaving 3, 0, 0, 0. A line
// has four cells, so the stack cannot overflow.
uint8_t move(uint16_t *score, uint16_t *board, const line_order_t &order) {
  uint8_t moved = 0;
  tile_stack_t stack;
  Stack_init(&stack);
  for (const auto &line : order) {
    bool after_tile = false;
    for (int8_t cell : line) {
      if (board[cell] != 0) {
        Stack_Push(&stack, static_cast<int16_t>(board[cell]));
        after_tile = true;
      } else {
        if (after_tile) moved = 1;  // that tile can slide towards the wall
        after_tile = false;
      }
      // One merge per visit; a merged tile may merge with the next one pushed.
      if (stack.count >= 2 && stack.item[stack.count - 1] == stack.item[stack.count - 2]) {
        int16_t e, unused;
        Stack_Pop(&stack, &e);
        Stack_Pop(&stack, &unused);
        Stack_Push(&stack, static_cast<int16_t>(e + 1));
        *score = static_cast<uint16_t>(*score + tile_value(static_cast<uint16_t>(e)));
        moved = 1;
      }
    }
    // The flag is not reset between lines, so lines after a moved one are rewritten too; one with
    // nothing to move gets its own values back.
    if (moved) {
      for (int i = 3; i >= 0; --i) {
        // The top of the stack is the tile nearest the wall. Stack_Pop leaves e alone when empty,
        // so this 0 clears the remaining cells.
        int16_t e = 0;
        Stack_Pop(&stack, &e);
        board[line[i]] = static_cast<uint16_t>(e);
      }
    }
    // An unmoved line still has its tiles on the stack, and they would mix with the next line's.
    Stack_Clear(&stack);
  }
  return moved;
}

}  // namespace

uint8_t move_left(uint16_t *score, uint16_t *board) { return move(score, board, kLeft); }
uint8_t move_right(uint16_t *score, uint16_t *board) { return move(score, board, kRight); }
uint8_t move_up(uint16_t *score, uint16_t *board) { return move(score, board, kUp); }
uint8_t move_down(uint16_t *score, uint16_t *board) { return move(score, board, kDown); }
