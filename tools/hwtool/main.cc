// hwtool: engine file tools.
//   hwtool dump FILE                 print an engine file in text form
//   hwtool pack [--text] OUT CONFIG  write a resource file (CONFIG: option
//                                    tokens, or @FILE to read them)
//   hwtool unpack RESOURCE DIR       extract the packed files into DIR
//                                    (made if missing) and print the
//                                    configuration naming them
//   hwtool options PREFIX            list the options a pipeline registers
//                                    ("detectp" or "vadp")
//   hwtool enrol [--sensitivity=S] [--combine | --groups=N] [--text]
//                RESOURCE OUT REC... personal model from three or more raw
//                                    16 kHz 16-bit recordings of a word: a
//                                    template per recording, one per group
//                                    of consecutive recordings, or one
//   hwtool features RESOURCE IN OUT  write the personal detector's input
//                                    frames of a raw file: per frame the
//                                    frame id, the flags and the features,
//                                    as little-endian 32-bit values
//   hwtool detect [--sensitivity=LIST] [--frontend] [--chunk=N]
//                 RESOURCE MODELS IN   print each detection in a raw file
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dump.h"
#include "enrol.h"
#include "harklo-io.h"
#include "harklo-utils.h"
#include "pipeline-options.h"

namespace {

int Usage() {
  std::cerr << "usage: hwtool dump FILE\n"
               "       hwtool pack [--text] OUT CONFIG...|@FILE\n"
               "       hwtool unpack RESOURCE DIR\n"
               "       hwtool options detectp|vadp\n"
               "       hwtool enrol [--sensitivity=S] [--combine | --groups=N] [--text] "
               "RESOURCE OUT.pmdl REC.raw...\n"
               "       hwtool features RESOURCE IN.raw OUT\n"
               "       hwtool detect [--sensitivity=LIST] [--frontend] [--chunk=N] "
               "RESOURCE MODELS IN.raw\n";
  return 2;
}

std::string ReadFile(const std::string& path) {
  std::ifstream is(path, std::ios::binary);
  if (!is) throw std::runtime_error("cannot read " + path);
  std::ostringstream os;
  os << is.rdbuf();
  return os.str();
}

int Pack(const std::vector<std::string>& args) {
  bool binary = true;
  size_t i = 0;
  if (i < args.size() && args[i] == "--text") {
    binary = false;
    ++i;
  }
  if (i + 1 > args.size()) return Usage();
  const std::string out = args[i++];
  std::string config;
  for (; i < args.size(); ++i) {
    config += args[i][0] == '@' ? ReadFile(args[i].substr(1)) : args[i];
    config += " ";
  }
  harklo::PackPipelineResource(binary, out, config);
  return 0;
}

int Unpack(const std::string& resource, const std::string& dir) {
  // The engine's own reader checks the header and the file options first.
  std::string checked;
  harklo::UnpackPipelineResource(resource, &checked);

  harklo::Input input(resource);
  const bool binary = input.binary;
  std::istream* is = &input.Stream();
  harklo::ExpectToken(binary, "<ResourceFileOffsets>", is);
  harklo::ExpectToken(binary, "<NumOffsets>", is);
  int n = 0;
  harklo::ReadBasicType<int>(binary, &n, is);
  std::vector<int> offsets(n);
  for (int& offset : offsets) harklo::ReadBasicType<int>(binary, &offset, is);
  harklo::ExpectToken(binary, "</ResourceFileOffsets>", is);
  harklo::ExpectToken(binary, "<Configuration>", is);
  harklo::ExpectToken(binary, "<NumConfigs>", is);
  int m = 0;
  harklo::ReadBasicType<int>(binary, &m, is);
  std::vector<std::string> tokens(m);
  for (std::string& token : tokens) harklo::ReadToken(binary, &token, is);
  harklo::ExpectToken(binary, "</Configuration>", is);
  const long long header_end = static_cast<long long>(std::streamoff(is->tellg()));

  const std::string data = ReadFile(resource);
  std::error_code err;
  std::filesystem::create_directories(dir, err);
  if (err) throw std::runtime_error("cannot make " + dir + ": " + err.message());
  std::vector<std::string> paths;
  for (int k = 0; k < n; ++k) {
    const long long start = header_end + offsets[k];
    const long long end = k + 1 < n ? header_end + offsets[k + 1]
                                    : static_cast<long long>(data.size());
    if (end < start || end > static_cast<long long>(data.size())) {
      throw std::runtime_error("packed file " + std::to_string(k) +
                               " does not fit the resource file");
    }
    paths.push_back(dir + "/packed-" + std::to_string(k));
    std::ofstream os(paths.back(), std::ios::binary);
    os.write(data.data() + start, end - start);
    if (!os) throw std::runtime_error("cannot write " + paths.back());
  }
  std::vector<std::string> pieces;
  for (const std::string& token : tokens) {
    harklo::SplitStringToVector(token, "=", &pieces);
    if (pieces.size() == 2 && pieces[0].find("filename") != std::string::npos) {
      std::cout << pieces[0] << "="
                << paths[harklo::ConvertStringToIntegerOrFloat<int>(pieces[1])]
                << "\n";
    } else {
      std::cout << token << "\n";
    }
  }
  return 0;
}

int Options(const std::string& prefix) {
  if (prefix != "detectp" && prefix != "vadp") return Usage();
  std::unique_ptr<harklo::PipelineItf> pipeline = hwtool::MakePipeline(prefix);
  hwtool::OptionRecorder recorder;
  pipeline->RegisterOptions(prefix, &recorder);
  for (const auto& entry : recorder.entries()) {
    std::cout << "--" << entry.name << "\t"
              << hwtool::OptionTypeName(entry.info.type) << "\t"
              << entry.info.default_value << "\t" << entry.info.doc << "\n";
  }
  return 0;
}

// Splits leading "--name=value" / "--name" flags off args.
std::vector<std::string> TakeFlags(std::vector<std::string>* args) {
  std::vector<std::string> flags;
  while (!args->empty() && args->front().rfind("--", 0) == 0) {
    flags.push_back(args->front());
    args->erase(args->begin());
  }
  return flags;
}

std::string FlagValue(const std::string& flag, const std::string& name) {
  return flag.rfind(name + "=", 0) == 0 ? flag.substr(name.size() + 1) : "";
}

int Enrol(std::vector<std::string> args) {
  hwtool::EnrolOptions options;
  for (const std::string& flag : TakeFlags(&args)) {
    if (flag == "--combine") {
      options.combine = true;
    } else if (flag == "--text") {
      options.binary = false;
    } else if (!FlagValue(flag, "--sensitivity").empty()) {
      options.sensitivity = std::stof(FlagValue(flag, "--sensitivity"));
    } else if (!FlagValue(flag, "--groups").empty()) {
      options.groups = std::stoi(FlagValue(flag, "--groups"));
    } else {
      return Usage();
    }
  }
  if (args.size() < 5) return Usage();
  const std::vector<std::string> recordings(args.begin() + 2, args.end());
  hwtool::Enrol(args[0], args[1], recordings, options);
  return 0;
}

int Features(const std::vector<std::string>& args) {
  hwtool::FeaturePipeline pipeline;
  pipeline.SetResource(args[0]);
  pipeline.Init();
  harklo::Matrix features;
  std::vector<harklo::FrameInfo> info;
  pipeline.Extract(hwtool::ReadRawSamples(args[1]), &features, &info);
  std::ofstream os(args[2], std::ios::binary);
  for (int32_t r = 0; r < features.NumRows(); ++r) {
    os.write(reinterpret_cast<const char*>(&info[r].frame_id), 4);
    os.write(reinterpret_cast<const char*>(&info[r].flags), 4);
    os.write(reinterpret_cast<const char*>(features.RowData(r)),
             4 * static_cast<std::streamsize>(features.NumCols()));
  }
  if (!os) throw std::runtime_error("cannot write " + args[2]);
  return 0;
}

int Detect(std::vector<std::string> args) {
  std::string sensitivity;
  bool frontend = false;
  int chunk = 160;
  for (const std::string& flag : TakeFlags(&args)) {
    if (flag == "--frontend") {
      frontend = true;
    } else if (!FlagValue(flag, "--sensitivity").empty()) {
      sensitivity = FlagValue(flag, "--sensitivity");
    } else if (!FlagValue(flag, "--chunk").empty()) {
      chunk = std::stoi(FlagValue(flag, "--chunk"));
    } else {
      return Usage();
    }
  }
  if (args.size() != 3) return Usage();
  for (const hwtool::Detection& d : hwtool::DetectInRecording(
           args[0], args[1], sensitivity, frontend, chunk, args[2])) {
    std::printf("hotword %d at %.2f s\n", d.hotword, d.seconds);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "dump" && args.size() == 1) {
      hwtool::DumpEngineFile(args[0], &std::cout);
      return 0;
    }
    if (command == "pack") return Pack(args);
    if (command == "unpack" && args.size() == 2) return Unpack(args[0], args[1]);
    if (command == "options" && args.size() == 1) return Options(args[0]);
    if (command == "enrol") return Enrol(args);
    if (command == "detect") return Detect(args);
    if (command == "features" && args.size() == 3) return Features(args);
  } catch (const std::exception& e) {
    // Engine errors have printed their line already.
    std::cerr << "hwtool: " << command << " failed: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
