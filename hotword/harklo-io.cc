/*
 * Reads and writes the engine's files, as text or in a binary form that starts with a zero byte
 * and 'B', and bundles several files into one resource file. Writers and readers come in pairs
 * that must agree on size bytes and separators, since values are read back strictly in the order
 * written. Packing replaces file names in the option text by indexes and appends the files'
 * contents; unpacking turns each index into the resource name plus a byte offset, a form that
 * Input can open directly. Failures are raised as error messages that throw.
 */
#include "harklo-io.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

#include "harklo-debug.h"
#include "harklo-utils.h"

namespace harklo {

// The count constructor is needed because a "\0" literal would convert to an empty string. A path
// cannot contain this character, so it separates name and offset without ambiguity.
const std::string global_harklo_offset_delimiter(1, '\0');
const std::string global_harklo_string_delimiter = ",";

// An error whose prefix names `func` instead of the enclosing function.
#define HARKLO_ERR_IN(func) \
  ::harklo::HarkloLogMsg(__LINE__, __FILE__, func, ::harklo::kHarkloError, 0).stream()

// The list is fixed and does not depend on the locale. The end-of-stream value -1 does not count
// as white space, which ReadToken relies on.
bool IsWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

namespace {

// Reads one token, plain or scrambled, without the tests of ReadToken.
// `check` validates an unscrambled binary token.
void ReadTokenInternal(bool binary, std::string* token, std::istream* is,
                       bool check) {
  token->clear();
  if (binary) {
    // The position is kept so that the bytes read while looking for the marker can be given back
    // if it is absent; the token is then read as plain text.
    const std::streampos pos = is->tellg();
    const int c = is->get();
    if (c == 0 && is->peek() == 0x45) {
      is->get();
      // The scrambled token runs up to the next white space; it may be
      // empty, which the check reports.
      if (!IsWhiteSpace(is->peek())) *is >> *token;
      // Scrambling is its own inverse, so the same call restores the text.
      EncryptToken(token);
      if (check) CheckToken(token->c_str());
      return;
    }
    // Reaching the end while probing sets the fail bit, and seekg does nothing on a failed stream.
    // Only a bad bit is kept.
    if (is->eof()) is->clear(is->rdstate() & std::ios::badbit);
    is->seekg(pos);
  }
  *is >> *token;
}

// Values are stored as they lie in memory, so a file can be read only where byte order and type
// sizes are the same.
template <class T>
void WriteRaw(const T& value, std::ostream* os) {
  os->write(reinterpret_cast<const char*>(&value), sizeof(value));
}

template <class T>
void ReadRaw(T* value, std::istream* is) {
  is->read(reinterpret_cast<char*>(value), sizeof(*value));
}

}  // namespace

// Gives the bytes from the current position to the end and returns the stream to where it was. The
// result is 0 for a stream that is not good and -1 when the position cannot be told; callers skip
// their size checks on -1.
long long StreamBytesLeft(std::istream* is) {
  if (!is->good()) return 0;
  const std::streampos pos = is->tellg();
  if (pos == std::streampos(-1)) return -1;
  is->seekg(0, std::ios::end);
  const std::streampos end = is->tellg();
  // The flags are cleared first because the seek back would fail if the seek to the end had.
  is->clear();
  is->seekg(pos);
  if (end == std::streampos(-1)) return -1;
  // A position past the end (a seek beyond it) leaves nothing to read.
  return std::max<long long>(0, static_cast<long long>(end - pos));
}

// Drops the bracket, without testing that it is one, and the line break after it. From "]\r\nX" or
// "]\nX" the next character read is X.
void SkipCloseBracket(std::istream* is) {
  is->get();
  const int after = is->peek();
  if (after == '\r') {
    is->get();
    is->get();
  } else if (after == '\n') {
    is->get();
  }
}

// ---------------------------------------------------------------- files

void Input::ParseFilename(const std::string& name, std::string* path,
                          std::streampos* offset) const {
  // A name is either a bare path, reported with offset -1, or a path, a zero character and a
  // decimal offset, the form that UnpackPipelineResource writes.
  std::vector<std::string> pieces;
  SplitStringToVector(name, global_harklo_offset_delimiter, &pieces);
  if (pieces.size() == 1) {
    *path = name;
    *offset = std::streampos(-1);
    return;
  }
  if (pieces.size() == 2) {
    // The offset is converted twice and the results compared. For 3000000000 no int can equal the
    // 64-bit value, so the offset is refused rather than used truncated.
    const int small = ConvertStringToIntegerOrFloat<int>(pieces[1]);
    const unsigned long long large =
        ConvertStringToIntegerOrFloat<unsigned long long>(pieces[1]);
    if (large != static_cast<unsigned long long>(static_cast<long long>(small))) {
      HARKLO_ERR_IN("ParseFilename")
          << "Offset is too large, we only support file with size "
          << "less than 2GB. Likely there was a mismatch.";
    }
    *path = pieces[0];
    *offset = std::streampos(small);
    return;
  }
  HARKLO_ERR_IN("ParseFilename")
      << "File name contains NULL character \"" << name << "\"";
}

Input::Input(const std::string& name) : binary(false) {
  std::string path;
  std::streampos offset;
  ParseFilename(name, &path, &offset);
  // Binary mode keeps line ends untranslated, so byte offsets stay exact.
  is_.open(path.c_str(), std::ios::in | std::ios::binary);
  if (!is_.is_open()) {
    HARKLO_ERR_IN("Input") << "Fail to open input file \"" << path << "\"";
  }
  if (offset != std::streampos(-1)) {
    is_.seekg(offset);
    if (is_.fail()) {
      HARKLO_ERR_IN("Input") << "Fail to open input file \"" << path
                             << "\" at offset " << std::streamoff(offset);
    }
  }
  // Taken after the seek: a packed file carries its own marker at its own start, so the test for
  // binary form applies there and not at the start of the resource file.
  const std::streampos start = is_.tellg();
  const int c1 = is_.get();
  const int c2 = is_.get();
  if (c1 == 0 && c2 == 0x42) {
    binary = true;
  } else {
    binary = false;
    // A file of fewer than two bytes has set the fail bit by now, which would block the seek.
    // Without the marker, both bytes belong to the content and are given back.
    is_.clear();
    is_.seekg(start);
  }
}

Input::~Input() {}

Output::Output(const std::string& name, bool binary) {
  // A zero character would silently cut the path short in c_str() below, and another file would be
  // overwritten.
  if (name.find(global_harklo_offset_delimiter) != std::string::npos) {
    HARKLO_ERR_IN("Output") << "File name contains NULL character \"" << name
                            << "\"";
  }
  os_.open(name.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!os_.is_open()) {
    HARKLO_ERR_IN("Output") << "Fail to open output file \"" << name << "\"";
  }
  // This is the marker that Input looks for when it decides between text and binary.
  if (binary) {
    os_.put('\0');
    os_.put('B');
  }
  // The stream default is six significant digits, which would write 0.1234567 as 0.123457.
  if (os_.precision() < 7) os_.precision(7);
}

Output::~Output() {}

// --------------------------------------------------------------- tokens

void EncryptToken(std::string* token) {
  // Each byte is XORed with the scramble byte, except where the result would be white space, which
  // would end the token early, or zero. A skipped byte is skipped again on the way back, so for
  // tokens that hold neither white space nor zero bytes a second pass restores the original.
  for (char& ch : *token) {
    const unsigned char b = static_cast<unsigned char>(ch);
    const unsigned char x = b ^ kTokenScrambleByte;
    if (IsWhiteSpace(x) || b == kTokenScrambleByte) continue;
    ch = static_cast<char>(x);
  }
}

void CheckToken(const char* token) {
  if (*token == '\0') {
    HARKLO_ERR_IN("CheckToken") << "Token is empty.";
  }
  for (const char* p = token; *p != '\0'; ++p) {
    if (IsWhiteSpace(static_cast<unsigned char>(*p))) {
      HARKLO_ERR_IN("CheckToken") << "Token contains space: '" << token << "'";
    }
  }
}

// The binary form is a zero byte, 0x45, the scrambled text and a space. The token is checked
// before the first byte goes out, so a bad one leaves the stream untouched.
void WriteToken(bool binary, const char* token, std::ostream* os) {
  CheckToken(token);
  if (binary) {
    std::string scrambled(token);
    EncryptToken(&scrambled);
    os->put('\0');
    os->put(0x45);
    os->write(scrambled.data(), static_cast<std::streamsize>(scrambled.size()));
    os->put(' ');
  } else {
    *os << token << " ";
  }
  // Stream failures persist, so one test at the end covers all the writes above.
  if (os->fail()) {
    HARKLO_ERR_IN("WriteToken") << "Fail to write token in WriteToken().";
  }
}

void WriteToken(bool binary, const std::string& token, std::ostream* os) {
  WriteToken(binary, token.c_str(), os);
}

void ReadToken(bool binary, std::string* token, std::istream* is) {
  ReadTokenInternal(binary, token, is, true);
  if (is->fail()) {
    HARKLO_ERR_IN("ReadToken")
        << "Fail to read token in ReadToken(), position "
        << std::streamoff(is->tellg());
  }
  // At the end of the file peek gives -1, so a last token without white space after it is an error
  // too.
  const int c = is->peek();
  if (!IsWhiteSpace(c)) {
    HARKLO_ERR_IN("ReadToken")
        << "Fail to read token in ReadToken(): expected space after "
        << "token, got instead " << CharToString(static_cast<char>(c))
        << " at position " << std::streamoff(is->tellg());
  }
  // Exactly one separator is dropped. In binary form the next byte may already belong to a value
  // that merely looks like white space.
  is->get();
}

void ExpectToken(bool binary, const char* token, std::istream* is) {
  CheckToken(token);
  std::string read;
  // Reads through the internal function, so an empty scrambled token is reported as such before
  // the comparison.
  ReadTokenInternal(binary, &read, is, true);
  if (is->fail()) {
    HARKLO_ERR_IN("ExpectToken")
        << "Fail to read token in ExpectToken(), expecting token " << token;
  }
  if (read != token) {
    HARKLO_ERR_IN("ExpectToken") << "Expected token \"" << token
                                 << "\", got instead \"" << read << "\".";
  }
  // Moves past the separator, so that a binary value is read from its first byte.
  is->get();
}

void ExpectToken(bool binary, const std::string& token, std::istream* is) {
  ExpectToken(binary, token.c_str(), is);
}

// Makes the first token optional: the stream may hold both in order or the second alone. Either
// way it ends up just behind the second.
void ExpectOneOrTwoTokens(bool binary, const std::string& first,
                          const std::string& second, std::istream* is) {
  std::string read;
  ReadToken(binary, &read, is);
  if (read == first) {
    ExpectToken(binary, second, is);
  } else if (read != second) {
    HARKLO_ERR_IN("ExpectOneOrTwoTokens")
        << "Expected token \"" << first << "\" or \"" << second
        << "\", got instead \"" << read << "\".";
  }
}

// Tells the caller which token comes next without consuming it: "<Foo>" gives 'F' and "abc" gives
// 'a', while no token, or a lone "<", gives -1.
int PeekToken(bool binary, std::istream* is) {
  const std::streampos pos = is->tellg();
  std::string token;
  // Checking is off so that an empty token leads to -1 below instead of an exception.
  ReadTokenInternal(binary, &token, is, false);
  // The read may have hit the end of the stream, so the flags must go before the position can be
  // restored.
  is->clear();
  is->seekg(pos);
  if (token.size() >= 2 && token[0] == '<') {
    return static_cast<unsigned char>(token[1]);
  }
  if (token.empty() || token == "<") return -1;
  return static_cast<unsigned char>(token[0]);
}

// --------------------------------------------------------- basic values

template <>
void WriteBasicType<bool>(bool binary, bool b, std::ostream* os) {
  // Both forms use a letter and no size byte; only text adds a separator.
  os->put(b ? 'T' : 'F');
  if (!binary) os->put(' ');
  if (os->fail()) {
    HARKLO_ERR_IN("WriteBasicType<bool>")
        << "Fail to write <bool> type in WriteBasicType().";
  }
}

template <>
void ReadBasicType<bool>(bool binary, bool* b, std::istream* is) {
  // Text may have white space before the letter. In binary form the letter has to be the very next
  // byte.
  if (!binary) *is >> std::ws;
  const int c = is->peek();
  if (c == 'T') {
    *b = true;
    is->get();
  } else if (c == 'F') {
    *b = false;
    is->get();
  } else {
    HARKLO_ERR_IN("ReadBasicType<bool>")
        << "Fail to read <bool> type in ReadBasicType(), file "
        << "position is " << std::streamoff(is->tellg()) << ", next char is "
        << CharToString(static_cast<char>(c));
  }
}

template <>
void WriteBasicType<int>(bool binary, int i, std::ostream* os) {
  if (binary) {
    // A size byte precedes the raw value so that the reader can refuse another width. On a
    // little-endian machine with 4-byte int, 5 is stored as 04 05 00 00 00.
    os->put(static_cast<char>(sizeof(i)));
    WriteRaw(i, os);
  } else {
    *os << i << " ";
  }
  if (os->fail()) {
    HARKLO_ERR_IN("WriteBasicType")
        << "Fail to write integer type in WriteBasicType().";
  }
}

template <>
void ReadBasicType<int>(bool binary, int* i, std::istream* is) {
  if (binary) {
    // The end of the stream is tested apart from a wrong size, so that a truncated file gets its
    // own message.
    const int len = is->get();
    if (len == std::char_traits<char>::eof()) {
      HARKLO_ERR_IN("ReadBasicType")
          << "Fail to read integer type in ReadBasicType(): "
          << "encountered end of stream.";
    }
    if (len != static_cast<int>(sizeof(*i))) {
      HARKLO_ERR_IN("ReadBasicType")
          << "Fail to read integer type in ReadBasicType(): "
          << "did not get expected integer type, " << len << " vs. "
          << sizeof(*i);
    }
    ReadRaw(i, is);
  } else {
    *is >> *i;
  }
  if (is->fail()) {
    HARKLO_ERR_IN("ReadBasicType")
        << "Fail to read integer type in ReadBasicType(), file "
        << "position is " << std::streamoff(is->tellg()) << ", next char is "
        << CharToString(static_cast<char>(is->peek()));
  }
}

template <>
void WriteBasicType<float>(bool binary, float f, std::ostream* os) {
  if (binary) {
    // With 4-byte int and float the size byte is the same, so it cannot tell the two apart; reads
    // must follow the order of the writes.
    os->put(static_cast<char>(sizeof(f)));
    WriteRaw(f, os);
  } else {
    *os << f << " ";
  }
  if (os->fail()) {
    HARKLO_ERR_IN("WriteBasicType<float>")
        << "Fail to write <float> type in WriteBasicType().";
  }
}

template <>
void ReadBasicType<float>(bool binary, float* f, std::istream* is) {
  if (binary) {
    // The size byte is only peeked at, so the position in the error message is that of the byte
    // itself.
    const int len = is->peek();
    if (len != static_cast<int>(sizeof(*f))) {
      HARKLO_ERR_IN("ReadBasicType<float>")
          << "Fail to read <float> type in ReadBasicType(): expected "
          << "float, got instead " << len << " at position "
          << std::streamoff(is->tellg());
    }
    is->get();
    ReadRaw(f, is);
  } else {
    *is >> *f;
  }
  if (is->fail()) {
    HARKLO_ERR_IN("ReadBasicType<float>")
        << "Fail to read <float> type in ReadBasicType(), file "
        << "position is " << std::streamoff(is->tellg());
  }
}

// -------------------------------------------------------- integer lists

template <>
void WriteIntegerVector<int>(bool binary, const std::vector<int>& v,
                             std::ostream* os) {
  // Binary form has one size byte for the elements, a 32-bit count and the raw values: {3, 7}
  // takes 1 + 4 + 8 = 13 bytes. As text it is "[ 3 7 ]" and a line break.
  if (binary) {
    os->put(static_cast<char>(sizeof(int)));
    const int32_t count = static_cast<int32_t>(v.size());
    WriteRaw(count, os);
    if (!v.empty()) {
      os->write(reinterpret_cast<const char*>(v.data()),
                static_cast<std::streamsize>(v.size() * sizeof(int)));
    }
  } else {
    *os << "[ ";
    for (int x : v) *os << x << " ";
    *os << "]\n";
  }
  if (os->fail()) {
    HARKLO_ERR_IN("WriteIntegerVector")
        << "Fail to write integer vector in WriteIntegerVector().";
  }
}

template <>
void ReadIntegerVector<int>(bool binary, std::vector<int>* v,
                            std::istream* is) {
  if (binary) {
    const int len = is->peek();
    if (len != static_cast<int>(sizeof(int))) {
      HARKLO_ERR_IN("ReadIntegerVector")
          << "Fail to read integer type in ReadIntegerVecotr(): "
          << "expecting type of size " << sizeof(int) << ", got instead "
          << len;
    }
    is->get();
    int32_t count = 0;
    ReadRaw(&count, is);
    if (is->fail() || count < 0) {
      HARKLO_ERR_IN("ReadIntegerVector")
          << "Fail to read integer type in ReadIntegerVector(): "
          << "expecting vector size, got " << count;
    }
    // The count is tested against the file before it sizes anything: a count of 1000 with 100
    // bytes left would need 4000 and is refused. A stream that cannot tell its length skips this
    // test, and the read below reports the shortfall.
    const long long left = StreamBytesLeft(is);
    if (left >= 0 && static_cast<long long>(count) * 4 > left) {
      HARKLO_ERR_IN("ReadIntegerVector")
          << "ReadIntegerVector: a list of " << count
          << " integers does not fit the " << left
          << " bytes left in the file.";
    }
    v->resize(static_cast<size_t>(count));
    if (count > 0) {
      is->read(reinterpret_cast<char*>(v->data()),
               static_cast<std::streamsize>(count) * 4);
    }
    if (is->fail()) {
      HARKLO_ERR_IN("ReadIntegerVector") << "Fail to ReadIntegerVector.";
    }
  } else {
    ExpectToken(binary, "[", is);
    // Numbers gather in a local list that is swapped in at the end, so a malformed number leaves
    // the caller's list as it was.
    std::vector<int> values;
    *is >> std::ws;
    // At the end of the file peek gives -1, so the loop is entered, the extraction fails and the
    // error ends it; a missing bracket cannot make it run forever.
    while (is->peek() != ']') {
      int x = 0;
      *is >> x;
      if (is->fail()) {
        HARKLO_ERR_IN("ReadIntegerVector") << "Fail to ReadIntegerVector.";
      }
      values.push_back(x);
      *is >> std::ws;
    }
    is->get();
    v->swap(values);
  }
}

// ------------------------------------------------------- lists of words

void ReadStringVector(bool binary, std::vector<std::string>* v,
                      std::istream* is) {
  if (binary) {
    HARKLO_ERR_IN("ReadStringVector")
        << "ReadStringVector: binary mode has not been implemented.";
  }
  v->clear();
  std::string line;
  std::vector<std::string> words;
  while (std::getline(*is, line)) {
    // Words of all lines go into one flat list; line boundaries are lost.
    SplitStringToVector(line, global_harklo_whitespace_set, &words);
    v->insert(v->end(), words.begin(), words.end());
  }
}

void ReadStringVectorByLines(bool binary, std::vector<std::string>* v,
                             std::istream* is) {
  if (binary) {
    HARKLO_ERR_IN("ReadStringVectorByLines")
        << "ReadStringVector: binary mode has not been implemented.";
  }
  v->clear();
  std::string line;
  while (std::getline(*is, line)) {
    Trim(&line);
    // A blank line still adds an entry, so an entry's index equals its line number counted from
    // zero.
    v->push_back(line);
  }
}

// -------------------------------------------------------- resource file

namespace {

const char kBadOptionText[] =
    "; supported format is --option=value, or --option for boolean types.";
const char kTooLargeText[] =
    "Resource file is too large, we only support file with size less than "
    "2GB.";

// Reads a count from the resource header; every item it counts takes at
// least `min_item_bytes`, so a count larger than the rest of the file can
// hold is refused before anything is sized by it.
int ReadResourceCount(bool binary, std::istream* is, const char* what,
                      int min_item_bytes) {
  int count = 0;
  ReadBasicType<int>(binary, &count, is);
  // When the length cannot be told, only a negative count is refused.
  const long long left = StreamBytesLeft(is);
  if (count < 0 ||
      (left >= 0 && static_cast<long long>(count) * min_item_bytes > left)) {
    HARKLO_ERR_IN("UnpackPipelineResource")
        << "UnpackPipelineResource: bad number of " << what << " " << count
        << " in the resource file.";
  }
  return count;
}

}  // namespace

// Checks the header of a resource file and rewrites its options for direct use. If the header ends
// at byte 200 and the offsets are 0 and 50, a filename option with value 1 becomes the resource
// name, a zero character and 250.
void UnpackPipelineResource(const std::string& resource_name,
                            std::string* config) {
  // The name is written into option tokens, which are split at white
  // space and at '='; a name holding either could not be read back.
  if (resource_name.find_first_of(global_harklo_whitespace_set + "=") !=
      std::string::npos) {
    HARKLO_ERR_IN("UnpackPipelineResource")
        << "UnpackPipelineResource: resource file name must not contain "
        << "white space or \"=\": \"" << resource_name << "\"";
  }
  Input input(resource_name);
  const bool binary = input.binary;
  std::istream* is = &input.Stream();

  ExpectToken(binary, "<ResourceFileOffsets>", is);
  ExpectToken(binary, "<NumOffsets>", is);
  // A binary offset takes a size byte and four more; a text offset takes at least a digit and a
  // separator.
  const int num_offsets =
      ReadResourceCount(binary, is, "packed files", binary ? 5 : 2);
  std::vector<int> offsets(static_cast<size_t>(num_offsets));
  for (int k = 0; k < num_offsets; ++k) {
    ReadBasicType<int>(binary, &offsets[k], is);
  }
  ExpectToken(binary, "</ResourceFileOffsets>", is);
  ExpectToken(binary, "<Configuration>", is);
  ExpectToken(binary, "<NumConfigs>", is);
  // An option needs at least one character and the separator after it.
  const int num_configs =
      ReadResourceCount(binary, is, "configuration options", 2);
  std::vector<std::string> tokens(static_cast<size_t>(num_configs));
  for (int m = 0; m < num_configs; ++m) {
    ReadToken(binary, &tokens[m], is);
  }
  ExpectToken(binary, "</Configuration>", is);

  // The last ExpectToken has consumed its separator, so this is the first byte of packed content,
  // from which the stored offsets count.
  const long long header_end = static_cast<long long>(std::streamoff(is->tellg()));
  if (header_end < 0 || header_end > INT_MAX) {
    HARKLO_ERR_IN("UnpackPipelineResource") << kTooLargeText;
  }
  const long long left = StreamBytesLeft(is);
  for (int k = 0; k < num_offsets; ++k) {
    // The sum is formed in 64 bits because two large ints could overflow. An offset equal to the
    // bytes left is accepted, as an empty file packed last starts exactly at the end.
    const long long start = header_end + offsets[k];
    if (offsets[k] < 0 || start > INT_MAX || (left >= 0 && offsets[k] > left)) {
      HARKLO_ERR_IN("UnpackPipelineResource")
          << "UnpackPipelineResource: offset " << offsets[k]
          << " of packed file " << k << " lies outside the resource file.";
    }
  }

  // The caller's string is cleared only after the header and its offsets have passed their checks.
  config->clear();
  std::vector<std::string> pieces;
  for (const std::string& token : tokens) {
    SplitStringToVector(token, "=", &pieces);
    if (pieces.size() > 2) {
      HARKLO_ERR_IN("UnpackPipelineResource")
          << "Bad option in configuration string: \"" << token << "\""
          << kBadOptionText;
    }
    // Any option whose name contains "filename" is taken to hold an index; all others, including
    // those without a value, are copied as they are.
    if (pieces.size() == 2 && pieces[0].find("filename") != std::string::npos) {
      const int k = ConvertStringToIntegerOrFloat<int>(pieces[1]);
      if (k < 0 || k >= num_offsets) {
        HARKLO_ERR_IN("UnpackPipelineResource")
            << "UnpackPipelineResource: option \"" << token
            << "\" names packed file " << k << " but the resource file holds "
            << num_offsets << ".";
      }
      config->append(pieces[0]);
      config->append("=");
      config->append(resource_name);
      // The result now contains a zero character, so it must be handled as a std::string with its
      // length and not as a C string.
      config->append(global_harklo_offset_delimiter);
      config->append(std::to_string(header_end + offsets[k]));
    } else {
      config->append(token);
    }
    config->append(" ");
  }
}

// Writes the header with offsets and rewritten options, then the files' bytes. A path used by
// several options is stored once: options naming a, b and a again get the indexes 0, 1 and 0.
void PackPipelineResource(bool binary, const std::string& resource_name,
                          const std::string& config) {
  std::vector<std::string> tokens;
  SplitStringToVector(config, global_harklo_whitespace_set, &tokens);
  std::vector<std::string> paths;
  std::map<std::string, int> index_of;
  std::vector<std::string> pieces;
  for (std::string& token : tokens) {
    SplitStringToVector(token, "=", &pieces);
    // Options without a value name no file and stay as they are.
    if (pieces.size() == 1) continue;
    if (pieces.size() != 2) {
      HARKLO_ERR_IN("PackPipelineResource")
          << "Bad option in configuration string: \"" << token << "\""
          << kBadOptionText;
    }
    if (pieces[0].find("filename") == std::string::npos) continue;
    auto it = index_of.find(pieces[1]);
    int index;
    if (it == index_of.end()) {
      index = static_cast<int>(paths.size());
      index_of[pieces[1]] = index;
      paths.push_back(pieces[1]);
    } else {
      index = it->second;
    }
    // Changes the token in the list, which is what goes into the header later.
    token = pieces[0] + "=" + std::to_string(index);
  }

  // Opening truncates an existing file, so this waits until the options have been parsed without
  // error.
  Output output(resource_name, binary);
  std::ostream* os = &output.Stream();
  WriteToken(binary, "<ResourceFileOffsets>", os);
  WriteToken(binary, "<NumOffsets>", os);
  WriteBasicType<int>(binary, static_cast<int>(paths.size()), os);
  long long total = 0;
  for (const std::string& path : paths) {
    // Written before this file's size is added, so each offset is the sum of the sizes before it:
    // sizes 100 and 50 give offsets 0 and 100.
    WriteBasicType<int>(binary, static_cast<int>(total), os);
    std::ifstream file(path.c_str(), std::ios::in | std::ios::binary | std::ios::ate);
    if (!file.is_open()) {
      HARKLO_ERR_IN("PackPipelineResource")
          << "Fail to open resource file \"" << path << "\"";
    }
    // The file was opened at its end, so the position is its size.
    const long long size = static_cast<long long>(std::streamoff(file.tellg()));
    total += size;
    if (size < 0 || size > INT_MAX || total > INT_MAX) {
      HARKLO_ERR_IN("PackPipelineResource") << kTooLargeText;
    }
  }
  WriteToken(binary, "</ResourceFileOffsets>", os);
  WriteToken(binary, "<Configuration>", os);
  WriteToken(binary, "<NumConfigs>", os);
  WriteBasicType<int>(binary, static_cast<int>(tokens.size()), os);
  for (const std::string& token : tokens) WriteToken(binary, token, os);
  WriteToken(binary, "</Configuration>", os);
  // Only now is the header's length known. Header and contents together must stay within an int,
  // the limit that unpacking applies to absolute positions.
  const long long header_end = static_cast<long long>(std::streamoff(os->tellp()));
  if (header_end + total > INT_MAX) {
    HARKLO_ERR_IN("PackPipelineResource") << kTooLargeText;
  }
  // The contents must follow in the order of the paths, without gaps, because the offsets written
  // above assume it.
  for (const std::string& path : paths) {
    std::ifstream file(path.c_str(), std::ios::in | std::ios::binary);
    if (!file.is_open()) {
      HARKLO_ERR_IN("PackPipelineResource")
          << "Fail to open resource file \"" << path << "\"";
    }
    char buf[65536];
    // The last, partly filled read reports failure but still delivers bytes, so the count is
    // tested too; the following read delivers none and ends the loop.
    while (file.read(buf, sizeof(buf)) || file.gcount() > 0) {
      os->write(buf, file.gcount());
    }
  }
  if (os->fail()) {
    HARKLO_ERR_IN("PackPipelineResource")
        << "PackPipelineResource: fail to write resource file \""
        << resource_name << "\"";
  }
}

void PackPipelineResource(const std::string& resource_name,
                          const std::string& config) {
  // Without an explicit choice the header is written in binary form.
  PackPipelineResource(true, resource_name, config);
}

}  // namespace harklo
