// YOLOv5 post-processing of the three quantised output tensors, and the
// class labels.
#ifndef AI_CAMERA_POSTPROCESS_H
#define AI_CAMERA_POSTPROCESS_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "yolov5.h"

#define OBJ_NAME_MAX_SIZE 64
#define OBJ_NUMB_MAX_SIZE 128
#define OBJ_CLASS_NUM 80
// Candidates of one frame that go on to sorting and suppression: the best
// ones, so that a frame in which every anchor passes the threshold costs
// about what a busy ordinary one does.
#define OBJ_CANDIDATE_MAX 1024
#define NMS_THRESH 0.45
#define BOX_THRESH 0.25
#define PROP_BOX_SIZE (5 + OBJ_CLASS_NUM)

// Class label file, relative to the working directory.
#define LABEL_FILE_PATH "./model/coco_80_labels_list.txt"

typedef struct {
  int left;
  int top;
  int right;
  int bottom;
} image_rect_t;

typedef struct {
  image_rect_t box;
  float prop;
  int cls_id;
} object_detect_result;

struct object_detect_result_list {
  int id;
  int count;
  object_detect_result results[OBJ_NUMB_MAX_SIZE];
};

int init_post_process();
void deinit_post_process();
const char* coco_cls_to_name(int cls_id);
int post_process(rknn_app_context_t* app_ctx, void* outputs, float conf_threshold,
                 float nms_threshold, object_detect_result_list* od_results);

// Building blocks, exposed for tests.
int8_t qnt_f32_to_affine(float f32, int32_t zp, float scale);
float deqnt_affine_to_f32(int8_t qnt, int32_t zp, float scale);
int clamp(float val, int min, int max);
float CalculateOverlap(float xmin0, float ymin0, float xmax0, float ymax0, float xmin1,
                       float ymin1, float xmax1, float ymax1);
int nms(int validCount, std::vector<float>& outputLocations, std::vector<int> classIds,
        std::vector<int>& order, int filterId, float threshold);
void quick_sort_indice_inverse(std::vector<float>& input, int left, int right,
                               std::vector<int>& indices);
// Keeps the max_count best candidates (of equal scores the earlier ones) in
// their order and drops the rest; returns how many are left.
int keep_best_candidates(int max_count, std::vector<float>& boxes, std::vector<float>& scores,
                         std::vector<int>& classIds);
int process_i8_rv1106(const int8_t* input, const int* anchor, int grid_h, int grid_w,
                      int stride, std::vector<float>& boxes, std::vector<float>& boxScores,
                      std::vector<int>& classId, float threshold, int32_t zp, float scale);

// Label file reading; lines[] entries not read stay as they were (null).
// One line without its newline as a malloc()ed text (length in *len), or null
// at the end of the file with nothing read or on a read error.
char* readLine(FILE* fp, int* len);
int readLines(const char* fileName, char* lines[], int max_line);
int loadLabelName(const char* locationFilename, char* label[]);

#endif
