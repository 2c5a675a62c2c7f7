// hwtool: engine file tools.
//   hwtool dump FILE                 print an engine file in text form
//   hwtool pack [--text] OUT CONFIG  write a resource file (CONFIG: option
//                                    tokens, or @FILE to read them)
//   hwtool unpack RESOURCE DIR       extract the packed files into DIR and
//                                    print the configuration naming them
//   hwtool options PREFIX            list the options a pipeline registers
//                                    ("detectp" or "vadp")
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dump.h"
#include "harklo-io.h"
#include "harklo-utils.h"
#include "pipeline-options.h"

namespace {

int Usage() {
  std::cerr << "usage: hwtool dump FILE\n"
               "       hwtool pack [--text] OUT CONFIG...|@FILE\n"
               "       hwtool unpack RESOURCE DIR\n"
               "       hwtool options detectp|vadp\n";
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
  std::string config;
  harklo::UnpackPipelineResource(resource, &config);
  std::vector<std::string> tokens;
  harklo::SplitStringToVector(config, harklo::global_harklo_whitespace_set,
                              &tokens);
  // Packed files start at the positions the file options name; each runs
  // to the next such position or to the end of the resource file.
  std::vector<long long> starts;
  const std::string marker = resource + harklo::global_harklo_offset_delimiter;
  for (const std::string& token : tokens) {
    const std::string::size_type at = token.find(marker);
    if (at == std::string::npos) continue;
    starts.push_back(std::stoll(token.substr(at + marker.size())));
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  const std::string data = ReadFile(resource);
  std::map<long long, std::string> path_of;
  for (size_t k = 0; k < starts.size(); ++k) {
    const long long end =
        k + 1 < starts.size() ? starts[k + 1] : static_cast<long long>(data.size());
    const std::string path = dir + "/packed-" + std::to_string(k);
    std::ofstream os(path, std::ios::binary);
    os.write(data.data() + starts[k], end - starts[k]);
    if (!os) throw std::runtime_error("cannot write " + path);
    path_of[starts[k]] = path;
  }
  for (const std::string& token : tokens) {
    const std::string::size_type at = token.find(marker);
    if (at == std::string::npos) {
      std::cout << token << "\n";
    } else {
      std::cout << token.substr(0, at)
                << path_of[std::stoll(token.substr(at + marker.size()))] << "\n";
    }
  }
  return 0;
}

int Options(const std::string& prefix) {
  if (prefix != "detectp" && prefix != "vadp") return Usage();
  hwtool::PipelineOptionRecords records;
  hwtool::OptionRecorder recorder;
  hwtool::RegisterPipelineOptions(prefix, prefix == "detectp", &records,
                                  &recorder);
  for (const auto& entry : recorder.entries()) {
    std::cout << "--" << entry.name << "\t"
              << hwtool::OptionTypeName(entry.info.type) << "\t"
              << entry.info.default_value << "\t" << entry.info.doc << "\n";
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
  } catch (const std::exception& e) {
    // The engine has printed its message already.
    std::cerr << "hwtool: " << command << " failed\n";
    return 1;
  }
  return Usage();
}
