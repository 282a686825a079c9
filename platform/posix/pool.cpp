// The thread pool on POSIX, our own: work and timer objects served by up to kMaxThreads
// threads of this library. A thread starts when a callback is due and none is idle; the
// threads end and are joined when the last object is closed from outside the pool, and the
// library's destructor joins any left (a running callback is waited for), so no thread of
// the pool outlives the library. One mutex guards the pool; callbacks run without it.
#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <deque>
#include <list>
#include <new>
#include <vector>

#include "platform/platform.h"

namespace ks::plat {

namespace {

constexpr size_t kMaxThreads = 4;

struct PoolObject {
  ThreadpoolCallback callback = nullptr;
  void* context = nullptr;
  bool timer = false;
  bool armed = false;   // a timer with a due time
  int64_t dueNs = 0;    // on the monotonic clock
  int running = 0;      // callbacks under way
  bool closed = false;  // freed once no callback runs or waits
};

struct Pool {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t wake{};           // for the pool's threads: work queued, a timer set, the end
  pthread_cond_t done{};           // for the waiters: a callback returned
  std::list<PoolObject*> objects;  // every object not yet freed
  std::deque<PoolObject*> queued;  // one entry per callback to run
  std::vector<pthread_t> threads;
  size_t idle = 0;
  size_t open = 0;  // objects made and not closed
  bool ending = false;
};

// Made before and freed after every other static constructor and destructor of the library
// (the priority), so the unload clean-up still finds it.
Pool* gPool = nullptr;

Pool& pool() {
  return *gPool;
}

// Whether the calling thread is one of the pool's. Under the pool's mutex. (No thread_local:
// a library's dynamic TLS costs the loader memory at each load.)
bool onPoolThread(const Pool& p) {
  const pthread_t self = pthread_self();
  return std::any_of(p.threads.begin(), p.threads.end(),
                     [&](pthread_t t) { return pthread_equal(t, self) != 0; });
}

int64_t monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Frees o when it is closed and nothing of it runs or waits. Under the pool's mutex.
void freeIfDone(Pool& p, PoolObject* o) {
  if (!o->closed || o->running > 0 || o->armed) return;
  if (std::find(p.queued.begin(), p.queued.end(), o) != p.queued.end()) return;
  p.objects.remove(o);
  delete o;
}

// Moves each timer that is due onto the queue; the earliest due time still ahead, or -1.
int64_t queueDueTimers(Pool& p) {
  const int64_t now = monotonicNs();
  int64_t next = -1;
  for (PoolObject* o : p.objects) {
    if (!o->timer || !o->armed) continue;
    if (o->dueNs <= now) {
      o->armed = false;
      p.queued.push_back(o);
    } else if (next < 0 || o->dueNs < next) {
      next = o->dueNs;
    }
  }
  return next;
}

void* poolThread(void*) {
  Pool& p = pool();
  pthread_mutex_lock(&p.mutex);
  while (!p.ending) {
    const int64_t next = queueDueTimers(p);
    if (!p.queued.empty()) {
      PoolObject* o = p.queued.front();
      p.queued.pop_front();
      o->running++;
      pthread_mutex_unlock(&p.mutex);
      o->callback(nullptr, o->context, o);
      pthread_mutex_lock(&p.mutex);
      o->running--;
      freeIfDone(p, o);
      pthread_cond_broadcast(&p.done);
      continue;
    }
    p.idle++;
    if (next < 0) {
      pthread_cond_wait(&p.wake, &p.mutex);
    } else {
      const timespec until{static_cast<time_t>(next / 1000000000),
                           static_cast<long>(next % 1000000000)};
      pthread_cond_timedwait(&p.wake, &p.mutex, &until);
    }
    p.idle--;
  }
  pthread_mutex_unlock(&p.mutex);
  return nullptr;
}

// A thread for a callback that is due, when none is idle. Under the pool's mutex.
void wakeOrStart(Pool& p) {
  if (p.idle > 0) {
    pthread_cond_signal(&p.wake);
    return;
  }
  if (p.threads.size() >= kMaxThreads) return;
  pthread_t t;
  if (pthread_create(&t, nullptr, poolThread, nullptr) == 0) p.threads.push_back(t);
}

// Ends and joins every thread of the pool; the caller is none of them.
void endThreads(Pool& p) {
  p.ending = true;
  pthread_cond_broadcast(&p.wake);
  std::vector<pthread_t> threads;
  threads.swap(p.threads);
  pthread_mutex_unlock(&p.mutex);
  for (pthread_t t : threads) pthread_join(t, nullptr);
  pthread_mutex_lock(&p.mutex);
  p.ending = false;
}

Handle create(ThreadpoolCallback callback, void* context, bool timer) {
  auto* o = new (std::nothrow) PoolObject;
  if (o == nullptr) return nullptr;
  o->callback = callback;
  o->context = context;
  o->timer = timer;
  Pool& p = pool();
  pthread_mutex_lock(&p.mutex);
  p.objects.push_back(o);
  p.open++;
  pthread_mutex_unlock(&p.mutex);
  return o;
}

void waitFor(Handle object, bool cancelPending) {
  auto* o = static_cast<PoolObject*>(object);
  Pool& p = pool();
  pthread_mutex_lock(&p.mutex);
  if (cancelPending) {
    o->armed = false;
    p.queued.erase(std::remove(p.queued.begin(), p.queued.end(), o), p.queued.end());
  }
  auto busy = [&] {
    return o->running > 0 || std::find(p.queued.begin(), p.queued.end(), o) != p.queued.end();
  };
  while (busy()) pthread_cond_wait(&p.done, &p.mutex);
  pthread_mutex_unlock(&p.mutex);
}

void close(Handle object) {
  auto* o = static_cast<PoolObject*>(object);
  Pool& p = pool();
  pthread_mutex_lock(&p.mutex);
  o->closed = true;
  p.open--;
  freeIfDone(p, o);
  if (p.open == 0 && !onPoolThread(p)) {
    // Queued callbacks of closed objects still run, as on Windows; then the threads end.
    while (!p.queued.empty() || std::any_of(p.objects.begin(), p.objects.end(),
                                            [](const PoolObject* x) { return x->running > 0; })) {
      pthread_cond_wait(&p.done, &p.mutex);
    }
    endThreads(p);
  }
  pthread_mutex_unlock(&p.mutex);
}

__attribute__((constructor(101))) void makePool() {
  gPool = new Pool;
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&gPool->wake, &attr);
  pthread_cond_init(&gPool->done, &attr);
  pthread_condattr_destroy(&attr);
}

// The library goes: no callback starts any more, a running one is waited for, every thread
// is joined, and the objects not closed are freed with the pool.
__attribute__((destructor(101))) void endPoolWithLibrary() {
  Pool& p = pool();
  pthread_mutex_lock(&p.mutex);
  p.queued.clear();
  for (PoolObject* o : p.objects) o->armed = false;
  endThreads(p);
  for (PoolObject* o : p.objects) delete o;
  p.objects.clear();
  pthread_mutex_unlock(&p.mutex);
  pthread_cond_destroy(&p.wake);
  pthread_cond_destroy(&p.done);
  delete gPool;
  gPool = nullptr;
}

}  // namespace

Handle ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  // The handle of a module already loaded, its reference given back at once: only a name.
  // The program itself is not opened by its path.
  void* module = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (module == nullptr) module = dlopen(nullptr, RTLD_LAZY);
  if (module != nullptr) dlclose(module);
  return module;
}

Handle CreateThreadpoolWork(ThreadpoolCallback callback, void* context, Handle) {
  return create(callback, context, false);
}
void SubmitThreadpoolWork(Handle work) {
  Pool& p = pool();
  pthread_mutex_lock(&p.mutex);
  p.queued.push_back(static_cast<PoolObject*>(work));
  wakeOrStart(p);
  pthread_mutex_unlock(&p.mutex);
}
void WaitForThreadpoolWorkCallbacks(Handle work, bool cancelPending) {
  waitFor(work, cancelPending);
}
void CloseThreadpoolWork(Handle work) {
  close(work);
}

Handle CreateThreadpoolTimer(ThreadpoolCallback callback, void* context, Handle) {
  return create(callback, context, true);
}
void SetThreadpoolTimer(Handle timer, int64_t delayMs) {
  auto* o = static_cast<PoolObject*>(timer);
  Pool& p = pool();
  pthread_mutex_lock(&p.mutex);
  o->armed = delayMs >= 0;
  if (o->armed) {
    o->dueNs = monotonicNs() + delayMs * 1000000;
    wakeOrStart(p);
  }
  pthread_mutex_unlock(&p.mutex);
}
void WaitForThreadpoolTimerCallbacks(Handle timer, bool cancelPending) {
  waitFor(timer, cancelPending);
}
void CloseThreadpoolTimer(Handle timer) {
  close(timer);
}

}  // namespace ks::plat
