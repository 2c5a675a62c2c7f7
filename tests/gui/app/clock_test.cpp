/*
 * Checks the date arithmetic and the setting and reading of the robot's clock. The weekday, date
 * check and leap year functions are pure and are tested from tables. The clock tests work in a
 * temporary directory, where setting the time leaves a file "clock" holding the seconds since 1970
 * in UTC, and later reads follow the time that was set. They fix the time zone first, since dates
 * go in and come out as local time.
 */
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "sys_manager.h"
#include "test_support.h"

using robot_test::read_file;
using robot_test::TempDir;

struct DateCase {
  int y, m, d;
  int weekday;  // 0 Sunday .. 6 Saturday
};

// "2024_02_29": the date a case is about, as its test name.
template <class Case>
std::string DateName(const testing::TestParamInfo<Case> &info) {
  char name[32];
  snprintf(name, sizeof(name), "%04d_%02d_%02d", info.param.y, info.param.m, info.param.d);
  return name;
}

class Weekday : public testing::TestWithParam<DateCase> {};

// Zeller's formula counts January and February as months 13 and 14 of the year before, so most
// dates in the table lie there. 2000-02-29 (2) and 2000-03-01 (3) check the step across that
// border.
TEST_P(Weekday, Zeller) {
  EXPECT_EQ(GetParam().weekday, sys_get_day_of_week(GetParam().y, GetParam().m, GetParam().d));
}

INSTANTIATE_TEST_SUITE_P(Dates, Weekday,
                         testing::Values(DateCase{2025, 1, 1, 3}, DateCase{2024, 2, 29, 4},
                                         DateCase{2000, 3, 1, 3}, DateCase{2000, 2, 29, 2},
                                         DateCase{1900, 1, 1, 1}, DateCase{2023, 12, 31, 0},
                                         DateCase{2025, 3, 1, 6}, DateCase{2100, 2, 28, 0}),
                         DateName<DateCase>);

// The result is 0 for a date that exists and -1 for one that does not or that lies before 1900.
struct ValidCase {
  int y, m, d;
  int result;
};

class ValidateDate : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidateDate, Table) {
  EXPECT_EQ(GetParam().result, validate_date(GetParam().y, GetParam().m, GetParam().d));
}

// Both sides of each limit are covered: 1899-12-31 fails and 1900-01-01 passes, April ends at 30,
// and February 29 passes in 2000 but not in 1900, a century year that 400 does not divide.
INSTANTIATE_TEST_SUITE_P(
    Dates, ValidateDate,
    testing::Values(ValidCase{2025, 2, 29, -1}, ValidCase{2024, 2, 29, 0}, ValidCase{1899, 12, 31, -1},
                    ValidCase{1900, 1, 1, 0}, ValidCase{1900, 2, 29, -1}, ValidCase{2000, 2, 29, 0},
                    ValidCase{2025, 0, 1, -1}, ValidCase{2025, 13, 1, -1}, ValidCase{2025, 4, 31, -1},
                    ValidCase{2025, 4, 30, 0}, ValidCase{2025, 12, 31, 0}, ValidCase{2025, 1, 0, -1},
                    ValidCase{2025, 1, 32, -1}),
    DateName<ValidCase>);

TEST(Clock, LeapYears) {
  EXPECT_EQ(1, is_leap_year(2024));
  EXPECT_EQ(0, is_leap_year(2025));
  EXPECT_EQ(0, is_leap_year(1900));
  EXPECT_EQ(1, is_leap_year(2000));
}

class ClockFile : public testing::Test {
 protected:
  void SetUp() override {
    robot_test::set_safe_environment(dir.path());
    // In POSIX notation the sign is reversed: CST-8 is eight hours ahead of UTC. The change takes
    // effect with tzset.
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  TempDir dir;
};

TEST_F(ClockFile, SettingTheClockRecordsTheTimeAndOffsetsReads) {
  robot_test::Captured c = robot_test::capture([] { EXPECT_EQ(0, sys_set_time(2025, 1, 1, 8, 30, 0)); });
  EXPECT_NE(std::string::npos, c.out.find("System time has been successfully updated.\n"));
  // 2025-01-01 08:30:00 at UTC+8 is 00:30:00 UTC.
  EXPECT_EQ("1735691400\n", read_file(dir.file("clock")));
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = -1;
  sys_get_time(&y, &mo, &d, &h, &mi, &s);
  EXPECT_EQ(2025, y);
  EXPECT_EQ(1, mo);
  EXPECT_EQ(1, d);
  EXPECT_EQ(8, h);
  EXPECT_EQ(30, mi);
  // The clock runs on after being set, so the seconds get an upper limit instead of an exact
  // value.
  EXPECT_LE(s, 5);
  // Each output pointer may be null; this call only has to return.
  sys_get_time(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ClockFile, OutOfRangeTimeIsNormalised) {
  // Minute 60 carries through hour, day, month and year: 2024-12-31 23:60 becomes 2025-01-01
  // 00:00.
  ASSERT_EQ(0, sys_set_time(2024, 12, 31, 23, 60, 0));
  int y = 0, mo = 0, d = 0, h = 0;
  sys_get_time(&y, &mo, &d, &h, nullptr, nullptr);
  EXPECT_EQ(2025, y);
  EXPECT_EQ(1, mo);
  EXPECT_EQ(1, d);
  EXPECT_EQ(0, h);
}

TEST_F(ClockFile, InvalidDateFailsAndLeavesTheClock) {
  for (auto date : {std::array<int, 3>{2025, 2, 29}, std::array<int, 3>{1899, 6, 1}}) {
    robot_test::Captured c =
        robot_test::capture([&] { EXPECT_EQ(-1, sys_set_time(date[0], date[1], date[2], 0, 0, 0)); });
    EXPECT_EQ("Invalid date.\n", c.err);
  }
  EXPECT_EQ("", read_file(dir.file("clock")));
  // A refused date does not stop a later valid one from being set.
  EXPECT_EQ(0, sys_set_time(2024, 2, 29, 12, 0, 0));
}

// The clock is set only to a date it can hold: the year 1900 passes the date
// check but lies before the clock's epoch, 2147483647 past any clock.
TEST_F(ClockFile, DatesTheClockCannotHoldAreRefused) {
  // Local time is UTC+8, so 1970-01-01 07:00 is 3600 seconds before the epoch and is refused,
  // while 08:00 is exactly 0 and is accepted.
  struct Case {
    int y, m, d, h;
    int result;
  } cases[] = {{2147483647, 1, 1, 0, -1}, {1900, 1, 1, 0, -1}, {1969, 12, 31, 23, -1},
               {1970, 1, 1, 7, -1},  // still 1969 in UTC
               {10000, 1, 1, 0, -1},  {1970, 1, 1, 8, 0},  {9999, 12, 31, 23, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    // Removed before each case, so that what is read afterwards comes from this case alone.
    std::remove(dir.file("clock").c_str());
    robot_test::Captured out = robot_test::capture([&] { EXPECT_EQ(c.result, sys_set_time(c.y, c.m, c.d, c.h, 0, 0)); });
    if (c.result == 0) {
      EXPECT_NE("", read_file(dir.file("clock")));
    } else {
      EXPECT_EQ("Date outside the clock's range.\n", out.err);
      EXPECT_EQ("", read_file(dir.file("clock")));
    }
  }
}
