#include "dump.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <set>
#include <sstream>
#include <vector>

#include "harklo-debug.h"
#include "harklo-io.h"
#include "matrix-wrapper.h"
#include "vector-wrapper.h"

namespace hwtool {

namespace {

using harklo::Input;

// Tags followed by one integer list; "<Indices>" by as many as follow.
const std::set<std::string> kOneListTags = {"<Kw>", "<SearchMask>",
                                            "<Context>"};
const char kManyListsTag[] = "<Indices>";

class BinaryDumper {
 public:
  BinaryDumper(std::istream* is, std::ostream* os) : is_(is), os_(os) {}

  void Run() {
    while (true) {
      const int c = is_->peek();
      if (c == std::char_traits<char>::eof()) break;
      if (c == 0) {
        const std::streampos pos = is_->tellg();
        is_->get();
        const int next = is_->get();
        if (next == 'B') {
          *os_ << "\n";
          continue;
        }
        is_->clear();
        is_->seekg(pos);
        if (next != 0x45) {
          HARKLO_ERR << "hwtool: unreadable byte 0 at position "
                     << std::streamoff(pos);
        }
        Token(pos);
      } else if (c == 4) {
        Number();
      } else if ((c == 'T' || c == 'F') && IsItemStart(Position() + 1)) {
        is_->get();
        *os_ << static_cast<char>(c) << " ";
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                 c == '\f' || c == '\v') {
        is_->get();
      } else {
        std::string word;
        *is_ >> word;
        *os_ << word << " ";
      }
    }
    *os_ << "\n";
  }

 private:
  long long Position() { return static_cast<long long>(std::streamoff(is_->tellg())); }

  // The byte at `pos` (or -1 past the end), leaving the position alone.
  int ByteAt(long long pos) {
    const std::streampos here = is_->tellg();
    is_->seekg(pos);
    const int c = is_->get();
    is_->clear();
    is_->seekg(here);
    return c;
  }

  // Whether a binary item can begin at `pos`.
  bool IsItemStart(long long pos) {
    const int c = ByteAt(pos);
    if (c == std::char_traits<char>::eof() || c == 4 || c == 'T' || c == 'F')
      return true;
    if (c == 0) {
      const int d = ByteAt(pos + 1);
      return d == 0x45 || d == 'B';
    }
    return false;
  }

  void Token(std::streampos pos) {
    std::string token;
    harklo::ReadToken(true, &token, is_);
    if (token == "FM" || token == "FV") {
      is_->seekg(pos);
      std::ostringstream text;
      text.precision(7);
      if (token == "FM") {
        harklo::Matrix m;
        m.Read(true, is_);
        m.Write(false, &text);
      } else {
        harklo::Vector v;
        v.Read(true, is_);
        v.Write(false, &text);
      }
      *os_ << text.str();
      return;
    }
    *os_ << token << " ";
    if (kOneListTags.count(token) != 0) {
      List();
    } else if (token == kManyListsTag) {
      while (is_->peek() == 4) List();
    }
    if (token.compare(0, 2, "</") == 0) *os_ << "\n";
  }

  void List() {
    std::vector<int> values;
    harklo::ReadIntegerVector<int>(true, &values, is_);
    std::ostringstream text;
    harklo::WriteIntegerVector<int>(false, values, &text);
    *os_ << text.str();
  }

  // A size byte and four bytes: shown as an integer when the bit pattern
  // is a small integer (as a float it would be denormal or NaN-like),
  // otherwise as a float.
  void Number() {
    is_->get();
    uint32_t bits = 0;
    is_->read(reinterpret_cast<char*>(&bits), 4);
    if (is_->fail()) HARKLO_ERR << "hwtool: file ends inside a number.";
    const uint32_t top = bits >> 24;
    if (top == 0 || top == 0xff) {
      int32_t i;
      std::memcpy(&i, &bits, 4);
      *os_ << i << " ";
    } else {
      float f;
      std::memcpy(&f, &bits, 4);
      std::ostringstream text;
      text.precision(7);
      text << f;
      *os_ << text.str() << " ";
    }
  }

  std::istream* is_;
  std::ostream* os_;
};

}  // namespace

void DumpEngineFile(const std::string& name, std::ostream* os) {
  Input input(name);
  std::istream* is = &input.Stream();
  if (!input.binary) {
    if (is->peek() != std::char_traits<char>::eof()) *os << is->rdbuf();
    return;
  }
  BinaryDumper(is, os).Run();
}

}  // namespace hwtool
