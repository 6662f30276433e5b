#pragma once

#include <exception>
#include <string>

namespace tessor {

// What the user is told of a failure: the catalogue's class name and message.
struct FailureDescription {
  std::string className;
  std::string message;
  // What the system said of a failed read, write, sync or close ("No space left on device"),
  // which the catalogue's message leaves out; "" when it said nothing.
  std::string systemText;
  // The file such a failure concerned, as the failing operation was given it; "" when unknown.
  std::string file;
};

// Our exceptions as they are; a standard memory failure as EOutOfMemory "Out of memory"; any
// other standard exception as "Exception" with its text, so no failure ends in silence.
FailureDescription DescribeFailure(const std::exception_ptr& error);

// The message, then what the system said when the message does not say it already: "Stream
// write error: No space left on device", but "Cannot create file "/w/a". Is a directory" as it
// is.
std::string MessageWithSystemText(const std::string& message, const std::string& systemText);
std::string MessageWithSystemText(const FailureDescription& failure);
// The same, after the failure's file when the message does not name it: "/w/p.tedf: Stream
// write error: No space left on device", for a message a person reads without other context.
std::string FailureInWords(const FailureDescription& failure);

}  // namespace tessor
