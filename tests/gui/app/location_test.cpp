/*
 * Tests the lookup of the place by IP address and the lookup of a district name by its code. For
 * the first, the Location fixture enters a directory of its own and presets the record, start()
 * runs a local map server in a chosen mode and points ROBOT_MAP_BASE_URL at it, and the test then
 * compares the result, the record and the captured output. For the second, each test hands over
 * the path of a JSON table, mostly one it has just written. Cases that might block run in a child
 * process with a time limit. The last test calls WriteCallback directly, without a server.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sys_manager.h"
#include "test_support.h"

using robot_test::ServerProcess;
using robot_test::server_script;
using robot_test::TempDir;
using robot_test::write_file;

namespace {

// Runs each case in its own working directory, where the map server writes
// the CA bundle "cacert.pem".
class Location : public testing::Test {
 protected:
  // The old directory is saved before the change so that TearDown can return to it. The record
  // starts as 东城区 and 110101, which are the values the failing cases expect to find again: a query
  // that fails must not have touched them.
  void SetUp() override {
    robot_test::set_safe_environment(dir.path());
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    old_cwd = cwd;
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    std::strcpy(loc.city, "东城区");
    std::strcpy(loc.adcode, "110101");
  }
  // This runs before the members are destroyed, so the process has already left the temporary
  // directory when dir goes.
  void TearDown() override { ASSERT_EQ(0, chdir(old_cwd.c_str())); }
  // Starts the map server in the given mode, with any further arguments after the common ones. The
  // fixture keeps ownership: the pointer returned is good until the next start() or the end of the
  // test.
  ServerProcess *start(const std::string &mode, const std::vector<std::string> &more = {}) {
    std::vector<std::string> args = {"--dir", dir.path(), "--mode", mode};
    args.insert(args.end(), more.begin(), more.end());
    server.reset(new ServerProcess(server_script("map/map_server.py"), args));
    // The port is known only from the constructed server, so the address is set after it. setenv
    // copies the text, so the temporary string may go, and the 1 replaces an address that was
    // there before.
    setenv("ROBOT_MAP_BASE_URL", ("https://127.0.0.1:" + std::to_string(server->port())).c_str(), 1);
    return server.get();
  }
  // Declared before server and therefore destroyed after it: the server object goes first, while
  // the directory it was given with --dir is still there.
  TempDir dir;
  std::string old_cwd;
  std::unique_ptr<ServerProcess> server;
  // Filled by SetUp and passed to each query, so it shows both what a success wrote and what a
  // failure left alone.
  sys_location_t loc;
};

}  // namespace

// One server mode with the return value and the record it must lead to. The two output texts are
// searched for as parts of what was printed, so an empty text matches any output and checks
// nothing.
struct IpCase {
  const char *mode;
  int result;
  const char *city;
  const char *adcode;
  const char *out;  // expected on standard output
  const char *err;  // expected on standard error
};

// Each case gets a fixture object of its own, and with it a fresh directory, record and server.
class IpLocation : public Location, public testing::WithParamInterface<IpCase> {};

TEST_P(IpLocation, Answer) {
  start(GetParam().mode);
  // The return value is checked inside the captured call; the record and the texts are checked
  // after it, when the output has been collected.
  robot_test::Captured c =
      robot_test::capture([&] { EXPECT_EQ(GetParam().result, sys_get_auto_location_by_ip(&loc, "k1")); });
  EXPECT_STREQ(GetParam().city, loc.city);
  EXPECT_STREQ(GetParam().adcode, loc.adcode);
  EXPECT_NE(std::string::npos, c.out.find(GetParam().out)) << c.out;
  EXPECT_NE(std::string::npos, c.err.find(GetParam().err)) << c.err;
}

// A result of 0 goes with a filled record, while -1 and -2 go with the preset one; -2 stands apart
// for an answer that holds no place at all. The "nonstring" row expects a city that is not a JSON
// string to be taken as its text, "123". The mode also names the test, so it has to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, IpLocation,
    testing::Values(
        IpCase{"normal", 0, "北京市", "110000", "City: 北京市\nAdcode: 110000\n", ""},
        IpCase{"pieces", 0, "北京市", "110000", "City: 北京市\nAdcode: 110000\n", ""},
        IpCase{"nonstring", 0, "123", "110000", "City: 123\n", ""},
        IpCase{"newline", 0, "北京市", "110000", "City: 北京市\n", ""},
        IpCase{"empty", -2, "东城区", "110101",
               "Location information is empty. This might be due to an invalid or foreign IP address.\n", ""},
        IpCase{"nocity", -1, "东城区", "110101", "", ""},
        IpCase{"invalid", -1, "东城区", "110101", "Failed to parse JSON", ""},
        IpCase{"othercert", -1, "东城区", "110101", "", "curl_easy_perform() failed: "},
        // A place the answer does not name is no success with an empty field.
        IpCase{"nullcity", -1, "东城区", "110101", "Location information has no city or adcode.\n", ""},
        IpCase{"emptycity", -1, "东城区", "110101", "Location information has no city or adcode.\n", ""},
        IpCase{"arraycity", -1, "东城区", "110101", "Location information has no city or adcode.\n", ""},
        IpCase{"nulladcode", -1, "东城区", "110101", "Location information has no city or adcode.\n", ""},
        // Nor is a name the record would take only up to a NUL in it.
        IpCase{"nulcity", -1, "东城区", "110101", "Location information has no city or adcode.\n", ""},
        IpCase{"status500", -1, "东城区", "110101", "", "Map service answered with HTTP status 500\n"},
        IpCase{"big", -1, "东城区", "110101", "", "Answer of the map service is longer than 65536 bytes\n"},
        IpCase{"bigpieces", -1, "东城区", "110101", "", "Answer of the map service is longer than 65536 bytes\n"}),
    [](const testing::TestParamInfo<IpCase> &i) { return std::string(i.param.mode); });

TEST_F(Location, AnAnswerOfExactlyTheLimitIsTaken) {
  // The same mode without a size is refused in the table above as longer than 65536 bytes. Here
  // the answer has exactly 65536, so the limit itself still counts as allowed.
  start("bigpieces", {"--size", "65536"});
  EXPECT_EQ(0, sys_get_auto_location_by_ip(&loc, "k1"));
  EXPECT_STREQ("北京市", loc.city);
}

// The CA bundle is read by the TLS library only as a regular file of a
// sane size: a FIFO in its place would hold the GUI for ever.
TEST_F(Location, CaBundleThatIsNoRegularFileIsRefusedAtOnce) {
  // The server comes first because it writes cacert.pem into this directory; each case below then
  // puts something else in its place.
  start("normal");
  const std::string ca = dir.file("cacert.pem");
  struct {
    const char *what;
    // A plain function pointer is enough, as the lambdas capture nothing and get the path as their
    // argument.
    void (*make)(const std::string &path);
  } cases[] = {
      {"fifo", [](const std::string &p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); }},
      {"directory", [](const std::string &p) { ASSERT_EQ(0, mkdir(p.c_str(), 0700)); }},
      {"link to /dev/zero", [](const std::string &p) { ASSERT_EQ(0, symlink("/dev/zero", p.c_str())); }},
      {"5 MiB", [](const std::string &p) {
         write_file(p, "x");
         // Extends the one-byte file to 5 << 20 = 5242880 bytes without writing them.
         ASSERT_EQ(0, truncate(p.c_str(), 5 << 20));
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the server or the case before left, since mkfifo, mkdir and symlink fail on a
    // name that exists. For a link only the link is removed, not /dev/zero.
    std::filesystem::remove_all(ca);
    c.make(ca);
    // The child gives 1 only if the query returned -1 and also named the bundle as the reason, so
    // a failure of another kind does not pass.
    const int refused = robot_test::run_in_child(
        [&] {
          robot_test::Captured out;
          int result = 0;
          out = robot_test::capture([&] { result = sys_get_auto_location_by_ip(&loc, "k1"); });
          return result == -1 && out.err.find("Cannot use the CA bundle cacert.pem") != std::string::npos ? 1 : 0;
        },
        10);
    EXPECT_EQ(1, refused) << "-1: the query blocked";
  }
}

// "Timeout was reached" is libcurl's own text for an expired time limit, which tells this end from
// a refused connection or a bad certificate. The request line must break right after /v3/ip, so
// the query with the key is not in it.
TEST_F(Location, SlowAnswerIsCutAfterFiveSeconds) {
  start("slow");
  robot_test::Captured c = robot_test::capture([&] { EXPECT_EQ(-1, sys_get_auto_location_by_ip(&loc, "k1")); });
  EXPECT_NE(std::string::npos,
            c.err.find("curl_easy_perform() failed: Timeout was reached\nMap service request: https://127.0.0.1:" +
                       std::to_string(server->port()) + "/v3/ip\n"))
      << c.err;
  EXPECT_STREQ("东城区", loc.city);
}

// Left as they are, the "&" would start a second parameter "city" and the "#" would cut off the
// rest as a fragment. Escaped, the blank becomes %20, "&" %26, "=" %3D and "#" %23, and the key
// arrives as one value.
TEST_F(Location, KeyIsEscapedInTheQuery) {
  ServerProcess *s = start("normal");
  ASSERT_EQ(0, sys_get_auto_location_by_ip(&loc, "a b&city=x#"));
  bool seen = false;
  // The whole request line is compared, so a further parameter would fail the test too.
  for (const auto &line : s->lines()) seen |= line == "GET /v3/ip?key=a%20b%26city%3Dx%23";
  EXPECT_TRUE(seen);
}

// There is no start() here: the query goes to the address that ROBOT_MAP_BASE_URL holds after
// SetUp. The variable must be set by then, because the expected line is built from it.
TEST_F(Location, NoServerFails) {
  robot_test::Captured c = robot_test::capture([&] { EXPECT_EQ(-1, sys_get_auto_location_by_ip(&loc, "k")); });
  EXPECT_NE(std::string::npos, c.err.find("curl_easy_perform() failed: ")) << c.err;
  EXPECT_NE(std::string::npos,
            c.err.find(std::string("\nMap service request: ") + getenv("ROBOT_MAP_BASE_URL") + "/v3/ip\n"))
      << c.err;
  // The key goes in the query, which the lines leave out.
  EXPECT_EQ(std::string::npos, c.err.find("key=")) << c.err;
}

namespace {

const char *const kTable = R"({
  "status": "1",
  "districts": [{
    "adcode": "100000", "name": "中华人民共和国",
    "districts": [
      {"adcode": "110000", "name": "北京市", "districts": [
        {"adcode": "110100", "name": "北京城区", "districts": [
          {"adcode": "110101", "name": "东城区"},
          {"adcode": "110105", "name": "朝阳区"}]}]},
      {"adcode": "220000", "name": "吉林省", "districts": [
        {"adcode": "220100", "name": "长春市", "districts": [
          {"adcode": "220104", "name": "朝阳区"}]},
        {"adcode": "220100", "name": "第二个长春"}]},
      {"adcode": 330000, "name": "数字码", "districts": [
        {"adcode": "330100", "name": "杭州市"}]},
      {"adcode": "440000", "districts": "not an array"},
      {"adcode": "660000\u0000", "name": "码后有零"},
      {"adcode": "770000", "name": "名\u0000字", "districts": [
        {"adcode": "770100", "name": "名下一级"}]},
      {"adcode": "990000", "name": "前一个"},
      {"adcode": "990000", "name": "后一个"}]}]
})";

}  // namespace

struct DistrictCase {
  const char *adcode;
  const char *name;  // null: nothing found
};

class District : public testing::TestWithParam<DistrictCase> {};

// The table is written anew for each code and looked up by path, as the robot does with its own
// file.
TEST_P(District, Lookup) {
  TempDir dir;
  write_file(dir.file("t.json"), kTable);
  const char *got = sys_get_city_name_by_adcode(dir.file("t.json").c_str(), GetParam().adcode);
  if (GetParam().name) {
    ASSERT_NE(nullptr, got);
    EXPECT_STREQ(GetParam().name, got);
  } else {
    EXPECT_EQ(nullptr, got);
  }
}

// Of two entries with one code the first wins, as 220100 and 990000 show. 330000 is a number in
// the table and is not found, yet 330100 below it is: an unusable entry does not end the search of
// its children. 1101 is the beginning of several codes and matches none, so codes are compared
// whole.
INSTANTIATE_TEST_SUITE_P(Codes, District,
                         testing::Values(DistrictCase{"110101", "东城区"}, DistrictCase{"100000", "中华人民共和国"},
                                         DistrictCase{"110105", "朝阳区"}, DistrictCase{"220104", "朝阳区"},
                                         DistrictCase{"220100", "长春市"}, DistrictCase{"990000", "前一个"},
                                         DistrictCase{"330100", "杭州市"}, DistrictCase{"330000", nullptr},
                                         DistrictCase{"440000", nullptr}, DistrictCase{"123456", nullptr},
                                         // A code or a name with a NUL in it is no text.
                                         DistrictCase{"660000", nullptr}, DistrictCase{"770000", nullptr},
                                         DistrictCase{"770100", "名下一级"},
                                         DistrictCase{"1101", nullptr}, DistrictCase{"", nullptr}),
                         [](const testing::TestParamInfo<DistrictCase> &i) {
                           // The empty code gets a name of its own, "NoCode", apart from the
                           // "Code" prefix of the others.
                           return *i.param.adcode ? std::string("Code") + i.param.adcode : std::string("NoCode");
                         });

TEST(DistrictFile, BadFilesGiveNothing) {
  TempDir dir;
  write_file(dir.file("bad.json"), "{ not json");
  write_file(dir.file("nodist.json"), R"({"status": "1"})");
  // json-c would read up to the NUL and take the table before it.
  write_file(dir.file("nul.json"), std::string(R"({"districts": [{"adcode": "110101", "name": "东城区"}]})") +
                                       std::string(1, '\0') + "{");
  struct {
    std::string path;
    const char *message;
  } cases[] = {{dir.file("missing.json"), "Error opening file: "},
               {dir.file("bad.json"), "Error parsing JSON file!\n"},
               {dir.file("nul.json"), "Error parsing JSON file!\n"},
               {dir.file("nodist.json"), "Invalid JSON format: missing 'districts' array.\n"}};
  // All the files are asked for 110101. The table in nul.json does hold that code before its NUL,
  // so a null answer there shows that the file was refused as a whole.
  for (const auto &c : cases) {
    robot_test::Captured out =
        robot_test::capture([&] { EXPECT_EQ(nullptr, sys_get_city_name_by_adcode(c.path.c_str(), "110101")); });
    EXPECT_NE(std::string::npos, out.err.find(c.message)) << out.err;
  }
}

// The district table is read only as a regular file of a sane size and
// cost.
TEST(DistrictFile, SpecialFilesAreRefusedWithoutWaiting) {
  TempDir dir;
  struct {
    const char *what;
    void (*make)(const std::string &path);
    const char *reason;
  } cases[] = {
      {"fifo", [](const std::string &p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); }, "not a regular file"},
      {"directory", [](const std::string &p) { ASSERT_EQ(0, mkdir(p.c_str(), 0700)); }, "not a regular file"},
      {"link to /dev/zero", [](const std::string &p) { ASSERT_EQ(0, symlink("/dev/zero", p.c_str())); },
       "not a regular file"},
      {"2 MiB", [](const std::string &p) {
         write_file(p, "{");
         // The file becomes 2 << 20 = 2097152 bytes long, "{" followed by zero bytes.
         ASSERT_EQ(0, truncate(p.c_str(), 2 << 20));
       },
       "file too large"},
      // Small files that would cost many times their size once parsed.
      {"too many values", [](const std::string &p) {
         // One value stands before the loop, so the array ends up with kMaxDistrictValues + 1 of
         // them.
         std::string t = "{\"districts\": [0";
         for (size_t i = 0; i < kMaxDistrictValues; ++i) t += ",0";
         write_file(p, t + "]}");
       },
       "too many entries"},
      {"too many objects", [](const std::string &p) {
         std::string t = "{\"districts\": [{}";
         for (size_t i = 0; i < kMaxDistrictContainers; ++i) t += ",{}";
         write_file(p, t + "]}");
       },
       "too many entries"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A number in the name gives each case a fresh path, so nothing has to be removed in between.
    const std::string path = dir.file("table" + std::to_string(n++) + ".json");
    c.make(path);
    const int refused = robot_test::run_in_child(
        [&] {
          // Starts as a pointer that is not null and is never followed, so a null afterwards must
          // have come from the lookup.
          const char *got = reinterpret_cast<const char *>(1);
          robot_test::Captured out =
              robot_test::capture([&] { got = sys_get_city_name_by_adcode(path.c_str(), "110101"); });
          return !got && out.err.find("Error opening file: " + path + "\n") != std::string::npos &&
                         out.err.find(c.reason) != std::string::npos
                     ? 1
                     : 0;
        },
        10);
    EXPECT_EQ(1, refused) << "-1: the lookup blocked, -2: it crashed";
  }
}

// The robot's own table is well within what a table may cost.
TEST(DistrictFile, TheRobotsTableIsRead) {
  // 110105 is the 朝阳区 of 北京市; the name alone would not tell it from the one in 长春市.
  EXPECT_STREQ("朝阳区", sys_get_city_name_by_adcode(ROBOT_TEST_DISTRICTS, "110105"));
}

TEST(DistrictFile, NameStaysValidAfterTheTableIsReleased) {
  TempDir dir;
  write_file(dir.file("t.json"), kTable);
  // The name is read after the lookup has returned, and the caller does not free it, so it must
  // not depend on the parsed table still being in memory.
  const char *got = sys_get_city_name_by_adcode(dir.file("t.json").c_str(), "220100");
  ASSERT_NE(nullptr, got);
  std::string copy = got;
  EXPECT_EQ("长春市", copy);
}

// The answer grows by each piece without being searched again for its end,
// so a piece holding a zero byte loses nothing after it; past the limit
// the transfer stops.
TEST(ResponseBody, PiecesAppendWholeAndStopPastTheLimit) {
  sys_http_body_t body;
  body.too_large = false;
  char first[] = {'a', 'b', '\0', 'c', 'd'};
  char second[] = {'e', 'f'};
  // libcurl passes a size and a count and expects the number of bytes taken in return; any other
  // number ends the transfer.
  EXPECT_EQ(5u, WriteCallback(first, 1, sizeof(first), &body));
  EXPECT_EQ(2u, WriteCallback(second, 1, sizeof(second), &body));
  // The length 7 is given because the literal would otherwise end at its NUL, after "ab".
  EXPECT_EQ(std::string("ab\0cdef", 7), body.text);
  // Seven bytes are in already; this fills the body to exactly kMaxResponseBytes, which is still
  // accepted.
  std::string rest(kMaxResponseBytes - body.text.size(), 'x');
  EXPECT_EQ(rest.size(), WriteCallback(&rest[0], 1, rest.size(), &body));
  EXPECT_FALSE(body.too_large);
  // One byte more is refused: the return of 0 makes libcurl stop, the flag records why, and the
  // text keeps its length.
  EXPECT_EQ(0u, WriteCallback(second, 1, 1, &body));
  EXPECT_TRUE(body.too_large);
  EXPECT_EQ(kMaxResponseBytes, body.text.size());
}
