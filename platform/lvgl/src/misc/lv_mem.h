/**
 * @file lv_mem.h
 * The built-in memory pool (LV_MEM_SIZE bytes) and string helpers.
 * Allocations that do not fit return NULL.
 */
#ifndef LV_MEM_H
#define LV_MEM_H

#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the pool allocator, a snapshot of its state, and thin replacements for the C memory and
   string functions. Blocks from the allocating functions go back through lv_free, and
   lv_mem_monitor fills the snapshot by walking the free list. Free sizes leave out block headers,
   while max_used includes them. */
typedef struct {
    size_t total_size;
    size_t free_cnt;
    size_t free_size;
    size_t free_biggest_size;
    size_t used_cnt;
    size_t max_used;
    uint8_t used_pct;
    uint8_t frag_pct;
} lv_mem_monitor_t;

void * lv_malloc(size_t size);
void * lv_malloc_zeroed(size_t size);
/* A null pointer allocates and a zero size frees and returns NULL; if growing fails, the old block
   stays valid. */
void * lv_realloc(void * data_p, size_t new_size);
void lv_free(void * data);
void lv_mem_monitor(lv_mem_monitor_t * mon_p);
/* Checks that the block sizes add up to the pool size. */
lv_result_t lv_mem_test(void);

void * lv_memcpy(void * dst, const void * src, size_t len);
void lv_memset(void * dst, uint8_t v, size_t len);
void * lv_memmove(void * dst, const void * src, size_t len);
int lv_memcmp(const void * p1, const void * p2, size_t len);
static inline void lv_memzero(void * dst, size_t len)
{
    lv_memset(dst, 0x00, len);
}

size_t lv_strlen(const char * str);
size_t lv_strlcpy(char * dst, const char * src, size_t dst_size);
char * lv_strncpy(char * dst, const char * src, size_t dest_size);
char * lv_strcpy(char * dst, const char * src);
int lv_strcmp(const char * s1, const char * s2);
/** Copy of a string in the pool; free it with lv_free. */
char * lv_strdup(const char * src);
char * lv_strcat(char * dst, const char * src);
/* src_len limits the characters appended, not the size of dst. */
char * lv_strncat(char * dst, const char * src, size_t src_len);
int lv_snprintf(char * buffer, size_t count, const char * format, ...) LV_FORMAT_ATTRIBUTE(3, 4);
int lv_vsnprintf(char * buffer, size_t count, const char * format, va_list va) LV_FORMAT_ATTRIBUTE(3, 0);

#ifdef __cplusplus
}
#endif

#endif /* LV_MEM_H */
