/*
 * Exercises option parsing from strings, config files and argument lists: which variables change,
 * which tokens are refused and with what message. A registered option is tied to the address of a
 * caller's variable, so the tests bind a variable, parse, and then look at the variable. The last
 * tests collect what the detection and VAD pipelines register and compare it with kDetectTable.
 * They then send tokens for the same options through a real ParseOptions.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harklo-debug.h"
#include "harklo-options.h"
#include "harklo-utils.h"
#include "pipeline-options.h"
#include "test-util.h"

namespace harklo {
namespace {

// Ending shared by the messages for malformed tokens. A well-formed token with an unknown name
// gets the "Undefined option" message, which lacks it.
const char kInvalidTail[] =
    "; supported format is --option=value, or --option for boolean types.";

// One variable for each supported option type. The initial values matter, since the failure tests
// check that name is still "x" and rate still 16000.
struct Vars {
  bool flag = false;
  int rate = 16000;
  unsigned int interval = 100;
  float gain = 1.0f;
  std::string name = "x";
};

// Binds the options to the fields of v, which must stay in place while po parses. The full name is
// the prefix, a dot and the option name. Registration lowers the case and turns underscores into
// dashes, so "sample_Rate" is set with --detectp.sample-rate.
void RegisterVars(ParseOptions* po, Vars* v) {
  po->Register("detectp", "apply-frontend", "If true.", &v->flag);
  po->Register("detectp", "sample_Rate", "Rate.", &v->rate);
  po->Register("detectp.udetect", "min-detection-interval", "Interval.",
               &v->interval);
  po->Register("detectp.gc", "audio-gain", "Gain.", &v->gain);
  po->Register("detectp", "name", "Name.", &v->name);
}

// Puts the content in a uniquely named file that exists as long as the object does, so the object
// must outlive each parse that uses its path.
class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    // mkstemp replaces the X characters in place, so this has to be a writable array rather than a
    // pointer to a literal.
    char tmpl[] = "/tmp/harklo-opt-XXXXXX";
    const int fd = mkstemp(tmpl);
    // Only the created name is needed, because the content is written through a stream opened by
    // path.
    close(fd);
    path_ = tmpl;
    // The temporary stream is destroyed at the end of this statement, which flushes the content
    // before a test opens the file. Binary mode keeps newlines and zero bytes as given.
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(ParseOptions, TokenRules) {
  // Syntax is judged first: a single dash, an empty value or a second equals sign makes a token
  // invalid. Names are then matched exactly. The spelling changes applied at registration are not
  // applied to tokens, so audio_gain and Detectp are undefined here. A bare name suits a boolean,
  // and strings with nothing but whitespace are accepted.
  struct Case {
    const char* config;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"--detectp.apply-frontend", nullptr},
      {"--detectp.apply-frontend=false", nullptr},
      {"--detectp.sample-rate", "Invalid option: --detectp.sample-rate"},
      {"--x=", "Invalid option: --x="},
      {"--a=b=c", "Invalid option: --a=b=c"},
      {"-x=1", "Invalid option: -x=1"},
      {"--detectp.gc.audio_gain=2", "Undefined option: --detectp.gc.audio_gain=2"},
      {"--Detectp.gc.audio-gain=2", "Undefined option: --Detectp.gc.audio-gain=2"},
      {"--detectp.apply-frontend=yes",
       "ConvertStringToBoolean: Bad value for boolean type: yes"},
      {"--detectp.sample-rate=16k",
       "ConvertStringToIntegerOrFloat: only part of the string can be "
       "converted to float or integer: 16k"},
      {"--help", nullptr},
      {"--help=true", nullptr},
      {"", nullptr},
      {" \t\n ", nullptr},
  };
  for (const Case& c : cases) {
    // Each case gets its own registry and variables, so no case depends on what an earlier one
    // set.
    ParseOptions po("");
    Vars v;
    RegisterVars(&po, &v);
    const std::string e = MessageOf(ErrorOf([&] { po.ReadConfigString(c.config); }));
    if (c.error == nullptr) {
      EXPECT_EQ(e, "<no error>") << c.config;
    } else if (std::string(c.error).rfind("Invalid option: ", 0) == 0) {
      // The table holds only the start of these messages, and the shared ending is added here.
      EXPECT_EQ(e, std::string(c.error) + kInvalidTail) << c.config;
    } else {
      EXPECT_EQ(e, c.error) << c.config;
    }
  }
}

TEST(ParseOptions, SetsEveryType) {
  ParseOptions po("");
  Vars v;
  RegisterVars(&po, &v);
  // Spaces and tabs both separate tokens. A boolean without a value becomes true. The sample rate
  // appears twice and the later 22050 wins. The --verbose option works without being registered
  // here and sets a global.
  po.ReadConfigString(
      "--detectp.apply-frontend --detectp.sample-rate=8000 "
      "--detectp.udetect.min-detection-interval=7\t--detectp.gc.audio-gain=2.5 "
      "--detectp.name=abc --detectp.sample-rate=22050 --verbose=3");
  EXPECT_TRUE(v.flag);
  EXPECT_EQ(v.rate, 22050);
  EXPECT_EQ(v.interval, 7u);
  EXPECT_EQ(v.gain, 2.5f);
  EXPECT_EQ(v.name, "abc");
  EXPECT_EQ(global_harklo_verbose_level, 3);
  // The level is global to the process, so it is put back to keep later tests from running at
  // level 3.
  global_harklo_verbose_level = 0;
  po.ReadConfigString("--detectp.apply-frontend=0");
  EXPECT_FALSE(v.flag);
}

// The syntax of the whole string is checked before anything is assigned, and assignment then goes
// from left to right. Nothing is rolled back: after the second string name stays at "a" while
// rate, which comes after the unknown option, is unchanged.
TEST(ParseOptions, FailureOrder) {
  ParseOptions po("");
  Vars v;
  RegisterVars(&po, &v);
  // An invalid token stops the string before any of its settings.
  EXPECT_NE(ErrorOf([&] { po.ReadConfigString("--detectp.name=a --bad"); }),
            "<no error>");
  EXPECT_EQ(v.name, "x");
  // An unknown name stops it after the settings before it.
  EXPECT_NE(ErrorOf([&] {
              po.ReadConfigString("--detectp.name=a --nope=1 --detectp.sample-rate=1");
            }),
            "<no error>");
  EXPECT_EQ(v.name, "a");
  EXPECT_EQ(v.rate, 16000);
  // A bad value keeps the option's previous value; the registry stays usable.
  EXPECT_NE(ErrorOf([&] { po.ReadConfigString("--detectp.sample-rate=x"); }),
            "<no error>");
  EXPECT_EQ(v.rate, 16000);
  po.ReadConfigString("--detectp.sample-rate=5");
  EXPECT_EQ(v.rate, 5);
}

TEST(ParseOptions, ConfigFileAppliesFirst) {
  // Covers leading spaces, a trailing comment, a comment line and an empty line. The nested
  // --config names a file that does not exist, so the absence of an error shows that it is not
  // followed.
  TempFile file(
      "# settings\n"
      "  --detectp.gc.audio-gain=7   # the gain\n"
      "\n"
      "--config=/nonexistent\n"
      "--detectp.name=from-file\n");
  ParseOptions po("");
  Vars v;
  RegisterVars(&po, &v);
  // The file is applied before the rest of the string, even though --config comes last. The gain
  // goes to 7 and then to 2, so a value in the string overrides the file. The name is set only in
  // the file and keeps that value.
  po.ReadConfigString("--detectp.gc.audio-gain=2 --config=" + file.path());
  EXPECT_EQ(v.gain, 2.0f);
  EXPECT_EQ(v.name, "from-file");
}

TEST(ParseOptions, ConfigFileInsideAnotherFile) {
  TempFile file("JUNK--detectp.name=packed\n--detectp.sample-rate=8000\n");
  ParseOptions po("");
  Vars v;
  RegisterVars(&po, &v);
  // A zero byte after the path introduces a decimal offset into the file. Reading starts at byte
  // 4, just after JUNK. The zero byte is built separately because "\0" directly followed by 4 in a
  // literal would be read as one octal escape.
  po.ReadConfigFile(file.path() + std::string(1, '\0') + "4");
  EXPECT_EQ(v.name, "packed");
  EXPECT_EQ(v.rate, 8000);
}

TEST(ParseOptions, ConfigFileRefusals) {
  // Both fields are std::string, because one content starts with a zero byte that a C string could
  // not carry. In the first case detectp.rate is not registered, yet the message is about
  // whitespace, so the one-option-per-line rule is checked before names are looked up.
  struct Case {
    std::string content;
    std::string error;
  } cases[] = {
      {"--detectp.name=a --detectp.rate=1\n",
       "Whitespace detected options, we only support one option per line in "
       "the config file: --detectp.name=a --detectp.rate=1"},
      {"detectp.name=a\n", std::string("Invalid option: detectp.name=a") + kInvalidTail},
      {std::string("\0B--a=1 ", 8), "We only support config file in text format."},
      {"--undefined=1\n", "Undefined option: --undefined=1"},
  };
  for (const Case& c : cases) {
    TempFile file(c.content);
    ParseOptions po("");
    Vars v;
    RegisterVars(&po, &v);
    EXPECT_EQ(MessageOf(ErrorOf([&] { po.ReadConfigFile(file.path()); })), c.error);
  }
}

TEST(ParseOptions, Arguments) {
  ParseOptions po("usage");
  Vars v;
  RegisterVars(&po, &v);
  // Entry 0 is the program name and is skipped. Options may stand between positional arguments:
  // they are applied and taken out, and the remaining ones are numbered from 1. So "out.txt" is
  // argument 2 although it is argv[3].
  const char* argv[] = {"prog", "in.raw", "--detectp.name=q", "out.txt"};
  po.ReadArguments(4, argv);
  EXPECT_EQ(po.NumArgs(), 2);
  EXPECT_EQ(po.GetArgument(1), "in.raw");
  EXPECT_EQ(po.GetArgument(2), "out.txt");
  EXPECT_EQ(v.name, "q");
  // Tokens from the command line follow the same syntax rules as those in a config string.
  const char* bad[] = {"prog", "--x="};
  EXPECT_EQ(MessageOf(ErrorOf([&] { po.ReadArguments(2, bad); })),
            std::string("Invalid option: --x=") + kInvalidTail);
}

TEST(ParseOptions, RegisterAndRemove) {
  ParseOptions po("");
  int a = 0, b = 0;
  // The name is stored as mfcc.num-bins, so the second registration collides with it despite the
  // different spelling. The refused call leaves the first binding in place, which is why the token
  // below still reaches a.
  po.Register("Mfcc", "Num_Bins", "Bins.", &a);
  EXPECT_EQ(MessageOf(ErrorOf([&] { po.Register("mfcc", "num-bins", "", &b); })),
            "Option --mfcc.num-bins has already been registered, try to use a "
            "prefix if you have option conflicts?");
  po.ReadConfigString("--mfcc.num-bins=4");
  EXPECT_EQ(a, 4);
  // Remove adjusts its arguments as Register does, so another spelling finds the same entry. After
  // that the name is unknown, both to a second Remove and to the parser.
  po.Remove("MFCC", "num_bins");
  EXPECT_EQ(MessageOf(ErrorOf([&] { po.Remove("mfcc", "num-bins"); })),
            "Option --mfcc.num-bins has not been registered.");
  EXPECT_EQ(MessageOf(ErrorOf([&] { po.ReadConfigString("--mfcc.num-bins=5"); })),
            "Undefined option: --mfcc.num-bins=5");
}

TEST(OptionInfo, HelpTexts) {
  bool b = true;
  int i = -3;
  unsigned int u = 7;
  float f = 0.97f;
  std::string s = "povey";
  // The default is captured as text when the OptionInfo is created, while the current value is
  // read through the pointer when asked for. The assignments below therefore change
  // GetActualMessage() but not GetDefaultMessage().
  OptionInfo ib("B.", &b), ii("I.", &i), iu("U.", &u), iff("F.", &f), is("S.", &s);
  b = false;
  i = 4;
  u = 8;
  f = 8000;
  s = "hamming";
  EXPECT_EQ(ib.GetDefaultMessage(), "B. (bool, default = true)");
  EXPECT_EQ(ib.GetActualMessage(), "B. (bool, current = false)");
  EXPECT_EQ(ii.GetDefaultMessage(), "I. (int32, default = -3)");
  EXPECT_EQ(ii.GetActualMessage(), "I. (int32, current = 4)");
  EXPECT_EQ(iu.GetDefaultMessage(), "U. (uint32, default = 7)");
  EXPECT_EQ(iu.GetActualMessage(), "U. (uint32, current = 8)");
  // Floats are printed in short form: 0.97 without rounding noise, and 8000 without a decimal
  // point. Strings are the only type shown in quotes.
  EXPECT_EQ(iff.GetDefaultMessage(), "F. (float, default = 0.97)");
  EXPECT_EQ(iff.GetActualMessage(), "F. (float, current = 8000)");
  EXPECT_EQ(is.GetDefaultMessage(), "S. (string, default = \"povey\")");
  EXPECT_EQ(is.GetActualMessage(), "S. (string, current = \"hamming\")");
  // Overwrites the type with a value that none of the handlers knows. Setting a value and building
  // a message must both report that instead of using the pointer as some other type.
  is.type = 64;
  EXPECT_EQ(MessageOf(ErrorOf([&] { is.SetValue("x"); })), "PointerType is not defined.");
  EXPECT_EQ(MessageOf(ErrorOf([&] { is.GetDefaultMessage(); })),
            "PointerType is not defined.");
}

// The engine's option table, transcribed: name | type | default | help.
const char kDetectTable[] = R"(detectp.sample-rate|int32|16000|Sampling rate.
detectp.apply-frontend|bool|false|If true, apply VQE frontend.
detectp.gc.audio-gain|float|1|Gain to be applied to raw input audio.
detectp.frontend.ns-power|string|1|NS power.
detectp.frontend.dr-power|string|1|DR power.
detectp.frontend.agc-level|string|2|AGC level.
detectp.frontend.agc-power|string|12|AGC power.
detectp.framer.frame-length|int32|25|Frame length in milliseconds.
detectp.framer.frame-shift|int32|10|Frame shift in milliseconds.
detectp.framer.dither-coeff|float|1|Dithering coefficient, 0 means no dithering at all.
detectp.framer.preemphasis-coeff|float|0.97|Pre-emphasis coefficient.
detectp.framer.subtract-mean|bool|true|If true, subtract mean from each frame.
detectp.framer.window-type|string|povey|Type of window to use, candidates are: hamming|hanning|rectangular|povey.
detectp.vadr1.init-bg-energy|bool|true|If true, initializes the background log energy from the first --bg-buffer-size frames, otherwise sets it to 0.
detectp.vadr1.bg-energy-threshold|float|2|Threshold for energy VAD.
detectp.vadr1.bg-buffer-size|int32|60|Number of buffered frames for computing background log energy.
detectp.vadr1.raw-buffer-extra|int32|0|Number of extra frames to be buffered in the raw energy buffer. This takes care of the frame delays when calling UpdateBackgroundEnergy().
detectp.vadr1.bg-energy-cap|float|12|Cap of background energy, so that the energy VAD will not block the detection.
detectp.vads1.min-non-voice-frames|int32|100|Minimal number of non-voice frames to be accumulated before jumping into a non-voice state.
detectp.vads1.min-voice-frames|int32|10|Minimal number of voice frames to be accumulated before jumping into a voice state.
detectp.vads1.remove-non-voice|bool|false|If true, remove non-voice frames.
detectp.vads1.extra-frame-adjust|int32|20|Adjustment to the number of extra frames to the left of a voiced segment.
detectp.fft.num-fft-points|int32|-1|Number of FFT points.
detectp.fft.method|string|srfft|Specify what FFT method to be used. Possible implementations are "fft" and "srfft".
detectp.mfcc.num-bins|int32|23|Number of triangular bins.
detectp.mfcc.num-fft-points|int32|512|Number of FFT points.
detectp.mfcc.low-frequency|float|20|Lowest frequency for triangular bins.
detectp.mfcc.high-frequency|float|8000|Highest frequency for triangular bins.
detectp.mfcc.vtln-low-frequency|float|100|Lower inflection point of the warping function.
detectp.mfcc.vtln-high-frequency|float|7500|Higher inflection point of the warping function.
detectp.mfcc.vtln-warping-factor|float|1|VTLN warping factor.
detectp.mfcc.num-cepstral-coeffs|int32|13|Number of cepstral coefficients.
detectp.mfcc.use-energy|bool|true|If true, replace C0 with log energy.
detectp.mfcc.cepstral-lifter|float|22|Cepstral lifter coefficient.
detectp.vadr2.non-voice-index|int32|0|Index of the non-voice label in neural network model output.
detectp.vadr2.non-voice-threshold|float|0.4|Frames with non-voice probability higher than the given threshold will be treated as a non-voice frame.
detectp.vadr2.model-filename|string||Filename of the neural network VAD model.
detectp.vads2.min-non-voice-frames|int32|100|Minimal number of non-voice frames to be accumulated before jumping into a non-voice state.
detectp.vads2.min-voice-frames|int32|10|Minimal number of voice frames to be accumulated before jumping into a voice state.
detectp.vads2.remove-non-voice|bool|false|If true, remove non-voice frames.
detectp.vads2.extra-frame-adjust|int32|20|Adjustment to the number of extra frames to the left of a voiced segment.
detectp.feat.model-filename|string||Filename of the neural network model.
detectp.feat.pad-context|bool|true|If true, pad left and right context when necessary.
detectp.pdetect.band-width|int32|20|Band width for segmental DTW.
detectp.pdetect.distance-metric|string|euclidean|Distance metric for DTW, candidates are: cosine|euclidean.
detectp.pdetect.slide-step|int32|1|Step size for sliding window in frames.
detectp.udetect.slide-step|int32|1|Step size for sliding window in frames.
detectp.udetect.high-sensitivity-str|string||String that contains the higher sensitivity value for each hotword, separated by comma.
detectp.udetect.smooth-window-str|string||String that contains smoothing window size in frames for each model, separated by comma.
detectp.udetect.slide-window-str|string||String that contains sliding window size in frames for each model, separated by comma.
detectp.udetect.min-detection-interval|uint32|100|Minimal number of frames between two consecutive detections.
detectp.udetect.debug-mode|bool|false|If true, turns off things like order enforcing, and will print out more info.
detectp.udetect.min-num-frames-per-phone|int32|3|Minimal number of frames on each phone.
detectp.udetect.num-repeats|int32|3|For search method 4 only, number of repeats when search the hotword.
)";

// Returns the expected lines for one pipeline in table order. The table is written for "detectp",
// and the lines for "vadp" are derived from it, so an option changed in the table changes for
// both.
std::vector<std::string> TableLines(const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream is(kDetectTable);
  std::string line;
  while (std::getline(is, line)) {
    const std::string name = line.substr(0, line.find('|'));
    // Skips the 8 characters of "detectp." and takes the text up to the next dot, so
    // "detectp.gc.audio-gain" gives "gc". A name without a second dot, such as
    // "detectp.sample-rate", gives everything after the prefix, because the huge count is cut off
    // at the end of the string.
    const std::string stage = name.substr(8, name.find('.', 8) - 8);
    // The VAD pipeline registers no options for these three stages.
    if (prefix == "vadp" && (stage == "feat" || stage == "pdetect" || stage == "udetect"))
      continue;
    // Drops the 7 characters of "detectp" but keeps the dot, so the new prefix joins on directly.
    lines.push_back(prefix + line.substr(7));
  }
  return lines;
}

TEST(OptionTable, BothPipelinesMatchTheTable) {
  for (const std::string prefix : {"detectp", "vadp"}) {
    std::unique_ptr<PipelineItf> pipeline = hwtool::MakePipeline(prefix);
    // The recorder takes the place of a ParseOptions and keeps each registration, so names, types,
    // defaults and help texts can be read back.
    hwtool::OptionRecorder recorder;
    pipeline->RegisterOptions(prefix, &recorder);
    std::vector<std::string> got;
    for (const auto& e : recorder.entries()) {
      // Rebuilds the line format of the table. Comparing the complete lists means that a missing,
      // additional or reordered option fails as well as a changed default or help text.
      got.push_back(e.name + "|" + hwtool::OptionTypeName(e.info.type) + "|" +
                    e.info.default_value + "|" + e.info.doc);
    }
    EXPECT_EQ(got, TableLines(prefix)) << prefix;
  }
}

TEST(OptionTable, ThroughTheRegistry) {
  // The refused names are either absent from kDetectTable or dropped for "vadp" by TableLines.
  // This checks that the parser does not know them either, and that neighbouring options in the
  // table are accepted.
  struct Case {
    const char* prefix;
    const char* token;
    bool accepted;
  } cases[] = {
      {"detectp", "--detectp.framer.sample-rate=8000", false},
      {"detectp", "--detectp.mfcc.sample-rate=8000", false},
      {"detectp", "--detectp.udetect.sensitivity-str=0.5", false},
      {"detectp", "--detectp.udetect.model-str=a", false},
      {"detectp", "--detectp.pdetect.sensitivity-str=0.5", false},
      {"detectp", "--detectp.pdetect.model-str=a", false},
      {"detectp", "--detectp.udetect.high-sensitivity-str=0.6", true},
      {"detectp", "--detectp.vadr1.bg-energy-threshold=3.5", true},
      {"vadp", "--vadp.feat.model-filename=x", false},
      {"vadp", "--vadp.vadr2.model-filename=x", true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PipelineItf> pipeline = hwtool::MakePipeline(c.prefix);
    ParseOptions po("");
    pipeline->RegisterOptions(c.prefix, &po);
    const std::string e = MessageOf(ErrorOf([&] { po.ReadConfigString(c.token); }));
    // A refusal must be the one for an unknown name. A syntax error would mean that the token
    // itself was badly written.
    EXPECT_EQ(e, c.accepted ? "<no error>" : std::string("Undefined option: ") + c.token);
  }
  std::unique_ptr<PipelineItf> pipeline = hwtool::MakePipeline("detectp");
  ParseOptions po("");
  pipeline->RegisterOptions("detectp", &po);
  // The table gives this option an empty default, but an empty value cannot be passed in a token,
  // so the syntax check refuses it even though the name is registered.
  EXPECT_EQ(MessageOf(ErrorOf([&] {
              po.ReadConfigString("--detectp.vadr2.model-filename=");
            })),
            std::string("Invalid option: --detectp.vadr2.model-filename=") + kInvalidTail);
  // These values are written through the registered addresses into the pipeline itself, which is
  // what lets a later registration report them.
  po.ReadConfigString(
      "--detectp.vads2.min-voice-frames=5 --detectp.vadr1.bg-energy-threshold=3.5 "
      "--detectp.udetect.min-detection-interval=50 --detectp.framer.window-type=hamming");
  // A second registration shows the values the first one's tokens set.
  hwtool::OptionRecorder now;
  pipeline->RegisterOptions("detectp", &now);
  std::map<std::string, std::string> values;
  // Each entry's default is whatever the pipeline's variable held at the time of registration, so
  // here it is the current value rather than the built-in one.
  for (const auto& e : now.entries()) values[e.name] = e.info.default_value;
  EXPECT_EQ(values["detectp.vads2.min-voice-frames"], "5");
  // Only the second voice-state stage was changed. The first keeps its 10, which shows that the
  // two stages, although they have the same option names, do not share storage.
  EXPECT_EQ(values["detectp.vads1.min-voice-frames"], "10");
  EXPECT_EQ(values["detectp.vadr1.bg-energy-threshold"], "3.5");
  EXPECT_EQ(values["detectp.udetect.min-detection-interval"], "50");
  EXPECT_EQ(values["detectp.framer.window-type"], "hamming");
}

}  // namespace
}  // namespace harklo
