#include "dump.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <set>
#include <sstream>
#include <string>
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
// Tags whose numbers (the value, or a count and the values counted) are
// integers, and tags whose number is a float. Numbers after other tags are
// told apart by their bits.
const std::set<std::string> kIntegerTags = {
    "<NumOffsets>",   "<NumConfigs>",   "<NumComponents>", "<NumTemplates>",
    "<NumKws>",       "<NumPieces>",    "<Dim>",           "<InputDim>",
    "<OutputDim>",    "<ConstComponentDim>", "<SmoothWindow>", "<SlideWindow>",
    "<SearchMethod>", "<SearchNeighbour>",   "<DurationPass>", "<FloorPass>"};
const std::set<std::string> kFloatTags = {"<Sensitivity>"};

// Writes every item on a line of its own; a matrix keeps its rows on lines
// of their own.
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
          // A packed binary file: an empty line before its items.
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
        Item(std::string(1, static_cast<char>(c)));
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                 c == '\f' || c == '\v') {
        is_->get();
      } else {
        TextItem();
      }
    }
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

  // One item in its text form, on a line of its own.
  void Item(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return;
    const size_t last = text.find_last_not_of(" \t\n");
    *os_ << text.substr(first, last - first + 1) << "\n";
  }

  // An item of a packed text file: a word, or a bracketed list, vector or
  // matrix as it stands.
  void TextItem() {
    std::string word;
    *is_ >> word;
    if (word == "[") {
      std::string body;
      std::getline(*is_, body, ']');
      word += body + "]";
    }
    Item(word);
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
      Item(text.str());
      return;
    }
    Item(token);
    if (!token.empty() && token[0] == '<') last_tag_ = token;
    if (kOneListTags.count(token) != 0) {
      List();
    } else if (token == kManyListsTag) {
      while (is_->peek() == 4) List();
    }
  }

  void List() {
    std::vector<int> values;
    harklo::ReadIntegerVector<int>(true, &values, is_);
    std::ostringstream text;
    harklo::WriteIntegerVector<int>(false, values, &text);
    Item(text.str());
  }

  // A size byte and four bytes: an integer or a float as the tag before it
  // says; after any other tag an integer when the bit pattern is a small
  // integer (as a float it would be denormal or NaN-like), otherwise a
  // float.
  void Number() {
    is_->get();
    uint32_t bits = 0;
    is_->read(reinterpret_cast<char*>(&bits), 4);
    if (is_->fail()) HARKLO_ERR << "hwtool: file ends inside a number.";
    const uint32_t top = bits >> 24;
    const bool integer =
        kIntegerTags.count(last_tag_) != 0 ||
        (kFloatTags.count(last_tag_) == 0 && (top == 0 || top == 0xff));
    if (integer) {
      int32_t i;
      std::memcpy(&i, &bits, 4);
      Item(std::to_string(i));
    } else {
      float f;
      std::memcpy(&f, &bits, 4);
      std::ostringstream text;
      text.precision(7);
      text << f;
      Item(text.str());
    }
  }

  std::istream* is_;
  std::ostream* os_;
  std::string last_tag_;  // the last token of the form <...>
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
