#include "universal-detect-stream.h"

namespace harklo {

void UniversalDetectStreamOptions::Register(const std::string& prefix,
                                            OptionsItf* opts) {
  opts->Register(prefix, "slide-step",
                 "Step size for sliding window in frames.", &slide_step);
  opts->Register(prefix, "sensitivity-str",
                 "String that contains the sensitivity value for each hotword, "
                 "separated by comma.",
                 &sensitivity_str);
  opts->Register(prefix, "high-sensitivity-str",
                 "String that contains the higher sensitivity value for each "
                 "hotword, separated by comma.",
                 &high_sensitivity_str);
  opts->Register(prefix, "model-str",
                 "String that contains hotword models, separated by comma. "
                 "Note that each universal model may contain more than one "
                 "hotword.",
                 &model_str);
  opts->Register(prefix, "smooth-window-str",
                 "String that contains smoothing window size in frames for "
                 "each model, separated by comma.",
                 &smooth_window_str);
  opts->Register(prefix, "slide-window-str",
                 "String that contains sliding window size in frames for each "
                 "model, separated by comma.",
                 &slide_window_str);
  opts->Register(prefix, "min-detection-interval",
                 "Minimal number of frames between two consecutive "
                 "detections.",
                 &min_detection_interval);
  opts->Register(prefix, "debug-mode",
                 "If true, turns off things like order enforcing, and will "
                 "print out more info.",
                 &debug_mode);
  opts->Register(prefix, "min-num-frames-per-phone",
                 "Minimal number of frames on each phone.",
                 &min_num_frames_per_phone);
  opts->Register(prefix, "num-repeats",
                 "For search method 4 only, number of repeats when search the "
                 "hotword.",
                 &num_repeats);
}

}  // namespace harklo
