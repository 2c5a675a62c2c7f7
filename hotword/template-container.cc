/*
 * Reads, edits and writes one list of keyword templates together with a single distance threshold,
 * and can average the list into one template. Reading and writing walk the same token sequence, so
 * a change to one side has to be made in the other. Additions, also those made while reading a
 * file, go through one check that keeps the column count equal across the list; the averaging step
 * depends on that, because it indexes the columns of one template with those of another.
 */
#include "template-container.h"

#include "harklo-debug.h"
#include "harklo-io.h"

namespace harklo {

TemplateContainer::TemplateContainer() : sensitivity_(0.4f) {}

TemplateContainer::TemplateContainer(float sensitivity)
    : sensitivity_(sensitivity) {}

void TemplateContainer::ReadHotwordModel(const std::string& filename) {
  Input input(filename);
  const bool binary = input.binary;
  std::istream* is = &input.Stream();
  ExpectToken(binary, "<PersonalModel>", is);
  ExpectToken(binary, "<Sensitivity>", is);
  float sensitivity = 0.0f;
  ReadBasicType<float>(binary, &sensitivity, is);
  ExpectToken(binary, "<NumTemplates>", is);
  int num_templates = 0;
  ReadBasicType<int>(binary, &num_templates, is);
  // Every template takes more than one byte of the file.
  const long long left = StreamBytesLeft(is);
  // A negative value of left switches the upper bound off and leaves just the sign check.
  if (num_templates < 0 || (left >= 0 && num_templates > left)) {
    HARKLO_ERR << "TemplateContainer: bad template count " << num_templates
               << " in \"" << filename << "\".";
  }
  // The file is collected in a local model and swapped in after the last template, so the old
  // threshold and templates stay in place while reading is under way.
  TemplateContainer model(sensitivity);
  for (int t = 0; t < num_templates; ++t) {
    ExpectToken(binary, "<Template>", is);
    Matrix frames;
    frames.Read(binary, is);
    model.AddTemplate(frames);
  }
  sensitivity_ = model.sensitivity_;
  templates_.swap(model.templates_);
}

void TemplateContainer::WriteHotwordModel(bool binary,
                                          const std::string& filename) const {
  Output output(filename, binary);
  std::ostream* os = &output.Stream();
  WriteToken(binary, "<PersonalModel>", os);
  WriteToken(binary, "<Sensitivity>", os);
  WriteBasicType<float>(binary, sensitivity_, os);
  WriteToken(binary, "<NumTemplates>", os);
  WriteBasicType<int>(binary, NumTemplates(), os);
  for (const Matrix& frames : templates_) {
    WriteToken(binary, "<Template>", os);
    frames.Write(binary, os);
  }
  if (!os->good()) {
    HARKLO_ERR << "TemplateContainer: fail to write \"" << filename << "\".";
  }
}

const Matrix* TemplateContainer::GetTemplate(int index) const {
  if (index < 0 || index >= NumTemplates()) {
    HARKLO_WARN << ": template id runs out of range, expecting a value "
                << "between [0, " << NumTemplates() << "), got " << index
                << " instead.";
    return nullptr;
  }
  return &templates_[static_cast<size_t>(index)];
}

void TemplateContainer::CheckTemplate(const MatrixBase& frames) const {
  if (frames.NumRows() == 0) {
    HARKLO_ERR << "TemplateContainer: a template needs at least one frame.";
  }
  // Comparing with the first template is enough, since the later ones passed this same test when
  // they were added.
  if (!templates_.empty() && frames.NumCols() != templates_[0].NumCols()) {
    HARKLO_ERR << "TemplateContainer: template of " << frames.NumCols()
               << " columns after templates of " << templates_[0].NumCols()
               << ".";
  }
}

void TemplateContainer::AddTemplate(const MatrixBase& frames) {
  CheckTemplate(frames);
  templates_.emplace_back(frames);
}

void TemplateContainer::DeleteTemplate(int index) {
  if (GetTemplate(index) == nullptr) return;
  templates_.erase(templates_.begin() + index);
}

void TemplateContainer::CombineTemplates(DistanceType type) {
  const int count = NumTemplates();
  if (count < 2) return;
  int centre = 0;
  double best_sum = 0.0;
  for (int i = 0; i < count; ++i) {
    double sum = 0.0;
    for (int j = 0; j < count; ++j) {
      if (j == i) continue;
      sum += DtwAlign(type, templates_[static_cast<size_t>(i)],
                      templates_[static_cast<size_t>(j)], nullptr);
    }
    // The first candidate sets the starting value; the strict comparison then keeps the lower
    // index on equal sums.
    if (i == 0 || sum < best_sum) {
      best_sum = sum;
      centre = i;
    }
  }
  Matrix combined(templates_[static_cast<size_t>(centre)]);
  std::vector<int> weight(static_cast<size_t>(combined.NumRows()), 1);
  std::vector<std::vector<int>> alignment;
  for (int j = 0; j < count; ++j) {
    if (j == centre) continue;
    const Matrix& other = templates_[static_cast<size_t>(j)];
    // The alignment is taken against the running average, not the original centre, so the order of
    // the templates influences the result.
    DtwAlign(type, combined, other, &alignment);
    for (int r = 0; r < combined.NumRows(); ++r) {
      const std::vector<int>& cols = alignment[static_cast<size_t>(r)];
      if (cols.empty()) continue;
      int& w = weight[static_cast<size_t>(r)];
      // Weights keep the mean exact across templates: a row value of 2 with weight 1 and aligned
      // frames 4 and 6 becomes (2 + 4 + 6) / 3 = 4, and its weight grows to 3.
      const float total = static_cast<float>(w + static_cast<int>(cols.size()));
      float* row = combined.RowData(r);
      for (int k = 0; k < combined.NumCols(); ++k) {
        float sum = row[k] * static_cast<float>(w);
        for (int c : cols) sum += other(c, k);
        row[k] = sum / total;
      }
      w += static_cast<int>(cols.size());
    }
  }
  templates_.clear();
  templates_.push_back(std::move(combined));
}

}  // namespace harklo
