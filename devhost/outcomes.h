// What a run came to, and the exit status that follows from it: a failed load, else the
// first outcome of kOutcomeOrder (devhost/exit_codes.h) the run has.
#pragma once

#include <string>

#include "devhost/exit_codes.h"
#include "devhost/plugin_library.h"

namespace ks {

namespace devhost {

struct Outcomes {
  LoadFailure loadFailure = LoadFailure::kNone;
  bool crashed = false;          // the plug-in crashed where no expect-crash said it would
  bool timedOut = false;         // a call into the plug-in did not return within the bound
  int hostRuleFaults = 0;        // the plug-in broke a host rule (FAULT lines)
  bool handshakeFailed = false;  // a manifest that is not JSON: no expectation counts as met
  int refusedCalls = 0;          // calls the manifest does not ask permission for
  bool failUnanswered = false;   // fail-unanswered was given
  int unansweredCalls = 0;       // calls of functions this host does not answer
  int expectations = 0;
  int failedExpectations = 0;
};

// Whether the run had the outcome (one of kOutcomeOrder).
bool hasOutcome(const Outcomes& o, Exit outcome);
// The run's exit status.
Exit exitStatus(const Outcomes& o);

}  // namespace devhost

}  // namespace ks
