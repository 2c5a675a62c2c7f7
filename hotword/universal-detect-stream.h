// Universal-model detector: runs each model's network over the feature
// frames, smooths the label posteriors, keeps a sliding window of them and
// searches it for every keyword of the model.
#ifndef HOTWORD_UNIVERSAL_DETECT_STREAM_H_
#define HOTWORD_UNIVERSAL_DETECT_STREAM_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "harklo-options.h"
#include "matrix-wrapper.h"
#include "pipeline-lib.h"

namespace harklo {

class Nnet;

struct UniversalDetectStreamOptions {
  int slide_step = 1;
  int min_num_frames_per_phone = 3;
  int num_repeats = 3;
  unsigned int min_detection_interval = 100;
  std::string sensitivity_str;
  std::string high_sensitivity_str;
  std::string model_str;
  std::string smooth_window_str;
  std::string slide_window_str;
  bool debug_mode = false;

  void Register(const std::string& prefix, OptionsItf* opts);
};

// One piece of a keyword's label sequence for the piecewise search: the
// frames its alignment may use and its label positions [start, end).
struct PieceInfo {
  int frame_span = 0;
  int start = 0;
  int end = 0;
};

class UniversalDetectStream : public StreamItf {
 public:
  explicit UniversalDetectStream(const UniversalDetectStreamOptions& options);
  ~UniversalDetectStream() override;
  UniversalDetectStream(const UniversalDetectStream&) = delete;
  UniversalDetectStream& operator=(const UniversalDetectStream&) = delete;

  // Returns a 1 x 1 matrix with the keyword's hotword id on a detection.
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* infos) override;
  bool Reset() override;
  std::string Name() const override { return "UniversalDetectStream"; }

  // Forgets the smoothing buffers, the sliding windows and pending first hits.
  bool ResetDetection();

  void ReadHotwordModel(const std::string& model_list);
  void WriteHotwordModel(bool binary, const std::string& model_list) const;
  // Writes every model back to its own file in binary form.
  void UpdateModel() const;

  int NumModels() const { return static_cast<int>(models_.size()); }
  int NumHotwords(int model) const;
  int NumKeywordsTotal() const;

  void SetSensitivity(const std::string& list);
  void SetHighSensitivity(const std::string& list);
  std::string GetSensitivity() const;
  void SetSmoothWindowSize(const std::string& list);
  void SetSlideWindowSize(const std::string& list);

  int GetDetectedFrameId() const { return detected_frame_id_; }
  bool HighSensitivityMode() const { return high_mode_; }
  bool Armed() const { return armed_; }

  // Moving average of every posterior column, in place.
  void SmoothPosterior(int model, Matrix* posteriors);
  // Appends rows to the model's sliding windows, dropping the oldest.
  void PushSlideWindow(int model, const MatrixBase& rows);
  // Number of frames every sliding window of the model holds.
  int SlideWindowFrames(int model) const;
  // The score of the keyword's search method over the current window.
  float GetHotwordPosterior(int model, int keyword, int frame_id);

  float HotwordNaiveSearch(int model, int keyword) const;
  float HotwordDtwSearch(int model, int keyword) const;
  float HotwordViterbiSearch(int model, int keyword) const;
  float HotwordViterbiSearch(int model, int keyword, int end,
                             const PieceInfo& piece) const;
  float HotwordPiecewiseSearch(int model, int keyword) const;
  float HotwordViterbiSearchReduplication(int model, int keyword,
                                          int frame_id);
  float HotwordViterbiSearchSoftFloor(int model, int keyword) const;
  float HotwordViterbiSearchTraceback(int model, int keyword) const;
  float HotwordViterbiSearchTracebackLog(int model, int keyword) const;

  // The layouts the piecewise search uses for a keyword, and its repeat count.
  const std::vector<std::vector<PieceInfo>>& Pieces(int model,
                                                    int keyword) const;
  int RepeatCount(int model, int keyword) const;

 private:
  struct Keyword {
    std::vector<int> labels;
    float sensitivity = 0.0f;
    float high_sensitivity = 0.0f;
    int hotword_id = 0;
    int search_method = 1;
    int search_neighbour = 0;
    int duration_pass = 0;
    int floor_pass = 0;
    std::vector<int> search_mask;
    std::vector<float> search_floor;
    bool search_max = false;
    int num_repeats = 0;
    int num_pieces = 1;
    std::vector<std::vector<PieceInfo>> pieces;
    bool first_hit = false;
    int first_hit_frame = -1000;
    float first_hit_score = 0.0f;
  };

  struct Model {
    std::unique_ptr<Nnet> nnet;
    std::vector<Keyword> keywords;
    int smooth_window = 0;
    int slide_window = 0;
    std::vector<std::deque<float>> smooth_buffers;
    std::vector<std::deque<float>> slide_windows;
    std::vector<float> smooth_sums;
  };

  // The view of one keyword's search over the current sliding window.
  struct SearchView;

  const Keyword& KeywordAt(int model, int keyword) const;
  SearchView View(int model, int keyword) const;
  void ReadKeyword(bool binary, int slide_window, std::istream* is,
                   Keyword* kw) const;
  void BuildPieces(Keyword* kw) const;
  void ApplySensitivities(const std::string& list, bool high);
  void SetWindowSizes(const std::string& list, bool smooth);
  // Runs the detection rule over the model's keywords for the chunk ending
  // at frame_id; the position of the chosen keyword, or -1.
  int DetectKeyword(int model, int frame_id);
  float ViterbiOverFrames(const SearchView& v, int first_label, int num_labels,
                          int first_frame, int end_frame, bool use_max,
                          bool final_floor) const;

  UniversalDetectStreamOptions options_;
  int last_detection_frame_;
  int detected_frame_id_;
  bool high_mode_;
  int high_mode_frame_;
  bool armed_;
  int armed_frame_;
  std::vector<Model> models_;
};

}  // namespace harklo

#endif  // HOTWORD_UNIVERSAL_DETECT_STREAM_H_
