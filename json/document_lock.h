// The lock every JsonNodeRef / JsonDocument method holds for its whole run: sets the object's
// critical section up on first use (spin count 4000) and enters it; re-entrant. Private to the
// document classes.
#pragma once

#include "json/node_ref.h"

namespace ks {

class JsonLockGuard {
 public:
  explicit JsonLockGuard(JsonNodeRef* o) : o_(o) {
    o_->SetUpLock();
    plat::EnterCriticalSection(&o_->lock_);
  }
  ~JsonLockGuard() { plat::LeaveCriticalSection(&o_->lock_); }
  JsonLockGuard(const JsonLockGuard&) = delete;
  JsonLockGuard& operator=(const JsonLockGuard&) = delete;

 private:
  JsonNodeRef* o_;
};

}  // namespace ks
