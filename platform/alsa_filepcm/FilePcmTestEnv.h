// Test set-up for the file-backed ALSA PCM: writes a .asoundrc under a test
// HOME that makes it the default device, so PortAudio runs for real.
#pragma once

#include <cstdlib>
#include <fstream>
#include <glob.h>
#include <string>

namespace filepcm {

// Path of the plugin module built by this project.
inline std::string PluginPath() { return FILEPCM_PLUGIN_PATH; }

// True when this machine has a real sound card. PortAudio probes every card
// it finds, so tests that start PortAudio must not run then.
inline bool HasSoundCard() {
  glob_t found;
  const bool any = glob("/dev/snd/controlC*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

// Writes home/.asoundrc with the plugin as the default PCM. An empty path
// leaves that direction out, so the default device has no such side.
inline bool WriteAsoundrc(const std::string& home, const std::string& capture,
                          const std::string& playback) {
  std::ofstream out(home + "/.asoundrc", std::ios::trunc);
  out << "pcm_type.filepcm { lib \"" << PluginPath() << "\" }\n"
      << "pcm.!default {\n  type filepcm\n";
  if (!capture.empty()) out << "  capture \"" << capture << "\"\n";
  if (!playback.empty()) out << "  playback \"" << playback << "\"\n";
  out << "}\n";
  return static_cast<bool>(out);
}

// Points this process's ALSA configuration at home/.asoundrc only (call it
// before the first Pa_Initialize) and keeps JACK from starting a server.
inline void UseHome(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("ALSA_CONFIG_PATH");
  setenv("JACK_NO_START_SERVER", "1", 1);
}

}  // namespace filepcm
