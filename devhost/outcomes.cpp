#include "devhost/outcomes.h"

namespace ks {

namespace devhost {

bool hasOutcome(const Outcomes& o, Exit outcome) {
  switch (outcome) {
    case Exit::kCrashed:
      return o.crashed;
    case Exit::kTimedOut:
      return o.timedOut;
    case Exit::kHostRuleBroken:
      return o.hostRuleFaults > 0;
    case Exit::kNotRequested:
      return o.refusedCalls > 0;
    case Exit::kUnanswered:
      return o.failUnanswered && o.unansweredCalls > 0;
    case Exit::kExpectationNotMet:
      return o.failedExpectations > 0;
    default:
      return false;
  }
}

Exit exitStatus(const Outcomes& o) {
  switch (o.loadFailure) {
    case LoadFailure::kMissing:
      return Exit::kLibraryMissing;
    case LoadFailure::kNotAPlugin:
      return Exit::kNotAPlugin;
    case LoadFailure::kCannotLoad:
      return Exit::kCannotLoad;
    case LoadFailure::kNone:
      break;
  }
  for (Exit outcome : kOutcomeOrder) {
    if (hasOutcome(o, outcome)) return outcome;
  }
  return Exit::kDone;
}

}  // namespace devhost

}  // namespace ks
