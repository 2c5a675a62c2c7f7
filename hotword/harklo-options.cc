/*
 * Keeps a map from normalised option names to pointers at registered variables and writes parsed
 * text straight through those pointers. Command-line arguments and config files are both checked
 * token by token, joined with spaces and handed to ReadConfigString, which does the assigning.
 * That function reads named config files before it applies its own tokens, so a value given
 * directly wins over one from a file. Registration has to come before reading, because a token
 * whose name is not in the map is reported as an error.
 */
#include "harklo-options.h"

#include <cctype>
#include <sstream>

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"

namespace harklo {

namespace {

const char kInvalidTail[] =
    "; supported format is --option=value, or --option for boolean types.";

template <class T>
std::string ValueText(const T& value) {
  std::ostringstream os;
  os << value;
  return os.str();
}

// The non-template overload wins for bool, so flags print as words; the template would stream 1 or
// 0.
std::string ValueText(const bool& value) { return value ? "true" : "false"; }

}  // namespace

// ------------------------------------------------------------ OptionInfo

OptionInfo::OptionInfo(const std::string& d, bool* v)
    : default_value(ValueText(*v)), doc(d), value(v), type(kOptionBool) {}
OptionInfo::OptionInfo(const std::string& d, int* v)
    : default_value(ValueText(*v)), doc(d), value(v), type(kOptionInt) {}
OptionInfo::OptionInfo(const std::string& d, unsigned int* v)
    : default_value(ValueText(*v)), doc(d), value(v), type(kOptionUint) {}
OptionInfo::OptionInfo(const std::string& d, float* v)
    : default_value(ValueText(*v)), doc(d), value(v), type(kOptionFloat) {}
OptionInfo::OptionInfo(const std::string& d, std::string* v)
    : default_value(*v), doc(d), value(v), type(kOptionString) {}

// Empty text counts as true for a bool because ParseOneOption yields an empty value for a bare
// --name. The cast in each case relies on type having been set by the constructor that took the
// matching pointer.
void OptionInfo::SetValue(const std::string& text) {
  switch (type) {
    case kOptionBool:
      *static_cast<bool*>(value) = text.empty() || ConvertStringToBoolean(text);
      break;
    case kOptionInt:
      *static_cast<int*>(value) = ConvertStringToIntegerOrFloat<int>(text);
      break;
    case kOptionUint:
      *static_cast<unsigned int*>(value) =
          ConvertStringToIntegerOrFloat<unsigned int>(text);
      break;
    case kOptionFloat:
      *static_cast<float*>(value) = ConvertStringToIntegerOrFloat<float>(text);
      break;
    case kOptionString:
      *static_cast<std::string*>(value) = text;
      break;
    default:
      HARKLO_ERR << "PointerType is not defined.";
  }
}

namespace {

// "doc (type, <word> = value)" for both help texts.
std::string HelpText(const OptionInfo& info, const char* word,
                     const std::string* shown) {
  std::ostringstream os;
  os << info.doc;
  switch (info.type) {
    case kOptionBool:
      os << " (bool, " << word << " = "
         << (shown ? *shown : ValueText(*static_cast<bool*>(info.value)))
         << ")";
      break;
    case kOptionInt:
      os << " (int32, " << word << " = "
         << (shown ? *shown : ValueText(*static_cast<int*>(info.value)))
         << ")";
      break;
    case kOptionUint:
      os << " (uint32, " << word << " = "
         << (shown ? *shown
                   : ValueText(*static_cast<unsigned int*>(info.value)))
         << ")";
      break;
    case kOptionFloat:
      os << " (float, " << word << " = "
         << (shown ? *shown : ValueText(*static_cast<float*>(info.value)))
         << ")";
      break;
    case kOptionString:
      os << " (string, " << word << " = \""
         << (shown ? *shown : *static_cast<std::string*>(info.value))
         << "\")";
      break;
    default:
      ::harklo::HarkloLogMsg(__LINE__, __FILE__, "HelpText", kHarkloError, 0)
              .stream()
          << "PointerType is not defined.";
  }
  return os.str();
}

}  // namespace

std::string OptionInfo::GetActualMessage() const {
  return HelpText(*this, "current", nullptr);
}

// Uses the text saved at registration, which stays the same after the variable is overwritten.
std::string OptionInfo::GetDefaultMessage() const {
  return HelpText(*this, "default", &default_value);
}

// ---------------------------------------------------------- ParseOptions

std::string FullOptionName(const std::string& prefix, const std::string& name) {
  std::string full = prefix.empty() ? name : prefix + "." + name;
  for (char& c : full) {
    // For example, prefix "Mfcc" and name "num_bins" give "mfcc.num-bins". The unsigned char cast
    // is needed because tolower is undefined for negative values other than EOF.
    c = c == '_' ? '-'
                 : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return full;
}

// print_usage_ gets its value before Register runs, since registering saves the current value as
// the default text. The verbose option is bound to a global, so all parsers write the same level.
ParseOptions::ParseOptions(const std::string& usage)
    : print_usage_(false), usage_(usage) {
  Register("", "config", "Configuration file to be read.", &config_);
  Register("", "help", "If true, print usage information.", &print_usage_);
  Register("", "verbose", "Verbose level.", &global_harklo_verbose_level);
}

template <class T>
void ParseOptions::RegisterTemplate(const std::string& prefix,
                                    const std::string& name,
                                    const std::string& doc, T* value) {
  const std::string full = FullOptionName(prefix, name);
  // Checked first because emplace would silently keep the older entry and drop the new pointer.
  if (options_.count(full) != 0) {
    HARKLO_ERR << "Option --" << full
               << " has already been registered, try to use a prefix if you "
                  "have option conflicts?";
  }
  options_.emplace(full, OptionInfo(doc, value));
}

void ParseOptions::Register(const std::string& prefix, const std::string& name,
                            const std::string& doc, bool* value) {
  RegisterTemplate(prefix, name, doc, value);
}
void ParseOptions::Register(const std::string& prefix, const std::string& name,
                            const std::string& doc, int* value) {
  RegisterTemplate(prefix, name, doc, value);
}
void ParseOptions::Register(const std::string& prefix, const std::string& name,
                            const std::string& doc, unsigned int* value) {
  RegisterTemplate(prefix, name, doc, value);
}
void ParseOptions::Register(const std::string& prefix, const std::string& name,
                            const std::string& doc, float* value) {
  RegisterTemplate(prefix, name, doc, value);
}
void ParseOptions::Register(const std::string& prefix, const std::string& name,
                            const std::string& doc, std::string* value) {
  RegisterTemplate(prefix, name, doc, value);
}

void ParseOptions::Remove(const std::string& prefix, const std::string& name) {
  const std::string full = FullOptionName(prefix, name);
  if (options_.erase(full) == 0) {
    HARKLO_ERR << "Option --" << full << " has not been registered.";
  }
}

std::string ParseOptions::NormalizeOptionName(const std::string& name) const {
  return FullOptionName("", name);
}

// Accepts --name=value with a non-empty value and a single '=', or a bare --name that is
// registered as bool. With '=' present the name is not looked up here; ReadConfigString does that
// when it assigns.
bool ParseOptions::IsValidOption(const std::string& token) const {
  if (token.compare(0, 2, "--") != 0) return false;
  const std::string rest = token.substr(2);
  // Accepted tokens are later joined with spaces and split again, so a space inside one would
  // break it in two.
  if (rest.find_first_of(global_harklo_whitespace_set) != std::string::npos) {
    return false;
  }
  const std::string::size_type eq = rest.find('=');
  if (eq != std::string::npos) {
    if (eq + 1 >= rest.size()) return false;
    return rest.find('=', eq + 1) == std::string::npos;
  }
  auto it = options_.find(rest);
  return it != options_.end() && it->second.type == kOptionBool;
}

void ParseOptions::ParseOneOption(const std::string& token, std::string* name,
                                  std::string* value) const {
  // Expects a token that passed IsValidOption, so the first two characters are dashes. "--a.b=3"
  // has eq at 5: the name is the 3 characters from 2, "a.b", and the value is "3".
  const std::string::size_type eq = token.find('=');
  if (eq == std::string::npos) {
    *name = token.substr(2);
    value->clear();
  } else {
    *name = token.substr(2, eq - 2);
    *value = token.substr(eq + 1);
  }
}

void ParseOptions::ReadConfigString(const std::string& config) {
  std::vector<std::string> tokens;
  SplitStringToVector(config, global_harklo_whitespace_set, &tokens);
  std::string name, value;
  // First pass: check the tokens and load the config files in the order given. Doing this before
  // the assignments below lets the tokens of this string override what the files set.
  for (const std::string& token : tokens) {
    if (!IsValidOption(token)) {
      HARKLO_ERR << "Invalid option: " << token << kInvalidTail;
    }
    ParseOneOption(token, &name, &value);
    if (name == "config") ReadConfigFile(value);
  }
  for (const std::string& token : tokens) {
    ParseOneOption(token, &name, &value);
    if (name == "help" || name == "config") continue;
    auto it = options_.find(name);
    if (it == options_.end()) {
      HARKLO_ERR << "Undefined option: " << token;
    }
    it->second.SetValue(value);
  }
}

void ParseOptions::ReadConfigFile(const std::string& filename) {
  Input input(filename);
  if (input.binary) {
    HARKLO_ERR << "We only support config file in text format.";
  }
  std::istream& is = input.Stream();
  std::string line, accumulated;
  while (std::getline(is, line)) {
    // Everything from '#' on is dropped, even inside a value, so "--beam=8 # wide" becomes
    // "--beam=8" after trimming.
    const std::string::size_type hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    Trim(&line);
    if (line.empty()) continue;
    if (line.find_first_of(global_harklo_whitespace_set) != std::string::npos) {
      HARKLO_ERR << "Whitespace detected options, we only support one option "
                    "per line in the config file: "
                 << line;
    }
    if (!IsValidOption(line)) {
      HARKLO_ERR << "Invalid option: " << line << kInvalidTail;
    }
    // Lines starting with --config are skipped, so one config file cannot load another and the
    // recursion through ReadConfigString ends here.
    if (line.compare(0, 8, "--config") == 0) continue;
    accumulated += line + " ";
  }
  ReadConfigString(accumulated);
}

void ParseOptions::ReadArguments(int argc, const char* const* argv) {
  // Positional arguments from an earlier call are dropped, while option values set by it remain.
  arguments_.clear();
  std::string accumulated;
  // Starts at 1 because argv[0] is the program name. Options and positional arguments may be mixed
  // in any order.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, 2, "--") != 0) {
      arguments_.push_back(arg);
      continue;
    }
    if (!IsValidOption(arg)) {
      HARKLO_ERR << "Invalid option: " << arg << kInvalidTail;
    }
    accumulated += arg + " ";
  }
  ReadConfigString(accumulated);
}

std::string ParseOptions::GetArgument(int i) const {
  // Counting starts at 1, so with two arguments 1 and 2 are valid and map to indexes 0 and 1.
  if (i < 1 || i > NumArgs()) {
    HARKLO_ERR << "ParseOptions: argument " << i << " out of range 1 to "
               << NumArgs();
  }
  return arguments_[i - 1];
}

void ParseOptions::PrintUsage(bool) {}

}  // namespace harklo
