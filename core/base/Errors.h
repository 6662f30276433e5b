#pragma once

#include <string>

#include "core/base/Exception.h"

// The catalogue of failures. The family mirrors how the failures relate: every file and stream
// failure is an EStreamError, and running out of list room is a kind of running out of memory.
namespace tessor {

#define TESSOR_DECLARE_ERROR(Name, Base)                              \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

TESSOR_DECLARE_ERROR(EStreamError, Exception);
TESSOR_DECLARE_ERROR(EFCreateError, EStreamError);
TESSOR_DECLARE_ERROR(EFOpenError, EStreamError);
TESSOR_DECLARE_ERROR(EReadError, EStreamError);
TESSOR_DECLARE_ERROR(EWriteError, EStreamError);
TESSOR_DECLARE_ERROR(EOutOfMemory, Exception);
TESSOR_DECLARE_ERROR(EOutOfResources, EOutOfMemory);
TESSOR_DECLARE_ERROR(EStringListError, Exception);
TESSOR_DECLARE_ERROR(EListError, Exception);

#undef TESSOR_DECLARE_ERROR

inline constexpr const char* kOutOfMemoryMessage = "Out of memory";
inline constexpr const char* kStreamGrowthMessage = "Out of memory while expanding memory stream";
inline constexpr const char* kStreamReadMessage = "Stream read error";
inline constexpr const char* kStreamWriteMessage = "Stream write error";
inline constexpr const char* kInsertLineMessage = "Unable to insert a line";

// "Cannot create file "<full path>". <system text>" for the errno that the create reported.
EFCreateError CannotCreateFile(const std::string& path, int errorNumber);
// "Cannot create file "<full path>". <reason>", for a refusal that is ours, not the system's.
EFCreateError CannotCreateFile(const std::string& path, const std::string& reason);
// "Cannot open file "<full path>". <system text>" for the errno that the open reported.
EFOpenError CannotOpenFile(const std::string& path, int errorNumber);
// "Stream read error" for a read of file that failed with errorNumber (0: the file ended before
// the bytes it promised).
EReadError StreamReadError(int errorNumber, const std::string& file);
// "Stream write error" for a write, sync or close of file that failed with errorNumber (0: the
// system stored fewer bytes and said nothing).
EWriteError StreamWriteError(int errorNumber, const std::string& file);
// "List index out of bounds (<index>)".
std::string ListIndexOutOfBoundsMessage(long long index);

// The system's description of errorNumber, without trailing blanks, control characters and
// full stops; empty when the system has none.
std::string SystemErrorText(int errorNumber);
// Removes trailing characters of code 32 or less and trailing full stops.
std::string TrimSystemErrorText(std::string text);

}  // namespace tessor
