// The option registry: typed variables registered under dotted names and
// set from "--name=value" tokens.
#ifndef HOTWORD_HARKLO_OPTIONS_H_
#define HOTWORD_HARKLO_OPTIONS_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace harklo {

// Registration side of the parser: a record holding settings can offer its fields through this
// interface without knowing ParseOptions. The variable behind value has to be initialised before
// the call and must stay valid while options are read, as ParseOptions keeps the pointer and takes
// the default from it.
class OptionsItf {
 public:
  virtual void Register(const std::string& prefix, const std::string& name,
                        const std::string& doc, bool* value) = 0;
  virtual void Register(const std::string& prefix, const std::string& name,
                        const std::string& doc, int* value) = 0;
  virtual void Register(const std::string& prefix, const std::string& name,
                        const std::string& doc, unsigned int* value) = 0;
  virtual void Register(const std::string& prefix, const std::string& name,
                        const std::string& doc, float* value) = 0;
  virtual void Register(const std::string& prefix, const std::string& name,
                        const std::string& doc, std::string* value) = 0;
  virtual void Remove(const std::string& prefix, const std::string& name) = 0;
  virtual ~OptionsItf() {}
};

// Type codes of OptionInfo::type.
enum OptionType {
  kOptionBool = 2,
  kOptionInt = 4,
  kOptionUint = 8,
  kOptionFloat = 16,
  kOptionString = 32,
};

// One registered option; the variable belongs to the registering record.
struct OptionInfo {
  // The overload chosen by the pointer's type fixes the type code, so value and type agree from
  // the start.
  OptionInfo(const std::string& doc, bool* value);
  OptionInfo(const std::string& doc, int* value);
  OptionInfo(const std::string& doc, unsigned int* value);
  OptionInfo(const std::string& doc, float* value);
  OptionInfo(const std::string& doc, std::string* value);

  // Overwrites the registered variable; default_value is left alone.
  void SetValue(const std::string& value);
  std::string GetActualMessage() const;
  std::string GetDefaultMessage() const;

  // Text form of the variable at registration time, used for the default help text.
  std::string default_value;
  std::string doc;
  // Untyped and not owned; type tells which pointer cast is valid.
  void* value;
  int32_t type;
};

// Builds the normalised full name: prefix "." name, lower case, '_' -> '-'.
std::string FullOptionName(const std::string& prefix, const std::string& name);

// Order of use: register the variables, call one of the Read functions, then read the variables
// themselves. Only ReadArguments fills the positional list behind NumArgs and GetArgument.
class ParseOptions : public OptionsItf {
 public:
  explicit ParseOptions(const std::string& usage);
  ~ParseOptions() override {}

  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, bool* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, int* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, unsigned int* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, float* value) override;
  void Register(const std::string& prefix, const std::string& name,
                const std::string& doc, std::string* value) override;
  void Remove(const std::string& prefix, const std::string& name) override;

  // Takes options separated by whitespace, so a value cannot contain any.
  void ReadConfigString(const std::string& config);
  // Text files only, one option per line, with '#' starting a comment.
  void ReadConfigFile(const std::string& filename);
  void ReadArguments(int argc, const char* const* argv);
  int NumArgs() const { return static_cast<int>(arguments_.size()); }
  std::string GetArgument(int i) const;
  void PrintUsage(bool print_command_line = false);

 private:
  // Shared body of the five Register overloads, which instantiate it in the source file.
  template <class T>
  void RegisterTemplate(const std::string& prefix, const std::string& name,
                        const std::string& doc, T* value);
  std::string NormalizeOptionName(const std::string& name) const;
  bool IsValidOption(const std::string& token) const;
  void ParseOneOption(const std::string& token, std::string* name,
                      std::string* value) const;

  bool print_usage_;
  std::string config_;
  std::string usage_;
  std::vector<std::string> arguments_;
  // Keyed by the result of FullOptionName. Entries point at variables owned elsewhere or, for
  // config and help, at members of this object.
  std::unordered_map<std::string, OptionInfo> options_;
};

}  // namespace harklo

#endif  // HOTWORD_HARKLO_OPTIONS_H_
