// Engine files: text and binary forms, tokens, basic values, integer lists,
// file names with byte offsets and the pipeline resource file.
#ifndef HOTWORD_HARKLO_IO_H_
#define HOTWORD_HARKLO_IO_H_

#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace harklo {

// A NUL character: separates a file name from a byte offset inside it.
extern const std::string global_harklo_offset_delimiter;
// The separator of the engine's comma lists.
extern const std::string global_harklo_string_delimiter;

// The byte that binary tokens are scrambled with.
constexpr unsigned char kTokenScrambleByte = 0x5c;

// A file opened for reading; a name may carry a NUL and a byte offset at
// which the engine file begins. `binary` tells the form found at its start.
class Input {
 public:
  explicit Input(const std::string& name);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::istream& Stream() { return is_; }
  void ParseFilename(const std::string& name, std::string* path,
                     std::streampos* offset) const;

 private:
  std::ifstream is_;

 public:
  bool binary;
};

// A file opened for writing; in binary form the marker is written at once.
class Output {
 public:
  Output(const std::string& name, bool binary);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::ostream& Stream() { return os_; }

 private:
  std::ofstream os_;
};

// Bytes from the read position to the end of the stream, or -1 when the
// stream cannot tell. Readers bound counts taken from a file with it.
long long StreamBytesLeft(std::istream* is);

// Whether c is a space, tab, line feed, carriage return, form feed or
// vertical tab.
bool IsWhiteSpace(int c);

// Consumes the ']' that closes a text matrix or vector, then a line feed
// right after it, or a carriage return and the character after that.
void SkipCloseBracket(std::istream* is);

void EncryptToken(std::string* token);
void CheckToken(const char* token);

void WriteToken(bool binary, const char* token, std::ostream* os);
void WriteToken(bool binary, const std::string& token, std::ostream* os);
void ReadToken(bool binary, std::string* token, std::istream* is);
void ExpectToken(bool binary, const char* token, std::istream* is);
void ExpectToken(bool binary, const std::string& token, std::istream* is);
void ExpectOneOrTwoTokens(bool binary, const std::string& first,
                          const std::string& second, std::istream* is);
int PeekToken(bool binary, std::istream* is);

template <class T>
void WriteBasicType(bool binary, T t, std::ostream* os);
template <class T>
void ReadBasicType(bool binary, T* t, std::istream* is);

template <>
void WriteBasicType<bool>(bool binary, bool b, std::ostream* os);
template <>
void ReadBasicType<bool>(bool binary, bool* b, std::istream* is);
template <>
void WriteBasicType<int>(bool binary, int i, std::ostream* os);
template <>
void ReadBasicType<int>(bool binary, int* i, std::istream* is);
template <>
void WriteBasicType<float>(bool binary, float f, std::ostream* os);
template <>
void ReadBasicType<float>(bool binary, float* f, std::istream* is);

template <class T>
void WriteIntegerVector(bool binary, const std::vector<T>& v,
                        std::ostream* os);
template <class T>
void ReadIntegerVector(bool binary, std::vector<T>* v, std::istream* is);

template <>
void WriteIntegerVector<int>(bool binary, const std::vector<int>& v,
                             std::ostream* os);
template <>
void ReadIntegerVector<int>(bool binary, std::vector<int>* v,
                            std::istream* is);

void ReadStringVector(bool binary, std::vector<std::string>* v,
                      std::istream* is);
void ReadStringVectorByLines(bool binary, std::vector<std::string>* v,
                             std::istream* is);

void UnpackPipelineResource(const std::string& resource_name,
                            std::string* config);
void PackPipelineResource(bool binary, const std::string& resource_name,
                          const std::string& config);
void PackPipelineResource(const std::string& resource_name,
                          const std::string& config);

}  // namespace harklo

#endif  // HOTWORD_HARKLO_IO_H_
