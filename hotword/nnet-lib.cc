/*
 * Runs a chain of components over a stream of frames that arrives in pieces, giving output rows as
 * soon as the context they need is present. Read loads the chain; after that Compute may be called
 * repeatedly, and FlushOutput ends the stream and resets for the next one. Input enters through
 * work_, Propagate passes it from component to component, and context_history_ saves the trailing
 * rows that the next piece needs. Frame records wait in frame_info_queue_ until their output row
 * exists, so rows and records leave in the same order.
 */
#include "nnet-lib.h"

#include <algorithm>
#include <cstdint>

#include "harklo-debug.h"
#include "harklo-io.h"

namespace harklo {

namespace {

// Total context a network may ask for; keeps the chunk arithmetic in range.
const int64_t kMaxContext = INT32_MAX / 8;

// out = the rows of top followed by the rows of bottom.
void StackRows(const MatrixBase& top, const MatrixBase& bottom, Matrix* out) {
  const int32_t cols = top.NumRows() > 0 ? top.NumCols() : bottom.NumCols();
  if (top.NumRows() > 0 && bottom.NumRows() > 0 &&
      top.NumCols() != bottom.NumCols()) {
    HARKLO_ERR << "Nnet: rows of " << top.NumCols() << " and "
               << bottom.NumCols() << " columns cannot be stacked.";
  }
  // Built aside and swapped in at the end because out may be one of the inputs: Propagate passes
  // work_ as both bottom and out, FlushOutput passes output as both top and out.
  Matrix result(top.NumRows() + bottom.NumRows(), cols, kResizeUninitialized);
  if (top.NumRows() > 0) result.RowRange(0, top.NumRows()).CopyFromMat(top);
  if (bottom.NumRows() > 0) {
    result.RowRange(top.NumRows(), bottom.NumRows()).CopyFromMat(bottom);
  }
  out->Swap(&result);
}

}  // namespace

Nnet::Nnet() : Nnet(true) {}

Nnet::Nnet(bool pad_input)
    : pad_input_(pad_input), first_chunk_(true), started_(false),
      trimmed_(false), left_context_(0), right_context_(0),
      chunk_size_cache_(0) {}

// Takes over the stream state too, so the copy can continue in mid-stream. The components are
// cloned because each network deletes its own, and the zero chunk size makes the next run lay out
// its chunks anew.
Nnet::Nnet(const Nnet& other)
    : pad_input_(other.pad_input_), first_chunk_(other.first_chunk_),
      started_(other.started_), trimmed_(other.trimmed_),
      left_context_(other.left_context_),
      right_context_(other.right_context_), chunk_size_cache_(0),
      frame_info_queue_(other.frame_info_queue_),
      chunk_info_(other.chunk_info_),
      context_history_(other.context_history_), last_row_(other.last_row_),
      held_rows_(other.held_rows_), work_(other.work_),
      output_(other.output_) {
  for (const Component* c : other.components_) components_.push_back(c->Copy());
}

Nnet::~Nnet() { Destroy(); }

void Nnet::Read(bool binary, std::istream* is) {
  Destroy();
  try {
    ExpectToken(binary, "<Nnet>", is);
    ExpectToken(binary, "<NumComponents>", is);
    int num_components = 0;
    ReadBasicType(binary, &num_components, is);
    if (num_components < 1) {
      HARKLO_ERR << "Nnet: a network needs at least one component, the file "
                 << "gives " << num_components << ".";
    }
    ExpectToken(binary, "<Components>", is);
    for (int i = 0; i < num_components; ++i) {
      components_.push_back(Component::ReadNew(binary, is));
    }
    ExpectToken(binary, "</Components>", is);
    ExpectToken(binary, "</Nnet>", is);
    int64_t left = 0, right = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
      const Component& c = *components_[i];
      if (i > 0 && c.InputDim() != components_[i - 1]->OutputDim()) {
        HARKLO_ERR << "Nnet: component " << i << " (" << c.Type()
                   << ") takes " << c.InputDim() << " columns, component "
                   << i - 1 << " gives " << components_[i - 1]->OutputDim()
                   << ".";
      }
      const std::vector<int> context = c.Context();
      // Contexts add up along the chain: {-2, 0, 2} followed by {-1, 0, 1} needs 3 frames on the
      // left and 3 on the right. The sums are 64-bit and checked at each step, so they cannot
      // overflow.
      left -= context.front();
      right += context.back();
      if (left < 0 || right < 0 || left + right > kMaxContext) {
        HARKLO_ERR << "Nnet: the components' time context (" << -left
                   << " to " << right << ") is out of range.";
      }
    }
    left_context_ = static_cast<int>(left);
    right_context_ = static_cast<int>(right);
  } catch (...) {
    // A failed load leaves an empty network rather than half a chain.
    Destroy();
    throw;
  }
  SetIndices();
  // Entry i describes the rows entering component i; the extra last entry describes the network's
  // output.
  chunk_info_.assign(components_.size() + 1, ChunkInfo());
  context_history_.assign(components_.size() + 1, Matrix());
  ResetComputation();
}

void Nnet::Write(bool binary, std::ostream* os) const {
  WriteToken(binary, "<Nnet>", os);
  WriteToken(binary, "<NumComponents>", os);
  WriteBasicType(binary, NumComponents(), os);
  WriteToken(binary, "<Components>", os);
  for (const Component* c : components_) c->Write(binary, os);
  WriteToken(binary, "</Components>", os);
  WriteToken(binary, "</Nnet>", os);
}

int Nnet::InputDim() const {
  return components_.empty() ? 0 : components_.front()->InputDim();
}

int Nnet::OutputDim() const {
  return components_.empty() ? 0 : components_.back()->OutputDim();
}

void Nnet::SetIndices() {
  for (size_t i = 0; i < components_.size(); ++i) {
    components_[i]->SetIndex(static_cast<int>(i));
  }
}

void Nnet::Destroy() {
  for (Component* c : components_) delete c;
  components_.clear();
  left_context_ = right_context_ = 0;
  chunk_info_.clear();
  context_history_.clear();
  chunk_size_cache_ = 0;
}

// Works backwards from the output: the offsets a component must produce, each shifted by every
// context entry, are the offsets its predecessor must supply. For 10 input rows and 2 frames of
// context on each side, the output offsets are 2 to 7.
void Nnet::ComputeChunkInfo(int input_rows, int num_chunks) {
  const int n = NumComponents();
  chunk_info_.assign(static_cast<size_t>(n) + 1, ChunkInfo());
  chunk_info_[n] = ChunkInfo(OutputDim(), num_chunks, left_context_,
                             input_rows - right_context_ - 1);
  std::vector<int> offsets;
  for (int t = left_context_; t <= input_rows - right_context_ - 1; ++t) {
    offsets.push_back(t);
  }
  for (int i = n - 1; i >= 0; --i) {
    const std::vector<int> context = components_[i]->Context();
    std::vector<int> inputs;
    inputs.reserve(offsets.size() * context.size());
    for (int t : offsets) {
      for (int e : context) inputs.push_back(t + e);
    }
    // Neighbouring outputs share input frames, so duplicates are removed; ascending order is also
    // what the binary search in GetIndex needs.
    std::sort(inputs.begin(), inputs.end());
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    const int dim = components_[i]->InputDim();
    if (inputs.empty()) {
      chunk_info_[i] = ChunkInfo(dim, num_chunks, 0, -1);
    } else if (inputs.back() - inputs.front() + 1 ==
               static_cast<int>(inputs.size())) {
      chunk_info_[i] =
          ChunkInfo(dim, num_chunks, inputs.front(), inputs.back());
    } else {
      chunk_info_[i] = ChunkInfo(dim, num_chunks, inputs);
    }
    offsets.swap(inputs);
  }
  // Up to the input of the first rearranging component the rows are held without gaps, so explicit
  // lists are dropped: {0, 2, 4} becomes 0 to 4.
  for (int i = 0; i < n; ++i) {
    chunk_info_[i].MakeOffsetsContiguous();
    if (components_[i]->HasDataRearrangement()) break;
  }
}

void Nnet::Propagate() {
  const int n = NumComponents();
  for (int i = 0; i < n; ++i) {
    const Component& c = *components_[i];
    const std::vector<int> context = c.Context();
    const int span = context.back() - context.front();
    // Consecutive pieces must overlap by span rows. With a span of 4, a first piece of 12 rows
    // gives 8 outputs and leaves 4 rows behind; 10 new rows then make 14 and give 10 outputs.
    if (context.size() >= 2) {
      Matrix& history = context_history_[i];
      if (history.NumRows() > 0) StackRows(history, work_, &work_);
      if (work_.NumRows() <= span) {
        HARKLO_ERR << "Nnet: " << work_.NumRows() << " rows reach component "
                   << i << ", which needs more than " << span << ".";
      }
      if (span > 0) {
        history = work_.RowRange(work_.NumRows() - span, span);
      } else {
        history.Resize(0, 0);
      }
    }
    ChunkInfo in_desc = chunk_info_[i];
    ChunkInfo out_desc = chunk_info_[i + 1];
    in_desc.MakeOffsetsContiguous();
    out_desc.MakeOffsetsContiguous();
    const int rows = work_.NumRows();
    const int a = in_desc.LastOffset(), b = out_desc.LastOffset();
    // The layout supplies only the last offsets; the first ones follow from the rows really
    // present. With 14 rows, span 4 and last offsets 13 and 11, the input covers 0 to 13 and the
    // output 2 to 11, which is 10 rows.
    const ChunkInfo in_info(in_desc.NumCols(), in_desc.NumChunks(),
                            a - rows + 1, a);
    const ChunkInfo out_info(out_desc.NumCols(), out_desc.NumChunks(),
                             b + span - rows + 1, b);
    // PosteriorMapComponent adds into its output, so the matrix must start at zero.
    output_.Resize(out_info.NumRows(), out_info.NumCols());
    c.Propagate(in_info, out_info, work_, &output_);
    if (i + 1 < n) {
      work_.Swap(&output_);
      output_.Resize(0, 0);
    } else {
      work_.Resize(0, 0);
    }
  }
  started_ = true;
}

void Nnet::CheckComputable(const MatrixBase& input,
                           const std::vector<FrameInfo>& infos) const {
  if (components_.empty()) {
    HARKLO_ERR << "Nnet: the network has no components.";
  }
  if (input.NumCols() != InputDim()) {
    HARKLO_ERR << "Nnet: input of " << input.NumCols()
               << " columns for a network of input dimension " << InputDim()
               << ".";
  }
  if (static_cast<size_t>(input.NumRows()) != infos.size()) {
    HARKLO_ERR << "Nnet: " << input.NumRows() << " input rows with "
               << infos.size() << " frame records.";
  }
}

void Nnet::TakeInfos(int count, std::vector<FrameInfo>* output_infos) {
  if (static_cast<size_t>(count) > frame_info_queue_.size()) {
    HARKLO_ERR << "Nnet: " << count << " output rows for "
               << frame_info_queue_.size() << " queued frame records.";
  }
  for (int i = 0; i < count; ++i) {
    output_infos->push_back(frame_info_queue_.front());
    frame_info_queue_.pop_front();
  }
}

void Nnet::Compute(const MatrixBase& input,
                   const std::vector<FrameInfo>& infos, Matrix* output,
                   std::vector<FrameInfo>* output_infos) {
  output_infos->clear();
  if (input.NumRows() == 0) {
    output->Resize(0, 0);
    return;
  }
  CheckComputable(input, infos);
  const int L = left_context_, R = right_context_;
  if (first_chunk_) {
    first_chunk_ = false;
    // Repeating the first frame L times gives even that frame a full left context and so an output
    // row.
    if (pad_input_ && L > 0) {
      work_.Resize(L + input.NumRows(), input.NumCols(), kResizeUninitialized);
      for (int i = 0; i < L; ++i) work_.Row(i).CopyFromVec(input.Row(0));
      work_.RowRange(L, input.NumRows()).CopyFromMat(input);
    } else {
      work_ = input;
    }
  } else {
    StackRows(held_rows_, input, &work_);
    held_rows_.Resize(0, 0);
  }
  const int rows = work_.NumRows();
  // After the first run the histories stand in for L + R earlier rows, so a single new row is
  // enough for output. Before it, the rows must exceed L + R by themselves.
  const int h = started_ ? L + rows + R : rows;
  if (h > L + R) {
    if (h != chunk_size_cache_) {
      ComputeChunkInfo(h, 1);
      chunk_size_cache_ = h;
    }
    // Saved before Propagate consumes work_; FlushOutput repeats this row as padding.
    last_row_ = work_.Row(rows - 1);
    Propagate();
    output->Swap(&output_);
    output_.Resize(0, 0);
  } else {
    // Too few rows so far: they wait, with any left padding already in front, for the next call.
    held_rows_.Swap(&work_);
    last_row_ = held_rows_.Row(held_rows_.NumRows() - 1);
    work_.Resize(0, 0);
    output->Resize(0, 0);
  }
  frame_info_queue_.insert(frame_info_queue_.end(), infos.begin(),
                           infos.end());
  // Without padding the first L frames get no output row; dropping their records once pairs the
  // first output row with the record of frame L.
  if (!pad_input_ && !trimmed_ && output->NumRows() > 0) {
    for (int i = 0; i < L && !frame_info_queue_.empty(); ++i) {
      frame_info_queue_.pop_front();
    }
    trimmed_ = true;
  }
  TakeInfos(output->NumRows(), output_infos);
}

void Nnet::FlushOutput(const MatrixBase& input,
                       const std::vector<FrameInfo>& infos, Matrix* output,
                       std::vector<FrameInfo>* output_infos) {
  output->Resize(0, 0);
  output_infos->clear();
  if (input.NumRows() > 0) Compute(input, infos, output, output_infos);
  if (components_.empty()) {
    ResetComputation();
    return;
  }
  const int L = left_context_, R = right_context_;
  int g = held_rows_.NumRows();
  int h = started_ ? g + L + R : g;
  // last_row_ is empty until some input has arrived, so flushing an unused stream has nothing to
  // repeat.
  const bool pad_end = pad_input_ && last_row_.Dim() > 0;
  if (pad_end) {
    g += R;
    h += R;
  }
  if (h > L + R) {
    work_.Resize(g, InputDim(), kResizeUninitialized);
    const int held = held_rows_.NumRows();
    if (held > 0) work_.RowRange(0, held).CopyFromMat(held_rows_);
    for (int i = held; i < g; ++i) work_.Row(i).CopyFromVec(last_row_);
    held_rows_.Resize(0, 0);
    if (h != chunk_size_cache_) {
      ComputeChunkInfo(h, 1);
      chunk_size_cache_ = h;
    }
    Propagate();
    const int added = output_.NumRows();
    if (output->NumRows() == 0) {
      output->Swap(&output_);
    } else {
      StackRows(*output, output_, output);
    }
    output_.Resize(0, 0);
    // Compute has already taken the records for its own rows, so only those of the added rows are
    // due.
    TakeInfos(added, output_infos);
  }
  ResetComputation();
}

void Nnet::ResetComputation() {
  first_chunk_ = true;
  started_ = false;
  trimmed_ = false;
  // The matrices are emptied, but the vector keeps its entries for Propagate to index.
  for (Matrix& m : context_history_) m.Resize(0, 0);
  last_row_.Resize(0);
  held_rows_.Resize(0, 0);
  work_.Resize(0, 0);
  output_.Resize(0, 0);
  frame_info_queue_.clear();
  // A run needs h above L + R, so h is at least 1 and 0 can stand for no layout.
  chunk_size_cache_ = 0;
}

}  // namespace harklo
