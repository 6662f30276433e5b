#include "core/base/FailureDescription.h"

#include <new>
#include <stdexcept>

#include "core/base/Errors.h"

namespace tessor {

FailureDescription DescribeFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& failure) {
    return {failure.ClassName(), failure.Message()};
  } catch (const std::bad_alloc&) {
    return {"EOutOfMemory", kOutOfMemoryMessage};
  } catch (const std::length_error&) {
    return {"EOutOfMemory", kOutOfMemoryMessage};
  } catch (const std::exception& failure) {
    return {"Exception", failure.what()};
  } catch (...) {
    return {"Exception", "Unknown failure"};
  }
}

}  // namespace tessor
