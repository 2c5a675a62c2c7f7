// Records, codes and entry-point types of the board's ISP control library
// and 2D-accelerator (RGA) library, and of the board's DMA heap, as the
// capture back end uses them.  Both libraries are loaded at run time, so this
// header is the only place that states their binary interface.  Everything
// marked "CHECK ON BOARD" is an assumption to confirm against the board's
// libraries and kernel.
#ifndef AI_CAMERA_CAMERA_ABI_H
#define AI_CAMERA_CAMERA_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- ISP control library ------------------------------------------------ */

/* CHECK ON BOARD: the static description starts with the sensor's entity
 * name and phy id; the library writes more after it, which the reserve
 * absorbs. */
typedef struct {
  char sensor_name[32];
  int32_t phyId;
} rk_aiq_sensor_info_t;

typedef struct {
  rk_aiq_sensor_info_t sensor_info;
  uint8_t reserved[16384];
} rk_aiq_static_info_t;

typedef struct rk_aiq_sys_ctx_s rk_aiq_sys_ctx_t; /* opaque */

/* CHECK ON BOARD: working mode 0 is the normal (non-HDR) mode. */
#define RK_AIQ_WORKING_MODE_NORMAL 0

typedef int (*rk_aiq_enumStaticMetasByPhyId_fn)(int phy_id, rk_aiq_static_info_t* info);
typedef int (*rk_aiq_preInit_devBufCnt_fn)(const char* sns_ent_name, const char* dev_ent,
                                           int buf_cnt);
typedef int (*rk_aiq_preInit_scene_fn)(const char* sns_ent_name, const char* main_scene,
                                       const char* sub_scene);
typedef rk_aiq_sys_ctx_t* (*rk_aiq_init_fn)(const char* sns_ent_name, const char* iq_dir,
                                            void* err_cb, void* metas_cb);
typedef int (*rk_aiq_prepare_fn)(rk_aiq_sys_ctx_t* ctx, uint32_t width, uint32_t height,
                                 int mode);
typedef int (*rk_aiq_start_fn)(rk_aiq_sys_ctx_t* ctx);
typedef int (*rk_aiq_stop_fn)(rk_aiq_sys_ctx_t* ctx, bool keep_ext_hw_st);
typedef void (*rk_aiq_deinit_fn)(rk_aiq_sys_ctx_t* ctx);
typedef const char* (*rk_aiq_getBindedSnsEntNmByVd_fn)(const char* vd);

/* ---- 2D accelerator ----------------------------------------------------- */

typedef uint32_t rga_buffer_handle_t;

/* CHECK ON BOARD: the buffer descriptor passed and returned by value. */
typedef struct {
  void* vir_addr;
  void* phy_addr;
  int fd;
  int width;
  int height;
  int wstride;
  int hstride;
  int format;
  int color_space_mode;
  int global_alpha;
  int rd_mode;
  int color;
  int reserved[8];
  rga_buffer_handle_t handle;
} rga_buffer_t;

/* CHECK ON BOARD: status 1 is success; pixel format codes. */
#define RGA_IM_STATUS_SUCCESS 1
#define RGA_FORMAT_BGR_888 0x700
#define RGA_FORMAT_YCrCb_420_SP 0xe00 /* NV21 */

/* importbuffer_fd(int, int) is a C++ function; it is looked up by this
 * mangled name (CHECK ON BOARD). */
#define RGA_IMPORTBUFFER_FD_SYMBOL "_Z15importbuffer_fdii"
typedef rga_buffer_handle_t (*rga_importbuffer_fd_fn)(int fd, int size);
typedef rga_buffer_t (*rga_wrapbuffer_handle_fn)(rga_buffer_handle_t handle, int width,
                                                 int height, int wstride, int hstride,
                                                 int format);
typedef int (*rga_imcvtcolor_fn)(rga_buffer_t src, rga_buffer_t dst, int sfmt, int dfmt,
                                 int mode, int sync);
typedef const char* (*rga_imStrError_fn)(int status);
typedef int (*rga_releasebuffer_handle_fn)(rga_buffer_handle_t handle);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
/* ---- DMA heap and DMA buffers ------------------------------------------ */
#include <linux/dma-buf.h>
#include <linux/dma-heap.h>

/* CHECK ON BOARD: the board's CMA heap takes the kernel's standard heap
 * allocation request; DMA buffers take the standard sync request. */
typedef struct dma_heap_allocation_data rk_dma_heap_allocation_data;
constexpr unsigned long kRkDmaHeapAllocBuffer = DMA_HEAP_IOCTL_ALLOC;
constexpr unsigned long kDmaBufSync = DMA_BUF_IOCTL_SYNC;
#endif

#endif
