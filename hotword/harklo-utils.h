// String utilities, aligned allocation and the engine's white-space set.
#ifndef HOTWORD_HARKLO_UTILS_H_
#define HOTWORD_HARKLO_UTILS_H_

#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "harklo-debug.h"

namespace harklo {

// Blank, tab, line feed, carriage return, form feed, vertical tab.
extern const std::string global_harklo_whitespace_set;

std::string Basename(const std::string& path);
std::string CharToString(const char& c);

// Matrix::Init allocates with this and Matrix::Destroy frees with the function below. The size is
// an unsigned int, so a wider byte count has to be range-checked before the call.
void* HarkloMemalign(unsigned alignment, unsigned size);
void HarkloMemalignFree(void* ptr);

void TrimLeft(std::string* s);
void TrimRight(std::string* s);
void Trim(std::string* s);

bool CheckStdinNonBlocking();

bool ConvertStringToBoolean(const std::string& s);

// Converts the whole trimmed string. An empty one yields T's zero with no message.
template <class T>
T ConvertStringToIntegerOrFloat(const std::string& s) {
  // Trim edits in place, so it gets a copy; s stays intact for the message.
  std::string copy = s;
  Trim(&copy);
  T value{};
  if (copy.empty()) return value;
  std::istringstream is(copy);
  // The classic locale keeps '.' as the decimal point whatever the global locale is.
  is.imbue(std::locale::classic());
  is >> value;
  // A number that fills the string runs into its end and sets eof. "3.5" read as an int stops at
  // the dot, so eof stays clear and the leftover is reported.
  if (!is.eof()) {
    ::harklo::HarkloLogMsg(__LINE__, __FILE__, "ConvertStringToIntegerOrFloat",
                           ::harklo::kHarkloError, 0)
            .stream()
        << "ConvertStringToIntegerOrFloat: only part of the string "
        << "can be converted to float or integer: " << s;
  }
  return value;
}

void SplitStringToVector(const std::string& full, const std::string& delim,
                         std::vector<std::string>* out);
void SplitStringToVector(const std::string& full, const char* delim,
                         std::vector<std::string>* out);

void SplitStringToFloats(const std::string& full, const std::string& delim,
                         std::vector<float>* out);
void SplitStringToFloats(const std::string& full, const char* delim,
                         std::vector<float>* out);

// Element k of out comes from piece k; earlier contents of out are dropped.
template <class T>
void SplitStringToIntegers(const std::string& full, const std::string& delim,
                           std::vector<T>* out) {
  std::vector<std::string> pieces;
  SplitStringToVector(full, delim, &pieces);
  out->clear();
  out->reserve(pieces.size());
  for (const std::string& piece : pieces) {
    out->push_back(ConvertStringToIntegerOrFloat<T>(piece));
  }
}

void FilterConfigString(bool invert, const std::string& pattern,
                        std::string* config);

}  // namespace harklo

#endif  // HOTWORD_HARKLO_UTILS_H_
