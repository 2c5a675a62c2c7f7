#include "postprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

char* labels[OBJ_CLASS_NUM];

// Row i serves output i and holds three width, height pairs in model input pixels.
const int anchor[3][6] = {{10, 13, 16, 30, 33, 23},
                          {30, 61, 62, 45, 59, 119},
                          {116, 90, 156, 198, 373, 326}};

// Moves scores[left..right] so that scores[low] holds the left key with every
// score before it >= key and every score after it <= key; returns low.
int partition_descending(std::vector<float>& input, int left, int right,
                         std::vector<int>& indices) {
  // Lifting out the key leaves a hole at low; each copy below fills one hole and opens another at
  // the opposite end until the scans meet.
  float key = input[left];
  int key_index = indices[left];
  int low = left;
  int high = right;
  while (low < high) {
    while (low < high && input[high] <= key) high--;
    input[low] = input[high];
    indices[low] = indices[high];
    while (low < high && input[low] >= key) low++;
    input[high] = input[low];
    indices[high] = indices[low];
  }
  input[low] = key;
  indices[low] = key_index;
  return low;
}

}  // namespace

// Saturates before the cast, because converting an out-of-range float to int8_t is undefined. With
// scale 1/256 and zp -128, 0.25 becomes 64 - 128 = -64.
int8_t qnt_f32_to_affine(float f32, int32_t zp, float scale) {
  float dst_val = (f32 / scale) + static_cast<float>(zp);
  if (!(dst_val > -128.0f)) return -128;  // also NaN
  if (dst_val >= 127.0f) return 127;
  return static_cast<int8_t>(dst_val);
}

float deqnt_affine_to_f32(int8_t qnt, int32_t zp, float scale) {
  return (static_cast<float>(qnt) - static_cast<float>(zp)) * scale;
}

int clamp(float val, int min, int max) {
  if (!(val > static_cast<float>(min))) return min;  // also NaN
  if (val >= static_cast<float>(max)) return max;
  return static_cast<int>(val);
}

// Intersection over union with corners counted as inclusive pixels, hence the + 1. Boxes 0,0 to
// 9,9 and 5,0 to 14,9 share 5 * 10 = 50 out of 100 + 100 - 50 = 150, about 0.33.
float CalculateOverlap(float xmin0, float ymin0, float xmax0, float ymax0, float xmin1,
                       float ymin1, float xmax1, float ymax1) {
  float w = std::fmax(0.0, std::fmin(xmax0, xmax1) - std::fmax(xmin0, xmin1) + 1.0);
  float h = std::fmax(0.0, std::fmin(ymax0, ymax1) - std::fmax(ymin0, ymin1) + 1.0);
  float i = w * h;
  float u = (xmax0 - xmin0 + 1.0) * (ymax0 - ymin0 + 1.0) +
            (xmax1 - xmin1 + 1.0) * (ymax1 - ymin1 + 1.0) - i;
  return u <= 0.f ? 0.f : (i / u);
}

// Needs order sorted by falling score: each surviving box n removes later boxes m of its class,
// which score no higher, by setting their entry to -1. Only entries after i are written, so n
// stays valid through the inner loop.
int nms(int validCount, std::vector<float>& outputLocations, std::vector<int> classIds,
        std::vector<int>& order, int filterId, float threshold) {
  for (int i = 0; i < validCount; ++i) {
    int n = order[i];
    if (n == -1 || classIds[n] != filterId) continue;
    for (int j = i + 1; j < validCount; ++j) {
      int m = order[j];
      if (m == -1 || classIds[m] != filterId) continue;
      float xmin0 = outputLocations[n * 4 + 0];
      float ymin0 = outputLocations[n * 4 + 1];
      float xmax0 = outputLocations[n * 4 + 0] + outputLocations[n * 4 + 2];
      float ymax0 = outputLocations[n * 4 + 1] + outputLocations[n * 4 + 3];
      float xmin1 = outputLocations[m * 4 + 0];
      float ymin1 = outputLocations[m * 4 + 1];
      float xmax1 = outputLocations[m * 4 + 0] + outputLocations[m * 4 + 2];
      float ymax1 = outputLocations[m * 4 + 1] + outputLocations[m * 4 + 3];
      float iou = CalculateOverlap(xmin0, ymin0, xmax0, ymax0, xmin1, ymin1, xmax1, ymax1);
      if (iou > threshold) order[j] = -1;
    }
  }
  return 0;
}

// Descending quicksort.  The two sides of a partition are disjoint, so sorting
// the smaller one by recursion and the larger one in the loop gives the same
// order as sorting left then right, with a recursion depth of at most log2 n.
void quick_sort_indice_inverse(std::vector<float>& input, int left, int right,
                               std::vector<int>& indices) {
  while (left < right) {
    int low = partition_descending(input, left, right, indices);
    if (low - left < right - low) {
      quick_sort_indice_inverse(input, left, low - 1, indices);
      left = low + 1;
    } else {
      quick_sort_indice_inverse(input, low + 1, right, indices);
      right = low - 1;
    }
  }
}

int process_i8_rv1106(const int8_t* input, const int* anchor_wh, int grid_h, int grid_w,
                      int stride, std::vector<float>& boxes, std::vector<float>& boxScores,
                      std::vector<int>& classId, float threshold, int32_t zp, float scale) {
  int validCount = 0;
  int8_t thres_i8 = qnt_f32_to_affine(threshold, zp, scale);
  for (int i = 0; i < grid_h; i++) {
    for (int j = 0; j < grid_w; j++) {
      for (int a = 0; a < 3; a++) {
        // Values run by row, column, anchor, then 85 per anchor: four box terms, the box
        // confidence, 80 class scores. On an 80-wide grid, i = 2, j = 5, a = 1 starts at 255 * 165
        // + 85 = 42160.
        const int8_t* p = input + static_cast<size_t>(PROP_BOX_SIZE) * 3 *
                                      (static_cast<size_t>(i) * grid_w + j) +
                          PROP_BOX_SIZE * a;
        int8_t box_confidence = p[4];
        if (box_confidence < thres_i8) continue;
        int8_t maxClassProbs = p[5];
        int maxClassId = 0;
        // With a positive scale the raw order matches the real one, so the best class is found
        // without dequantising.
        for (int k = 1; k < OBJ_CLASS_NUM; ++k) {
          int8_t prob = p[5 + k];
          if (prob > maxClassProbs) {
            maxClassId = k;
            maxClassProbs = prob;
          }
        }
        float box_conf_f32 = deqnt_affine_to_f32(box_confidence, zp, scale);
        float class_prob_f32 = deqnt_affine_to_f32(maxClassProbs, zp, scale);
        float limit_score = box_conf_f32 * class_prob_f32;
        // The final score is a product, so passing the confidence test alone is not enough: 0.5 *
        // 0.4 = 0.2 fails a threshold of 0.25.
        if (!(limit_score > threshold)) continue;
        // With terms dequantised to 0.5, j = 10, stride 8 and anchor width 10, centre x is (0.5 +
        // 10) * 8 = 84, the width is 1 * 1 * 10 = 10 and the stored left edge is 84 - 5 = 79.
        float box_x = deqnt_affine_to_f32(p[0], zp, scale) * 2.0 - 0.5;
        float box_y = deqnt_affine_to_f32(p[1], zp, scale) * 2.0 - 0.5;
        float box_w = deqnt_affine_to_f32(p[2], zp, scale) * 2.0f;
        float box_h = deqnt_affine_to_f32(p[3], zp, scale) * 2.0f;
        box_w = box_w * box_w;
        box_h = box_h * box_h;
        box_x = (box_x + static_cast<float>(j)) * static_cast<float>(stride);
        box_y = (box_y + static_cast<float>(i)) * static_cast<float>(stride);
        box_w *= static_cast<float>(anchor_wh[a * 2]);
        box_h *= static_cast<float>(anchor_wh[a * 2 + 1]);
        box_x -= (box_w / 2.0);
        box_y -= (box_h / 2.0);
        boxes.push_back(box_x);
        boxes.push_back(box_y);
        boxes.push_back(box_w);
        boxes.push_back(box_h);
        boxScores.push_back(limit_score);
        classId.push_back(maxClassId);
        validCount++;
      }
    }
  }
  return validCount;
}

int keep_best_candidates(int max_count, std::vector<float>& boxes, std::vector<float>& scores,
                         std::vector<int>& classIds) {
  const int count = static_cast<int>(scores.size());
  if (count <= max_count) return count;
  // The best max_count scores; of equal scores the earlier candidate.
  std::vector<int> kept(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) kept[static_cast<size_t>(i)] = i;
  auto better = [&scores](int a, int b) {
    return scores[static_cast<size_t>(a)] > scores[static_cast<size_t>(b)] ||
           (scores[static_cast<size_t>(a)] == scores[static_cast<size_t>(b)] && a < b);
  };
  std::nth_element(kept.begin(), kept.begin() + (max_count - 1), kept.end(), better);
  kept.resize(static_cast<size_t>(max_count));
  std::sort(kept.begin(), kept.end());  // back in decoding order
  for (size_t to = 0; to < kept.size(); ++to) {
    const size_t from = static_cast<size_t>(kept[to]);
    for (size_t v = 0; v < 4; ++v) boxes[to * 4 + v] = boxes[from * 4 + v];
    scores[to] = scores[from];
    classIds[to] = classIds[from];
  }
  boxes.resize(static_cast<size_t>(max_count) * 4);
  scores.resize(static_cast<size_t>(max_count));
  classIds.resize(static_cast<size_t>(max_count));
  return max_count;
}

int post_process(rknn_app_context_t* app_ctx, void* outputs, float conf_threshold,
                 float nms_threshold, object_detect_result_list* od_results) {
  auto** mems = static_cast<rknn_tensor_mem**>(outputs);
  std::vector<float> filterBoxes;
  std::vector<float> objProbs;
  std::vector<int> classId;
  int model_in_w = app_ctx->model_width;
  int model_in_h = app_ctx->model_height;

  std::memset(od_results, 0, sizeof(object_detect_result_list));

  int validCount = 0;
  for (int i = 0; i < 3; i++) {
    if (!app_ctx->is_quant) continue;
    const rknn_tensor_attr& attr = app_ctx->output_attrs[i];
    int grid_h = static_cast<int>(attr.dims[2]);
    int grid_w = static_cast<int>(attr.dims[1]);
    int stride = model_in_h / grid_h;
    validCount += process_i8_rv1106(static_cast<const int8_t*>(mems[i]->virt_addr), anchor[i],
                                    grid_h, grid_w, stride, filterBoxes, objProbs, classId,
                                    conf_threshold, attr.zp, attr.scale);
  }
  if (validCount <= 0) return 0;
  validCount = keep_best_candidates(OBJ_CANDIDATE_MAX, filterBoxes, objProbs, classId);

  std::vector<int> indexArray;
  for (int i = 0; i < validCount; ++i) indexArray.push_back(i);
  quick_sort_indice_inverse(objProbs, 0, validCount - 1, indexArray);

  // Suppression within each class, over that class's candidates alone (in
  // score order), so the work is bounded by the candidates, not by their
  // count times the number of classes.
  std::map<int, std::vector<int>> positions_of_class;
  for (int k = 0; k < validCount; ++k) positions_of_class[classId[indexArray[k]]].push_back(k);
  for (const auto& entry : positions_of_class) {
    const std::vector<int>& positions = entry.second;
    std::vector<int> order;
    order.reserve(positions.size());
    for (int k : positions) order.push_back(indexArray[k]);
    nms(static_cast<int>(order.size()), filterBoxes, classId, order, entry.first, nms_threshold);
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == -1) indexArray[positions[i]] = -1;
  }

  int last_count = 0;
  od_results->count = 0;
  for (int i = 0; i < validCount; ++i) {
    if (indexArray[i] == -1 || last_count >= OBJ_NUMB_MAX_SIZE) continue;
    int n = indexArray[i];
    float x1 = filterBoxes[n * 4 + 0];
    float y1 = filterBoxes[n * 4 + 1];
    float x2 = x1 + filterBoxes[n * 4 + 2];
    float y2 = y1 + filterBoxes[n * 4 + 3];
    object_detect_result& r = od_results->results[last_count];
    r.box.left = clamp(x1, 0, model_in_w);
    r.box.top = clamp(y1, 0, model_in_h);
    r.box.right = clamp(x2, 0, model_in_w);
    r.box.bottom = clamp(y2, 0, model_in_h);
    r.prop = objProbs[i];
    r.cls_id = classId[n];
    last_count++;
  }
  od_results->count = last_count;
  return 0;
}

char* readLine(FILE* fp, int* len) {
  size_t cap = 64, n = 0;
  char* buf = static_cast<char*>(std::malloc(cap));
  if (!buf) return nullptr;
  int ch;
  while ((ch = std::fgetc(fp)) != EOF && ch != '\n') {
    // Keeps one byte free for the terminator: at n = 63 the 64-byte buffer grows to 128 before the
    // write.
    if (n + 1 >= cap) {
      cap *= 2;
      char* grown = static_cast<char*>(std::realloc(buf, cap));
      if (!grown) {
        std::free(buf);
        return nullptr;
      }
      buf = grown;
    }
    buf[n++] = static_cast<char>(ch);
  }
  // A blank line gives an empty text, and a last line without a newline is still returned.
  if (std::ferror(fp) || (ch == EOF && n == 0)) {
    std::free(buf);
    return nullptr;
  }
  buf[n] = '\0';
  if (len) *len = static_cast<int>(n);
  return buf;
}

// Returns the number of lines stored, or -1 if the file can't be opened. The count is tested
// before each read, so no line is allocated without a slot to hold it.
int readLines(const char* fileName, char* lines[], int max_line) {
  FILE* file = std::fopen(fileName, "r");
  if (!file) {
    std::printf("Open %s fail!\n", fileName);
    return -1;
  }
  int i = 0;
  char* s;
  int n;
  while (i < max_line && (s = readLine(file, &n)) != nullptr) lines[i++] = s;
  std::fclose(file);
  return i;
}

int loadLabelName(const char* locationFilename, char* label[]) {
  std::printf("load lable %s\n", locationFilename);
  readLines(locationFilename, label, OBJ_CLASS_NUM);
  return 0;
}

int init_post_process() {
  // Frees labels from an earlier call, which loading would otherwise overwrite and leak.
  deinit_post_process();
  return loadLabelName(LABEL_FILE_PATH, labels);
}

void deinit_post_process() {
  for (char*& l : labels) {
    std::free(l);
    l = nullptr;
  }
}

// The returned label belongs to the table and is valid until the next init_post_process or
// deinit_post_process.
const char* coco_cls_to_name(int cls_id) {
  if (cls_id >= OBJ_CLASS_NUM || cls_id < 0) return "null";
  if (labels[cls_id]) return labels[cls_id];
  return "null";
}
