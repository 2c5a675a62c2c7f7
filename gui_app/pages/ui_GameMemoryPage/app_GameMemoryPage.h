// The memory game: 16 cards, eight pairs of the numbers 1 to 8, on a 4 x 4
// button matrix. One card is face up at a time; touching a card with the same
// number as the face-up one removes both.
#pragma once

#include <cstdint>

#define GAME_MEM_CELLS 16
#define GAME_MEM_PAIRS 8
#define GAME_MEM_MAP_SIZE 20
#define GAME_MEM_NONE 255
#define GAME_MEM_FACE_UP 255
#define GAME_MEM_FACE_DOWN 0

typedef struct {
  uint8_t cells[GAME_MEM_CELLS + 1];  // card numbers 1-8, row-major; 0 removed (and a spare byte)
  // The map: cells 0-3, "\n", cells 4-7, "\n", cells 8-11, "\n", cells 12-15, "".
  const char *map[GAME_MEM_MAP_SIZE];
  uint8_t face[GAME_MEM_CELLS];  // text opacity: 0 face down, 255 face up
  uint8_t last;                  // the card touched before, GAME_MEM_NONE when none
  uint8_t current;               // the card touched now, GAME_MEM_NONE when none
} game_mem_t;

// What a touch did.
typedef enum {
  GAME_MEM_UNCHANGED,  // the same card again
  GAME_MEM_TURNED,     // the card is face up, the one before face down
  GAME_MEM_MATCHED,    // the card and the face-up one had the same number and are removed
} game_mem_touch_t;

extern game_mem_t Game_Mem;
extern const char *const num_list[GAME_MEM_PAIRS + 1];

// A new deal: every card face down, each half of the board (rows 0-1 and
// rows 2-3) holding 1 to 8 once in a random order.
void Game_Mem_Init(game_mem_t *game);
// Fills n cells with the numbers 1..k, the cells of each run of k holding
// each number once, shuffled within their run.
void list_rand_number(uint8_t *cells, uint8_t n, uint8_t k);
// The map's cell entries: the text of each cell's number.
void updata_btnm(const char **map, const uint8_t *cells);
// 1 when every card is removed.
uint8_t Game_Mem_Finish(const game_mem_t *game);
// Card `a` touched. On a match `*other` is the other card removed.
game_mem_touch_t Game_Mem_Touch(game_mem_t *game, uint8_t a, uint8_t *other);
