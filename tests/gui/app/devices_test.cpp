/*
 * Checks the brightness, volume and GPIO helpers without hardware. Device files are made in a tree
 * under the temporary directory, to which the helpers' /sys paths are redirected, and a fake mixer
 * notes what the volume code does to it. The fixture resets that mixer before each test because
 * its state is global. Tests prepare the files or the mixer, call a helper, and compare both its
 * return value and what it left behind.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fake_mixer.h"
#include "gpio_manager.h"
#include "sys_manager.h"
#include "test_support.h"

using robot_test::read_file;
using robot_test::TempDir;
using robot_test::write_file;

namespace {

class Devices : public testing::Test {
 protected:
  void SetUp() override {
    robot_test::set_safe_environment(dir.path());
    root = dir.path() + "/fsroot";
    fake_mixer::reset();
  }
  // Makes the file and the directories above it, and returns its real path. The relative path
  // needs its leading slash, since it is simply joined to the root.
  std::string make(const std::string &rel, const std::string &content = "") {
    std::filesystem::create_directories(std::filesystem::path(root + rel).parent_path());
    write_file(root + rel, content);
    return root + rel;
  }
  TempDir dir;
  std::string root;
};

}  // namespace

// A number in a test name: "12", "Minus12".
static std::string signed_name(long v) { return (v < 0 ? "Minus" : "") + std::to_string(v < 0 ? -v : v); }

struct BrightCase {
  int percent;
  int result;
  const char *written;  // what the file holds afterwards
};

class Brightness : public Devices, public testing::WithParamInterface<BrightCase> {};

TEST_P(Brightness, ClampedAndWritten) {
  std::string f = make("/sys/class/backlight/backlight/brightness", "old");
  EXPECT_EQ(GetParam().result, sys_set_lcd_brightness(GetParam().percent));
  EXPECT_EQ(GetParam().written, read_file(f));
}

// Percentages from 0 to 100 are accepted but held between 10 and 95, so 5 writes 10 and 100 writes
// 95. Outside that range the call fails and the file keeps "old".
INSTANTIATE_TEST_SUITE_P(Values, Brightness,
                         testing::Values(BrightCase{5, 0, "10"}, BrightCase{0, 0, "10"},
                                         BrightCase{10, 0, "10"}, BrightCase{50, 0, "50"},
                                         BrightCase{95, 0, "95"}, BrightCase{100, 0, "95"},
                                         BrightCase{101, -1, "old"}, BrightCase{-1, -1, "old"}),
                         [](const testing::TestParamInfo<BrightCase> &i) {
                           // Test names may hold only letters, digits and underscores, so -1
                           // becomes "PercentMinus1".
                           return "Percent" + signed_name(i.param.percent);
                         });

TEST_F(Devices, BrightnessWithoutBacklightFails) {
  // No brightness file was made, so the failure comes from opening it, not from the percentage.
  robot_test::Captured c = robot_test::capture([] { EXPECT_EQ(-1, sys_set_lcd_brightness(50)); });
  EXPECT_NE(std::string::npos, c.err.find("Failed to open brightness file for writing")) << c.err;
}

struct VolumeCase {
  long min, max;
  int percent;
  long value;
};

class Volume : public Devices, public testing::WithParamInterface<VolumeCase> {};

// The value is min + percent * (max - min) / 100 with the fraction cut off. For 0 to 63, 50
// percent is 31.5 and gives 31; for 10 to 20, 33 percent is 13.3 and gives 13.
TEST_P(Volume, PercentIsMappedOntoTheMixerRange) {
  fake_mixer::state().min = GetParam().min;
  fake_mixer::state().max = GetParam().max;
  robot_test::Captured c = robot_test::capture([] { EXPECT_EQ(0, sys_set_volume(GetParam().percent)); });
  EXPECT_EQ(GetParam().value, fake_mixer::state().set_value);
  EXPECT_EQ("hw:0", fake_mixer::state().attached_card);
  EXPECT_EQ("DAC LINEOUT", fake_mixer::state().looked_up);
  EXPECT_EQ(0, fake_mixer::state().looked_up_index);
  // The mixer must be closed exactly once on success too.
  EXPECT_EQ(1, fake_mixer::state().closed);
  char expected[160];
  snprintf(expected, sizeof(expected), "Volume range: %ld to %ld\nSet 'DAC LINEOUT' volume to %ld (mapped from %d%%)\n",
           GetParam().min, GetParam().max, GetParam().value, GetParam().percent);
  EXPECT_EQ(expected, c.out);
}

INSTANTIATE_TEST_SUITE_P(Ranges, Volume,
                         testing::Values(VolumeCase{0, 63, 50, 31}, VolumeCase{0, 63, 0, 0},
                                         VolumeCase{0, 63, 100, 63}, VolumeCase{0, 63, 99, 62},
                                         VolumeCase{-40, 0, 50, -20}, VolumeCase{10, 20, 33, 13}),
                         [](const testing::TestParamInfo<VolumeCase> &i) {
                           return "Range" + signed_name(i.param.min) + "To" + signed_name(i.param.max) +
                                  "Percent" + signed_name(i.param.percent);
                         });

// A step of the volume code that is made to fail, the message expected on stderr, and how often
// the mixer must be closed: 0 if it was never opened, otherwise 1.
struct VolumeFault {
  const char *step;
  const char *message;
  int closes;
};

class VolumeFaults : public Devices, public testing::WithParamInterface<VolumeFault> {};

TEST_P(VolumeFaults, EachStepReportsAndClosesTheMixer) {
  // A failed lookup is produced by giving the fake's only element another name; the other steps
  // fail by request.
  if (std::string(GetParam().step) == "find") {
    fake_mixer::state().element = "Master";
  } else {
    fake_mixer::state().fail_at = GetParam().step;
  }
  robot_test::Captured c = robot_test::capture([] { EXPECT_EQ(-1, sys_set_volume(50)); });
  EXPECT_NE(std::string::npos, c.err.find(GetParam().message)) << c.err;
  EXPECT_EQ(GetParam().closes, fake_mixer::state().closed);
  // No volume may be recorded, even when setting it is the step that fails. -1000 lies outside the
  // mixer ranges used above, so it cannot be taken for a mapped value.
  EXPECT_EQ(-1000, fake_mixer::state().set_value);
}

INSTANTIATE_TEST_SUITE_P(Steps, VolumeFaults,
                         testing::Values(VolumeFault{"open", "Error: Unable to open mixer.\n", 0},
                                         VolumeFault{"attach", "Error: Unable to attach to card 'hw:0'.\n", 1},
                                         VolumeFault{"register", "Error: Unable to register mixer.\n", 1},
                                         VolumeFault{"load", "Error: Unable to load mixer.\n", 1},
                                         VolumeFault{"find", "Error: Unable to find element 'DAC LINEOUT'.\n", 1},
                                         VolumeFault{"set", "Error: Unable to set volume.\n", 1}),
                         [](const testing::TestParamInfo<VolumeFault> &i) { return std::string(i.param.step); });

TEST_F(Devices, VolumeOutsideThePercentRangeTouchesNoMixer) {
  EXPECT_EQ(-1, sys_set_volume(101));
  EXPECT_EQ(-1, sys_set_volume(-1));
  // The percentage is checked before the mixer is opened.
  EXPECT_EQ(0, fake_mixer::state().opened);
}

// The line number is 32 times the first argument plus 8 times the second plus the third: 2, 3, 5
// gives 64 + 24 + 5 = 93.
TEST_F(Devices, GpioLineNumbers) {
  EXPECT_EQ(4, calculate_gpio_pin(0, 0, 4));
  EXPECT_EQ(32, calculate_gpio_pin(1, 0, 0));
  EXPECT_EQ(33, calculate_gpio_pin(1, 0, 1));
  EXPECT_EQ(35, calculate_gpio_pin(1, 0, 3));
  EXPECT_EQ(36, calculate_gpio_pin(1, 0, 4));
  EXPECT_EQ(93, calculate_gpio_pin(2, 3, 5));
}

TEST_F(Devices, GpioExportDirectionAndValue) {
  std::string exp = make("/sys/class/gpio/export");
  std::string unexp = make("/sys/class/gpio/unexport");
  // The file starts as "in", so reading "out" later proves that gpio_init wrote the direction. In
  // this tree an export creates nothing, so the line's files must be made beforehand.
  std::string dir32 = make("/sys/class/gpio/gpio32/direction", "in");
  std::string val32 = make("/sys/class/gpio/gpio32/value", "0");
  EXPECT_EQ(0, gpio_init(32, "out"));
  EXPECT_EQ("32", read_file(exp));
  EXPECT_EQ("out", read_file(dir32));
  EXPECT_EQ(0, gpio_set_value(32, 1));
  EXPECT_EQ("1", read_file(val32));
  EXPECT_EQ(1, gpio_get_value(32));
  EXPECT_EQ(0, gpio_set_value(32, 10));  // cut to one character
  EXPECT_EQ("1", read_file(val32));
  EXPECT_EQ(0, gpio_set_value(32, 0));
  EXPECT_EQ(0, gpio_get_value(32));
  EXPECT_EQ(0, gpio_deinit(32));
  EXPECT_EQ("32", read_file(unexp));
}

TEST_F(Devices, GpioFailuresAreErrorNumbers) {
  // No such line: export is ignored by init, the direction file is missing.
  make("/sys/class/gpio/export");
  EXPECT_EQ(ENOENT, gpio_init(40, "out"));
  EXPECT_EQ(ENOENT, gpio_set_value(40, 1));
  // The reader returns the line's level, so its failure is -1; a positive error number could be
  // mistaken for a value.
  EXPECT_EQ(-1, gpio_get_value(40));
  char buf[4];
  EXPECT_EQ(ENOENT, read_from_file("/sys/class/gpio/gpio40/value", buf, sizeof(buf)));
  // Paths outside the redirected trees are used as given.
  std::string plain = dir.file("plain.txt");
  EXPECT_EQ(0, write_to_file(plain.c_str(), "hello\nworld"));
  // Four bytes hold three characters and the closing zero. Longer content is cut, and that still
  // counts as success.
  EXPECT_EQ(0, read_from_file(plain.c_str(), buf, sizeof(buf)));
  EXPECT_STREQ("hel", buf);
}
