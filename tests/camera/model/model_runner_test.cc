#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model_files.h"
#include "npu/rknn_standin.h"
#include "postprocess.h"
#include "yolov5.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder and a zeroed context.
class ModelRunner : public testing::Test {
 protected:
  // Zeroing the context lets TearDown release it even when a test never loaded a model.
  void SetUp() override {
    rknn_standin_clear_failures();
    std::memset(&ctx_, 0, sizeof ctx_);
  }
  // The release comes before the counts, so a model still loaded at the end of a test is not
  // reported as a leak. Tests that released the context themselves, or whose load failed, get here
  // with a cleared one, and the second release must then be harmless.
  void TearDown() override {
    release_yolov5_model(&ctx_);
    rknn_standin_clear_failures();
    EXPECT_EQ(rknn_standin_live_contexts(), 0);
    EXPECT_EQ(rknn_standin_live_mems(), 0);
  }
  // Loads `path` and returns what the load printed.
  std::string load(const std::string& path, int* ret) {
    // GoogleTest allows one stdout capture at a time, so callers must not have a capture open when
    // they call this.
    CaptureStdout();
    *ret = init_yolov5_model(path.c_str(), &ctx_);
    return GetCapturedStdout();
  }
  // Compares raw bytes, so a single stale pointer, count or flag in the context fails the check,
  // whichever field it sits in.
  void expect_cleared() {
    rknn_app_context_t zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&ctx_, &zero, sizeof zero), 0);
    EXPECT_EQ(rknn_standin_live_contexts(), 0);
    EXPECT_EQ(rknn_standin_live_mems(), 0);
  }
  TempDir dir_;
  rknn_app_context_t ctx_;
};

TEST_F(ModelRunner, LoadsTheCameraModelAndPrintsItsTensors) {
  int ret;
  std::string out = load("./model/yolov5.rknn", &ret);
  ASSERT_EQ(ret, 0) << out;
  // The whole text is compared, so order and spacing count too. n_elems is the product of the
  // dims, for example 80 * 80 * 255 = 1632000, and the scale is rounded to six decimals,
  // 0.00390625 giving 0.003906.
  EXPECT_EQ(out,
            "  index=0, name=images, n_dims=4, dims=[1, 640, 640, 3], n_elems=1228800, "
            "size=1228800, fmt=NHWC, type=INT8, qnt_type=AFFINE, zp=-128, scale=0.003922\n"
            "  index=0, name=output0, n_dims=4, dims=[1, 80, 80, 255], n_elems=1632000, "
            "size=1632000, fmt=NHWC, type=INT8, qnt_type=AFFINE, zp=-128, scale=0.003906\n"
            "  index=1, name=output1, n_dims=4, dims=[1, 40, 40, 255], n_elems=408000, "
            "size=408000, fmt=NHWC, type=INT8, qnt_type=AFFINE, zp=-128, scale=0.003906\n"
            "  index=2, name=output2, n_dims=4, dims=[1, 20, 20, 255], n_elems=102000, "
            "size=102000, fmt=NHWC, type=INT8, qnt_type=AFFINE, zp=-128, scale=0.003906\n"
            "model is NHWC input fmt\n"
            "model input height=640, width=640, channel=3\n");
  EXPECT_NE(ctx_.rknn_ctx, 0u);
  EXPECT_EQ(ctx_.io_num.n_input, 1u);
  EXPECT_EQ(ctx_.io_num.n_output, 3u);
  EXPECT_TRUE(ctx_.is_quant);
  // The dump above still says INT8: the load changes the type to UINT8 after printing, because the
  // input buffer is bound as plain pixel bytes.
  EXPECT_EQ(ctx_.input_attrs[0].type, RKNN_TENSOR_UINT8);
  EXPECT_EQ(ctx_.model_width, 640);
  // One buffer for the input and one for each of the three outputs.
  EXPECT_EQ(rknn_standin_live_mems(), 4);

  object_detect_result_list results;
  EXPECT_EQ(inference_yolov5_model(&ctx_, &results), 0);
  // Fatal on purpose, as the lines below index three results.
  ASSERT_EQ(results.count, 3);
  EXPECT_EQ(results.results[0].cls_id, 0);   // person, highest score
  EXPECT_EQ(results.results[1].cls_id, 16);  // dog
  EXPECT_EQ(results.results[2].cls_id, 41);  // cup
  EXPECT_GT(results.results[0].prop, results.results[1].prop);

  EXPECT_EQ(release_yolov5_model(&ctx_), 0);
  EXPECT_EQ(ctx_.rknn_ctx, 0u);
  EXPECT_EQ(ctx_.input_mems[0], nullptr);
  for (rknn_tensor_mem* m : ctx_.output_mems) EXPECT_EQ(m, nullptr);
  EXPECT_EQ(ctx_.input_attrs, nullptr);
  EXPECT_EQ(ctx_.output_attrs, nullptr);
  EXPECT_EQ(rknn_standin_live_contexts(), 0);
  EXPECT_EQ(rknn_standin_live_mems(), 0);
}

TEST_F(ModelRunner, DumpNamesUnknownCodes) {
  // The attribute is zeroed, so the name is empty; four dims are printed even though n_dims is 0.
  rknn_tensor_attr a;
  std::memset(&a, 0, sizeof a);
  a.fmt = static_cast<rknn_tensor_format>(4);
  a.type = static_cast<rknn_tensor_type>(11);
  a.qnt_type = static_cast<rknn_tensor_qnt_type>(3);
  CaptureStdout();
  dump_tensor_attr(&a);
  EXPECT_EQ(GetCapturedStdout(),
            "  index=0, name=, n_dims=0, dims=[0, 0, 0, 0], n_elems=0, size=0, fmt=UNKNOW, "
            "type=UNKNOW, qnt_type=UNKNOW, zp=0, scale=0.000000\n");
}

TEST_F(ModelRunner, MissingOrMalformedModelFailsInit) {
  // A valid tensor description; most cases add one bad record to it. Valid indices end one below
  // the count: branch 0 to 2, row 0 to 79 on the first grid, class 0 to 79. An anchor record needs
  // nine numbers before its class scores, and the short one has seven.
  const std::string t = camera_model_tensors();
  struct Case {
    const char* what;
    std::string text;  // empty: no file
    int code;
  } cases[] = {
      {"missing", "", RKNN_ERR_FAIL},
      {"no outputs", "input images 1,640,640,3 INT8 NHWC AFFINE -128 0.0039\n",
       RKNN_ERR_MODEL_INVALID},
      {"unknown record", t + "bias 3\n", RKNN_ERR_MODEL_INVALID},
      {"bad type", "input i 1,640,640,3 INT9 NHWC AFFINE -128 0.0039\n" + t,
       RKNN_ERR_MODEL_INVALID},
      {"zero dim", "input i 1,0,640,3 INT8 NHWC AFFINE -128 0.0039\n", RKNN_ERR_MODEL_INVALID},
      {"fill out of range", t + "fill 128\n", RKNN_ERR_MODEL_INVALID},
      {"anchor row out of range", t + "anchor 0 80 0 0 0 0 0 0 0\n", RKNN_ERR_MODEL_INVALID},
      {"anchor branch out of range", t + "anchor 3 0 0 0 0 0 0 0 0\n", RKNN_ERR_MODEL_INVALID},
      {"anchor class out of range", t + "anchor 0 0 0 0 0 0 0 0 0 80:1\n",
       RKNN_ERR_MODEL_INVALID},
      {"anchor short", t + "anchor 0 0 0 0 0 0 0\n", RKNN_ERR_MODEL_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = c.text.empty() ? dir_.path() + "/absent.rknn"
                                      : dir_.write("m.rknn", c.text);
    int ret;
    std::string out = load(path, &ret);
    // The caller sees -1 whatever the cause; the runtime's own code appears just in the printed
    // line.
    EXPECT_EQ(ret, -1);
    EXPECT_EQ(out, "rknn_init fail! ret=" + std::to_string(c.code) + "\n");
    expect_cleared();
  }
}

TEST_F(ModelRunner, EachInjectedFailureIsReportedAndLeavesNothingLive) {
  struct Case {
    const char* call;
    // Number of calls to let through before the failing one. With rknn_set_io_mem, 3 passes the
    // input and two outputs and fails the last output.
    int skip;
    // rknn_create_mem returns a pointer, not a code, so its rows' -1 is not what gets printed; the
    // message there shows -4.
    int code;
    const char* last_line;
  } cases[] = {
      {"rknn_init", 0, -3, "rknn_init fail! ret=-3\n"},
      {"rknn_query", 0, -5, "rknn_query fail! ret=-5\n"},
      {"rknn_query", 1, -6, "rknn_query fail! ret=-6\n"},
      {"rknn_query", 2, -7, "rknn_query fail! ret=-7\n"},
      {"rknn_query", 4, -1, "rknn_query fail! ret=-1\n"},
      {"rknn_create_mem", 0, -1, "input_mems rknn_set_io_mem fail! ret=-4\n"},
      {"rknn_set_io_mem", 0, -8, "input_mems rknn_set_io_mem fail! ret=-8\n"},
      {"rknn_create_mem", 1, -1, "output_mems rknn_set_io_mem fail! ret=-4\n"},
      {"rknn_set_io_mem", 3, -9, "output_mems rknn_set_io_mem fail! ret=-9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.skip));
    rknn_standin_fail(c.call, c.skip, c.code);
    int ret;
    std::string out = load("./model/yolov5.rknn", &ret);
    EXPECT_EQ(ret, -1);
    // Without this check a shorter output would make the unsigned subtraction below wrap and
    // substr throw.
    ASSERT_GE(out.size(), std::strlen(c.last_line));
    // Just the ending is compared, since a late failure comes after tensor lines already printed.
    EXPECT_EQ(out.substr(out.size() - std::strlen(c.last_line)), c.last_line) << out;
    expect_cleared();
    rknn_standin_clear_failures();
  }
}

TEST_F(ModelRunner, RefusesModelsOfAnotherShape) {
  // These four lines form an acceptable model, and each case departs from it in one respect. The
  // 255 channels are 3 anchors * (4 box values + objectness + 80 classes), and 640 / 80 gives the
  // finest permitted cell of 8 pixels, which 81 rows would undercut.
  const std::string in = "input images 1,640,640,3 INT8 NHWC AFFINE -128 0.0039\n";
  const std::string o0 = "output a 1,80,80,255 INT8 NHWC AFFINE -128 0.0039\n";
  const std::string o1 = "output b 1,40,40,255 INT8 NHWC AFFINE -128 0.0039\n";
  const std::string o2 = "output c 1,20,20,255 INT8 NHWC AFFINE -128 0.0039\n";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"two inputs", in + in + o0 + o1 + o2},
      {"two outputs", in + o0 + o1},
      {"four outputs", in + o0 + o1 + o2 + o2},
      {"input 320 x 320", "input i 1,320,320,3 INT8 NHWC AFFINE -128 0.0039\n" + o0 + o1 + o2},
      {"input 4 channels", "input i 1,640,640,4 INT8 NHWC AFFINE -128 0.0039\n" + o0 + o1 + o2},
      {"input float", "input i 1,640,640,3 FP32 NHWC NONE 0 1\n" + o0 + o1 + o2},
      {"input 3 dims", "input i 640,640,3 INT8 NHWC AFFINE -128 0.0039\n" + o0 + o1 + o2},
      {"254 channels", in + o0 + o1 + "output c 1,20,20,254 INT8 NHWC AFFINE -128 0.0039\n"},
      {"quantised 16-bit output",
       in + o0 + o1 + "output c 1,20,20,255 INT16 NHWC AFFINE -128 0.0039\n"},
      {"grid wider than the input",
       in + o0 + o1 + "output c 1,20,641,255 INT8 NHWC AFFINE -128 0.0039\n"},
      // One cell per input pixel: 1.2 million anchors to decode per frame.
      {"grids of 640 x 640",
       in + "output a 1,640,640,255 INT8 NHWC AFFINE -128 0.0039\n" + o1 + o2},
      {"grid finer than 8 pixels a cell", in + "output a 1,81,80,255 INT8 NHWC AFFINE -128 0.0039\n" + o1 + o2},
      // 1024 x 640 x 255 bytes: 167 MB for one output.
      {"grid taller than the input",
       in + o0 + o1 + "output c 1,1024,640,255 INT8 NHWC AFFINE -128 0.0039\n"},
      {"batch of two", in + o0 + o1 + "output c 2,20,20,255 INT8 NHWC AFFINE -128 0.0039\n"},
      // The post-processing decodes affine-quantised INT8 only.
      {"float outputs", in + "output a 1,80,80,255 FP32 NHWC NONE 0 1\n" +
                            "output b 1,40,40,255 FP32 NHWC NONE 0 1\n" +
                            "output c 1,20,20,255 FP32 NHWC NONE 0 1\n"},
      {"unquantised INT8 output", in + o0 + o1 + "output c 1,20,20,255 INT8 NHWC NONE 0 1\n"},
      {"UINT8 output", in + o0 + o1 + "output c 1,20,20,255 UINT8 NHWC AFFINE 0 0.0039\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ret;
    std::string out = load(dir_.write("m.rknn", c.text), &ret);
    EXPECT_EQ(ret, -1);
    // The runtime accepts these files and the loader refuses them afterwards. Both failures return
    // -1, so the message is what tells them apart.
    EXPECT_NE(out.find("unsupported model"), std::string::npos) << out;
    expect_cleared();
  }
}

TEST_F(ModelRunner, FailedRunLeavesResultsUntouched) {
  int ret;
  load("./model/yolov5.rknn", &ret);
  ASSERT_EQ(ret, 0);
  rknn_standin_fail("rknn_run", 0, RKNN_ERR_TIMEOUT);
  object_detect_result_list results;
  // A non-zero pattern also exposes a failed run that merely clears the results.
  std::memset(&results, 0x5a, sizeof results);
  object_detect_result_list before = results;
  CaptureStdout();
  EXPECT_EQ(inference_yolov5_model(&ctx_, &results), -1);
  EXPECT_EQ(GetCapturedStdout(), "rknn_run fail! ret=-2\n");
  EXPECT_EQ(std::memcmp(&results, &before, sizeof results), 0);
}

TEST_F(ModelRunner, ReleasingAClearedContextDoesNothing) {
  EXPECT_EQ(release_yolov5_model(&ctx_), 0);
  expect_cleared();
}

// The stand-in refuses what the board's runtime would refuse.
TEST(RuntimeStandIn, RefusesBadHandlesRecordsAndBindings) {
  // No fixture here, so failures armed elsewhere have to be cleared by hand.
  rknn_standin_clear_failures();
  rknn_context ctx = 0;
  ASSERT_EQ(rknn_init(&ctx, const_cast<char*>("./model/yolov5.rknn"), 0, 0, nullptr), 0);
  rknn_input_output_num num;
  EXPECT_EQ(rknn_query(0, RKNN_QUERY_IN_OUT_NUM, &num, sizeof num), RKNN_ERR_CTX_INVALID);
  EXPECT_EQ(rknn_query(ctx, RKNN_QUERY_IN_OUT_NUM, &num, sizeof num - 1), RKNN_ERR_PARAM_INVALID);
  EXPECT_EQ(rknn_query(ctx, static_cast<rknn_query_cmd>(5), &num, sizeof num),
            RKNN_ERR_PARAM_INVALID);
  rknn_tensor_attr attr;
  std::memset(&attr, 0, sizeof attr);
  // One past the last output, as the valid indices are 0 to 2; likewise index 1 below is past the
  // single input.
  attr.index = 3;
  EXPECT_EQ(rknn_query(ctx, RKNN_QUERY_NATIVE_NHWC_OUTPUT_ATTR, &attr, sizeof attr),
            RKNN_ERR_PARAM_INVALID);
  attr.index = 1;
  EXPECT_EQ(rknn_query(ctx, RKNN_QUERY_NATIVE_INPUT_ATTR, &attr, sizeof attr),
            RKNN_ERR_PARAM_INVALID);

  rknn_tensor_attr in;
  std::memset(&in, 0, sizeof in);
  ASSERT_EQ(rknn_query(ctx, RKNN_QUERY_NATIVE_INPUT_ATTR, &in, sizeof in), 0);
  // One byte short of the required size, to hit the exact limit when it is bound below.
  rknn_tensor_mem* small = rknn_create_mem(ctx, in.size_with_stride - 1);
  rknn_tensor_mem* mem = rknn_create_mem(ctx, in.size_with_stride);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(rknn_set_io_mem(ctx, mem, &in), RKNN_ERR_INPUT_INVALID);  // still INT8
  in.type = RKNN_TENSOR_UINT8;
  in.fmt = RKNN_TENSOR_NHWC;
  EXPECT_EQ(rknn_set_io_mem(ctx, small, &in), RKNN_ERR_INPUT_INVALID);
  EXPECT_EQ(rknn_set_io_mem(ctx, mem, &in), 0);
  EXPECT_EQ(rknn_run(ctx, nullptr), RKNN_ERR_OUTPUT_INVALID);  // outputs not bound
  // The refused destroy leaves the context usable: the memories are still freed through it, and
  // the destroy after that succeeds.
  EXPECT_EQ(rknn_destroy(ctx), RKNN_ERR_CTX_INVALID);         // memories still live
  EXPECT_EQ(rknn_destroy_mem(ctx, small), 0);
  EXPECT_EQ(rknn_destroy_mem(ctx, small), RKNN_ERR_PARAM_INVALID);
  EXPECT_EQ(rknn_destroy_mem(ctx, mem), 0);
  EXPECT_EQ(rknn_destroy(ctx), 0);
  EXPECT_EQ(rknn_query(ctx, RKNN_QUERY_IN_OUT_NUM, &num, sizeof num), RKNN_ERR_CTX_INVALID);
  EXPECT_EQ(rknn_destroy(ctx), RKNN_ERR_CTX_INVALID);  // stale
  EXPECT_EQ(rknn_standin_live_contexts(), 0);
}

}  // namespace
