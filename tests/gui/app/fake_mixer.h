// Test double of the ALSA simple-mixer calls that the volume service makes:
// this machine has no card with the board's "DAC LINEOUT" element.
#pragma once

#include <string>
#include <vector>

namespace fake_mixer {

struct State {
  long min = 0;
  long max = 63;
  std::string element = "DAC LINEOUT";  // the only element the card has
  std::string fail_at;                  // "open", "attach", "register", "load", "set"
  std::string attached_card;
  std::string looked_up;
  int looked_up_index = -1;
  long set_value = -1000;
  int opened = 0;
  int closed = 0;
};

State &state();
void reset();

}  // namespace fake_mixer
