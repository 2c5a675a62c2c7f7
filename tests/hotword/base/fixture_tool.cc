// The C++ side of the cross-checks with the Python fixture toolkit.
//   fixture_tool echo IN OUT_BIN OUT_TXT  read an item file, write it back
//   fixture_tool unpack RESOURCE          print the unpacked configuration
//   fixture_tool blas IN OUT              run the BLAS-backed operations
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "matrix-wrapper.h"
#include "vector-wrapper.h"

namespace harklo {
namespace {

// One item of the echo file: a tag token and its value.
struct Item {
  // The tag, angle brackets included, decides which one of the fields below carries the value. The
  // others keep their defaults and are not written.
  std::string tag;
  bool b = false;
  int i = 0;
  float f = 0;
  std::vector<int> list;
  Matrix m;
  Vector v;
};

// Whether to parse text or binary comes from the file itself, through input.binary, and is then
// passed to every read. An unknown tag has to throw: the length of its value is not known, so the
// reader could not find the next item.
std::vector<Item> ReadItems(const std::string& name) {
  Input input(name);
  const bool binary = input.binary;
  std::istream* is = &input.Stream();
  ExpectToken(binary, "<Items>", is);
  int n = 0;
  ReadBasicType<int>(binary, &n, is);
  std::vector<Item> items(n);
  for (Item& item : items) {
    ReadToken(binary, &item.tag, is);
    if (item.tag == "<B>") ReadBasicType<bool>(binary, &item.b, is);
    else if (item.tag == "<I>") ReadBasicType<int>(binary, &item.i, is);
    else if (item.tag == "<F>") ReadBasicType<float>(binary, &item.f, is);
    else if (item.tag == "<L>") ReadIntegerVector<int>(binary, &item.list, is);
    else if (item.tag == "<M>") item.m.Read(binary, is);
    else if (item.tag == "<V>") item.v.Read(binary, is);
    else throw std::runtime_error("unknown tag " + item.tag);
  }
  // Catches a value that was read too short or too long, which would leave the stream off this
  // token.
  ExpectToken(binary, "</Items>", is);
  return items;
}

// Writes the layout ReadItems expects: opening token, count, tag and value pairs, closing token.
// The caller picks the form, whatever form the items were read from.
void WriteItems(const std::vector<Item>& items, bool binary,
                const std::string& name) {
  Output output(name, binary);
  std::ostream* os = &output.Stream();
  WriteToken(binary, "<Items>", os);
  WriteBasicType<int>(binary, static_cast<int>(items.size()), os);
  for (const Item& item : items) {
    WriteToken(binary, item.tag, os);
    if (item.tag == "<B>") WriteBasicType<bool>(binary, item.b, os);
    if (item.tag == "<I>") WriteBasicType<int>(binary, item.i, os);
    if (item.tag == "<F>") WriteBasicType<float>(binary, item.f, os);
    if (item.tag == "<L>") WriteIntegerVector<int>(binary, item.list, os);
    if (item.tag == "<M>") item.m.Write(binary, os);
    if (item.tag == "<V>") item.v.Write(binary, os);
  }
  WriteToken(binary, "</Items>", os);
}

// Runs the same set of operations on each case of the input, which may be text or binary. The
// output is always binary and carries neither a case count nor a closing token, so its reader must
// take the number of cases from the input.
void Blas(const std::string& in, const std::string& out) {
  Input input(in);
  const bool binary = input.binary;
  std::istream* is = &input.Stream();
  Output output(out, true);
  std::ostream* os = &output.Stream();
  ExpectToken(binary, "<Blas>", is);
  int n = 0;
  ReadBasicType<int>(binary, &n, is);
  WriteToken(true, "<Out>", os);
  for (int k = 0; k < n; ++k) {
    int ta = 0, tb = 0;
    float alpha = 0, beta = 0;
    Matrix A, B, C;
    Vector x, y, u, v;
    ExpectToken(binary, "<Case>", is);
    ReadBasicType<int>(binary, &ta, is);
    ReadBasicType<int>(binary, &tb, is);
    ReadBasicType<float>(binary, &alpha, is);
    ReadBasicType<float>(binary, &beta, is);
    A.Read(binary, is);
    B.Read(binary, is);
    C.Read(binary, is);
    x.Read(binary, is);
    y.Read(binary, is);
    u.Read(binary, is);
    v.Read(binary, is);
    // Any nonzero flag means transpose, not just 1.
    const MatrixTransposeType tA = ta ? kTranspose : kNoTranspose;
    const MatrixTransposeType tB = tb ? kTranspose : kNoTranspose;
    // The operations below update their object in place, so each starts from a fresh copy. That
    // keeps C, y, u and v as read for the later operations and for the dot product and norm.
    Matrix product(C);
    product.AddMatMat(alpha, A, tA, B, tB, beta);
    Vector mv(y);
    mv.AddMatVec(alpha, A, tA, x, beta);
    Matrix rank1(C);
    rank1.AddVecVec(alpha, u, v);
    Matrix rows(C);
    rows.AddVecToRows(alpha, v);
    Matrix scaled(C);
    scaled.Scale(alpha);
    Vector axpy(v);
    axpy.AddVec(alpha, v);
    Vector soft(v);
    const float log_norm = soft.ApplySoftmax();
    Vector diag(u);
    diag.AddDiagMat2(alpha, C, kNoTranspose, beta);
    // The results carry no tags, so this order is the file format: swapping two writes makes the
    // reader take one result for another.
    product.Write(true, os);
    mv.Write(true, os);
    rank1.Write(true, os);
    rows.Write(true, os);
    scaled.Write(true, os);
    axpy.Write(true, os);
    WriteBasicType<float>(true, u.DotVec(u), os);
    WriteBasicType<float>(true, v.Norm(2), os);
    soft.Write(true, os);
    WriteBasicType<float>(true, log_norm, os);
    diag.Write(true, os);
  }
}

}  // namespace
}  // namespace harklo

// Exit status is 0 on success, 1 when a mode threw, and 2 when the mode word or the number of
// arguments does not fit.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // args leaves out the program name but includes the mode word, so echo with its three files
    // makes 4.
    if (args.size() == 4 && args[0] == "echo") {
      const auto items = harklo::ReadItems(args[1]);
      harklo::WriteItems(items, true, args[2]);
      harklo::WriteItems(items, false, args[3]);
      return 0;
    }
    if (args.size() == 2 && args[0] == "unpack") {
      std::string config;
      harklo::UnpackPipelineResource(args[1], &config);
      // The unpacked text can hold NUL characters between a file name and its offset. Streaming
      // the std::string writes them too, and no newline is added.
      std::cout << config;
      return 0;
    }
    if (args.size() == 3 && args[0] == "blas") {
      harklo::Blas(args[1], args[2]);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "fixture_tool: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: fixture_tool echo|unpack|blas ...\n";
  return 2;
}
