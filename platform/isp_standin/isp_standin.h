// Controls of the test stand-ins of the ISP control library and the 2D
// accelerator library.  Tests reach them with dlsym on the loaded stand-in.
#ifndef ISP_STANDIN_H
#define ISP_STANDIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* ISP control stand-in: every call, one per line ("name arg,arg"). */
typedef const char* (*rkaiq_standin_log_fn)(void);
typedef void (*rkaiq_standin_reset_fn)(void);
/* The named call fails once with `code` (init then returns null). */
typedef void (*rkaiq_standin_fail_fn)(const char* call, int code);
/* Phy id that the sensor query reports (0 unless set). */
typedef void (*rkaiq_standin_set_phy_id_fn)(int phy_id);
/* ISP contexts that exist now. */
typedef int (*rkaiq_standin_live_fn)(void);

/* Accelerator stand-in: the next conversion returns `status`. */
typedef void (*rga_standin_fail_next_fn)(int status);
/* Buffer handles that exist now. */
typedef int (*rga_standin_live_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
