/**
 * @file lv_mem.cpp
 * The memory pool: a boundary-tag first-fit allocator over a static array of
 * LV_MEM_SIZE bytes (8-byte headers, 8-byte alignment), with neighbouring
 * free blocks merged. Under
 * AddressSanitizer free payloads are poisoned so use-after-free is caught.
 */
#include "lv_mem.h"
#include "lv_assert.h"
#include "../../lv_conf.h"

#include <stdio.h>
#include <string.h>

#if defined(__SANITIZE_ADDRESS__)
#define LV_MEM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LV_MEM_ASAN 1
#endif
#endif

#ifdef LV_MEM_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Without the sanitizer the arguments are still evaluated, so they must stay free of side effects.
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

/* A block: an 8-byte header, then the payload. A free block keeps its links
 * to the neighbours in the free list at the start of its payload. */
struct Block {
    // Block sizes are multiples of 8 as long as LV_MEM_SIZE is, which leaves bit 0 free for the
    // flag; read the size through size_of().
    uint32_t size;      /* whole block, header included; bit 0: in use */
    // Stored without the in-use bit, and must be updated whenever the block before is split or
    // merged, or prev_block() lands in the wrong place.
    uint32_t prev_size; /* size of the block before, 0 for the first */
};

struct FreeLinks {
    Block * next_free;
    Block * prev_free;
};

constexpr uint32_t kAlign = 8;
constexpr uint32_t kHdr = sizeof(Block);
// Every block must be able to hold the free-list links once it is freed: 24 bytes with 8-byte
// pointers.
constexpr uint32_t kMin = kHdr + sizeof(FreeLinks);
constexpr uint32_t kUsed = 1u;

alignas(16) uint8_t g_pool[LV_MEM_SIZE];
Block * g_free_head = nullptr;
bool g_ready = false;
// Counts whole blocks, headers and padding included, not the bytes asked for.
size_t g_used = 0;
size_t g_max_used = 0;
size_t g_used_cnt = 0;

inline uint32_t size_of(const Block * b) { return b->size & ~kUsed; }
inline bool is_used(const Block * b) { return (b->size & kUsed) != 0; }
inline FreeLinks * links(Block * b) { return reinterpret_cast<FreeLinks *>(reinterpret_cast<uint8_t *>(b) + kHdr); }
inline uint8_t * payload_of(Block * b) { return reinterpret_cast<uint8_t *>(b) + kHdr; }

inline Block * next_block(Block * b)
{
    uint8_t * p = reinterpret_cast<uint8_t *>(b) + size_of(b);
    // The end of the pool has no header, so the last block is recognised by its address.
    return p < g_pool + sizeof(g_pool) ? reinterpret_cast<Block *>(p) : nullptr;
}

inline Block * prev_block(Block * b)
{
    return b->prev_size ? reinterpret_cast<Block *>(reinterpret_cast<uint8_t *>(b) - b->prev_size) : nullptr;
}

void free_list_add(Block * b)
{
    b->size &= ~kUsed;
    // The links lie in payload that may still be poisoned, so they are opened before being
    // written.
    UNPOISON(links(b), sizeof(FreeLinks));
    links(b)->prev_free = nullptr;
    links(b)->next_free = g_free_head;
    if(g_free_head) links(g_free_head)->prev_free = b;
    // New free blocks go to the front, so the list is in order of freeing, not of address, and the
    // first fit is the most recently freed block that is large enough.
    g_free_head = b;
}

void free_list_remove(Block * b)
{
    FreeLinks * l = links(b);
    if(l->prev_free) links(l->prev_free)->next_free = l->next_free;
    else g_free_head = l->next_free;
    if(l->next_free) links(l->next_free)->prev_free = l->prev_free;
    l->next_free = l->prev_free = nullptr;
}

void pool_init()
{
    // Header and links are written next, and an earlier run may have left these bytes poisoned.
    // Starting over forgets all blocks, so pointers handed out before become invalid.
    UNPOISON(g_pool, sizeof(g_pool));
    Block * b = reinterpret_cast<Block *>(g_pool);
    b->size = sizeof(g_pool);
    b->prev_size = 0;
    g_free_head = nullptr;
    free_list_add(b);
    // The header and links of a free block stay readable for the list walks; only the rest is
    // poisoned.
    POISON(g_pool + kMin, sizeof(g_pool) - kMin);
    g_used = 0;
    g_max_used = 0;
    g_used_cnt = 0;
    g_ready = true;
}

Block * hdr_of(void * p)
{
    uint8_t * u = static_cast<uint8_t *>(p);
    // The range is checked before the header is read, since a foreign pointer has no header in
    // front of it.
    LV_ASSERT_MSG(u >= g_pool + kHdr && u < g_pool + sizeof(g_pool), "pointer outside the memory pool");
    Block * b = reinterpret_cast<Block *>(u - kHdr);
    LV_ASSERT_MSG(is_used(b), "freeing a block that is not allocated");
    return b;
}

} // namespace

extern "C" void lv_mem_reset_pool(void)
{
    pool_init();
}

void * lv_malloc(size_t size)
{
    if(!g_ready) pool_init();
    if(size == 0) size = 1;
    // Rejecting oversized requests here also keeps the rounding and the cast to 32 bits below from
    // wrapping.
    if(size > sizeof(g_pool)) {
        LV_LOG_WARN("couldn't allocate memory (%lu bytes)", (unsigned long)size);
        return nullptr;
    }
    // Rounds up to 8 and adds the header: 20 bytes become 24 + 8 = 32, while 1 byte gives 16 and
    // is raised to kMin where pointers take 8 bytes.
    uint32_t need = static_cast<uint32_t>((size + kAlign - 1) & ~(size_t)(kAlign - 1)) + kHdr;
    if(need < kMin) need = kMin;
    Block * b = g_free_head;
    while(b && size_of(b) < need) b = links(b)->next_free;
    if(!b) {
        LV_LOG_WARN("couldn't allocate memory (%lu bytes)", (unsigned long)size);
        return nullptr;
    }
    free_list_remove(b);
    // A remainder too small to be a block stays with this one: with kMin = 24, a 48-byte block
    // serves a need of 32 whole, as 16 bytes could not hold header and links.
    if(size_of(b) - need >= kMin) {
        Block * rest = reinterpret_cast<Block *>(reinterpret_cast<uint8_t *>(b) + need);
        // The new header falls inside the poisoned payload of the block being split.
        UNPOISON(rest, kMin);
        rest->size = size_of(b) - need;
        rest->prev_size = need;
        // Found through the size of the remainder, so that size has to be set first; the block
        // behind must now point back to the remainder.
        Block * after = next_block(rest);
        if(after) after->prev_size = rest->size;
        b->size = need;
        free_list_add(rest);
    }
    b->size |= kUsed;
    g_used += size_of(b);
    g_used_cnt++;
    if(g_used > g_max_used) g_max_used = g_used;
    uint8_t * payload = payload_of(b);
    // Poisoning everything and then opening just the requested bytes lets the sanitizer catch
    // overruns into the padding as well.
    POISON(payload, size_of(b) - kHdr);
    UNPOISON(payload, size);
    return payload;
}

void lv_free(void * data)
{
    if(data == nullptr) return;
    Block * b = hdr_of(data);
    // Taken off before merging, because the size then grows to include neighbours that were not
    // counted as used.
    g_used -= size_of(b);
    g_used_cnt--;
    UNPOISON(payload_of(b), size_of(b) - kHdr);
    // Cleared before the sizes are added up, or the flag would end up in the merged size.
    b->size &= ~kUsed;
    // Merging both ways keeps two free blocks from ever being adjacent: freeing 32 bytes between
    // free blocks of 24 and 40 leaves one of 96. Each neighbour leaves the list first, since its
    // links vanish into the merged block.
    Block * nb = next_block(b);
    if(nb && !is_used(nb)) {
        free_list_remove(nb);
        b->size += size_of(nb);
    }
    Block * pb = prev_block(b);
    if(pb && !is_used(pb)) {
        free_list_remove(pb);
        pb->size += b->size;
        b = pb;
    }
    Block * after = next_block(b);
    // The block behind must step back over the whole merged block.
    if(after) after->prev_size = size_of(b);
    free_list_add(b);
    // This also covers the old headers and links swallowed by the merge.
    POISON(payload_of(b) + sizeof(FreeLinks), size_of(b) - kMin);
}

void * lv_realloc(void * data_p, size_t new_size)
{
    if(data_p == nullptr) return lv_malloc(new_size);
    if(new_size == 0) {
        lv_free(data_p);
        return nullptr;
    }
    Block * b = hdr_of(data_p);
    uint32_t capacity = size_of(b) - kHdr;
    // Growth within the padding and any shrinking keep the same pointer; the block is not split,
    // so shrinking returns no memory to the pool.
    if(new_size <= capacity) {
        UNPOISON(data_p, new_size);
        return data_p;
    }
    void * n = lv_malloc(new_size);
    // On failure the old block is left allocated and unchanged, so the caller still owns it.
    if(n == nullptr) return nullptr;
    /* the old block goes: all of it may be read */
    UNPOISON(data_p, capacity);
    // The requested size of the old block is not stored, so its full capacity is copied; that is
    // less than new_size here and fits.
    memcpy(n, data_p, capacity);
    lv_free(data_p);
    return n;
}

void * lv_malloc_zeroed(size_t size)
{
    void * p = lv_malloc(size);
    if(p) memset(p, 0, size);
    return p;
}

void lv_mem_monitor(lv_mem_monitor_t * mon)
{
    if(!g_ready) pool_init();
    memset(mon, 0, sizeof(*mon));
    mon->total_size = sizeof(g_pool);
    for(Block * b = g_free_head; b; b = links(b)->next_free) {
        mon->free_cnt++;
        // Counts payload only, so headers of free blocks show up as used: an untouched pool of
        // 65536 bytes has 65528 free and reports 1 percent used.
        mon->free_size += size_of(b) - kHdr;
        if(size_of(b) - kHdr > mon->free_biggest_size) mon->free_biggest_size = size_of(b) - kHdr;
    }
    mon->used_cnt = g_used_cnt;
    mon->max_used = g_max_used;
    mon->used_pct = static_cast<uint8_t>(100 - (100U * mon->free_size) / mon->total_size);
    // The share of free memory outside the biggest block: 300 of 400 free bytes in one piece gives
    // 25. With nothing free it is 0, which avoids dividing by zero.
    mon->frag_pct = mon->free_size ? static_cast<uint8_t>(100 - (100U * mon->free_biggest_size) / mon->free_size) : 0;
}

lv_result_t lv_mem_test(void)
{
    size_t total = 0;
    for(Block * b = reinterpret_cast<Block *>(g_pool); b; b = next_block(b)) {
        // A size of zero would keep the walk on the same block forever, so undersized blocks end
        // it; the sizes must then add up to exactly the pool.
        if(size_of(b) < kMin) return LV_RESULT_INVALID;
        total += size_of(b);
    }
    return total == sizeof(g_pool) ? LV_RESULT_OK : LV_RESULT_INVALID;
}

// A zero length never reaches the C library, whose functions do not accept null pointers even
// then.
void * lv_memcpy(void * dst, const void * src, size_t len) { return len ? memcpy(dst, src, len) : dst; }
void lv_memset(void * dst, uint8_t v, size_t len) { if(len) memset(dst, v, len); }
void * lv_memmove(void * dst, const void * src, size_t len) { return len ? memmove(dst, src, len) : dst; }
int lv_memcmp(const void * p1, const void * p2, size_t len) { return len ? memcmp(p1, p2, len) : 0; }
size_t lv_strlen(const char * str) { return strlen(str); }
int lv_strcmp(const char * s1, const char * s2) { return strcmp(s1, s2); }
char * lv_strcpy(char * dst, const char * src) { return strcpy(dst, src); }
char * lv_strcat(char * dst, const char * src) { return strcat(dst, src); }
char * lv_strncat(char * dst, const char * src, size_t n) { return strncat(dst, src, n); }

char * lv_strncpy(char * dst, const char * src, size_t dest_size)
{
    size_t i = 0;
    for(; i < dest_size && src[i]; i++) dst[i] = src[i];
    // Fills the rest with zeros, but a source of dest_size characters or more leaves no
    // terminator.
    for(; i < dest_size; i++) dst[i] = '\0';
    return dst;
}

size_t lv_strlcpy(char * dst, const char * src, size_t dst_size)
{
    size_t len = strlen(src);
    if(dst_size) {
        size_t n = len < dst_size - 1 ? len : dst_size - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    // The full source length is returned, so a result of dst_size or more means the copy was cut.
    return len;
}

char * lv_strdup(const char * src)
{
    size_t len = strlen(src) + 1;
    char * d = static_cast<char *>(lv_malloc(len));
    if(d) memcpy(d, src, len);
    return d;
}

int lv_snprintf(char * buffer, size_t count, const char * format, ...)
{
    va_list va;
    va_start(va, format);
    // Returns the length the full text would have had, which can exceed count when the output was
    // cut.
    int r = vsnprintf(buffer, count, format, va);
    va_end(va);
    return r;
}

int lv_vsnprintf(char * buffer, size_t count, const char * format, va_list va)
{
    return vsnprintf(buffer, count, format, va);
}
