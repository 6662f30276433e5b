#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessor::cli {

struct OptionSpec {
  std::string longName;  // without the leading "--"
  char shortName = 0;    // 0 when there is none
  bool takesValue = false;
};

// Parses arguments in the usual style: "--name value", "--name=value", "-n value", "-nvalue",
// flags anywhere among the operands, "--" ending the options. Each option may be given once.
class ArgumentParser {
 public:
  explicit ArgumentParser(std::vector<OptionSpec> specs);

  // Throws UsageError on an unknown option (naming a known one it is a slip away from), a
  // missing value, a value given to a flag, or an option given twice.
  void Parse(const std::vector<std::string>& args);

  bool Has(const std::string& longName) const { return m_values.count(longName) != 0; }
  std::optional<std::string> Value(const std::string& longName) const;
  const std::vector<std::string>& Operands() const noexcept { return m_operands; }
  // The one operand the command takes; throws UsageError "missing the <what>" or "give exactly
  // one <what>".
  const std::string& SingleOperand(const std::string& what) const;
  // The two operands a command takes; throws UsageError "missing the <first>", "missing the
  // <second>" or "give exactly the <first> and the <second>".
  void TwoOperands(const std::string& first, const std::string& second) const;

 private:
  const OptionSpec* FindLong(const std::string& name) const;
  const OptionSpec* FindShort(char name) const;
  void Store(const OptionSpec& option, std::string value);
  // "unknown option --NAME", with the option probably meant when one is near.
  std::string UnknownLongOption(const std::string& name) const;

  std::vector<OptionSpec> m_specs;
  std::map<std::string, std::string> m_values;
  std::vector<std::string> m_operands;
};

}  // namespace tessor::cli
