/*
 * Defines ALSA mixer functions under their real C names, so code linked with them talks to one
 * shared record instead of a sound card. The calls note their arguments there and read from it the
 * volume range to report and the step that has to fail.
 */
#include "fake_mixer.h"

#include <alsa/asoundlib.h>

#include <cstring>

namespace fake_mixer {
State &state() {
  static State s;
  return s;
}
void reset() { state() = State(); }
}  // namespace fake_mixer

using fake_mixer::state;

namespace {
struct FakeSid {
  char name[64];
  unsigned index;
};
char g_handle;
char g_elem;
bool fails(const char *step) { return state().fail_at == step; }
}  // namespace

extern "C" {

int snd_mixer_open(snd_mixer_t **mixer, int) {
  // A failed open returns before the count goes up, so opened and closed stay comparable.
  if (fails("open")) return -ENOENT;
  ++state().opened;
  *mixer = reinterpret_cast<snd_mixer_t *>(&g_handle);
  return 0;
}

int snd_mixer_close(snd_mixer_t *) {
  ++state().closed;
  return 0;
}

int snd_mixer_attach(snd_mixer_t *, const char *name) {
  state().attached_card = name;
  return fails("attach") ? -ENOENT : 0;
}

int snd_mixer_selem_register(snd_mixer_t *, struct snd_mixer_selem_regopt *, snd_mixer_class_t **) {
  return fails("register") ? -EINVAL : 0;
}

int snd_mixer_load(snd_mixer_t *) { return fails("load") ? -EIO : 0; }

// Callers allocate the id by this size, so it must be that of FakeSid, which the setters write
// through the opaque pointer.
size_t snd_mixer_selem_id_sizeof(void) { return sizeof(FakeSid); }

void snd_mixer_selem_id_set_name(snd_mixer_selem_id_t *obj, const char *val) {
  auto *sid = reinterpret_cast<FakeSid *>(obj);
  // strncpy writes no terminator when val has 63 bytes or more, so the last byte is set by hand.
  std::strncpy(sid->name, val, sizeof(sid->name) - 1);
  sid->name[sizeof(sid->name) - 1] = '\0';
}

void snd_mixer_selem_id_set_index(snd_mixer_selem_id_t *obj, unsigned int val) {
  reinterpret_cast<FakeSid *>(obj)->index = val;
}

snd_mixer_elem_t *snd_mixer_find_selem(snd_mixer_t *, const snd_mixer_selem_id_t *id) {
  auto *sid = reinterpret_cast<const FakeSid *>(id);
  state().looked_up = sid->name;
  state().looked_up_index = static_cast<int>(sid->index);
  // The lookup is recorded before this check, so a miss can be examined too.
  if (state().element != sid->name || sid->index != 0) return nullptr;
  return reinterpret_cast<snd_mixer_elem_t *>(&g_elem);
}

int snd_mixer_selem_get_playback_volume_range(snd_mixer_elem_t *, long *min, long *max) {
  *min = state().min;
  *max = state().max;
  return 0;
}

int snd_mixer_selem_set_playback_volume_all(snd_mixer_elem_t *, long value) {
  if (fails("set")) return -EIO;
  state().set_value = value;
  return 0;
}

}  // extern "C"
