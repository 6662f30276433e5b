#include "core/PackageBuilder.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "core/EntryCompressor.h"
#include "core/Errors.h"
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

}  // namespace

void PackageBuilder::Run() {
  m_report.ClearReport();
  std::int32_t errorCount = 0;
  if (m_list.Count() == 0) {
    m_report.AppendEmptyListLines();
    return;
  }
  const std::optional<std::string> packagePath = m_host.ChoosePackagePath();
  if (!packagePath) {
    return;
  }

  try {
    m_generator.Reseed();
    {
      SafeFileWriter file(*packagePath);
      const std::int32_t itemCount = WriteHeader(file, m_list, m_host, m_generator);
      m_host.SetProgressMaximum(itemCount - 1);
      for (std::int32_t i = 0; i < itemCount; ++i) {
        const std::string path = m_list.PathAt(i);
        if (SourceFileExists(path)) {
          WriteEntry(file, path);
        } else {
          m_report.AppendLine(path);
          ++errorCount;
        }
        m_host.HandlePendingMessages();
        m_host.SetProgress(i);
        m_host.HandlePendingMessages();
      }
      file.Commit();
    }
    m_report.AppendLine(SummaryLine(errorCount));
    if (m_host.UseAutosave()) {
      m_host.Autosave(m_host.CurrentPackagePath());
    }
  } catch (const Exception& failure) {
    m_report.AppendLine(FailureLine(failure.ClassName(), failure.Message()));
  } catch (const std::bad_alloc&) {
    m_report.AppendLine(FailureLine("EOutOfMemory", kOutOfMemoryMessage));
  } catch (const std::exception& failure) {
    // Not one of ours; still one line, so the build never ends in silence.
    m_report.AppendLine(FailureLine("Exception", failure.what()));
  }
}

}  // namespace tessor
