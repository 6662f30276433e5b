/*
 * Turns a caught exception of whatever type into four strings, and joins those into text for a
 * person. Both joining steps leave out what the message already contains, so nothing is told
 * twice.
 */
#include "core/base/FailureDescription.h"

#include <new>
#include <stdexcept>

#include "core/base/Errors.h"

namespace tessor {

FailureDescription DescribeFailure(const std::exception_ptr& error) {
  // Rethrowing lets the catch clauses sort by type, so error must hold an exception. Exception,
  // bad_alloc and length_error all derive from std::exception and must stay above its clause, or
  // it would take them.
  try {
    std::rethrow_exception(error);
  } catch (const Exception& failure) {
    return {failure.ClassName(), failure.Message(), SystemErrorText(failure.ErrorNumber()),
            failure.File()};
  } catch (const std::bad_alloc&) {
    return {"EOutOfMemory", kOutOfMemoryMessage, {}, {}};
  } catch (const std::length_error&) {
    return {"EOutOfMemory", kOutOfMemoryMessage, {}, {}};
  } catch (const std::exception& failure) {
    return {"Exception", failure.what(), {}, {}};
  } catch (...) {
    return {"Exception", "Unknown failure", {}, {}};
  }
}

std::string MessageWithSystemText(const std::string& message, const std::string& systemText) {
  if (systemText.empty() || message.find(systemText) != std::string::npos) {
    return message;
  }
  return message + ": " + systemText;
}

std::string MessageWithSystemText(const FailureDescription& failure) {
  return MessageWithSystemText(failure.message, failure.systemText);
}

std::string FailureInWords(const FailureDescription& failure) {
  const std::string told = MessageWithSystemText(failure);
  // Only the message is searched, as plain text.
  if (failure.file.empty() || failure.message.find(failure.file) != std::string::npos) {
    return told;
  }
  return failure.file + ": " + told;
}

}  // namespace tessor
