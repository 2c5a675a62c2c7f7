// The 2048 game: a 4 x 4 board of tile exponents, the four moves, new tiles
// and the button-matrix map that shows the board.
//
// A move gathers each line starting from the side away from the swipe, so
// pairs form from that side, and a tile made by a merge can merge again in
// the same swipe. The game is over as soon as the board is full.
#pragma once

#include <cstdint>

#define GAME_2048_CELLS 16
#define GAME_2048_MAP_SIZE 20
// Room for the text of any 32-bit tile value.
#define GAME_2048_TEXT_SIZE 12

typedef struct {
  uint16_t score;                  // wraps at 65536
  uint16_t board[GAME_2048_CELLS];  // exponents, row-major; 0 empty, e > 0 a tile of 2^e
  // The map: cells 0-3, "\n", cells 4-7, "\n", cells 8-11, "\n", cells 12-15, "".
  const char *map[GAME_2048_MAP_SIZE];
  char text[GAME_2048_CELLS][GAME_2048_TEXT_SIZE];  // the cells' texts the map points to
  uint8_t over;                                     // 1 when the last swipe found the board full
} game_2048_t;

// The stack a line's tiles are gathered on.
typedef struct {
  int16_t item[4];
  uint8_t count;
} tile_stack_t;

extern game_2048_t Game_2048;

void Stack_init(tile_stack_t *s);
uint8_t Stack_Push(tile_stack_t *s, int16_t e);  // 255 when full
uint8_t Stack_Pop(tile_stack_t *s, int16_t *e);  // 255 when empty
uint8_t Stack_isEmpty(const tile_stack_t *s);
void Stack_Clear(tile_stack_t *s);

// The value of a tile of exponent e (0 for an empty cell).
uint32_t tile_value(uint16_t e);
// Fill colour (0xRRGGBB) of a cell by its tile value (an empty cell counts as 1).
uint32_t get_num_color(uint32_t value);
// Text colour: white up to 512, black from 1024 on.
uint32_t get_num_text_color(uint32_t value);

// A new game: score 0, an empty board with two new tiles, and its map.
void Game_2048_init(game_2048_t *game);
// Empties the board and adds two tiles.
void init_matrix_num(uint16_t *board);
// Writes the cell texts ("2", "4", ... "4096" ..., " " for an empty cell)
// and the map's cell entries.
void update_btnm_map(game_2048_t *game);
// A new tile in a random empty cell: a 2 nine times in ten, else a 4.
// Nothing when the board is full.
void addRandom(uint16_t *board);
// 1 when no cell is empty.
uint8_t game_over(const uint16_t *board);
// 1 when anything moved or merged; merges add to the score.
uint8_t move_left(uint16_t *score, uint16_t *board);
uint8_t move_right(uint16_t *score, uint16_t *board);
uint8_t move_up(uint16_t *score, uint16_t *board);
uint8_t move_down(uint16_t *score, uint16_t *board);
