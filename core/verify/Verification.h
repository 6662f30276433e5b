#pragma once

#include <cstddef>
#include <vector>

#include "core/verify/VerificationProblem.h"

namespace tessor {

// The outcome of checking one package: every problem found, in the order the file is read.
struct Verification {
  std::vector<VerificationProblem> problems;
  // The file is not a package at all (empty, another signature, cut inside the header): problems
  // holds the one reason and nothing else could be checked.
  bool notAPackage = false;
  std::size_t recordCount = 0;
  bool passwordChecked = false;
  bool projectCompared = false;
  // Stopped before its end when asked: the records after the last one checked were not read.
  bool stopped = false;

  bool Passed() const noexcept { return problems.empty() && !stopped; }
};

}  // namespace tessor
