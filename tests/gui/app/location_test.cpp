#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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
  void SetUp() override {
    robot_test::set_safe_environment(dir.path());
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    old_cwd = cwd;
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    std::strcpy(loc.city, "东城区");
    std::strcpy(loc.adcode, "110101");
  }
  void TearDown() override { ASSERT_EQ(0, chdir(old_cwd.c_str())); }
  ServerProcess *start(const std::string &mode) {
    server.reset(new ServerProcess(server_script("map/map_server.py"), {"--dir", dir.path(), "--mode", mode}));
    setenv("ROBOT_MAP_BASE_URL", ("https://127.0.0.1:" + std::to_string(server->port())).c_str(), 1);
    return server.get();
  }
  TempDir dir;
  std::string old_cwd;
  std::unique_ptr<ServerProcess> server;
  sys_location_t loc;
};

}  // namespace

struct IpCase {
  const char *mode;
  int result;
  const char *city;
  const char *adcode;
  const char *out;  // expected on standard output
  const char *err;  // expected on standard error
};

class IpLocation : public Location, public testing::WithParamInterface<IpCase> {};

TEST_P(IpLocation, Answer) {
  start(GetParam().mode);
  robot_test::Captured c =
      robot_test::capture([&] { EXPECT_EQ(GetParam().result, sys_get_auto_location_by_ip(&loc, "k1")); });
  EXPECT_STREQ(GetParam().city, loc.city);
  EXPECT_STREQ(GetParam().adcode, loc.adcode);
  EXPECT_NE(std::string::npos, c.out.find(GetParam().out)) << c.out;
  EXPECT_NE(std::string::npos, c.err.find(GetParam().err)) << c.err;
}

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
        IpCase{"othercert", -1, "东城区", "110101", "", "curl_easy_perform() failed: "}),
    [](const testing::TestParamInfo<IpCase> &i) { return std::string(i.param.mode); });

TEST_F(Location, SlowAnswerIsCutAfterFiveSeconds) {
  start("slow");
  robot_test::Captured c = robot_test::capture([&] { EXPECT_EQ(-1, sys_get_auto_location_by_ip(&loc, "k1")); });
  EXPECT_NE(std::string::npos, c.err.find("curl_easy_perform() failed: Timeout was reached")) << c.err;
  EXPECT_STREQ("东城区", loc.city);
}

TEST_F(Location, KeyIsEscapedInTheQuery) {
  ServerProcess *s = start("normal");
  ASSERT_EQ(0, sys_get_auto_location_by_ip(&loc, "a b&city=x#"));
  bool seen = false;
  for (const auto &line : s->lines()) seen |= line == "GET /v3/ip?key=a%20b%26city%3Dx%23";
  EXPECT_TRUE(seen);
}

TEST_F(Location, NoServerFails) {
  robot_test::Captured c = robot_test::capture([&] { EXPECT_EQ(-1, sys_get_auto_location_by_ip(&loc, "k")); });
  EXPECT_NE(std::string::npos, c.err.find("curl_easy_perform() failed: ")) << c.err;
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
      {"adcode": "990000", "name": "前一个"},
      {"adcode": "990000", "name": "后一个"}]}]
})";

}  // namespace

struct DistrictCase {
  const char *adcode;
  const char *name;  // null: nothing found
};

class District : public testing::TestWithParam<DistrictCase> {};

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

INSTANTIATE_TEST_SUITE_P(Codes, District,
                         testing::Values(DistrictCase{"110101", "东城区"}, DistrictCase{"100000", "中华人民共和国"},
                                         DistrictCase{"110105", "朝阳区"}, DistrictCase{"220104", "朝阳区"},
                                         DistrictCase{"220100", "长春市"}, DistrictCase{"990000", "前一个"},
                                         DistrictCase{"330100", "杭州市"}, DistrictCase{"330000", nullptr},
                                         DistrictCase{"440000", nullptr}, DistrictCase{"123456", nullptr},
                                         DistrictCase{"1101", nullptr}, DistrictCase{"", nullptr}),
                         [](const testing::TestParamInfo<DistrictCase> &i) {
                           return *i.param.adcode ? std::string("Code") + i.param.adcode : std::string("NoCode");
                         });

TEST(DistrictFile, BadFilesGiveNothing) {
  TempDir dir;
  write_file(dir.file("bad.json"), "{ not json");
  write_file(dir.file("nodist.json"), R"({"status": "1"})");
  struct {
    std::string path;
    const char *message;
  } cases[] = {{dir.file("missing.json"), "Error opening file: "},
               {dir.file("bad.json"), "Error parsing JSON file!\n"},
               {dir.file("nodist.json"), "Invalid JSON format: missing 'districts' array.\n"}};
  for (const auto &c : cases) {
    robot_test::Captured out =
        robot_test::capture([&] { EXPECT_EQ(nullptr, sys_get_city_name_by_adcode(c.path.c_str(), "110101")); });
    EXPECT_NE(std::string::npos, out.err.find(c.message)) << out.err;
  }
}

TEST(DistrictFile, NameStaysValidAfterTheTableIsReleased) {
  TempDir dir;
  write_file(dir.file("t.json"), kTable);
  const char *got = sys_get_city_name_by_adcode(dir.file("t.json").c_str(), "220100");
  ASSERT_NE(nullptr, got);
  std::string copy = got;
  EXPECT_EQ("长春市", copy);
}
