// One personal hotword model: recorded templates of the keyword (feature
// frames of one utterance each, one row per frame) and one DTW distance
// threshold, with the model file and the enrolment operations.
//
// Model file (an engine file, text or binary):
//   <PersonalModel> <Sensitivity> float <NumTemplates> int N
//   then N times <Template> and a float matrix.
// Every template has frames, and all templates of a model have the same
// column count: the output dimension of the feature network in front of the
// detector.
//
// Enrolment, from recordings of the keyword: run each recording through the
// detection front chain and the feature network, then
//   TemplateContainer model(sensitivity);
//   for (each recording) model.AddTemplate(features);   // frames as rows
//   model.CombineTemplates(kEuclideanDistance);         // optional merge
//   model.WriteHotwordModel(true, "keyword.pmdl");
// Kept separate, the templates vote (more than half must match); merged,
// one averaged template decides alone. Merge with the distance the detector
// is configured with (its "distance-metric", euclidean by default).
#ifndef HOTWORD_TEMPLATE_CONTAINER_H_
#define HOTWORD_TEMPLATE_CONTAINER_H_

#include <string>
#include <vector>

#include "dtw-lib.h"
#include "matrix-wrapper.h"

namespace harklo {

class TemplateContainer {
 public:
  TemplateContainer();
  explicit TemplateContainer(float sensitivity);
  virtual ~TemplateContainer() {}

  // Replaces the threshold and the templates with those of the model file.
  void ReadHotwordModel(const std::string& filename);
  void WriteHotwordModel(bool binary, const std::string& filename) const;

  float GetSensitivity() const { return sensitivity_; }
  void SetSensitivity(float sensitivity) { sensitivity_ = sensitivity; }

  int NumTemplates() const { return static_cast<int>(templates_.size()); }
  // The template, or null with a warning for an index out of range.
  const Matrix* GetTemplate(int index) const;
  // Appends a copy of the frames; they must have rows and the column count
  // of the templates already held.
  void AddTemplate(const MatrixBase& frames);
  // Removes one template (later ones move up); a warning for an index out
  // of range.
  void DeleteTemplate(int index);
  void Clear() { templates_.clear(); }
  // Merges the templates into one: the template closest to all others is
  // the centre, and every other template's frames, aligned to it by
  // DtwAlign, are averaged into its rows. Nothing happens with fewer than
  // two templates.
  void CombineTemplates(DistanceType type);

 private:
  // An engine error unless the frames can join the templates held.
  void CheckTemplate(const MatrixBase& frames) const;

  float sensitivity_;
  std::vector<Matrix> templates_;
};

}  // namespace harklo

#endif  // HOTWORD_TEMPLATE_CONTAINER_H_
