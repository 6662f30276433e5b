#include "core/PackageBuilder.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "core/EntryCompressor.h"
#include "core/Errors.h"
#include "core/FailureDescription.h"
#include "core/Md5.h"
#include "core/MemoryStream.h"
#include "core/PackageFormat.h"
#include "core/SafeFileWriter.h"
#include "core/SourceFile.h"

namespace tessor {
namespace {

void WriteByte(SafeFileWriter& file, std::uint8_t value) {
  file.Write(&value, 1);
}

void WriteInt32(SafeFileWriter& file, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  file.Write(bytes, sizeof bytes);
}

std::uint8_t OptionFlag(bool optionOn, RandomGenerator& generator) {
  return optionOn ? package::kOptionOn
                  : static_cast<std::uint8_t>(generator.Below(package::kOptionOffDraws) + 1);
}

void WriteFiller(SafeFileWriter& file, std::size_t length, RandomGenerator& generator) {
  for (std::size_t i = 0; i < length; ++i) {
    WriteByte(file, static_cast<std::uint8_t>(generator.Below(package::kFillerByteDraws)));
  }
}

// Each field is written as soon as its value is known, and each option is read only after the
// field before it: the host may change an option between two reads.
std::int32_t WriteHeader(SafeFileWriter& file, const PathList& list, BuildHost& host,
                         RandomGenerator& generator) {
  WriteByte(file, package::kSignature);
  WriteByte(file, OptionFlag(host.UsePassword(), generator));
  const Md5Digest digest = Md5Of(host.PasswordText());
  file.Write(digest.data(), digest.size());
  WriteByte(file, OptionFlag(host.UseCryptography(), generator));
  WriteFiller(file, package::kFixedFillerLength, generator);
  const auto fillerLength = static_cast<std::uint8_t>(
      generator.Below(package::kVariableFillerDraws) + package::kMinVariableFiller);
  WriteByte(file, fillerLength);
  WriteFiller(file, fillerLength, generator);
  const std::int32_t itemCount = list.Count();
  WriteInt32(file, itemCount);
  return itemCount;
}

void WriteEntry(SafeFileWriter& file, const std::string& path) {
  MemoryStream entry;
  ReadSourceFile(path, entry);
  WriteInt32(file, static_cast<std::int32_t>(entry.Size()));
  CompressInPlace(entry);
  WriteInt32(file, static_cast<std::int32_t>(entry.Size()));
  file.Write(entry.Data(), entry.Size());
}

std::string FailureLineOf(const std::exception_ptr& error) {
  const FailureDescription failure = DescribeFailure(error);
  return FailureLine(failure.className, failure.message);
}

}  // namespace

void PackageBuilder::LetHostHandleMessages() {
  try {
    m_host.HandlePendingMessages();
  } catch (...) {
    m_host.CommandFailedDuringBuild(std::current_exception());
  }
}

BuildOutcome PackageBuilder::Run() {
  m_report.ClearReport();
  BuildOutcome outcome;
  if (m_list.Count() == 0) {
    m_report.AppendEmptyListLines();
    return outcome;
  }
  const std::optional<std::string> packagePath = m_host.ChoosePackagePath();
  if (!packagePath) {
    outcome.kind = BuildOutcome::Kind::kCancelled;
    return outcome;
  }

  try {
    m_generator.Reseed();
    {
      SafeFileWriter file(*packagePath);
      const std::int32_t itemCount = WriteHeader(file, m_list, m_host, m_generator);
      m_host.SetProgressMaximum(itemCount - 1);
      for (std::int32_t i = 0; i < itemCount; ++i) {
        if (m_host.InterruptRequested()) {
          outcome.kind = BuildOutcome::Kind::kInterrupted;
          return outcome;  // the writer drops its temporary file
        }
        const std::string path = m_list.PathAt(i);
        if (SourceFileExists(path)) {
          WriteEntry(file, path);
        } else {
          m_report.AppendLine(path);
          ++outcome.missingItems;
        }
        LetHostHandleMessages();
        m_host.SetProgress(i);
        LetHostHandleMessages();
      }
      if (m_host.InterruptRequested()) {
        outcome.kind = BuildOutcome::Kind::kInterrupted;
        return outcome;
      }
      file.Commit();
    }
    m_report.AppendLine(SummaryLine(outcome.missingItems));
    outcome.kind = BuildOutcome::Kind::kCompleted;
    if (m_host.UseAutosave()) {
      m_host.Autosave(m_host.CurrentPackagePath());
    }
  } catch (...) {
    outcome.kind = BuildOutcome::Kind::kFailed;
    outcome.failureLine = FailureLineOf(std::current_exception());
    m_report.AppendLine(outcome.failureLine);
  }
  return outcome;
}

}  // namespace tessor
