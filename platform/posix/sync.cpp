// Critical sections on POSIX: a recursive pthread mutex placed in the record.
#include <pthread.h>

#include <new>

#include "platform/platform.h"

namespace ks::plat {
// Each call works on a mutex stored inside the caller's own record, so the record must be
// initialized before it is entered, stay at one address, and be deleted only once unlocked.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CriticalSection), "mutex fits the record");

namespace {
pthread_mutex_t* mutexOf(CriticalSection* cs) {
  return reinterpret_cast<pthread_mutex_t*>(cs->opaque);
}
}  // namespace

bool InitializeCriticalSectionAndSpinCount(CriticalSection* cs, uint32_t) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Lets the owning thread enter again without blocking on itself; after two enters, the first
  // leave still keeps other threads out.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(mutexOf(cs), &attr);
  pthread_mutexattr_destroy(&attr);
  return true;
}

void EnterCriticalSection(CriticalSection* cs) {
  pthread_mutex_lock(mutexOf(cs));
}
void LeaveCriticalSection(CriticalSection* cs) {
  pthread_mutex_unlock(mutexOf(cs));
}
void DeleteCriticalSection(CriticalSection* cs) {
  pthread_mutex_destroy(mutexOf(cs));
}

}  // namespace ks::plat
