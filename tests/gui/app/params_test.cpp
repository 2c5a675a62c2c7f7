/*
 * Tests how the system parameters are saved to and loaded from their key=value file. Most tests
 * write a file into a temporary directory, load it over a record filled with a marker byte or save
 * a record built from the defaults, and compare the whole record or the whole file. The loader
 * starts from the defaults and lets each usable line replace one field, while a load that fails
 * leaves the record alone. Cases that could block, or that need fewer rights or a file-size limit,
 * run in a child process, which reports through its exit value.
 */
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

// The exact text of a saved default record. Files are compared with it byte for byte, so the order
// of the lines and the spelling of the switches as true and false count as well.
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

// The record is not cleared before the call. Since several tests compare records with memcmp, the
// defaults have to set every byte, padding included.
ui_system_para_t defaults() {
  ui_system_para_t p;
  sys_set_default_parameters(&p);
  return p;
}

// Loads a text over a record full of 0x5a bytes, so a field that no line sets shows its default
// only if the loader put it there. The result is checked with EXPECT because ASSERT can only be
// used in functions that return nothing.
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
  // Only the owner may read or write the file; the mask leaves out the file type that st_mode also
  // carries.
  EXPECT_EQ(0600u, st.st_mode & 0777u);
}

// The changed fields cover numbers, both switches, texts and a negative port, so each kind of
// value goes through the file once. q is not cleared, and the comparison takes in all its bytes.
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
  // The marker bytes are copied first, so any write to the record by the failed load would show.
  ui_system_para_t before = p;
  EXPECT_EQ(-1, sys_load_system_parameters(dir.file("none.conf").c_str(), &p));
  EXPECT_EQ(0, std::memcmp(&p, &before, sizeof(p)));
}

TEST(ParameterFile, EmptyOrTruncatedFileKeepsTheDefaults) {
  TempDir dir;
  ui_system_para_t empty = load_text(dir, "");
  ui_system_para_t d = defaults();
  EXPECT_EQ(0, std::memcmp(&empty, &d, sizeof(d)));

  // The last line, "da", has no "=" and is dropped, so the day stays at its default of 1. The
  // lines before the cut still count.
  ui_system_para_t cut = load_text(dir, "year=2030\nmonth=4\nda");
  EXPECT_EQ(2030, cut.year);
  EXPECT_EQ(4, cut.month);
  EXPECT_EQ(1, cut.day);
  EXPECT_EQ(50, cut.brightness);
  EXPECT_EQ(1, cut.auto_time);
  EXPECT_STREQ("110101", cut.location.adcode);
  EXPECT_EQ(16000, cut.AIChat_sample_rate);
}

// The text is a std::string so that it can hold a NUL, and check gets the loaded record to look at
// the fields that matter for the case.
struct LoadCase {
  const char *name;
  std::string text;
  void (*check)(const ui_system_para_t &);
};

class ParameterLines : public testing::TestWithParam<LoadCase> {};

TEST_P(ParameterLines, Load) {
  TempDir dir;
  GetParam().check(load_text(dir, GetParam().text));
}

// Numbers too large for their field keep only the low bits: 300 is 256 + 44 and gives 44, -1 gives
// 255 in eight bits, and 65537 is 65536 + 1 and gives 1. The 40 digits of the long value are cut
// to 35. Where the tested line is to be ignored, "sound=7" makes the file count as a parameter
// file, as one without any usable line is turned away.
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
        // (A file needs one key=value line to count as a parameter file.)
        LoadCase{"EmptyValueKeepsField", "sound=7\nyear=\nday=\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); EXPECT_EQ(1, p.day); }},
        LoadCase{"NoEqualsSkipped", "sound=7\nyear 1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"EmptyKeySkipped", "sound=7\n=1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"KeyIsCaseSensitive", "Year=1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"BlankInKeyMatchesNothing", "year =1999\n", [](const ui_system_para_t &p) { EXPECT_EQ(2025, p.year); }},
        LoadCase{"LastOfTwiceWins", "day=3\nday=9\n", [](const ui_system_para_t &p) { EXPECT_EQ(9, p.day); }},
        LoadCase{"UnknownKeyIgnored", "colour=red\nsound=20\n", [](const ui_system_para_t &p) { EXPECT_EQ(20, p.sound); }},
        LoadCase{"LongValueCutToField", "aliyun_api_key=0123456789012345678901234567890123456789\n",
                 [](const ui_system_para_t &p) { EXPECT_STREQ("01234567890123456789012345678901234", p.aliyun_api_key); }},
        LoadCase{"NoFinalLineFeed", "sound=77", [](const ui_system_para_t &p) { EXPECT_EQ(77, p.sound); }},
        // Read as a C string the line would give the text before its NUL.
        LoadCase{"LineWithANulSkipped", std::string("sound=7\ncity=Bei") + '\0' + "jing\nadcode=11" + '\0' + "0\n",
                 [](const ui_system_para_t &p) {
                   EXPECT_STREQ("东城区", p.location.city);
                   EXPECT_STREQ("110101", p.location.adcode);
                   // The line before the two with a NUL still counts, so only those lines are
                   // skipped and not the whole file.
                   EXPECT_EQ(7, p.sound);
                 }}),
    [](const testing::TestParamInfo<LoadCase> &i) { return std::string(i.param.name); });

TEST(ParameterFile, OverlongKeysValuesAndLinesStayInBounds) {
  TempDir dir;
  // A key of 128 bytes matches nothing; a 200-byte value is cut to its
  // field; a line longer than the reader's 255 bytes is skipped whole: its
  // end is no line of its own (that could switch automatic time off).
  std::string text = std::string(128, 'y') + "=1999\n" +
                     "AIChat_server_url=" + std::string(200, 'u') + "\n" +
                     std::string(255, 'x') + "day=17\n" +
                     "city=" + std::string(250, 'c') + "auto_time=false\n" +
                     "AIChat_server_token=" + std::string(235, 't') + "\n";
  // The lengths are chosen to fall on the limit. Read in pieces of 255 bytes, the second piece of
  // the "x" line would be "day=17" and that of the city line, after 5 + 250 bytes,
  // "auto_time=false", both of which look like lines of their own. The token line has 20 + 235 =
  // 255 bytes and is still taken.
  ui_system_para_t p = load_text(dir, text);
  EXPECT_EQ(2025, p.year);
  EXPECT_EQ(std::string(39, 'u'), p.AIChat_server_url);
  EXPECT_EQ(1, p.day);
  EXPECT_EQ(1, p.auto_time);
  EXPECT_STREQ("东城区", p.location.city);
  EXPECT_EQ(std::string(19, 't'), p.AIChat_server_token);  // 255 bytes: the longest line read
}

TEST(ParameterFile, LineBreakInATextIsNotWrittenAsANewLine) {
  TempDir dir;
  ui_system_para_t p = defaults();
  // Written as it is, the second half would become a line "hour=99" after the real hour line, and
  // as the last of two wins, the next load would take it.
  std::strcpy(p.location.city, "北京市\nhour=99");
  ASSERT_EQ(0, sys_save_system_parameters(dir.file("p.conf").c_str(), &p));
  std::string text = read_file(dir.file("p.conf"));
  EXPECT_NE(std::string::npos, text.find("city=北京市\nadcode=110101\n"));
  EXPECT_EQ(std::string::npos, text.find("hour=99"));

  // Eight bytes leave room for seven bytes of text and the terminator.
  char field[8];
  // The text ends at the first carriage return or line feed, and what follows is dropped rather
  // than joined on.
  sys_copy_text(field, sizeof(field), "ab\r\ncd");
  EXPECT_STREQ("ab", field);
  sys_copy_text(field, sizeof(field), "abcdefghij");
  EXPECT_STREQ("abcdefg", field);
  // A character that does not fit whole is left out: 7 bytes hold two of
  // these three-byte characters, six letters but not the two-byte "é" after
  // them, two letters and one four-byte character of two.
  sys_copy_text(field, sizeof(field), "北京市");
  // Two characters take six bytes, and the third would need nine.
  EXPECT_STREQ("北京", field);
  sys_copy_text(field, sizeof(field), "abcdef\xC3\xA9");
  EXPECT_STREQ("abcdef", field);
  sys_copy_text(field, sizeof(field), "ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
  // Two letters and one character make six bytes; a second one would make ten.
  EXPECT_STREQ("ab\xF0\x9F\x98\x80", field);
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
  // The file inside shows afterwards that the failed save did not empty or replace the directory.
  write_file(blocked + "/keep", "x");
  EXPECT_EQ(-1, sys_save_system_parameters(blocked.c_str(), &p));
  EXPECT_EQ("x", read_file(blocked + "/keep"));
  EXPECT_EQ(kDefaultFile, read_file(path));
  // Counting the entries catches a leftover temporary file whatever its name is.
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
    // Without this the signal would kill the child at the limit. Ignored, it lets the write fail
    // with an error that the save can report.
    signal(SIGXFSZ, SIG_IGN);
    // The default file is longer than 100 bytes, so the write cannot finish. The limit is set
    // after the fork and holds for the child alone.
    struct rlimit lim = {100, 100};
    setrlimit(RLIMIT_FSIZE, &lim);
    ui_system_para_t q = defaults();
    q.year = 1999;
    // _exit leaves at once, without running the parent's exit handlers or flushing its copied
    // buffers a second time. Status 0 means that the save reported its failure.
    _exit(sys_save_system_parameters(path.c_str(), &q) == -1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(kDefaultFile, read_file(path));
}

// A parameter file that is there but cannot be used is renamed aside before
// the defaults are written, and reading it never blocks.
struct UnusableFile {
  const char *what;
  void (*make)(const std::string &path);
  bool unprivileged;  // read without root's permission override
  // Compared with the type bits from lstat, so a case proves that the very object was renamed and
  // not a copy of its content.
  mode_t type;        // what is kept aside
};

class UnusableParameterFile : public testing::TestWithParam<UnusableFile> {};

TEST_P(UnusableParameterFile, IsKeptAsideAndTheDefaultsWritten) {
  TempDir dir;
  const std::string path = dir.file("system_para.conf");
  GetParam().make(path);
  const bool unprivileged = GetParam().unprivileged;
  // In a child: a load that waits for a FIFO's writer or reads /dev/zero
  // for ever is killed after 5 s.
  const int loaded = robot_test::run_in_child(
      [&] {
        // Root may read a file whatever its mode, so the case with mode 0 needs this right
        // dropped. It happens in the child and leaves the test process as it was.
        if (unprivileged) robot_test::drop_file_permission_override();
        ui_system_para_t p;
        std::memset(&p, 0x5a, sizeof(p));
        ui_system_para_t before = p;
        int result = 0;
        robot_test::Captured c =
            robot_test::capture([&] { result = sys_load_system_parameters(path.c_str(), &p); });
        // Two findings share one exit value: 1 for a failed load with the record untouched and 2
        // for a message that names the place. Only 3 means both.
        return (result == -1 && std::memcmp(&p, &before, sizeof(p)) == 0 ? 1 : 0) |
               (c.err.find("cannot be used") != std::string::npos &&
                        c.err.find("kept as " + path + ".bad\n") != std::string::npos
                    ? 2
                    : 0);
      },
      5);
  EXPECT_EQ(3, loaded) << "-1: the load blocked; bit 0: it failed with the record untouched, "
                          "bit 1: it said where the file was kept";
  struct stat st;
  // lstat looks at the link itself; stat would follow it to /dev/zero and report a character
  // device.
  ASSERT_EQ(0, lstat((path + ".bad").c_str(), &st)) << "not kept aside";
  EXPECT_EQ(GetParam().type, st.st_mode & S_IFMT);
  // The rename has freed the path, so the save finds nothing in its way and writes a plain file
  // there.
  ui_system_para_t p = defaults();
  ASSERT_EQ(0, sys_save_system_parameters(path.c_str(), &p));
  EXPECT_EQ(kDefaultFile, read_file(path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableParameterFile,
    testing::Values(
        UnusableFile{"fifo", [](const std::string &p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); }, false, S_IFIFO},
        UnusableFile{"directory", [](const std::string &p) { ASSERT_EQ(0, mkdir(p.c_str(), 0700)); }, false, S_IFDIR},
        UnusableFile{"link_to_dev_zero", [](const std::string &p) { ASSERT_EQ(0, symlink("/dev/zero", p.c_str())); },
                     false, S_IFLNK},
        UnusableFile{"unreadable",
                     [](const std::string &p) {
                       // The content is a valid line, so the missing permission is the only reason
                       // to turn the file away.
                       write_file(p, "year=2031\n");
                       ASSERT_EQ(0, chmod(p.c_str(), 0));
                     },
                     true, S_IFREG},
        UnusableFile{"too_large",
                     [](const std::string &p) {
                       // Each line is valid and nine bytes long. The loop stops at the first size
                       // above 65536, which is 7282 lines or 65538 bytes, so size alone makes the
                       // file unusable.
                       std::string text;
                       while (text.size() <= 64 * 1024) text += "sound=20\n";
                       write_file(p, text);
                     },
                     false, S_IFREG},
        UnusableFile{"no_key_value_line", [](const std::string &p) { write_file(p, "hour: 5\nminute: 7\n"); }, false,
                     S_IFREG}),
    [](const testing::TestParamInfo<UnusableFile> &i) { return std::string(i.param.what); });

TEST(ParameterFile, AReadOnlyFolderStillTakesTheSavedFile) {
  TempDir dir;
  const std::string folder = dir.file("ro");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  const std::string path = folder + "/system_para.conf";
  ui_system_para_t p = defaults();
  // Both the file and the FIFO must be made while the folder can still be written to. The file
  // starts with the longer default key, which the shorter one has to replace completely.
  ASSERT_EQ(0, sys_save_system_parameters(path.c_str(), &p));
  ASSERT_EQ(0, mkfifo((folder + "/fifo.conf").c_str(), 0600));
  // Without write permission on the folder, no name can be created, renamed or removed in it,
  // though the file itself stays writable for its owner.
  ASSERT_EQ(0, chmod(folder.c_str(), 0500));
  // No temporary file can be made beside it: the file is rewritten in place;
  // a FIFO in its place is refused at once.
  const int saved = robot_test::run_in_child(
      [&] {
        // Root would be able to create files in the folder in spite of its mode, and the rewrite
        // in place would not be reached.
        robot_test::drop_file_permission_override();
        ui_system_para_t q = defaults();
        q.year = 2031;
        std::strcpy(q.aliyun_api_key, "k");  // shorter than before: the rest goes
        const int file = sys_save_system_parameters(path.c_str(), &q);
        const int fifo = sys_save_system_parameters((folder + "/fifo.conf").c_str(), &q);
        // Bit 0 stands for the file being saved and bit 1 for the FIFO being refused, so 3 is the
        // full success.
        return (file == 0 ? 1 : 0) | (fifo == -1 ? 2 : 0);
      },
      5);
  // The folder is opened again before the checks, so that its content can be removed even if one
  // of them fails.
  ASSERT_EQ(0, chmod(folder.c_str(), 0700));
  EXPECT_EQ(3, saved);
  // The same record is saved at an ordinary path to get the expected bytes. Comparing whole files
  // would reveal an end of the longer old text left behind the new one.
  ui_system_para_t q = defaults();
  q.year = 2031;
  std::strcpy(q.aliyun_api_key, "k");
  ASSERT_EQ(0, sys_save_system_parameters(dir.file("expected").c_str(), &q));
  EXPECT_EQ(read_file(dir.file("expected")), read_file(path));
}
