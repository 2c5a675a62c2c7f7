// How often a text holds a part (occurrences that do not overlap): lines of
// one kind in a captured log, say.
#pragma once

#include <cstddef>
#include <string>

inline size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = 0; !part.empty() && (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}
