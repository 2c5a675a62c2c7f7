// Test stand-in of the ISP control library: logs every call and answers as
// the capture back end expects, with failures injected per call.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "camera_abi.h"
#include "isp_standin.h"

namespace {

// Shared by the calls and the test controls; lock guards the other fields. The mutex is not
// recursive, so a function must not call record while holding it.
struct State {
  std::mutex lock;
  std::string log;
  std::map<std::string, int> failures;
  int phy_id = 0;
  int live = 0;
};

State& state() {
  static State s;
  return s;
}

// Logs the call and returns its injected failure code, or 0.
int record(const char* call, const std::string& args) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  // A call without arguments still gets the space, so start is logged as "start " and a test must
  // match that.
  s.log += std::string(call) + " " + args + "\n";
  // Failures are looked up by the short name passed here, such as "prepare", not by the exported
  // function name.
  auto it = s.failures.find(call);
  if (it == s.failures.end()) return 0;
  int code = it->second;
  // Erased once taken, so the next call of that name succeeds again.
  s.failures.erase(it);
  return code;
}

// The magic tag is set by init and checked by deinit before it frees a context.
struct rk_aiq_sys_ctx_standin {
  int magic;
};

}  // namespace

// Gives the context type a body in the global namespace; callers just pass the pointer around.
struct rk_aiq_sys_ctx_s : rk_aiq_sys_ctx_standin {};

extern "C" {

int rk_aiq_uapi2_sysctl_enumStaticMetasByPhyId(int phy_id, rk_aiq_static_info_t* info) {
  int code = record("enumStaticMetasByPhyId", std::to_string(phy_id));
  // On failure info is left untouched.
  if (code) return code;
  std::memset(info, 0, sizeof *info);
  std::snprintf(info->sensor_info.sensor_name, sizeof info->sensor_info.sensor_name,
                "m00_b_standin 4-0036");
  // Taken after record has released the lock; locking earlier would deadlock.
  std::lock_guard<std::mutex> g(state().lock);
  // The configured id is reported whatever phy_id was asked for; the asked one appears in the log.
  info->sensor_info.phyId = state().phy_id;
  return 0;
}

int rk_aiq_uapi2_sysctl_preInit_devBufCnt(const char* sns, const char* dev, int cnt) {
  // The names go into std::string, so they must not be null.
  return record("preInit_devBufCnt", std::string(sns) + "," + dev + "," + std::to_string(cnt));
}

int rk_aiq_uapi2_sysctl_preInit_scene(const char* sns, const char* main_scene,
                                      const char* sub_scene) {
  return record("preInit_scene", std::string(sns) + "," + main_scene + "," + sub_scene);
}

rk_aiq_sys_ctx_t* rk_aiq_uapi2_sysctl_init(const char* sns, const char* iq_dir, void* err_cb,
                                           void* metas_cb) {
  // Callbacks are logged as present or absent, since their addresses differ from run to run, and
  // they are not called.
  std::string args = std::string(sns) + "," + iq_dir + "," + (err_cb ? "cb" : "null") + "," +
                     (metas_cb ? "cb" : "null");
  // Any nonzero injected code becomes a null context, and the live count stays as it was.
  if (record("init", args)) return nullptr;
  auto* ctx = new rk_aiq_sys_ctx_t;
  ctx->magic = 0x15b;
  std::lock_guard<std::mutex> g(state().lock);
  ++state().live;
  return ctx;
}

int rk_aiq_uapi2_sysctl_prepare(rk_aiq_sys_ctx_t* ctx, uint32_t width, uint32_t height,
                                int mode) {
  (void)ctx;
  // Logged as, for example, "prepare 1920,1080,0". The context is not part of the line.
  return record("prepare",
                std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(mode));
}

int rk_aiq_uapi2_sysctl_start(rk_aiq_sys_ctx_t* ctx) {
  (void)ctx;
  return record("start", "");
}

int rk_aiq_uapi2_sysctl_stop(rk_aiq_sys_ctx_t* ctx, bool keep_ext_hw_st) {
  (void)ctx;
  return record("stop", keep_ext_hw_st ? "true" : "false");
}

void rk_aiq_uapi2_sysctl_deinit(rk_aiq_sys_ctx_t* ctx) {
  // Logged before the pointer is checked, so deinit of a null context shows in the log too. An
  // injected code is consumed but has no effect.
  record("deinit", "");
  if (ctx && ctx->magic == 0x15b) {
    ctx->magic = 0;
    delete ctx;
    std::lock_guard<std::mutex> g(state().lock);
    // Balances the increment in init.
    --state().live;
  }
}

const char* rk_aiq_uapi2_sysctl_getBindedSnsEntNmByVd(const char* vd) {
  // The answer is null with or without an injected code.
  record("getBindedSnsEntNmByVd", vd);
  return nullptr;
}

#ifndef RKAIQ_STANDIN_PARTIAL
int rk_aiq_uapi2_sysctl_getStaticMetas(const char* sns, rk_aiq_static_info_t* info) {
  (void)sns;
  (void)info;
  // Neither argument is logged, and info is not filled even when 0 is returned.
  return record("getStaticMetas", "");
}
#endif

int rk_aiq_uapi2_sysctl_preInit_tb_info(const char* sns, const void* info) {
  (void)sns;
  (void)info;
  return record("preInit_tb_info", "");
}

const char* rkaiq_standin_log(void) {
  // The copy outlives the lock, so the returned text stays valid while other calls extend the log.
  // The next call of this function overwrites it.
  static std::string copy;
  std::lock_guard<std::mutex> g(state().lock);
  copy = state().log;
  return copy.c_str();
}

void rkaiq_standin_reset(void) {
  std::lock_guard<std::mutex> g(state().lock);
  state().log.clear();
  state().failures.clear();
  // The live count is kept, because contexts made before the reset still exist.
  state().phy_id = 0;
}

void rkaiq_standin_fail(const char* call, int code) {
  std::lock_guard<std::mutex> g(state().lock);
  // Holds one code per name: a second injection before the call replaces the first.
  state().failures[call] = code;
}

void rkaiq_standin_set_phy_id(int phy_id) {
  std::lock_guard<std::mutex> g(state().lock);
  state().phy_id = phy_id;
}

int rkaiq_standin_live(void) {
  std::lock_guard<std::mutex> g(state().lock);
  // Successful init calls minus the contexts freed by deinit.
  return state().live;
}

}  // extern "C"
