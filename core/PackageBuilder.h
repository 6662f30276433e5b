#pragma once

#include "core/BuildHost.h"
#include "core/BuildOutcome.h"
#include "core/BuildReport.h"
#include "core/PathList.h"
#include "core/RandomGenerator.h"

namespace tessor {

// The " create pak" command: builds one package file from the list, reports missing files, a
// summary or the failure, and autosaves the list when the host asks for it.
//
// Run keeps its working state on its own stack, so the host may start another Run from
// HandlePendingMessages; that build runs whole inside this one.
class PackageBuilder {
 public:
  PackageBuilder(const PathList& list, BuildReport& report, BuildHost& host,
                 RandomGenerator& generator)
      : m_list(list), m_report(report), m_host(host), m_generator(generator) {}

  // Failures after the package path is chosen end up as one report line and a kFailed outcome;
  // failures before it (none in ordinary use) pass to the caller.
  BuildOutcome Run();

 private:
  void LetHostHandleMessages();

  const PathList& m_list;
  BuildReport& m_report;
  BuildHost& m_host;
  RandomGenerator& m_generator;
};

}  // namespace tessor
