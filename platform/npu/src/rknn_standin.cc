// Software stand-in of the board's NPU runtime.  It loads a text description
// of the model's tensors (see npu/rknn_standin.h), checks every call the way
// the runtime would refuse it, and on each run writes the described quantised
// values into the bound output memories.

#include "npu/rknn_runtime.h"
#include "npu/rknn_standin.h"

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps a table of contexts, where each holds a parsed model, the memories created for it and the
// memories bound to its tensors. A caller goes from rknn_init through rknn_create_mem and
// rknn_set_io_mem to rknn_run, and hands its memories back before rknn_destroy. The state sits in
// one Runtime behind one mutex; an rknn_ call takes that lock, consults the injected failures,
// then looks up the handle and checks its arguments. No inference takes place: a run saves input 0
// and writes outputs that depend on the model text alone. Held runs wait on a second lock, which
// is let go before the runtime's lock is taken.
struct AnchorRecord {
  // Index into Model::outputs, range-checked when the record is parsed.
  uint32_t branch = 0;
  // Position of the anchor's value 0, counted in one-byte elements from the start of the output.
  size_t offset = 0;
  std::vector<std::pair<int, int8_t>> values;  // (value index 0..84, q)
};

struct Model {
  std::vector<rknn_tensor_attr> inputs;
  std::vector<rknn_tensor_attr> outputs;
  int8_t fill = 0;
  std::vector<AnchorRecord> anchors;
};

// The record's virt_addr points into data, so data must not be resized once the record is handed
// out. Moving a Memory is fine, because a moved vector keeps its buffer and the record has its own
// heap allocation.
struct Memory {
  std::vector<uint8_t> data;
  std::unique_ptr<rknn_tensor_mem> record;
};

struct Context {
  Model model;
  // Keyed by the record pointer the caller holds, so a foreign or stale pointer is found out by
  // lookup, without reading through it.
  std::map<rknn_tensor_mem*, Memory> mems;
  // The bound pointers do not own anything; they refer to keys of mems, and rknn_destroy_mem has
  // to null them before it erases an entry.
  std::vector<rknn_tensor_mem*> bound_inputs;   // per input index, or null
  std::vector<rknn_tensor_mem*> bound_outputs;  // per output index, or null
};

// One pending failure: skip is how many more calls pass before code is returned once.
struct Failure {
  int skip;
  int code;
};

struct Runtime {
  std::mutex lock;
  std::map<rknn_context, std::unique_ptr<Context>> contexts;
  rknn_context next_handle = 1;  // handles are never reused, so stale ones are caught
  std::map<std::string, std::vector<Failure>> failures;
  long runs = 0;
  std::vector<uint8_t> last_input;
};

// Runs held back by rknn_standin_hold_runs; apart from the runtime's lock so
// that everything else goes on while a run waits.
struct Hold {
  std::mutex lock;
  std::condition_variable released;
  bool hold = false;
  // Changed only under lock. It also counts, briefly, runs that pass straight through and runs
  // that were released but have not woken yet.
  int waiting = 0;
};

Hold& hold() {
  static Hold* h = new Hold;  // lives to process exit
  return *h;
}

Runtime& runtime() {
  static Runtime* r = new Runtime;  // lives to process exit, used from static destructors
  return *r;
}

// Returns the injected failure code for `call`, or 0.  Caller holds the lock.
int injected(Runtime& rt, const char* call) {
  auto it = rt.failures.find(call);
  if (it == rt.failures.end()) return 0;
  // The first entry whose skip has reached 0 fires and is removed; the other entries are not
  // counted down on that call. With skip 2, two calls take it to 1 and then 0, and the third call
  // fails. Two entries with skip 0 make two calls in a row fail, in the order they were added.
  for (size_t i = 0; i < it->second.size(); ++i) {
    Failure& f = it->second[i];
    if (f.skip == 0) {
      int code = f.code;
      it->second.erase(it->second.begin() + static_cast<long>(i));
      return code;
    }
  }
  for (Failure& f : it->second) --f.skip;
  return 0;
}

// The pointer stays valid only while the caller holds the runtime's lock, since rknn_destroy frees
// the context under it.
Context* find(Runtime& rt, rknn_context handle) {
  auto it = rt.contexts.find(handle);
  return it == rt.contexts.end() ? nullptr : it->second.get();
}

// The position of a name is the value of its enumerator, because parse_tensor casts the index
// straight to the enum. These three tables must therefore keep the order of the enums in
// rknn_runtime.h.
const char* const kTypeNames[] = {"FP32",  "FP16",   "INT8",  "UINT8", "INT16", "UINT16",
                                  "INT32", "UINT32", "INT64", "BOOL",  "INT4"};
const char* const kFmtNames[] = {"NCHW", "NHWC", "NC1HWC2", "UNDEFINED"};
const char* const kQntNames[] = {"NONE", "DFP", "AFFINE"};

// The match is exact and case-sensitive; -1 means the name is unknown.
template <size_t N>
int name_index(const char* const (&names)[N], const std::string& s) {
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<int>(i);
  return -1;
}

// Bytes per element times 2 (INT4 packs two elements in a byte).
uint32_t element_half_bytes(rknn_tensor_type t) {
  switch (t) {
    case RKNN_TENSOR_FLOAT32: case RKNN_TENSOR_INT32: case RKNN_TENSOR_UINT32: return 8;
    case RKNN_TENSOR_FLOAT16: case RKNN_TENSOR_INT16: case RKNN_TENSOR_UINT16: return 4;
    case RKNN_TENSOR_INT64: return 16;
    case RKNN_TENSOR_INT4: return 1;
    // INT8, UINT8 and BOOL take one byte.
    default: return 2;
  }
}

// Accepts a decimal number only if the whole string is used up and the value lies in lo..hi, both
// included. On failure *out is left untouched.
bool parse_int(const std::string& s, long lo, long hi, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool parse_q(const std::string& s, int8_t* out) {
  long v;
  if (!parse_int(s, -128, 127, &v)) return false;
  *out = static_cast<int8_t>(v);
  return true;
}

bool parse_tensor(std::istringstream& in, uint32_t index, rknn_tensor_attr* a) {
  std::string name, dims, type, fmt, qnt, zp, scale, extra;
  // Needs exactly seven fields; an eighth word makes the line invalid.
  if (!(in >> name >> dims >> type >> fmt >> qnt >> zp >> scale) || (in >> extra)) return false;
  // Clearing the record starts n_dims at 0 for the loop below and leaves the unused dims and the
  // fields not set here at zero.
  std::memset(a, 0, sizeof *a);
  a->index = index;
  if (name.size() >= RKNN_MAX_NAME_LEN) return false;
  std::memcpy(a->name, name.c_str(), name.size() + 1);
  std::istringstream ds(dims);
  std::string d;
  uint64_t elems = 1;
  while (std::getline(ds, d, ',')) {
    long v;
    if (a->n_dims >= 4 || !parse_int(d, 1, 1 << 20, &v)) return false;
    a->dims[a->n_dims++] = static_cast<uint32_t>(v);
    elems *= static_cast<uint64_t>(v);
    // Checked after each factor, so the 64-bit product cannot overflow: it is at most 2^28 before
    // a factor of at most 2^20. The cap also keeps the byte size within 32 bits, as 2^28 INT64
    // elements take 2^31 bytes.
    if (elems > (1u << 28)) return false;
  }
  int t = name_index(kTypeNames, type), f = name_index(kFmtNames, fmt),
      q = name_index(kQntNames, qnt);
  long z;
  if (a->n_dims == 0 || t < 0 || f < 0 || q < 0 || !parse_int(zp, INT32_MIN, INT32_MAX, &z))
    return false;
  char* end = nullptr;
  float s = std::strtof(scale.c_str(), &end);
  // The whole word must be a number, and infinity and NaN are refused.
  if (scale.empty() || *end != '\0' || !std::isfinite(s)) return false;
  a->type = static_cast<rknn_tensor_type>(t);
  a->fmt = static_cast<rknn_tensor_format>(f);
  a->qnt_type = static_cast<rknn_tensor_qnt_type>(q);
  a->zp = static_cast<int32_t>(z);
  a->scale = s;
  a->n_elems = static_cast<uint32_t>(elems);
  // Half bytes are rounded up to whole bytes: 5 INT4 elements give (5 * 1 + 1) / 2 = 3 bytes, 5
  // INT8 elements give (5 * 2 + 1) / 2 = 5.
  a->size = static_cast<uint32_t>((elems * element_half_bytes(a->type) + 1) / 2);
  // Rows have no padding here, so both sizes are equal. Binding checks size_with_stride while a
  // run copies and fills size bytes, and the run relies on the first being no smaller.
  a->size_with_stride = a->size;
  a->w_stride = a->n_dims >= 3 ? a->dims[2] : 0;
  a->h_stride = 0;
  return true;
}

bool parse_anchor(std::istringstream& in, const Model& m, AnchorRecord* r) {
  long b, row, col, anchor;
  std::string sb, sr, sc, sa;
  if (!(in >> sb >> sr >> sc >> sa)) return false;
  // If no output has been read yet the upper bound is -1, so every index is refused.
  if (!parse_int(sb, 0, static_cast<long>(m.outputs.size()) - 1, &b)) return false;
  const rknn_tensor_attr& o = m.outputs[static_cast<size_t>(b)];
  // The last dimension must hold 3 anchors of 85 values each, which is 255; the offset below
  // depends on it.
  if (o.n_dims != 4 || o.dims[3] != 255) return false;
  if (!parse_int(sr, 0, o.dims[2] - 1, &row) || !parse_int(sc, 0, o.dims[1] - 1, &col) ||
      !parse_int(sa, 0, 2, &anchor))
    return false;
  r->branch = static_cast<uint32_t>(b);
  // With D1 = 80, row 1, column 2 and anchor 1 start at 255 * (1 * 80 + 2) + 85 = 20995. The
  // limits on row, column and anchor keep all 85 values inside the output's element count.
  r->offset = 255u * (static_cast<size_t>(row) * o.dims[1] + static_cast<size_t>(col)) +
              85u * static_cast<size_t>(anchor);
  // The five values X Y W H OBJ are mandatory and take indexes 0 to 4.
  for (int i = 0; i < 5; ++i) {
    std::string s;
    int8_t q;
    if (!(in >> s) || !parse_q(s, &q)) return false;
    r->values.emplace_back(i, q);
  }
  std::string cls;
  while (in >> cls) {
    size_t colon = cls.find(':');
    long c;
    int8_t q;
    if (colon == std::string::npos || !parse_int(cls.substr(0, colon), 0, 79, &c) ||
        !parse_q(cls.substr(colon + 1), &q))
      return false;
    // Classes follow the five fixed values, so class 0 has index 5 and class 79 has index 84, the
    // last one of the anchor.
    r->values.emplace_back(5 + static_cast<int>(c), q);
  }
  return true;
}

// Returns RKNN_ERR_FAIL if the file cannot be opened and RKNN_ERR_MODEL_INVALID for any bad line.
// On failure m may be partly filled, so the caller has to discard it.
int load_model(const char* path, Model* m) {
  std::ifstream f(path);
  if (!f) return RKNN_ERR_FAIL;
  std::string line;
  while (std::getline(f, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string kind;
    // Blank lines and lines that held only a comment are skipped.
    if (!(in >> kind)) continue;
    if (kind == "input" || kind == "output") {
      // An anchor is checked against the outputs known when it is read, so the tensor list is
      // closed at the first anchor.
      if (!m->anchors.empty()) return RKNN_ERR_MODEL_INVALID;  // tensors come first
      auto& list = kind == "input" ? m->inputs : m->outputs;
      rknn_tensor_attr a;
      // The index is the tensor's position in its own list, so inputs and outputs are both
      // numbered from 0.
      if (!parse_tensor(in, static_cast<uint32_t>(list.size()), &a)) return RKNN_ERR_MODEL_INVALID;
      list.push_back(a);
    } else if (kind == "fill") {
      std::string s, extra;
      if (!(in >> s) || !parse_q(s, &m->fill) || (in >> extra)) return RKNN_ERR_MODEL_INVALID;
    } else if (kind == "anchor") {
      AnchorRecord r;
      if (!parse_anchor(in, *m, &r)) return RKNN_ERR_MODEL_INVALID;
      m->anchors.push_back(std::move(r));
    } else {
      return RKNN_ERR_MODEL_INVALID;
    }
  }
  // At least one input and one output are required; rknn_run reads inputs[0] without a further
  // check.
  if (f.bad() || m->inputs.empty() || m->outputs.empty()) return RKNN_ERR_MODEL_INVALID;
  return RKNN_SUCC;
}

}  // namespace

extern "C" {

int rknn_init(rknn_context* context, void* model, uint32_t size, uint32_t flag,
              rknn_init_extend* extend) {
  (void)extend;
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  if (int code = injected(rt, "rknn_init")) return code;
  // model is taken as the path of a text file, not as model bytes, which is why size has to be 0.
  if (!context || !model || size != 0 || flag != 0) return RKNN_ERR_PARAM_INVALID;
  auto ctx = std::make_unique<Context>();
  int ret = load_model(static_cast<const char*>(model), &ctx->model);
  if (ret != RKNN_SUCC) return ret;
  ctx->bound_inputs.assign(ctx->model.inputs.size(), nullptr);
  ctx->bound_outputs.assign(ctx->model.outputs.size(), nullptr);
  // The handle is used up and *context written only after the model has loaded, so a failed call
  // leaves no context behind.
  rknn_context handle = rt.next_handle++;
  rt.contexts[handle] = std::move(ctx);
  *context = handle;
  return RKNN_SUCC;
}

int rknn_query(rknn_context context, rknn_query_cmd cmd, void* info, uint32_t size) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  if (int code = injected(rt, "rknn_query")) return code;
  Context* ctx = find(rt, context);
  if (!ctx) return RKNN_ERR_CTX_INVALID;
  if (!info) return RKNN_ERR_PARAM_INVALID;
  switch (cmd) {
    case RKNN_QUERY_IN_OUT_NUM: {
      if (size != sizeof(rknn_input_output_num)) return RKNN_ERR_PARAM_INVALID;
      auto* n = static_cast<rknn_input_output_num*>(info);
      n->n_input = static_cast<uint32_t>(ctx->model.inputs.size());
      n->n_output = static_cast<uint32_t>(ctx->model.outputs.size());
      return RKNN_SUCC;
    }
    case RKNN_QUERY_NATIVE_INPUT_ATTR:
    case RKNN_QUERY_NATIVE_NHWC_OUTPUT_ATTR: {
      if (size != sizeof(rknn_tensor_attr)) return RKNN_ERR_PARAM_INVALID;
      auto* a = static_cast<rknn_tensor_attr*>(info);
      const auto& list = cmd == RKNN_QUERY_NATIVE_INPUT_ATTR ? ctx->model.inputs : ctx->model.outputs;
      // index is an input here: the caller sets it before the query, and the whole record is then
      // overwritten.
      if (a->index >= list.size()) return RKNN_ERR_PARAM_INVALID;
      *a = list[a->index];
      return RKNN_SUCC;
    }
  }
  // Reached for a command not listed above.
  return RKNN_ERR_PARAM_INVALID;
}

rknn_tensor_mem* rknn_create_mem(rknn_context context, uint32_t size) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  if (injected(rt, "rknn_create_mem")) return nullptr;
  Context* ctx = find(rt, context);
  if (!ctx || size == 0) return nullptr;
  Memory m;
  m.data.assign(size, 0);
  m.record = std::make_unique<rknn_tensor_mem>();
  std::memset(m.record.get(), 0, sizeof(rknn_tensor_mem));
  m.record->virt_addr = m.data.data();
  m.record->fd = -1;
  m.record->size = size;
  // The key is taken before the move, which leaves m.record null.
  rknn_tensor_mem* key = m.record.get();
  ctx->mems.emplace(key, std::move(m));
  return key;
}

int rknn_set_io_mem(rknn_context context, rknn_tensor_mem* mem, rknn_tensor_attr* attr) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  if (int code = injected(rt, "rknn_set_io_mem")) return code;
  Context* ctx = find(rt, context);
  if (!ctx) return RKNN_ERR_CTX_INVALID;
  // The memory must have been created in this same context.
  if (!mem || !attr || ctx->mems.find(mem) == ctx->mems.end()) return RKNN_ERR_PARAM_INVALID;
  // Inputs and outputs both count from 0, so the index alone does not tell them apart; the name
  // must match as well. The caller should pass the attributes it got from rknn_query.
  auto match = [&](const std::vector<rknn_tensor_attr>& list) -> const rknn_tensor_attr* {
    if (attr->index >= list.size()) return nullptr;
    const rknn_tensor_attr& t = list[attr->index];
    return std::strncmp(t.name, attr->name, RKNN_MAX_NAME_LEN) == 0 ? &t : nullptr;
  };
  if (const rknn_tensor_attr* t = match(ctx->model.inputs)) {
    // The input is accepted only as UINT8 in NHWC, whatever type and format the model file gives
    // for it.
    if (attr->type != RKNN_TENSOR_UINT8 || attr->fmt != RKNN_TENSOR_NHWC)
      return RKNN_ERR_INPUT_INVALID;
    if (mem->size < t->size_with_stride) return RKNN_ERR_INPUT_INVALID;
    // Binding again replaces the earlier memory, which stays alive until it is destroyed.
    ctx->bound_inputs[attr->index] = mem;
    return RKNN_SUCC;
  }
  if (const rknn_tensor_attr* t = match(ctx->model.outputs)) {
    if (mem->size < t->size_with_stride) return RKNN_ERR_OUTPUT_INVALID;
    ctx->bound_outputs[attr->index] = mem;
    return RKNN_SUCC;
  }
  return RKNN_ERR_PARAM_INVALID;
}

int rknn_run(rknn_context context, rknn_run_extend* extend) {
  (void)extend;
  {
    // The wait comes before the runtime's lock is taken and before the handle is looked up. Other
    // calls go on meanwhile, and a context destroyed during the wait yields RKNN_ERR_CTX_INVALID
    // instead of a dangling pointer.
    Hold& h = hold();
    std::unique_lock<std::mutex> l(h.lock);
    ++h.waiting;
    h.released.wait(l, [&h] { return !h.hold; });
    --h.waiting;
  }
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  if (int code = injected(rt, "rknn_run")) return code;
  Context* ctx = find(rt, context);
  if (!ctx) return RKNN_ERR_CTX_INVALID;
  // Each input and output must be bound before anything is written, so a refused run changes
  // neither the outputs nor last_input.
  for (rknn_tensor_mem* m : ctx->bound_inputs)
    if (!m) return RKNN_ERR_INPUT_INVALID;
  for (rknn_tensor_mem* m : ctx->bound_outputs)
    if (!m) return RKNN_ERR_OUTPUT_INVALID;
  const rknn_tensor_attr& in = ctx->model.inputs[0];
  const auto* src = static_cast<const uint8_t*>(ctx->bound_inputs[0]->virt_addr);
  // A copy is kept, so it can still be read after the memory is destroyed. Only the first input is
  // recorded.
  rt.last_input.assign(src, src + in.size);
  for (size_t i = 0; i < ctx->bound_outputs.size(); ++i) {
    const rknn_tensor_attr& o = ctx->model.outputs[i];
    std::memset(ctx->bound_outputs[i]->virt_addr, static_cast<uint8_t>(ctx->model.fill), o.size);
  }
  // Anchors go on top of the fill, in file order; if two records name the same value, the later
  // one wins.
  for (const AnchorRecord& r : ctx->model.anchors) {
    auto* out = static_cast<int8_t*>(ctx->bound_outputs[r.branch]->virt_addr);
    for (const auto& v : r.values) out[r.offset + static_cast<size_t>(v.first)] = v.second;
  }
  ++rt.runs;
  return RKNN_SUCC;
}

int rknn_destroy_mem(rknn_context context, rknn_tensor_mem* mem) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  if (int code = injected(rt, "rknn_destroy_mem")) return code;
  Context* ctx = find(rt, context);
  if (!ctx) return RKNN_ERR_CTX_INVALID;
  auto it = ctx->mems.find(mem);
  if (!mem || it == ctx->mems.end()) return RKNN_ERR_PARAM_INVALID;
  // Unbinding first makes a later rknn_run fail with an input or output error rather than use
  // freed memory.
  for (auto& b : ctx->bound_inputs)
    if (b == mem) b = nullptr;
  for (auto& b : ctx->bound_outputs)
    if (b == mem) b = nullptr;
  ctx->mems.erase(it);
  return RKNN_SUCC;
}

int rknn_destroy(rknn_context context) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  if (int code = injected(rt, "rknn_destroy")) return code;
  Context* ctx = find(rt, context);
  if (!ctx) return RKNN_ERR_CTX_INVALID;
  // The context stays alive after this refusal, so the caller can destroy its memories and try
  // again.
  if (!ctx->mems.empty()) return RKNN_ERR_CTX_INVALID;  // memories must be handed back first
  rt.contexts.erase(context);
  return RKNN_SUCC;
}

void rknn_standin_fail(const char* call, int skip, int code) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  // Entries for one call add up; they do not replace each other.
  rt.failures[call].push_back(Failure{skip, code});
}

void rknn_standin_hold_runs(int on) {
  Hold& h = hold();
  {
    std::lock_guard<std::mutex> g(h.lock);
    h.hold = on != 0;
  }
  // Every waiting run rechecks hold, so setting it to non-zero wakes them without letting them go.
  h.released.notify_all();
}

int rknn_standin_held_runs(void) {
  Hold& h = hold();
  std::lock_guard<std::mutex> g(h.lock);
  // Once hold is cleared the result is 0 at once, even if released threads have not yet lowered
  // waiting.
  return h.hold ? h.waiting : 0;
}

void rknn_standin_clear_failures(void) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  rt.failures.clear();
}

int rknn_standin_live_contexts(void) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  return static_cast<int>(rt.contexts.size());
}

int rknn_standin_live_mems(void) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  size_t n = 0;
  for (const auto& c : rt.contexts) n += c.second->mems.size();
  return static_cast<int>(n);
}

long rknn_standin_runs(void) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  return rt.runs;
}

size_t rknn_standin_last_input(void* dst, size_t size) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> g(rt.lock);
  size_t n = std::min(size, rt.last_input.size());
  // With nothing to copy dst is not touched, so it may be null when size is 0.
  if (n) std::memcpy(dst, rt.last_input.data(), n);
  return n;
}

}  // extern "C"
