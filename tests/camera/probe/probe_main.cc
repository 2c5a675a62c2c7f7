// Reports what the board probe and the library loaders decided in a fresh
// process: "model=M supported=S rkaiq=R rga=G", R and G telling whether the
// stand-in libraries under ROBOT_FS_ROOT were opened at all.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "capture_v4l2_rk_aiq.h"
#include "sys_calls.h"
#include "videocapture.h"

static int loaded(const char* lib) {
  std::string path = aicam::fs_path((std::string("/oem/usr/lib/") + lib).c_str());
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return 0;
  dlclose(h);
  return 1;
}

int main() {
  int model = aicam::get_device_model();
  model = aicam::get_device_model();  // probed once: no second banner
  std::printf("model=%d supported=%d rkaiq=%d rga=%d\n", model,
              aicam::capture_v4l2_rk_aiq::supported() ? 1 : 0, loaded("librkaiq.so"),
              loaded("librga.so"));
  return 0;
}
