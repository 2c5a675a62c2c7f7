// The weather query against every answer of the loopback map service, and
// the weather page: its labels, the query 1 s after opening and every
// 5 minutes, its failure box and the IP location.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "ui_WeatherPage/ui_WeatherPage.h"

namespace {

using page_test::PageFixture;
using robot_test::ServerProcess;

class Weather : public PageFixture {
 protected:
  // The map service with these answers, written "cacert.pem" into the
  // working directory; the robot is pointed at it.
  void serve(const std::string &weather_mode, const std::string &ip_mode = "normal") {
    server.reset(new ServerProcess(robot_test::server_script("map/map_server.py"),
                                   {"--dir", dir.path(), "--mode", ip_mode, "--weather-mode", weather_mode}));
    setenv("ROBOT_MAP_BASE_URL", ("https://127.0.0.1:" + std::to_string(server->port())).c_str(), 1);
  }
  // The query lines the service has seen for `path` so far.
  std::vector<std::string> queries(const std::string &path = "/v3/weather/weatherInfo?") {
    std::vector<std::string> out;
    for (const std::string &l : server->lines())
      if (l.rfind("GET " + path, 0) == 0) out.push_back(l.substr(4));
    return out;
  }
  // The tick also follows the real clock (a query takes real time): these
  // let time pass up to a tick counted from a start.
  void run_to(uint32_t start, uint32_t ms) {
    while (lv_tick_get() - start < ms) run(5);
  }
  std::string text(lv_obj_t *label) { return label ? lv_label_get_text(label) : "(none)"; }
  // Place, date, temperature, description, wind and humidity as shown.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (lv_obj_t *l : {ui_LabelCity, ui_LabelDate, ui_LabelTemp, ui_LabelWeather, ui_LabelWind, ui_LabelHumi})
      out.push_back(text(l));
    return out;
  }
  // The text of the message box shown, "" when there is none.
  std::string box_text() {
    if (!mbox_exist || !current_mbox) return "";
    std::string all;
    for (lv_obj_t *l : find_all([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_label_class); }))
      if (lv_obj_get_screen(l) != lv_screen_active()) all += std::string(lv_label_get_text(l)) + "|";
    return all;
  }
  std::unique_ptr<ServerProcess> server;
};

// ---------------------------------------------------------------- the query

struct QueryCase {
  const char *mode;
  int result;
  weather_info_t want;  // the record afterwards
  const char *out;      // expected on standard output
  const char *err;      // expected on standard error
};

void PrintTo(const QueryCase &c, std::ostream *os) { *os << c.mode; }

const weather_info_t kBefore = {"old", "1", "2", "3"};

class WeatherQuery : public Weather, public testing::WithParamInterface<QueryCase> {};

TEST_P(WeatherQuery, Answer) {
  const QueryCase &c = GetParam();
  serve(c.mode);
  sys_copy_text(ui_system_para.gaode_api_key, sizeof(ui_system_para.gaode_api_key), "k1");
  weather_info_t w = kBefore;
  robot_test::Captured got = robot_test::capture([&] { EXPECT_EQ(c.result, get_weather_info_by_adcode("440305", &w)); });
  EXPECT_STREQ(c.want.weather, w.weather);
  EXPECT_STREQ(c.want.temperature, w.temperature);
  EXPECT_STREQ(c.want.humidity, w.humidity);
  EXPECT_STREQ(c.want.windpower, w.windpower);
  EXPECT_NE(std::string::npos, got.out.find(c.out)) << got.out;
  EXPECT_NE(std::string::npos, got.err.find(c.err)) << got.err;
  EXPECT_EQ(std::vector<std::string>{"/v3/weather/weatherInfo?city=440305&key=k1"}, queries());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WeatherQuery,
    testing::Values(QueryCase{"normal", 0, {"晴", "27", "62", "5"}, "", ""},
                    QueryCase{"nowind", 0, {"晴", "27", "62", "N/A"}, "", ""},
                    // Cut to the ten characters that fit 31 bytes whole.
                    QueryCase{"longtext", 0, {"雷阵雨并伴有冰雹雷阵", "27", "62", "5"}, "", ""},
                    // A text the record would take only up to its NUL is none.
                    QueryCase{"nultext", 0, {"N/A", "27", "62", "5"}, "", ""},
                    QueryCase{"emptylives", -1, kBefore, "", ""},
                    QueryCase{"notarray", -1, kBefore, "", ""},
                    QueryCase{"invalid", -1, kBefore, "Failed to parse JSON", ""},
                    QueryCase{"notfound", -1, kBefore, "", ""},
                    QueryCase{"oversized", -1, kBefore, "", "longer than 65536 bytes"},
                    QueryCase{"slow", -1, kBefore, "", "curl_easy_perform() failed: Timeout was reached\n"}),
    [](const testing::TestParamInfo<QueryCase> &i) { return std::string(i.param.mode); });

TEST_F(Weather, AreaCodeAndKeyAreEscaped) {
  serve("normal");
  sys_copy_text(ui_system_para.gaode_api_key, sizeof(ui_system_para.gaode_api_key), "a b&key=c#d/e?f%g");
  weather_info_t w = kBefore;
  ASSERT_EQ(0, get_weather_info_by_adcode("44 03&x=1", &w));
  EXPECT_EQ(std::vector<std::string>{"/v3/weather/weatherInfo?city=44%2003%26x%3D1&key=a%20b%26key%3Dc%23d%2Fe%3Ff%25g"},
            queries());
}

TEST_F(Weather, NoServerFails) {
  weather_info_t w = kBefore;
  robot_test::Captured got = robot_test::capture([&] { EXPECT_EQ(-1, get_weather_info_by_adcode("440305", &w)); });
  EXPECT_NE(std::string::npos, got.err.find("curl_easy_perform() failed: ")) << got.err;
  EXPECT_NE(std::string::npos, got.err.find("Map service request: " + std::string(getenv("ROBOT_MAP_BASE_URL")) +
                                            "/v3/weather/weatherInfo\n"))
      << got.err;
  EXPECT_STREQ("old", w.weather);
}

// ---------------------------------------------------------------- the page

// The labels at a first visit, on 2025-12-06 (month and day told apart),
// before an answer.
const std::vector<std::string> kInitial = {"东城区", "12.06 Sat.", "14°", "多云", "≤3", "75%"};

TEST_F(Weather, PageShowsTheRecordThenTheAnswerOneSecondAfterOpening) {
  serve("normal");
  parameters["year"] = "2024";  // start-up sets the clock from the file
  start();
  set_clock(2025, 12, 6, 12, 0, 0);
  uint32_t opened = lv_tick_get();
  open_page("WeatherPage");
  ASSERT_EQ("WeatherPage", current_page());
  // Before the first answer: the record's initial weather and the place of
  // the parameter record; 2025-12-06 is a Saturday.
  EXPECT_EQ(kInitial, labels());
  save_png("weather_before");
  run_to(opened, 900);
  EXPECT_TRUE(queries().empty());
  run_to(opened, 1100);
  EXPECT_EQ(std::vector<std::string>{"/v3/weather/weatherInfo?city=110101&key=set_geo_token"}, queries());
  EXPECT_EQ((std::vector<std::string>{"东城区", "12.06 Sat.", "27°", "晴", "5", "62%"}), labels());
  EXPECT_EQ("", box_text());
  run(500);
  save_png("weather_answer");

  // The wind and humidity colours the page sets.
  lv_area_t a;
  lv_obj_get_coords(ui_LabelHumi, &a);
  const std::vector<uint16_t> &px = render();
  int humi = 0;
  for (int32_t y = a.y1; y <= a.y2; ++y)
    for (int32_t x = a.x1; x <= a.x2; ++x) humi += px[y * 320 + x] == widget_test::Harness::rgb565(0x42D2F4);
  EXPECT_GT(humi, 10);
}

TEST_F(Weather, MissingWindForceReadsNotAvailable) {
  serve("nowind");
  start();
  open_page("WeatherPage");
  run(1000);
  EXPECT_EQ("N/A", text(ui_LabelWind));
  EXPECT_EQ("27°", text(ui_LabelTemp));
}

TEST_F(Weather, FailedQueryShowsTheBoxAndKeepsTheLabels) {
  serve("notfound");
  start();
  open_page("WeatherPage");
  run(1000);
  ASSERT_EQ(1u, queries().size());
  EXPECT_NE(std::string::npos, box_text().find("Error|weather info get fail.|")) << box_text();
  std::vector<std::string> kept = kInitial;
  kept[1] = text(ui_LabelDate);  // the day of the test run
  EXPECT_EQ(kept, labels());
  run(300);
  save_png("weather_failed");
}

// The first query 1 s after each opening, then one every 300 s: the count
// starts again at each visit. The area code is the one of the opening.
TEST_F(Weather, RefreshKeepsItsPeriodAcrossVisits) {
  serve("normal");
  start();
  uint32_t opened = lv_tick_get();
  open_page("WeatherPage");
  run_to(opened, 1500);
  ASSERT_EQ(1u, queries().size());
  run_to(opened, 101000);
  swipe(LV_DIR_LEFT);
  ASSERT_EQ("HomePage", current_page());
  run_to(opened, 150000);
  EXPECT_EQ(1u, queries().size());

  sys_copy_text(ui_system_para.location.adcode, sizeof(ui_system_para.location.adcode), "440305");
  opened = lv_tick_get();
  open_page("WeatherPage");
  run_to(opened, 900);
  EXPECT_EQ(1u, queries().size());
  run_to(opened, 1500);
  ASSERT_EQ(2u, queries().size());
  EXPECT_EQ("/v3/weather/weatherInfo?city=440305&key=set_geo_token", queries()[1]);
  // A change of the area code while the page is open waits for the next
  // opening.
  sys_copy_text(ui_system_para.location.adcode, sizeof(ui_system_para.location.adcode), "110105");
  run_to(opened, 1000 + 299500);
  EXPECT_EQ(2u, queries().size()) << "a refresh came before its 5 minutes";
  // Each 1 s period ends at the first 5 ms step past it: 300 of them may
  // come up to 1.5 s late.
  run_to(opened, 1000 + 302000);
  ASSERT_EQ(3u, queries().size());
  EXPECT_EQ("/v3/weather/weatherInfo?city=440305&key=set_geo_token", queries()[2]);
}

TEST_F(Weather, CloudBobsEveryFourSeconds) {
  serve("normal");
  start();
  uint32_t opened = lv_tick_get();
  open_page("WeatherPage");
  // (tick since opening, y offset) every 20 ms for 9 s.
  std::vector<std::pair<uint32_t, int32_t>> ys;
  for (uint32_t t = 0; t < 9000; t += 20) {
    run_to(opened, t);
    ys.push_back({lv_tick_get() - opened, lv_obj_get_style_y(ui_ImgCloud, 0)});
  }
  auto first = [&](std::function<bool(uint32_t, int32_t)> pred) {
    for (auto &p : ys)
      if (pred(p.first, p.second)) return p.first;
    return 99999u;
  };
  // Down from -60 towards -50 from the fourth second on (the way back,
  // started at the fifth, takes over from the way down in its last frame),
  // back up in the sixth, and the next bob at the eighth.
  uint32_t leaves = first([](uint32_t, int32_t y) { return y != -60; });
  uint32_t low = first([](uint32_t, int32_t y) { return y >= -51; });
  uint32_t back = first([&](uint32_t t, int32_t y) { return t > low && y == -60; });
  uint32_t again = first([&](uint32_t t, int32_t y) { return t > back && y != -60; });
  EXPECT_NEAR(4000, leaves, 150);
  EXPECT_NEAR(5000, low, 150);
  EXPECT_NEAR(6000, back, 150);
  EXPECT_NEAR(8000, again, 150);
  for (auto &p : ys) {
    EXPECT_GE(p.second, -60);
    EXPECT_LE(p.second, -50);
  }
}

TEST_F(Weather, VerticalSwipesStay) {
  serve("normal");
  start();
  open_page("WeatherPage");
  for (lv_dir_t d : {LV_DIR_TOP, LV_DIR_BOTTOM}) {
    swipe(d);
    EXPECT_EQ("WeatherPage", current_page());
  }
  swipe(LV_DIR_RIGHT);
  EXPECT_EQ("HomePage", current_page());
}

struct AutoCase {
  const char *ip_mode;
  const char *city;      // shown
  const char *asked;     // area code of the weather query
  bool warned;           // "Failed to get location info."
};

void PrintTo(const AutoCase &c, std::ostream *os) { *os << c.ip_mode; }

class WeatherAutoLocation : public Weather, public testing::WithParamInterface<AutoCase> {};

TEST_P(WeatherAutoLocation, EachRefreshLocatesByIp) {
  const AutoCase &c = GetParam();
  serve("normal", c.ip_mode);
  parameters["auto_location"] = "true";
  start();
  size_t at_start = queries("/v3/ip?").size();
  open_page("WeatherPage");
  run(1000);
  EXPECT_EQ(at_start + 1, queries("/v3/ip?").size());
  EXPECT_EQ(std::vector<std::string>{std::string("/v3/weather/weatherInfo?city=") + c.asked + "&key=set_geo_token"},
            queries());
  EXPECT_EQ(c.city, text(ui_LabelCity));
  EXPECT_EQ(c.warned, logged("Failed to get location info."));
}

INSTANTIATE_TEST_SUITE_P(Modes, WeatherAutoLocation,
                         testing::Values(AutoCase{"normal", "北京市", "110000", false},
                                         AutoCase{"empty", "未知地", "110101", true}),
                         [](const testing::TestParamInfo<AutoCase> &i) { return std::string(i.param.ip_mode); });

}  // namespace
