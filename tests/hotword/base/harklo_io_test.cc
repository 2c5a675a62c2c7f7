/*
 * Pins down the file format of the I/O layer: the exact bytes written, the exact error texts and
 * where the stream stands afterwards. The tests build up from tokens, numbers and lists in memory
 * streams to files with a binary mark and an offset, and then to resources that pack several files
 * into one. Most round trips run in both text and binary form, since the two share one interface
 * but not one layout. Failures are checked by running a lambda through ErrorOf, which yields the
 * exception text or "<no error>", and MessageOf, which reduces that text to the bare message.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "harklo-utils.h"
#include "test-util.h"
#include "../test-files.h"

namespace harklo {
namespace {

// Scrambling XORs each byte with kTokenScrambleByte unless the result would be NUL or white space,
// in which case the byte stays as it is. Applying it twice therefore gives the token back, and one
// function serves both directions. NUL and the white space characters are left out of the loop as
// input.
TEST(Tokens, ScrambleEveryByteRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    if (std::string(" \t\n\r\f\v").find(static_cast<char>(b)) != std::string::npos)
      continue;
    std::string token(1, static_cast<char>(b));
    std::string scrambled = token;
    EncryptToken(&scrambled);
    const unsigned char x = static_cast<unsigned char>(b) ^ kTokenScrambleByte;
    // A byte equal to the key would become NUL, and one whose image is white space would end the
    // token early when read. Both must come out unchanged.
    const bool kept = b == kTokenScrambleByte ||
                      std::string(" \t\n\r\f\v").find(static_cast<char>(x)) !=
                          std::string::npos;
    EXPECT_EQ(scrambled == token, kept) << b;
    EXPECT_NE(scrambled[0], '\0');
    std::string back = scrambled;
    EncryptToken(&back);
    EXPECT_EQ(back, token) << b;
    // Through the stream in binary form.
    std::stringstream ss;
    WriteToken(true, token, &ss);
    // Binary form is NUL, 'E', the scrambled token and a plain space. The length 2 is needed
    // because a C string would end at the NUL.
    EXPECT_EQ(ss.str(), std::string("\0E", 2) + scrambled + " ");
    std::string read;
    ReadToken(true, &read, &ss);
    EXPECT_EQ(read, token);
  }
}

TEST(Tokens, TextAndBinaryForms) {
  std::stringstream text;
  WriteToken(false, "<Nnet>", &text);
  EXPECT_EQ(text.str(), "<Nnet> ");
  std::stringstream bin;
  WriteToken(true, std::string("<Nnet>"), &bin);
  // The expected bytes come from EncryptToken itself, so this checks the framing around the token
  // and not the scrambling.
  std::string expect = "<Nnet>";
  EncryptToken(&expect);
  EXPECT_EQ(bin.str(), std::string("\0E", 2) + expect + " ");
  // A binary token mark with nothing after it is an empty token.
  std::stringstream empty(std::string("\0E <A> ", 7));
  EXPECT_EQ(MessageOf(ErrorOf([&] {
              std::string t;
              ReadToken(true, &t, &empty);
            })),
            "Token is empty.");
  // A plain token in a binary file reads as well.
  std::stringstream plain("<Dim> 4");
  // Without the NUL and 'E' in front, the token is taken as it stands and not unscrambled, even
  // though binary is true.
  std::string t;
  ReadToken(true, &t, &plain);
  EXPECT_EQ(t, "<Dim>");
}

TEST(Tokens, WriteRefusesBadTokens) {
  std::stringstream ss;
  EXPECT_EQ(MessageOf(ErrorOf([&] { WriteToken(false, "a b", &ss); })),
            "Token contains space: 'a b'");
  EXPECT_EQ(MessageOf(ErrorOf([&] { WriteToken(true, "", &ss); })),
            "Token is empty.");
  // Both refusals come before any output, so even the binary mark of the second call is not left
  // behind in the stream.
  EXPECT_EQ(ss.str(), "");
}

// ReadToken skips leading blanks but insists on white space after the token. At the end of the
// stream the next character is EOF, -1, which is shown as character 255, and the position is -1
// because tellg fails there.
TEST(Tokens, ReadTokenNeedsSpaceAfter) {
  std::stringstream ss("  <A>");
  EXPECT_EQ(MessageOf(ErrorOf([&] {
              std::string t;
              ReadToken(false, &t, &ss);
            })),
            "Fail to read token in ReadToken(): expected space after token, "
            "got instead [character 255] at position -1");
  std::stringstream empty("   ");
  EXPECT_EQ(MessageOf(ErrorOf([&] {
              std::string t;
              ReadToken(false, &t, &empty);
            })),
            "Fail to read token in ReadToken(), position -1");
  // ExpectToken does not look at the character after its token.
  std::stringstream tail("<A>");
  EXPECT_EQ(ErrorOf([&] { ExpectToken(false, "<A>", &tail); }), "<no error>");
}

TEST(Tokens, ExpectToken) {
  std::stringstream ss("<A> <C> ");
  ExpectToken(false, "<A>", &ss);
  // The mismatching token is named in the message, while a stream with no token left gets a
  // different message that names only the expected one.
  EXPECT_EQ(MessageOf(ErrorOf([&] { ExpectToken(false, "<B>", &ss); })),
            "Expected token \"<B>\", got instead \"<C>\".");
  std::stringstream end("");
  EXPECT_EQ(MessageOf(ErrorOf([&] { ExpectToken(true, "<B>", &end); })),
            "Fail to read token in ExpectToken(), expecting token <B>");
}

// The first token is optional and the second required. The first call consumes <AffineComponent>
// and <LinearParams>, the second finds <LinearParams> at once and consumes only that, and the
// third meets <BiasParams> and fails with both accepted names in the message.
TEST(Tokens, ExpectOneOrTwo) {
  for (bool binary : {false, true}) {
    std::stringstream ss;
    WriteToken(binary, "<AffineComponent>", &ss);
    WriteToken(binary, "<LinearParams>", &ss);
    WriteToken(binary, "<LinearParams>", &ss);
    WriteToken(binary, "<BiasParams>", &ss);
    ExpectOneOrTwoTokens(binary, "<AffineComponent>", "<LinearParams>", &ss);
    ExpectOneOrTwoTokens(binary, "<AffineComponent>", "<LinearParams>", &ss);
    EXPECT_EQ(MessageOf(ErrorOf([&] {
                ExpectOneOrTwoTokens(binary, "<AffineComponent>",
                                     "<LinearParams>", &ss);
              })),
              "Expected token \"<AffineComponent>\" or \"<LinearParams>\", got "
              "instead \"<BiasParams>\".");
  }
}

TEST(Tokens, Peek) {
  for (bool binary : {false, true}) {
    std::stringstream ss;
    for (const char* t : {"<Kw>", "abc", "<", "x"}) WriteToken(binary, t, &ss);
    // Peeking skips a leading '<', so "<Kw>" gives 'K' while "abc" gives 'a'. A lone "<" has
    // nothing after it and gives -1.
    const int expected[] = {'K', 'a', -1, 'x'};
    for (int e : expected) {
      const std::streampos before = ss.tellg();
      EXPECT_EQ(PeekToken(binary, &ss), e);
      // The position must not move, in binary form either, where the mark comes before the first
      // character of the token. The ReadToken below then still sees the whole token.
      EXPECT_EQ(ss.tellg(), before);
      std::string t;
      ReadToken(binary, &t, &ss);
    }
    // The end of the stream gives -1 as well, so a caller cannot tell it from a lone "<".
    EXPECT_EQ(PeekToken(binary, &ss), -1);
  }
  std::stringstream high("\xe9t ");
  // Bytes above 127 come back as 128 to 255, never negative, so they cannot be mistaken for the -1
  // result.
  EXPECT_EQ(PeekToken(false, &high), 0xe9);
}

TEST(BasicTypes, Forms) {
  std::ostringstream text;
  // A stream prints six significant digits by default, which would turn this float into 0.123457.
  text.precision(7);
  WriteBasicType<bool>(false, true, &text);
  WriteBasicType<int>(false, -42, &text);
  WriteBasicType<float>(false, 0.1234567f, &text);
  EXPECT_EQ(text.str(), "T -42 0.1234567 ");
  std::ostringstream bin;
  WriteBasicType<bool>(true, false, &bin);
  WriteBasicType<int>(true, 0x01020304, &bin);
  WriteBasicType<float>(true, 1.0f, &bin);
  // A bool is a bare letter, while int and float are preceded by a byte with their size, 4. The
  // int 0x01020304 follows lowest byte first, and 1.0f is 0x3f800000 in the same order: 1 + 5 + 5
  // = 11 bytes.
  EXPECT_EQ(bin.str(), std::string("F\x04\x04\x03\x02\x01\x04\x00\x00\x80\x3f", 11));

  for (bool binary : {false, true}) {
    std::stringstream ss;
    WriteBasicType<bool>(binary, true, &ss);
    WriteBasicType<bool>(binary, false, &ss);
    WriteBasicType<int>(binary, -7, &ss);
    WriteBasicType<float>(binary, 3.25f, &ss);
    // Each bool starts as the opposite of what is expected, so a read that leaves it untouched
    // fails the test.
    bool a = false, b = true;
    int i = 0;
    float f = 0;
    ReadBasicType<bool>(binary, &a, &ss);
    ReadBasicType<bool>(binary, &b, &ss);
    ReadBasicType<int>(binary, &i, &ss);
    ReadBasicType<float>(binary, &f, &ss);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(f, 3.25f);
  }
}

// In binary form the size byte is checked before the value: an int announced as 8 bytes is refused
// for its size, and one of 4 bytes with only 2 present fails as a short read. A position of -1
// means that the stream had already failed when it was asked.
TEST(BasicTypes, ReadErrors) {
  struct Case {
    bool binary;
    std::string data;
    int kind;  // 0 bool, 1 int, 2 float
    std::string message;
  } cases[] = {
      {false, "  X", 0,
       "Fail to read <bool> type in ReadBasicType(), file position is 2, next "
       "char is 'X'"},
      {true, std::string("\x08\0\0\0\0\0\0\0\0", 9), 1,
       "Fail to read integer type in ReadBasicType(): did not get expected "
       "integer type, 8 vs. 4"},
      {true, "", 1,
       "Fail to read integer type in ReadBasicType(): encountered end of "
       "stream."},
      {true, std::string("\x04\x01\x02", 3), 1,
       "Fail to read integer type in ReadBasicType(), file position is -1, "
       "next char is [character 255]"},
      {false, "abc", 1,
       "Fail to read integer type in ReadBasicType(), file position is -1, "
       "next char is [character 255]"},
      {true, std::string("\x05\0\0\0\0", 5), 2,
       "Fail to read <float> type in ReadBasicType(): expected float, got "
       "instead 5 at position 0"},
      {true, "", 2,
       "Fail to read <float> type in ReadBasicType(): expected float, got "
       "instead -1 at position -1"},
      {true, std::string("\x04\0", 2), 2,
       "Fail to read <float> type in ReadBasicType(), file position is -1"},
  };
  for (const Case& c : cases) {
    // A fresh stream per case makes positions count from 0: in "  X" the two blanks are skipped,
    // so the error is reported at position 2.
    std::stringstream ss(c.data);
    const std::string e = ErrorOf([&] {
      bool b;
      int i;
      float f;
      if (c.kind == 0) ReadBasicType<bool>(c.binary, &b, &ss);
      if (c.kind == 1) ReadBasicType<int>(c.binary, &i, &ss);
      if (c.kind == 2) ReadBasicType<float>(c.binary, &f, &ss);
    });
    EXPECT_EQ(MessageOf(e), c.message);
  }
  // MessageOf drops the prefix, so it is checked here on the raw text. It names the template
  // argument too, and rfind with position 0 matches only at the start.
  std::stringstream ss("X");
  bool b;
  EXPECT_EQ(ErrorOf([&] { ReadBasicType<bool>(false, &b, &ss); })
                .rfind("ERROR (ReadBasicType<bool>():", 0),
            0u);
}

TEST(IntegerVectors, Forms) {
  std::ostringstream text, bin;
  WriteIntegerVector<int>(false, {}, &text);
  WriteIntegerVector<int>(false, {-2, 0, 5}, &text);
  EXPECT_EQ(text.str(), "[ ]\n[ -2 0 5 ]\n");
  WriteIntegerVector<int>(true, {}, &bin);
  // The empty list is a size byte and a four-byte count of 0. Unlike a lone int, the count has no
  // size byte of its own.
  EXPECT_EQ(bin.str(), std::string("\x04\0\0\0\0", 5));
  for (bool binary : {false, true}) {
    std::stringstream ss;
    const std::vector<int> a = {1, -1, 2147483647}, b = {};
    WriteIntegerVector<int>(binary, a, &ss);
    WriteIntegerVector<int>(binary, b, &ss);
    // The number after the two lists shows that each read stops exactly behind its own list, also
    // when that list is empty.
    WriteBasicType<int>(binary, 9, &ss);
    // The targets are already filled, one with more elements than the list it receives, to show
    // that reading replaces the contents instead of appending or keeping a tail.
    std::vector<int> ra = {5, 5, 5, 5, 5}, rb = {7};
    ReadIntegerVector<int>(binary, &ra, &ss);
    ReadIntegerVector<int>(binary, &rb, &ss);
    int nine = 0;
    ReadBasicType<int>(binary, &nine, &ss);
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);
    EXPECT_EQ(nine, 9);
  }
}

// Binary headers that do not agree with the data: a wrong element size, a negative count, and
// counts larger than what follows. In the last case a count of 2 needs 8 bytes, but after the five
// header bytes only 5 of the 10 are left.
TEST(IntegerVectors, HostileInput) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\x02\0\0\0\0", 5),
       "Fail to read integer type in ReadIntegerVecotr(): expecting type of "
       "size 4, got instead 2"},
      {std::string("\x04\xff\xff\xff\xff", 5),
       "Fail to read integer type in ReadIntegerVector(): expecting vector "
       "size, got -1"},
      // A count far beyond what the file holds is refused before sizing.
      {std::string("\x04\xff\xff\xff\x7f\x01\0\0\0", 9),
       "ReadIntegerVector: a list of 2147483647 integers does not fit the 4 "
       "bytes left in the file."},
      {std::string("\x04\x02\0\0\0\x01\0\0\0\x02", 10),
       "ReadIntegerVector: a list of 2 integers does not fit the 5 bytes left "
       "in the file."},
  };
  for (const auto& c : cases) {
    std::stringstream ss(c.first);
    std::vector<int> v;
    EXPECT_EQ(MessageOf(ErrorOf([&] { ReadIntegerVector<int>(true, &v, &ss); })),
              c.second);
  }
  // In text the list needs its closing bracket, numbers only, and a blank after the opening
  // bracket, so "[1 ]" is refused where "[ 1 ]" has the written form. Only the refusal is checked,
  // not its wording.
  for (const char* bad : {"[ 1 2", "[ 1 x ]", "[1 ]"}) {
    std::stringstream ss(bad);
    std::vector<int> v;
    EXPECT_NE(ErrorOf([&] { ReadIntegerVector<int>(false, &v, &ss); }),
              "<no error>")
        << bad;
  }
}

TEST(StringVectors, TextOnly) {
  std::stringstream ss(" a b \n\n  c\n");
  std::vector<std::string> words;
  ReadStringVector(false, &words, &ss);
  // All white space separates here, newlines included, so the blank line leaves no trace.
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c"}));
  std::stringstream lines(" a b \n\n  c\n");
  ReadStringVectorByLines(false, &words, &lines);
  // By lines, the ends of each line are trimmed but inner blanks stay, and an empty line counts as
  // an empty entry. The three words left from the first read are gone.
  EXPECT_EQ(words, (std::vector<std::string>{"a b", "", "c"}));
  EXPECT_EQ(MessageOf(ErrorOf([&] { ReadStringVector(true, &words, &ss); })),
            "ReadStringVector: binary mode has not been implemented.");
}

// A name may carry an offset as name, NUL, decimal digits. ParseFilename is a member function, so
// a small file is opened merely to have an Input to call it on.
TEST(Files, ParseFilename) {
  TempDir dir;
  const std::string path = dir.File("f");
  WriteAll(path, "x ");
  Input input(path);
  std::string p;
  std::streampos off;
  input.ParseFilename("a/b", &p, &off);
  EXPECT_EQ(p, "a/b");
  // An offset of -1 stands for a name without one, which differs from an explicit 0.
  EXPECT_EQ(off, std::streampos(-1));
  // The octal escape takes three digits at most, so \000 is the NUL and the number starts with the
  // 2. 2147483647 is the largest offset accepted, and one more is refused below.
  input.ParseFilename(std::string("a/b\0002147483647", 14), &p, &off);
  EXPECT_EQ(p, "a/b");
  EXPECT_EQ(std::streamoff(off), 2147483647);
  EXPECT_EQ(MessageOf(ErrorOf([&] {
              input.ParseFilename(std::string("a\0002147483648", 12), &p, &off);
            })),
            "Offset is too large, we only support file with size less than "
            "2GB. Likely there was a mismatch.");
  const std::string two_nuls("a\0001\0002", 5);
  // The exception text is a C string: it shows the name up to its NUL.
  EXPECT_EQ(MessageOf(ErrorOf([&] { input.ParseFilename(two_nuls, &p, &off); })),
            "File name contains NULL character \"a");
}

// A file is binary when it starts with NUL and 'B', and those two bytes are consumed. With NUL and
// 'C' it is text, and both bytes must still be readable because they belong to the content.
TEST(Files, MarkerAndOffset) {
  TempDir dir;
  struct Case {
    std::string data;
    bool binary;
    std::string first;
  } cases[] = {
      {std::string("\0B<A> ", 6), true, "<A>"},
      {std::string("\0C", 2), false, std::string("\0C", 2)},
      {"", false, ""},
      {"<A> ", false, "<A>"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("m");
    WriteAll(path, c.data);
    Input input(path);
    EXPECT_EQ(input.binary, c.binary);
    std::string rest((std::istreambuf_iterator<char>(input.Stream())),
                     std::istreambuf_iterator<char>());
    EXPECT_EQ(rest.substr(0, c.first.size()), c.first);
  }
  const std::string path = dir.File("o");
  WriteAll(path, std::string("junk\0B<A> ", 10));
  // Offset 4 skips "junk", and the binary mark is looked for there and not at the start of the
  // file. A packed file therefore keeps its own form inside a larger one.
  Input input(path + std::string(1, '\0') + "4");
  EXPECT_TRUE(input.binary);
  std::string t;
  ReadToken(input.binary, &t, &input.Stream());
  EXPECT_EQ(t, "<A>");
  // An offset past the end opens a text file with nothing in it.
  Input beyond(path + std::string(1, '\0') + "100");
  EXPECT_FALSE(beyond.binary);
  EXPECT_EQ(StreamBytesLeft(&beyond.Stream()), 0);
  std::vector<int> list;
  EXPECT_NE(ErrorOf([&] { ReadIntegerVector<int>(true, &list, &beyond.Stream()); }),
            "<no error>");
  EXPECT_EQ(MessageOf(ErrorOf([&] { Input missing(dir.File("none")); })),
            "Fail to open input file \"" + dir.File("none") + "\"");
}

TEST(Files, Output) {
  TempDir dir;
  {
    // The inner scope closes the output before the file is read back.
    Output out(dir.File("b"), true);
    WriteBasicType<float>(false, 1.0f / 3.0f, &out.Stream());
  }
  // The flag only puts the mark in front, so a text write may follow it. Seven digits of 1/3 show
  // that Output raises the precision of its stream above the default six.
  EXPECT_EQ(ReadAll(dir.File("b")), std::string("\0B0.3333333 ", 12));
  // An offset is accepted for reading only; an output name with a NUL is refused.
  const std::string bad = dir.File("x") + std::string(1, '\0') + "1";
  EXPECT_EQ(MessageOf(ErrorOf([&] { Output o(bad, false); })),
            "File name contains NULL character \"" + dir.File("x"));
  EXPECT_EQ(MessageOf(ErrorOf([&] { Output o(dir.File("no/such"), false); })),
            "Fail to open output file \"" + dir.File("no/such") + "\"");
}

// Files named by options ending in -filename are stored one after another behind a header, and
// unpacking turns each option into the resource name, a NUL and an offset. The differing lengths
// 10, 20 and 30 and the differing letters make a wrong offset show up.
TEST(Resource, PackUnpack) {
  TempDir dir;
  WriteAll(dir.File("a"), std::string(10, 'a'));
  WriteAll(dir.File("b"), std::string(20, 'b'));
  WriteAll(dir.File("c"), std::string(30, 'c'));
  // File a is named by two options, and the options are separated by a space, a newline and a tab
  // in turn.
  const std::string config = "--p.x-filename=" + dir.File("a") +
                             " --p.flag\n--p.y-filename=" + dir.File("b") +
                             " --p.z-filename=" + dir.File("c") +
                             "\t--p.w-filename=" + dir.File("a") + " --p.n=3";
  for (bool binary : {false, true}) {
    const std::string res = dir.File(binary ? "r.bin" : "r.txt");
    PackPipelineResource(binary, res, config);
    Input input(res);
    EXPECT_EQ(input.binary, binary);
    std::istream* is = &input.Stream();
    ExpectToken(binary, "<ResourceFileOffsets>", is);
    ExpectToken(binary, "<NumOffsets>", is);
    int n = 0;
    ReadBasicType<int>(binary, &n, is);
    ASSERT_EQ(n, 3);
    std::vector<int> offsets(3);
    for (int& o : offsets) ReadBasicType<int>(binary, &o, is);
    // Four options name files, but a is stored once, which leaves three entries. Stored offsets
    // count from the end of the header: 0, then 10, then 10 + 20 = 30.
    EXPECT_EQ(offsets, (std::vector<int>{0, 10, 30}));

    std::string unpacked;
    UnpackPipelineResource(res, &unpacked);
    const std::string whole = ReadAll(res);
    // The packed data is the last 10 + 20 + 30 = 60 bytes, so h is the header length. The unpacked
    // offsets count from the start of the file: h, h + 10 and h + 30.
    const std::string::size_type h = whole.size() - 60;
    const std::string nul(1, '\0');
    // Both options for a point to the same place, and every option is now followed by a single
    // space, whatever separated it before.
    EXPECT_EQ(unpacked, "--p.x-filename=" + res + nul + std::to_string(h) +
                            " --p.flag --p.y-filename=" + res + nul +
                            std::to_string(h + 10) + " --p.z-filename=" + res +
                            nul + std::to_string(h + 30) + " --p.w-filename=" +
                            res + nul + std::to_string(h) + " --p.n=3 ");
    EXPECT_EQ(whole.substr(h), std::string(10, 'a') + std::string(20, 'b') +
                                   std::string(30, 'c'));
  }
}

TEST(Resource, Refusals) {
  TempDir dir;
  EXPECT_EQ(MessageOf(ErrorOf([&] {
              PackPipelineResource(dir.File("r"), "--a=b=c");
            })),
            "Bad option in configuration string: \"--a=b=c\"; supported format "
            "is --option=value, or --option for boolean types.");
  EXPECT_EQ(MessageOf(ErrorOf([&] {
              PackPipelineResource(dir.File("r"), "--a-filename=" + dir.File("none"));
            })),
            "Fail to open resource file \"" + dir.File("none") + "\"");
  std::string config;
  // The resource name is inserted into an option string that is split at white space and at '=',
  // so a name holding either would break it. Neither file exists, which shows that the name is
  // checked before the file is opened.
  for (const std::string& name : {dir.File("a b"), dir.File("a=b")}) {
    EXPECT_NE(MessageOf(ErrorOf([&] { UnpackPipelineResource(name, &config); }))
                  .find("resource file name must not contain white space"),
              std::string::npos);
  }
}

// Each header is well formed up to one bad value. The counts are judged as soon as they are read:
// the case with 2000000000 files has no proper remainder, yet the message is about the count.
TEST(Resource, HostileHeaders) {
  TempDir dir;
  const std::string head = "<ResourceFileOffsets> <NumOffsets> ";
  // Inside a resource, a -filename option holds the index of a packed file. With one file only 0
  // is valid, so both 1 and -1 are refused. Those two cases end in "xx" so that offset 0 lies
  // inside the file and the index check is reached.
  const std::string conf = "</ResourceFileOffsets> <Configuration> <NumConfigs> ";
  struct Case {
    std::string text;
    std::string message_part;
  } cases[] = {
      {head + "-1 " + conf + "0 </Configuration> ", "bad number of packed files -1"},
      {head + "2000000000 0 ", "bad number of packed files 2000000000"},
      {head + "1 0 " + conf + "-3 </Configuration> ",
       "bad number of configuration options -3"},
      {head + "1 5 " + conf + "0 </Configuration> ",
       "offset 5 of packed file 0 lies outside the resource file."},
      {head + "1 -1 " + conf + "0 </Configuration> ",
       "offset -1 of packed file 0 lies outside"},
      {head + "1 0 " + conf + "1 --a-filename=1 </Configuration> xx",
       "names packed file 1 but the resource file holds 1."},
      {head + "1 0 " + conf + "1 --a-filename=-1 </Configuration> xx",
       "names packed file -1"},
      {head + "0 " + conf + "1 --a=1=2 </Configuration> ",
       "Bad option in configuration string: \"--a=1=2\""},
  };
  for (const Case& c : cases) {
    const std::string res = dir.File("h");
    WriteAll(res, c.text);
    std::string config;
    const std::string e = ErrorOf([&] { UnpackPipelineResource(res, &config); });
    // The part is searched for in the raw text, since some of the messages go on after it.
    EXPECT_NE(e.find(c.message_part), std::string::npos) << c.text << "\n" << e;
  }
}

}  // namespace
}  // namespace harklo
