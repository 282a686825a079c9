// Critical sections on POSIX: a recursive pthread mutex placed in the record. Events: a
// handle object with a mutex, a condition variable on the monotonic clock and the state.
#include <pthread.h>

#include <ctime>
#include <new>

#include "platform/platform.h"
#include "platform/posix/handle.h"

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

namespace {

struct EventObject : posix::HandleObject {
  pthread_mutex_t mutex;
  pthread_cond_t changed;
  bool manualReset = false;
  bool set = false;
};

bool closeEvent(posix::HandleObject* self) {
  auto* e = static_cast<EventObject*>(self);
  pthread_cond_destroy(&e->changed);
  pthread_mutex_destroy(&e->mutex);
  e->magic = 0;
  delete e;
  return true;
}

EventObject* eventOf(Handle h) {
  posix::HandleObject* o = posix::handleObject(h);
  if (o == nullptr || o->kind != posix::HandleKind::kEvent) return nullptr;
  return static_cast<EventObject*>(o);
}

}  // namespace

Handle CreateEventA(bool manualReset, bool initialState) {
  auto* e = new (std::nothrow) EventObject;
  if (e == nullptr) return nullptr;
  e->kind = posix::HandleKind::kEvent;
  e->close = closeEvent;
  e->manualReset = manualReset;
  e->set = initialState;
  pthread_mutex_init(&e->mutex, nullptr);
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&e->changed, &attr);
  pthread_condattr_destroy(&attr);
  return e;
}

bool SetEvent(Handle event) {
  EventObject* e = eventOf(event);
  if (e == nullptr) return false;
  pthread_mutex_lock(&e->mutex);
  e->set = true;
  if (e->manualReset) {
    pthread_cond_broadcast(&e->changed);
  } else {
    pthread_cond_signal(&e->changed);
  }
  pthread_mutex_unlock(&e->mutex);
  return true;
}

bool ResetEvent(Handle event) {
  EventObject* e = eventOf(event);
  if (e == nullptr) return false;
  pthread_mutex_lock(&e->mutex);
  e->set = false;
  pthread_mutex_unlock(&e->mutex);
  return true;
}

uint32_t posix::waitEvent(posix::HandleObject* event, uint32_t milliseconds) {
  auto* e = static_cast<EventObject*>(event);
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += static_cast<time_t>(milliseconds / 1000);
  until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  pthread_mutex_lock(&e->mutex);
  bool timedOut = false;
  while (!e->set && !timedOut) {
    if (milliseconds == kInfinite) {
      pthread_cond_wait(&e->changed, &e->mutex);
    } else {
      timedOut = pthread_cond_timedwait(&e->changed, &e->mutex, &until) != 0 && !e->set;
    }
  }
  const bool got = e->set;
  if (got && !e->manualReset) e->set = false;
  pthread_mutex_unlock(&e->mutex);
  return got ? kWaitObject0 : kWaitTimeout;
}

}  // namespace ks::plat
