/*
 * Checks the logging and string helpers: what reaches stderr, what is thrown, and how text is
 * split, trimmed, converted and filtered. Logging tests capture stderr around one statement and
 * compare the whole output, while string tests mostly run small tables of input and expected
 * result. Two tests change state of the whole process, the verbose level and standard input, and
 * put it back before they end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "harklo-debug.h"
#include "harklo-utils.h"
#include "test-util.h"

namespace harklo {
namespace {

TEST(HarkloLog, PrefixByKind) {
  struct Case {
    HarkloLogType type;
    int verbose;
    const char* prefix;
  } cases[] = {
      {kHarkloWarning, 0, "WARNING (Fn():/file.cc:12) text 7"},
      {kHarkloLog, 0, "LOG (Fn():/file.cc:12) text 7"},
      {kHarkloVlog, 2, "VLOG[2] (Fn():/file.cc:12) text 7"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // The message is a temporary that prints when it is destroyed at the end of this statement,
    // before the captured text is fetched. The path is cut to its last slash, which stays:
    // "dir/sub/file.cc" becomes "/file.cc".
    HarkloLogMsg(12, "dir/sub/file.cc", "Fn", c.type, c.verbose).stream()
        << "text " << 7;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(c.prefix) + "\n");
  }
}

// An error message throws when its temporary is destroyed. Stderr gets the line once without the
// stack note, while the exception carries both.
TEST(HarkloLog, ErrorPrintsOnceAndThrowsWithStackNote) {
  testing::internal::CaptureStderr();
  std::string what = ErrorOf([] {
    HarkloLogMsg(5, "bare.cc", "Go", kHarkloError, 0).stream() << "bad";
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR (Go():bare.cc:5) bad\n");
  EXPECT_EQ(what,
            "ERROR (Go():bare.cc:5) bad\n\n[stack trace: ]\n"
            "Backtrace has not been implemented yet.\n");
}

TEST(HarkloLog, AssertFailure) {
  testing::internal::CaptureStderr();
  std::string what =
      ErrorOf([] { HarkloAssertFailure(9, "a/b.cc", "F", "x > 0"); });
  // The condition text is printed on stderr, and the stack note goes only into the exception.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ASSERT_FAILURE (F():/b.cc:9): x > 0\n");
  EXPECT_EQ(what, "ASSERT_FAILURE (F():/b.cc:9): x > 0\n" + GetStackTrace());
}

// A message is shown when its level is not above the global one: at 1, level 2 is dropped and
// level 1 printed.
TEST(HarkloLog, VerboseMacroTestsLevel) {
  global_harklo_verbose_level = 1;
  testing::internal::CaptureStderr();
  HARKLO_VLOG(2) << "hidden";
  HARKLO_VLOG(1) << "shown";
  const std::string out = testing::internal::GetCapturedStderr();
  // The level is global to the process and would otherwise change the output of later tests.
  global_harklo_verbose_level = 0;
  EXPECT_EQ(out.find("hidden"), std::string::npos);
  EXPECT_NE(out.find("VLOG[1] ("), std::string::npos);
}

TEST(HarkloStrings, WhitespaceSet) {
  EXPECT_EQ(global_harklo_whitespace_set, std::string(" \t\n\r\f\v"));
}

// The result starts at the last slash and includes it, so "dir/" gives "/", and a name without a
// slash comes back whole.
TEST(HarkloStrings, Basename) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b/c.cc", "/c.cc"}, {"c.cc", "c.cc"}, {"dir/", "/"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Basename(c.first), c.second) << c.first;
}

// Printable characters, the space among them, are quoted and the rest are shown as numbers. The
// number is taken as unsigned, so -1 reads 255.
TEST(HarkloStrings, CharToString) {
  EXPECT_EQ(CharToString('a'), "'a'");
  EXPECT_EQ(CharToString('\t'), "[character 9]");
  EXPECT_EQ(CharToString(static_cast<char>(200)), "[character 200]");
  EXPECT_EQ(CharToString(static_cast<char>(-1)), "[character 255]");
  EXPECT_EQ(CharToString(' '), "' '");
}

// Every character of the delimiter string separates on its own, empty pieces are dropped, and
// blanks around a piece are kept.
TEST(HarkloStrings, Split) {
  struct Case {
    const char* full;
    const char* delim;
    std::vector<std::string> pieces;
  } cases[] = {
      {",a,,b,", ",", {"a", "b"}},
      {"a;b,c", ",;", {"a", "b", "c"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {" a , b ", ",", {" a ", " b "}},
      {"abc", ",", {"abc"}},
  };
  for (const Case& c : cases) {
    // The leftover entry shows that the output is cleared first, even when the input has no
    // pieces.
    std::vector<std::string> out = {"stale"};
    SplitStringToVector(c.full, c.delim, &out);
    EXPECT_EQ(out, c.pieces) << c.full;
  }
  std::vector<std::string> out;
  // Both strings need an explicit length, because a C string would end at the NUL.
  SplitStringToVector(std::string("a\0b", 3), std::string(1, '\0'), &out);
  EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
}

TEST(HarkloStrings, SplitNumbers) {
  std::vector<float> f = {9};
  // The empty piece between the two commas is dropped before conversion, and the blank in front of
  // 1e2 is accepted, so three numbers result.
  SplitStringToFloats("0.5, 1e2,,-3", ",", &f);
  EXPECT_EQ(f, (std::vector<float>{0.5f, 100.0f, -3.0f}));
  SplitStringToFloats("", ",", &f);
  EXPECT_TRUE(f.empty());
  std::vector<int> i = {9};
  SplitStringToIntegers<int>("3,4", ",", &i);
  EXPECT_EQ(i, (std::vector<int>{3, 4}));
  SplitStringToIntegers<int>("", ",", &i);
  EXPECT_TRUE(i.empty());
  // A piece of blanks converts to the value-initialised 0.
  SplitStringToIntegers<int>("1, ,2", ",", &i);
  EXPECT_EQ(i, (std::vector<int>{1, 0, 2}));
  EXPECT_NE(ErrorOf([&] { SplitStringToIntegers<int>("1,x", ",", &i); })
                .find("only part of the string can be converted"),
            std::string::npos);
}

// Only the six ASCII white space characters are trimmed. The bytes c2 a0 are a no-break space in
// UTF-8 and must stay.
TEST(HarkloStrings, Trim) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t\nabc \r\f\v", "abc"},
      {" \t\n ", ""},
      {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
      {"a b", "a b"}};
  for (const auto& c : cases) {
    std::string s = c.first;
    Trim(&s);
    EXPECT_EQ(s, c.second);
  }
  std::string l = "  x  ", r = "  x  ";
  TrimLeft(&l);
  TrimRight(&r);
  EXPECT_EQ(l, "x  ");
  EXPECT_EQ(r, "  x");
}

TEST(HarkloStrings, Boolean) {
  EXPECT_TRUE(ConvertStringToBoolean(" true\n"));
  EXPECT_TRUE(ConvertStringToBoolean("1"));
  EXPECT_FALSE(ConvertStringToBoolean("false"));
  EXPECT_FALSE(ConvertStringToBoolean("\t0"));
  // Only lower-case true and false and the digits 1 and 0 count, after trimming. Anything else
  // throws and does not fall back to false.
  for (const char* bad : {"True", "FALSE", "yes", "", "2"}) {
    const std::string e = ErrorOf([&] { ConvertStringToBoolean(bad); });
    EXPECT_EQ(MessageOf(e),
              std::string("ConvertStringToBoolean: Bad value for boolean type: ") +
                  bad);
    EXPECT_EQ(e.rfind("ERROR (ConvertStringToBoolean():", 0), 0u) << e;
  }
}

TEST(HarkloStrings, Numbers) {
  EXPECT_FLOAT_EQ(ConvertStringToIntegerOrFloat<float>("  2.5 \n"), 2.5f);
  EXPECT_EQ(ConvertStringToIntegerOrFloat<int>("-12"), -12);
  EXPECT_EQ(ConvertStringToIntegerOrFloat<unsigned int>("7"), 7u);
  EXPECT_EQ(ConvertStringToIntegerOrFloat<unsigned long long>("2147483648"),
            2147483648ull);
  // A number too large for the type gives the largest int without an error, as stream extraction
  // does.
  EXPECT_EQ(ConvertStringToIntegerOrFloat<int>("99999999999"), 2147483647);
  // Empty text: no message, value-initialised result.
  EXPECT_EQ(ConvertStringToIntegerOrFloat<int>(""), 0);
  EXPECT_EQ(ConvertStringToIntegerOrFloat<float>(" \t"), 0.0f);
  // Text left over after the number is an error: "3 4" stops at 3, and the 4 remains.
  for (const char* bad : {"1.5abc", "abc", "3 4"}) {
    const std::string e =
        ErrorOf([&] { ConvertStringToIntegerOrFloat<float>(bad); });
    EXPECT_EQ(MessageOf(e),
              std::string("ConvertStringToIntegerOrFloat: only part of the "
                          "string can be converted to float or integer: ") +
                  bad);
    EXPECT_NE(e.find("ConvertStringToIntegerOrFloat():/harklo-utils.h:"),
              std::string::npos)
        << e;
  }
  // As an int, the same text that is a good float fails, because ".5" is left over.
  EXPECT_NE(ErrorOf([] { ConvertStringToIntegerOrFloat<int>("1.5"); }),
            "<no error>");
}

TEST(HarkloStrings, FilterConfigString) {
  std::string c = "  --a.x=1\t--b.y=2 ";
  FilterConfigString(false, "", &c);
  EXPECT_EQ(c, "  --a.x=1\t--b.y=2 ");
  // The filter text may appear anywhere in an option, which is why "--x--detectp.c" is kept. The
  // kept options are written out again with one space after each, so the double space disappears.
  c = "--detectp.a=1 --vadp.b=2  --x--detectp.c ";
  FilterConfigString(false, "--detectp", &c);
  EXPECT_EQ(c, "--detectp.a=1 --x--detectp.c ");
  c = "--detectp.a=1 --vadp.b=2";
  // With true the choice is inverted: options that match are removed and the others kept.
  FilterConfigString(true, "--detectp", &c);
  EXPECT_EQ(c, "--vadp.b=2 ");
  c = "--a=1 --b=2";
  FilterConfigString(false, "zzz", &c);
  EXPECT_EQ(c, "");
}

TEST(HarkloStrings, Memalign) {
  void* p = HarkloMemalign(16, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  // Memory from HarkloMemalign goes back through its own free function, since an aligned block
  // need not be one that plain free accepts.
  HarkloMemalignFree(p);
}

// Replaces standard input with a pipe so that the test controls when data is there. The duplicate
// in saved keeps the real one open until it is restored.
TEST(HarkloStrings, CheckStdinNonBlocking) {
  const int saved = dup(0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  dup2(fds[0], 0);
  // The write end is still open, so the pipe is empty and not at its end. A plain read would wait
  // here, but the check returns at once.
  EXPECT_FALSE(CheckStdinNonBlocking());
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(CheckStdinNonBlocking());
  dup2(saved, 0);
  close(saved);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace harklo
