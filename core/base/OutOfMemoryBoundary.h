#pragma once

#include <new>
#include <stdexcept>

#include "core/base/Errors.h"

namespace tessor {

// Runs one operation and turns the standard library's memory failures into the catalogue's
// EOutOfMemory, so that callers only ever meet catalogue failures. Each operation that builds
// strings or vectors of outside size passes through this once, at its top.
template <typename Operation>
decltype(auto) WithOutOfMemoryAsFailure(Operation&& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  } catch (const std::length_error&) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
}

}  // namespace tessor
