/*
 * Small helpers for text, aligned memory and standard input, with no state beyond one constant
 * whitespace set. Trimming and config filtering share that set, so they agree on what separates
 * tokens. The const char* splitters only wrap the string forms, and ConvertStringToBoolean trims a
 * copy before comparing.
 */
#include "harklo-utils.h"

#include <sys/select.h>

#include <cstdio>
#include <cstdlib>

namespace harklo {

const std::string global_harklo_whitespace_set = " \t\n\r\f\v";

std::string Basename(const std::string& path) {
  const std::string::size_type pos = path.rfind('/');
  if (pos == std::string::npos) return path;
  return path.substr(pos);
}

std::string CharToString(const char& c) {
  char buf[20];
  const unsigned char u = static_cast<unsigned char>(c);
  // The classic locale keeps the result independent of the global one; bytes from 0x80 up are
  // shown as numbers, such as "[character 200]".
  if (u < 0x80 && std::isprint(static_cast<char>(u), std::locale::classic())) {
    std::snprintf(buf, sizeof(buf), "'%c'", c);
  } else {
    std::snprintf(buf, sizeof(buf), "[character %d]", static_cast<int>(u));
  }
  return buf;
}

void* HarkloMemalign(unsigned alignment, unsigned size) {
  void* ptr = nullptr;
  // posix_memalign needs a power-of-two alignment that is a multiple of sizeof(void*); otherwise
  // it fails and null is returned.
  if (posix_memalign(&ptr, alignment, size) != 0) return nullptr;
  return ptr;
}

void HarkloMemalignFree(void* ptr) { std::free(ptr); }

void TrimLeft(std::string* s) {
  const std::string::size_type pos =
      s->find_first_not_of(global_harklo_whitespace_set);
  if (pos == std::string::npos) {
    s->clear();
  } else {
    s->erase(0, pos);
  }
}

void TrimRight(std::string* s) {
  const std::string::size_type pos =
      s->find_last_not_of(global_harklo_whitespace_set);
  if (pos == std::string::npos) {
    s->clear();
  } else {
    s->erase(pos + 1);
  }
}

void Trim(std::string* s) {
  TrimLeft(s);
  TrimRight(s);
}

bool CheckStdinNonBlocking() {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0, &set);
  struct timeval timeout = {0, 0};
  // A zero timeout makes select return at once. The first argument is the highest descriptor plus
  // one, so 1 covers descriptor 0; end of input also counts as readable.
  return select(1, &set, nullptr, nullptr, &timeout) > 0;
}

bool ConvertStringToBoolean(const std::string& s) {
  std::string copy = s;
  Trim(&copy);
  if (copy == "true" || copy == "1") return true;
  if (copy == "false" || copy == "0") return false;
  HarkloLogMsg(__LINE__, __FILE__, "ConvertStringToBoolean", kHarkloError, 0)
          .stream()
      << "ConvertStringToBoolean: Bad value for boolean type: " << copy;
  return false;
}

void SplitStringToVector(const std::string& full, const std::string& delim,
                         std::vector<std::string>* out) {
  out->clear();
  std::string::size_type start = 0;
  while (start <= full.size()) {
    const std::string::size_type end = full.find_first_of(delim, start);
    if (end == std::string::npos) {
      if (start < full.size()) out->push_back(full.substr(start));
      break;
    }
    // Empty pieces are dropped: "a,,b" split at "," has delimiters at 1 and 2, so the empty piece
    // at 2 is skipped and "a" and "b" remain.
    if (end > start) out->push_back(full.substr(start, end - start));
    start = end + 1;
  }
}

void SplitStringToVector(const std::string& full, const char* delim,
                         std::vector<std::string>* out) {
  SplitStringToVector(full, std::string(delim), out);
}

void SplitStringToFloats(const std::string& full, const std::string& delim,
                         std::vector<float>* out) {
  SplitStringToIntegers<float>(full, delim, out);
}

void SplitStringToFloats(const std::string& full, const char* delim,
                         std::vector<float>* out) {
  SplitStringToFloats(full, std::string(delim), out);
}

void FilterConfigString(bool invert, const std::string& pattern,
                        std::string* config) {
  if (pattern.empty()) return;
  std::vector<std::string> tokens;
  SplitStringToVector(*config, global_harklo_whitespace_set, &tokens);
  config->clear();
  for (const std::string& token : tokens) {
    const bool contains = token.find(pattern) != std::string::npos;
    // With invert false, tokens containing pattern are kept; with true, the others are. Each kept
    // token is followed by a space, so a non-empty result ends with one.
    if (contains != invert) {
      config->append(token);
      config->append(" ");
    }
  }
}

}  // namespace harklo
