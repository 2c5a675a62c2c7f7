#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "sys_manager.h"
#include "test_support.h"

using robot_test::read_file;
using robot_test::TempDir;
using robot_test::write_file;

namespace {

const char *const kDefaultFile =
    "year=2025\n"
    "month=1\n"
    "day=1\n"
    "hour=0\n"
    "minute=0\n"
    "brightness=50\n"
    "sound=50\n"
    "wifi_connected=false\n"
    "auto_time=true\n"
    "auto_location=false\n"
    "city=东城区\n"
    "adcode=110101\n"
    "gaode_api_key=set_geo_token\n"
    "AIChat_server_url=192.168.1.100\n"
    "AIChat_server_port=8765\n"
    "AIChat_server_token=570391\n"
    "AIChat_Client_ID=00:11:22:33:44:55\n"
    "aliyun_api_key=set_cloud_token\n"
    "AIChat_protocol_version=1\n"
    "AIChat_sample_rate=16000\n"
    "AIChat_channels=1\n"
    "AIChat_frame_duration=40\n";

ui_system_para_t defaults() {
  ui_system_para_t p;
  sys_set_default_parameters(&p);
  return p;
}

ui_system_para_t load_text(const TempDir &dir, const std::string &text) {
  write_file(dir.file("p.conf"), text);
  ui_system_para_t p;
  std::memset(&p, 0x5a, sizeof(p));
  EXPECT_EQ(0, sys_load_system_parameters(dir.file("p.conf").c_str(), &p));
  return p;
}

}  // namespace

TEST(ParameterFile, DefaultsAreWrittenAsTheTwentyTwoLines) {
  TempDir dir;
  ui_system_para_t p = defaults();
  ASSERT_EQ(0, sys_save_system_parameters(dir.file("p.conf").c_str(), &p));
  EXPECT_EQ(kDefaultFile, read_file(dir.file("p.conf")));
  struct stat st;
  ASSERT_EQ(0, stat(dir.file("p.conf").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST(ParameterFile, SaveThenLoadGivesTheSameRecord) {
  TempDir dir;
  ui_system_para_t p = defaults();
  p.year = 2031;
  p.hour = 23;
  p.brightness = 7;
  p.auto_time = 0;
  p.wifi_connected = 1;
  std::strcpy(p.location.city, "朝阳区");
  std::strcpy(p.location.adcode, "110105");
  p.AIChat_server_port = -5;
  ASSERT_EQ(0, sys_save_system_parameters(dir.file("p.conf").c_str(), &p));
  ui_system_para_t q;
  ASSERT_EQ(0, sys_load_system_parameters(dir.file("p.conf").c_str(), &q));
  EXPECT_EQ(0, std::memcmp(&p, &q, sizeof(p)));
}

TEST(ParameterFile, MissingFileFailsAndLeavesTheRecord) {
  TempDir dir;
  ui_system_para_t p;
  std::memset(&p, 0x5a, sizeof(p));
  ui_system_para_t before = p;
  EXPECT_EQ(-1, sys_load_system_parameters(dir.file("none.conf").c_str(), &p));
  EXPECT_EQ(0, std::memcmp(&p, &before, sizeof(p)));
}

TEST(ParameterFile, EmptyOrTruncatedFileKeepsTheDefaults) {
  TempDir dir;
  ui_system_para_t empty = load_text(dir, "");
  ui_system_para_t d = defaults();
  EXPECT_EQ(0, std::memcmp(&empty, &d, sizeof(d)));

  ui_system_para_t cut = load_text(dir, "year=2030\nmonth=4\nda");
  EXPECT_EQ(2030, cut.year);
  EXPECT_EQ(4, cut.month);
  EXPECT_EQ(1, cut.day);
  EXPECT_EQ(50, cut.brightness);
  EXPECT_EQ(1, cut.auto_time);
  EXPECT_STREQ("110101", cut.location.adcode);
  EXPECT_EQ(16000, cut.AIChat_sample_rate);
}

struct LoadCase {
  const char *name;
  const char *text;
  void (*check)(const ui_system_para_t &);
};

class ParameterLines : public testing::TestWithParam<LoadCase> {};

TEST_P(ParameterLines, Load) {
  TempDir dir;
  GetParam().check(load_text(dir, GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterLines,
    testing::Values(
        LoadCase{"HourKeepsLowEightBits", "hour=300\n", [](const ui_system_para_t &p) { EXPECT_EQ(44u, p.hour); }},
        LoadCase{"MinuteKeepsLowEightBits", "minute=-1\n", [](const ui_system_para_t &p) { EXPECT_EQ(255u, p.minute); }},
        LoadCase{"BrightnessKeepsLowSixteenBits", "brightness=65537\n", [](const ui_system_para_t &p) { EXPECT_EQ(1, p.brightness); }},
        LoadCase{"CapitalTrueIsFalse", "auto_time=TRUE\n", [](const ui_system_para_t &p) { EXPECT_EQ(0, p.auto_time); }},
        LoadCase{"ExactTrue", "auto_location=true\nwifi_connected=true\n",
                 [](const ui_system_para_t &p) { EXPECT_EQ(1, p.auto_location); EXPECT_EQ(1, p.wifi_connected); }},
        LoadCase{"BlankEndsTheValue", "city=New York\n", [](const ui_system_para_t &p) { EXPECT_STREQ("New", p.location.city); }},
        LoadCase{"LeadingBlanksSkipped", "adcode=   310000\n", [](const ui_system_para_t &p) { EXPECT_STREQ("310000", p.location.adcode); }},
        LoadCase{"NotANumberIsZero", "year=abc\n", [](const ui_system_para_t &p) { EXPECT_EQ(0, p.year); }},
        LoadCase{"EmptyValueKeepsField", "year=\nday=\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); EXPECT_EQ(1, p.day); }},
        LoadCase{"NoEqualsSkipped", "year 1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"EmptyKeySkipped", "=1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"KeyIsCaseSensitive", "Year=1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"BlankInKeyMatchesNothing", "year =1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"LastOfTwiceWins", "day=3\nday=9\n", [](const ui_system_para_t &p) { EXPECT_EQ(9, p.day); }},
        LoadCase{"UnknownKeyIgnored", "colour=red\nsound=20\n", [](const ui_system_para_t &p) { EXPECT_EQ(20, p.sound); }},
        LoadCase{"LongValueCutToField", "aliyun_api_key=0123456789012345678901234567890123456789\n",
                 [](const ui_system_para_t &p) { EXPECT_STREQ("01234567890123456789012345678901234", p.aliyun_api_key); }},
        LoadCase{"NoFinalLineFeed", "sound=77", [](const ui_system_para_t &p) { EXPECT_EQ(77, p.sound); }}),
    [](const testing::TestParamInfo<LoadCase> &i) { return std::string(i.param.name); });

TEST(ParameterFile, OverlongKeysValuesAndLinesStayInBounds) {
  TempDir dir;
  // A key of 128 bytes matches nothing; a 200-byte value is cut to its
  // field; a line of 300 bytes is read in pieces, the second piece being
  // taken as a line of its own.
  std::string text = std::string(128, 'y') + "=1999\n" +
                     "AIChat_server_url=" + std::string(200, 'u') + "\n" +
                     std::string(255, 'x') + "day=17\n";
  ui_system_para_t p = load_text(dir, text);
  EXPECT_EQ(2025, p.year);
  EXPECT_EQ(std::string(39, 'u'), p.AIChat_server_url);
  EXPECT_EQ(17, p.day);
}

TEST(ParameterFile, LineBreakInATextIsNotWrittenAsANewLine) {
  TempDir dir;
  ui_system_para_t p = defaults();
  std::strcpy(p.location.city, "北京市\nhour=99");
  ASSERT_EQ(0, sys_save_system_parameters(dir.file("p.conf").c_str(), &p));
  std::string text = read_file(dir.file("p.conf"));
  EXPECT_NE(std::string::npos, text.find("city=北京市\nadcode=110101\n"));
  EXPECT_EQ(std::string::npos, text.find("hour=99"));

  char field[8];
  sys_copy_text(field, sizeof(field), "ab\r\ncd");
  EXPECT_STREQ("ab", field);
  sys_copy_text(field, sizeof(field), "abcdefghij");
  EXPECT_STREQ("abcdefg", field);
}

TEST(ParameterFile, FailedSaveReportsAndKeepsTheOldFile) {
  TempDir dir;
  ui_system_para_t p = defaults();
  std::string path = dir.file("p.conf");
  ASSERT_EQ(0, sys_save_system_parameters(path.c_str(), &p));
  // No directory to hold the file.
  EXPECT_EQ(-1, sys_save_system_parameters(dir.file("missing/p.conf").c_str(), &p));
  // The target is a non-empty directory: the rename fails, nothing is left over.
  std::string blocked = dir.file("blocked");
  ASSERT_EQ(0, mkdir(blocked.c_str(), 0700));
  write_file(blocked + "/keep", "x");
  EXPECT_EQ(-1, sys_save_system_parameters(blocked.c_str(), &p));
  EXPECT_EQ("x", read_file(blocked + "/keep"));
  EXPECT_EQ(kDefaultFile, read_file(path));
  int entries = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(2, entries);  // p.conf and blocked, no temporary file left over
}

TEST(ParameterFile, WriteErrorIsReportedAndTheOldFileStays) {
  TempDir dir;
  ui_system_para_t p = defaults();
  std::string path = dir.file("p.conf");
  ASSERT_EQ(0, sys_save_system_parameters(path.c_str(), &p));
  // A child whose file-size limit stops the write half-way.
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {100, 100};
    setrlimit(RLIMIT_FSIZE, &lim);
    ui_system_para_t q = defaults();
    q.year = 1999;
    _exit(sys_save_system_parameters(path.c_str(), &q) == -1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(kDefaultFile, read_file(path));
}
