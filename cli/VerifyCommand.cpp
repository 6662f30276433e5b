#include "cli/VerifyCommand.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/CommandLine.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/FileComparer.h"
#include "cli/OpenedPackage.h"
#include "core/Errors.h"
#include "core/Md5.h"
#include "core/PackageFormat.h"
#include "core/PackageFormatError.h"
#include "core/PasswordFile.h"
#include "core/SourceFile.h"
#include "project/ProjectFile.h"

namespace tessor::cli {

const char* const VerifyCommand::kHelp =
    "Usage: tessor-pak verify PACKAGE.tedf [--project PROJECT.tpk] [--password-file FILE]\n"
    "Check a package: the header's flags, filler and item count are in range; every record\n"
    "is one complete zlib stream of exactly its compressed size that inflates, with a good\n"
    "Adler-32 checksum, to exactly its uncompressed size; the file ends with the last record.\n"
    "\n"
    "      --project P        also compare the records byte for byte, in order, with the\n"
    "                         files of project P that exist now\n"
    "      --password-file F  also check that the stored digest is the MD5 of the password\n"
    "                         in F (its bytes without one trailing LF or CR LF)\n"
    "      --help             show this help and exit\n"
    "\n"
    "Prints one line per problem, with its offset and record, then a verdict.\n"
    "Exit status: 0 everything holds, 1 the package is damaged or differs, 2 wrong arguments\n"
    "or unreadable input.\n";

namespace {

class Problems {
 public:
  Problems(std::ostream& out, const std::string& package) : m_out(out), m_package(package) {}
  void Add(const PackageProblem& problem) {
    m_out << m_package << ": " << problem.Text() << "\n";
    ++m_count;
  }
  void Add(const std::string& text) {
    m_out << m_package << ": " << text << "\n";
    ++m_count;
  }
  int Count() const noexcept { return m_count; }

 private:
  std::ostream& m_out;
  const std::string& m_package;
  int m_count = 0;
};

}  // namespace

int VerifyCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err) {
  ArgumentParser parser({{"project", 0, true}, {"password-file", 0, true}, {"help", 0, false}});
  if (const auto stop =
          ParseCommandLine(parser, args, {"verify", kHelp, "package file"}, out, err)) {
    return *stop;
  }
  const std::string& path = parser.Operands().front();

  std::optional<std::string> password;
  std::optional<std::vector<std::string>> existing;
  std::size_t projectLines = 0;
  std::optional<OpenedPackage> package;
  try {
    if (parser.Has("password-file")) {
      password = ReadPasswordFile(*parser.Value("password-file"));
    }
    if (parser.Has("project")) {
      const std::vector<std::string> lines = ReadProjectFile(*parser.Value("project"));
      projectLines = lines.size();
      existing.emplace();
      for (const std::string& line : lines) {
        if (SourceFileExists(line)) {
          existing->push_back(line);
        }
      }
    }
    package.emplace(path);
  } catch (const EPackageFormatError& failure) {
    out << path << ": " << failure.Message() << "\n"
        << "FAILED: " << path << " is damaged\n";
    return kExitProblems;
  } catch (const Exception& failure) {
    return InputFailure(err, "verify", path, failure);
  }

  const PackageReader& reader = package->Reader();
  Problems problems(out, path);
  try {
    for (const PackageProblem& problem : reader.HeaderProblems()) {
      problems.Add(problem);
    }
    if (password && Md5Of(*password) != reader.Header().digest) {
      problems.Add(PackageProblem{package::kDigestOffset,
                                  "the password digest is not the MD5 of the password file"});
    }
    const std::size_t records = reader.Records().size();
    if (existing) {
      if (static_cast<long long>(projectLines) != reader.Header().itemCount) {
        problems.Add(PackageProblem{reader.Header().length - 4,
                                    "item count " + std::to_string(reader.Header().itemCount) +
                                        ", the project has " + std::to_string(projectLines) +
                                        " lines"});
      }
      if (existing->size() != records) {
        problems.Add("the package holds " + std::to_string(records) + " records, the project has " +
                     std::to_string(existing->size()) + " files that exist now");
      }
    }
    for (std::size_t i = 0; i < records; ++i) {
      std::optional<FileComparer> comparer;
      if (existing && i < existing->size()) {
        comparer.emplace((*existing)[i]);
      }
      try {
        reader.InflateRecord(i, [&](const std::uint8_t* bytes, std::size_t count) {
          if (comparer) {
            comparer->Feed(bytes, count);
          }
        });
      } catch (const EPackageFormatError& failure) {
        problems.Add(PackageProblem{failure.Offset(), failure.Detail()});
        continue;
      }
      if (comparer) {
        if (const std::optional<std::string> difference = comparer->Finish()) {
          problems.Add(PackageProblem{reader.Records()[i].offset,
                                      "record " + std::to_string(i) + ": " + *difference});
        }
      }
    }
    if (reader.WalkProblem()) {
      problems.Add(*reader.WalkProblem());
    }
  } catch (const Exception& failure) {
    return InputFailure(err, "verify", path, failure);
  }
  if (problems.Count() > 0) {
    out << "FAILED: " << path << ": " << problems.Count() << " problem(s)\n";
    return kExitProblems;
  }
  out << "OK: " << path << ": " << reader.Records().size() << " record(s) intact"
      << (password ? ", password digest matches" : "")
      << (existing ? ", same as the project's files" : "") << "\n";
  return kExitOk;
}

}  // namespace tessor::cli
