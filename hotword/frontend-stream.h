// Front-end stage settings.
#ifndef HOTWORD_FRONTEND_STREAM_H_
#define HOTWORD_FRONTEND_STREAM_H_

#include <string>

#include "harklo-options.h"

namespace harklo {

struct FrontendStreamOptions {
  std::string ns_power = "1";
  std::string dr_power = "1";
  std::string agc_level = "2";
  std::string agc_power = "12";

  void Register(const std::string& prefix, OptionsItf* opts);
};

}  // namespace harklo

#endif  // HOTWORD_FRONTEND_STREAM_H_
