/*
 * Owns the lifetime of a suppressor instance and forwards the rest to the core. Set policy and
 * dereverberation after initialising, because initialisation puts them back to 0.
 */
#include "noise_suppression_x.h"

#include <cstdlib>

int TNRx_Create(TNRxCoreState** out) {
  if (out == nullptr) return -1;
  // Zero-filled, so the reverberation arrays start out null and the
  // instance is marked not initialised.
  auto* inst = static_cast<TNRxCoreState*>(std::calloc(1, sizeof(TNRxCoreState)));
  *out = inst;
  return inst == nullptr ? -1 : 0;
}

int TNRx_Free(TNRxCoreState* inst) {
  if (inst == nullptr) return 0;
  // The arrays hang off the struct, so they go first.
  Delete_TDereverb_x_Params(&inst->dereverb);
  std::free(inst);
  return 0;
}

int TNRx_Init(TNRxCoreState* inst, int sample_rate) {
  if (sample_rate <= 0) return -1;
  // A 0 here can still leave init_flag at 0, when the reverberation setup fails; processing then
  // returns -1.
  return TNRx_InitCore(inst, static_cast<uint32_t>(sample_rate));
}

int TNRx_set_policy(TNRxCoreState* inst, int mode) { return TNRx_set_policy_core(inst, mode); }

int TNRx_set_dereverb(TNRxCoreState* inst, int on) { return TNRx_set_dereverb_core(inst, on); }

int TNRx_Process(TNRxCoreState* inst, const int16_t* in_low, const int16_t* in_high,
                 int16_t* out_low, int16_t* out_high, int flags) {
  return TNRx_ProcessCore(inst, in_low, in_high, out_low, out_high, flags);
}
