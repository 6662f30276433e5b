/*
 * Sorts a command line into option values and operands and answers questions about the result.
 * Parse walks the arguments once, looks each option up in the table given to the constructor and
 * files its value under the option's long name, whichever spelling was used; other arguments
 * become operands, in order. Value and the operand checks read what Parse has stored, so they are
 * of use only after it. A mistake is thrown as UsageError, and what was stored before it stays
 * stored.
 */
#include "cli/ArgumentParser.h"

#include <utility>

#include "cli/NearMiss.h"
#include "cli/UsageError.h"

namespace tessor::cli {

ArgumentParser::ArgumentParser(std::vector<OptionSpec> specs) : m_specs(std::move(specs)) {}

// A flag that was given yields an empty string, and so does "--name=" for an option with a value;
// only an option that was not given yields nullopt.
std::optional<std::string> ArgumentParser::Value(const std::string& longName) const {
  const auto found = m_values.find(longName);
  if (found == m_values.end()) {
    return std::nullopt;
  }
  return found->second;
}

const OptionSpec* ArgumentParser::FindLong(const std::string& name) const {
  for (const OptionSpec& option : m_specs) {
    if (option.longName == name) {
      return &option;
    }
  }
  return nullptr;
}

const OptionSpec* ArgumentParser::FindShort(char name) const {
  for (const OptionSpec& option : m_specs) {
    // Options without a short name hold 0 here, so the first test keeps a zero character from
    // matching them.
    if (option.shortName != 0 && option.shortName == name) {
      return &option;
    }
  }
  return nullptr;
}

std::string ArgumentParser::UnknownLongOption(const std::string& name) const {
  std::vector<std::string> known;
  for (const OptionSpec& option : m_specs) {
    known.push_back(option.longName);
  }
  const std::optional<std::string> meant = NearestName(name, known);
  return "unknown option --" + name + (meant ? "; did you mean --" + *meant + "?" : "");
}

// The long name is the key, so "-o a --output=b" is caught as one option given twice. emplace
// leaves the first value in place.
void ArgumentParser::Store(const OptionSpec& option, std::string value) {
  if (!m_values.emplace(option.longName, std::move(value)).second) {
    throw UsageError("option --" + option.longName + " given more than once");
  }
}

void ArgumentParser::Parse(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      m_operands.insert(m_operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        args.end());
      return;
    }
    if (arg.size() > 2 && arg.starts_with("--")) {
      const auto equals = arg.find('=');
      // For "--seed=7", equals is 6 and the four characters from position 2 give "seed". Without
      // "=", npos as the count takes the rest of the argument.
      const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
      const OptionSpec* option = FindLong(name);
      if (option == nullptr) {
        throw UsageError(UnknownLongOption(name));
      }
      if (!option->takesValue) {
        if (equals != std::string::npos) {
          throw UsageError("option --" + name + " takes no value");
        }
        Store(*option, {});
      } else if (equals != std::string::npos) {
        Store(*option, arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken as it stands, even when it begins with "-"; ++i keeps the
        // loop from reading it again.
        Store(*option, args[++i]);
      } else {
        throw UsageError("option --" + name + " needs a value");
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      const OptionSpec* option = FindShort(arg[1]);
      if (option == nullptr) {
        throw UsageError(std::string("unknown option -") + arg[1]);
      }
      if (!option->takesValue) {
        // Short flags cannot be joined: whatever follows the letter is taken for a value.
        if (arg.size() > 2) {
          throw UsageError(std::string("option -") + arg[1] + " takes no value");
        }
        Store(*option, {});
      } else if (arg.size() > 2) {
        // "-j8" stores "8", while "-j=8" stores "=8", since "=" has no meaning after a short name.
        Store(*option, arg.substr(2));
      } else if (i + 1 < args.size()) {
        Store(*option, args[++i]);
      } else {
        throw UsageError(std::string("option -") + arg[1] + " needs a value");
      }
      continue;
    }
    m_operands.push_back(arg);  // "-" alone is an operand, as usual
  }
}

const std::string& ArgumentParser::SingleOperand(const std::string& what) const {
  if (m_operands.size() != 1) {
    throw UsageError(m_operands.empty() ? "missing the " + what : "give exactly one " + what);
  }
  return m_operands.front();
}

void ArgumentParser::TwoOperands(const std::string& first, const std::string& second) const {
  if (m_operands.empty()) {
    throw UsageError("missing the " + first);
  }
  if (m_operands.size() == 1) {
    throw UsageError("missing the " + second);
  }
  if (m_operands.size() > 2) {
    throw UsageError("give exactly the " + first + " and the " + second);
  }
}

}  // namespace tessor::cli
