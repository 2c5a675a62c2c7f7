/*
 * Turns a stream of magnitude spectra into per-bin Q15 gains that fall where sound is mostly the
 * fading tail of earlier frames. Each frame is squared, its predecessor's power is decayed and
 * queued in a short history, and a further decayed entry from that queue is weighed against the
 * current power. The resulting gain is smoothed over time, then across bins, and stays in the
 * state both as output and as input to the next frame. Initialisation must succeed before frames
 * are processed in order; deletion releases the arrays.
 */
#include "tdereverb_x.h"

#include <cstdlib>
#include <cstring>

#include "frontend-lib.h"

namespace {

// The weights are symmetric and sum to 32767, so smoothing a flat gain leaves it almost unchanged.
const int16_t kSmoothWindow[9] = {626, 2264, 4289, 5928, 6553, 5928, 4289, 2264, 626};

// x * 4^(to - from), formed in 64 bits and saturated to 32 bits.
int32_t Align(int64_t x, int from, int to) {
  // Magnitudes scaled by 2^q give powers scaled by 4^q, hence two bits per step: x = 3 from scale
  // 0 to 2 gives d = 4 and 48.
  int d = 2 * (to - from);
  if (d >= 0) {
    if (d > 62) d = 62;
    // Testing against the shifted limits first keeps the multiplication below from overflowing 64
    // bits.
    if (x != 0 && (x > (INT64_MAX >> d) || x < (INT64_MIN >> d))) return x > 0 ? INT32_MAX : INT32_MIN;
    return TSpl_SatW64ToW32(x * (int64_t{1} << d));
  }
  d = -d;
  if (d > 62) d = 62;
  return TSpl_SatW64ToW32(x >> d);
}

template <typename T>
T* AllocArray(int n) {
  return static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
}

}  // namespace

// Frees existing arrays first, so the struct must be zeroed or previously initialised; stray
// pointers would reach free(). Returns 1 on success and 0 on failure.
int Init_TDereverb_x_Params(TDereverbXState* st, int bins, int sample_rate) {
  if (st == nullptr || bins <= 0) return 0;
  Delete_TDereverb_x_Params(st);
  st->state_flag = 2;
  st->bins = bins;
  st->frame_counter = 0;
  // Rates other than 8000 Hz use the 16000 Hz timing (160-sample frames, decay 9).
  if (sample_rate == 8000) {
    st->frame_length = 80;
    st->decay_param = 19;
  } else {
    st->frame_length = 160;
    st->decay_param = 9;
  }
  st->history_depth = 5;
  // The minus applies before the shift: the argument is -180 with 160-sample frames and -190 with
  // 80-sample frames.
  st->frame_decay = spx_exp(static_cast<int16_t>(-(2 * st->frame_length * st->decay_param) >> 4));
  st->decay_multiplier = 1;
  st->alpha = 16384;
  st->gain_floor = 3277;
  st->win_half = 4;
  std::memcpy(st->window, kSmoothWindow, sizeof(kSmoothWindow));
  const int slots = st->history_depth - 1;
  st->power = AllocArray<int32_t>(bins);
  st->decayed = AllocArray<int32_t>(bins);
  st->fill = AllocArray<int32_t>(bins);
  st->oldest = AllocArray<int32_t>(bins);
  st->late = AllocArray<int32_t>(bins);
  st->previous = AllocArray<int32_t>(bins);
  st->copy = AllocArray<int32_t>(bins);
  st->history = AllocArray<int32_t>(slots * bins);
  st->history_pos = 0;
  st->raw_gain = AllocArray<int16_t>(bins);
  st->gain = AllocArray<int16_t>(bins);
  st->prev_gain = AllocArray<int16_t>(bins);
  st->history_q = AllocArray<int16_t>(slots);
  st->prev_q = 0;
  if (!st->power || !st->decayed || !st->fill || !st->oldest || !st->late || !st->previous ||
      !st->copy || !st->history || !st->raw_gain || !st->gain || !st->prev_gain || !st->history_q) {
    return 0;  // the caller frees what was allocated with Delete_TDereverb_x_Params
  }
  // Near-unity Q15 gain, so the time smoothing starts from no suppression.
  for (int k = 0; k < bins; ++k) st->prev_gain[k] = 32767;
  return 1;
}

// Keeps the arrays and their sizes. The next frame takes the first-frame branch, which reseeds the
// powers, and history slots are rewritten before they are read again; prev_gain carries over.
void Reset_TDereverb_x_Params(TDereverbXState* st) {
  if (st == nullptr) return;
  st->state_flag = 2;
  st->frame_counter = 0;
}

void Delete_TDereverb_x_Params(TDereverbXState* st) {
  if (st == nullptr) return;
  void** arrays[] = {
      reinterpret_cast<void**>(&st->power),    reinterpret_cast<void**>(&st->decayed),
      reinterpret_cast<void**>(&st->fill),     reinterpret_cast<void**>(&st->oldest),
      reinterpret_cast<void**>(&st->late),     reinterpret_cast<void**>(&st->previous),
      reinterpret_cast<void**>(&st->copy),     reinterpret_cast<void**>(&st->history),
      reinterpret_cast<void**>(&st->raw_gain), reinterpret_cast<void**>(&st->gain),
      reinterpret_cast<void**>(&st->prev_gain), reinterpret_cast<void**>(&st->history_q)};
  // Clearing each pointer makes a repeated call harmless and lets initialisation call this first.
  for (void** p : arrays) {
    std::free(*p);
    *p = nullptr;
  }
}

void De_Late_reverb_x(const int16_t* m, TDereverbXState* st, int q) {
  if (st == nullptr || m == nullptr || st->gain == nullptr) return;
  const int n = st->bins;
  const int slots = st->history_depth - 1;
  for (int k = 0; k < n; ++k) st->power[k] = static_cast<int32_t>(m[k]) * m[k];

  if (st->state_flag == 2) {
    st->state_flag = 1;
    st->frame_counter = 1;
    // Late power equals current power here, so this frame's target gain is the floor, softened
    // only by prev_gain.
    for (int k = 0; k < n; ++k) {
      int32_t p = st->power[k];
      st->decayed[k] = st->fill[k] = st->oldest[k] = st->late[k] = st->previous[k] = st->copy[k] = p;
    }
  } else {
    st->frame_counter += 1;
    const int qp = st->prev_q;
    // The Q16 decay is removed in two shifts, 10 bits here and 6 after the product with the power.
    const int64_t mult = (static_cast<int64_t>(st->decay_multiplier) * st->frame_decay) >> 10;
    for (int k = 0; k < n; ++k) {
      st->copy[k] = st->power[k];
      // Must run before previous is overwritten; the old power is still in the scale of the last
      // frame's q.
      st->decayed[k] = Align((st->previous[k] * mult) >> 6, qp, q);
      st->previous[k] = st->power[k];
    }
    const int32_t big_e = spx_exp(static_cast<int16_t>(
        -(2 * st->frame_length * st->decay_param * (st->history_depth - 1)) >> 4));
    const int64_t e = big_e >> 10;
    // With a depth of 5, frames 2 to 5 fill slots 0 to 3. Until the queue is full, the latest fill
    // value stands in for the oldest entry.
    if (st->frame_counter <= st->history_depth) {
      int slot = st->frame_counter - 2;
      int32_t* dst = st->history + slot * n;
      for (int k = 0; k < n; ++k) {
        st->late[k] = Align((st->fill[k] * e) >> 6, qp, q);
        st->fill[k] = st->decayed[k];
        dst[k] = st->decayed[k];
      }
      st->history_q[slot] = static_cast<int16_t>(q);
      st->history_pos = slot + 1;
    } else {
      // Entries keep the q they were stored with, so the oldest is rescaled from its own q. It was
      // decayed by one frame when stored and by four more here, giving the power of five frames
      // ago.
      const int qo = st->history_q[0];
      std::memcpy(st->oldest, st->history, sizeof(int32_t) * n);
      for (int k = 0; k < n; ++k) st->late[k] = Align((st->oldest[k] * e) >> 6, qo, q);
      // The ranges overlap, so memmove is required; powers and their q values must shift together
      // to stay paired.
      std::memmove(st->history, st->history + n, sizeof(int32_t) * n * (slots - 1));
      std::memmove(st->history_q, st->history_q + 1, sizeof(int16_t) * (slots - 1));
      std::memcpy(st->history + (slots - 1) * n, st->decayed, sizeof(int32_t) * n);
      st->history_q[slots - 1] = static_cast<int16_t>(q);
      st->history_pos = slots - 1;
    }
  }

  const int32_t floor = st->gain_floor;
  const int32_t alpha = st->alpha;
  for (int k = 0; k < n; ++k) {
    int32_t late = st->late[k];
    int32_t cur = st->copy[k];
    int32_t g;
    // Zero current power, or late power at or above it, falls through to the floor.
    if (late >= 0 && late < cur) {
      // 64-bit products: late * 256 and cur + 1 can leave 32 bits.
      int64_t r = (static_cast<int64_t>(late) * 256) / (static_cast<int64_t>(cur) + 1);
      // Computes about 1 - sqrt(late / cur) in Q15. For late = 1000 and cur = 3999, r is 64, the
      // root of 4096 is 64, and g is 16383, about one half.
      g = 32767 - 256 * TSpl_Sqrt(static_cast<int32_t>(r * 64));
    } else {
      g = floor;
    }
    int32_t s = g > floor ? g : floor;
    // prev_gain is last frame's output after smoothing across bins, so both smoothings feed back.
    s = (s * (32767 - alpha) + alpha * st->prev_gain[k]) >> 15;
    st->raw_gain[k] = static_cast<int16_t>(s);
  }
  st->prev_q = static_cast<int16_t>(q);
  win_smooth_x(reinterpret_cast<const uint16_t*>(st->raw_gain), st->gain, st->window, n,
               2 * st->win_half + 1);
  std::memcpy(st->prev_gain, st->gain, sizeof(int16_t) * n);
}

// Input and output must not overlap, since later bins still read earlier inputs.
void win_smooth_x(const uint16_t* in, int16_t* out, const int16_t* w, int n, int length) {
  const int h = length / 2;
  for (int i = 0; i < n; ++i) {
    bool edge = i < h || i >= n - h;
    if (!edge) {
      int32_t acc = 0;
      for (int j = 0; j < length; ++j) acc += (static_cast<int32_t>(w[j]) * in[i + j - h]) >> 15;
      out[i] = TSpl_SatW32ToW16(acc);
      continue;
    }
    int32_t acc = 0, wsum = 0;
    // Near an edge only the weights that land inside the array are used, and their sum rescales
    // the result. At bin 0 that sum is 19660; a flat 16384 accumulates 9829 and comes out as
    // 16382.
    if (i < h) {
      for (int j = h - i; j < length; ++j) {
        int idx = i + j - h;
        if (idx >= n) break;
        acc += (static_cast<int32_t>(w[j]) * in[idx]) >> 15;
        wsum += w[j];
      }
    } else {
      int r = n - 1 - i;  // distance from the last bin
      for (int j = h - r; j < length; ++j) {
        // Walks backwards from the last bin, applying the window mirrored; this matches the
        // interior only for a symmetric window.
        int idx = n - 1 - r + h - j;
        if (idx < 0) break;
        acc += (static_cast<int32_t>(w[j]) * in[idx]) >> 15;
        wsum += w[j];
      }
    }
    out[i] = wsum > 0 ? TSpl_SatW64ToW16((static_cast<int64_t>(TSpl_SatW32ToW16(acc)) * 32768) / wsum) : 0;
  }
}
