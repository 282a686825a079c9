// Documents used from several threads: each thread with documents of its own, and several
// threads calling through one shared document, whose lock serialises them. Exit code 0 when
// every check holds. Run plainly and under valgrind's helgrind and drd (race detectors); the
// argument "small" makes the runs short enough for them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "json/document.h"
#include "json/engine/json_heap.h"

namespace ks {

namespace {

int failures = 0;
#define CHECK(cond)                                                                 \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      __atomic_add_fetch(&failures, 1, __ATOMIC_RELAXED);                           \
    }                                                                               \
  } while (0)

std::string take(char* t) {
  std::string s(t ? t : "");
  textFree(t);
  return s;
}

constexpr auto& kAccounts = KS_GBK(
    R"({"QQlist":{"10001":{"收发信息":"1天2小时 收1 发2"},"10002":{"收发信息":"3分钟 收0 发0"}}})");

// A thread's own documents: load, read, write, copy between two of its documents.
void ownDocuments(int id, int rounds) {
  for (int r = 0; r < rounds; ++r) {
    JsonDocument doc;
    int32_t status = 1;
    CHECK(doc.ParseText(kAccounts, {}, &status));
    CHECK(status == 0);
    JsonTextArray names;
    CHECK(doc.GetMemberNames("QQlist", &names) == 2);
    CHECK(names.size() == 2 && std::strcmp(names[1], "10002") == 0);
    CHECK(take(doc.GetText(KS_GBK("QQlist.10001.收发信息"))) == KS_GBK("1天2小时 收1 发2"));
    CHECK(doc.SetInt("mine.id", id));
    CHECK(doc.SetInt("mine.round", r));
    JsonDocument other;
    other.LoadText("[]");
    JsonNodeRef mine = doc.GetNode("mine");
    CHECK(other.AppendCopy(nullptr, &mine));
    CHECK(other.GetInt("[0].id") == id && other.GetInt("[0].round") == r);
    JsonRefArray children;
    CHECK(doc.GetChildren("QQlist", &children) == 2);
    CHECK(take(children[0].GetName()) == "10001");
  }
}

// Threads calling through one document: each works on its own member and on one shared array.
void sharedDocument(JsonDocument* doc, int id, int rounds) {
  char base[16], n[16];
  std::snprintf(base, sizeof base, "t%d", id);
  std::snprintf(n, sizeof n, "t%d.n", id);
  for (int r = 0; r < rounds; ++r) {
    CHECK(doc->SetInt(n, r));
    CHECK(doc->GetInt(n) == r);
    JsonNodeRef item = doc->AppendNew("log", 2);
    CHECK(item.HasValue());
    JsonNodeRef tmp = doc->AddMember(base, "tmp", 6);
    CHECK(tmp.HasValue());
    CHECK(doc->RemoveMember(base, "tmp"));
    JsonTextArray names;
    CHECK(doc->GetMemberNames(nullptr, &names) >= 2);
    CHECK(!take(doc->GetJson()).empty());
    CHECK(take(doc->GetText(KS_GBK("QQlist.10002.收发信息"))) == KS_GBK("3分钟 收0 发0"));
  }
}

// Another thread holds the source's locks until the copies are made; the methods that copy from
// a source, and the references they hand out, must not wait for them (a source's lock is never
// taken: a method that took it would wait for ever, which the test's time limit catches). Then
// the source's owner writes through it again.
void sourceLockIsNotTaken() {
  JsonDocument src;
  CHECK(src.LoadText(R"({"k":[1,2],"o":{"x":1}})"));
  JsonNodeRef list = src.GetNode("k");
  JsonNodeRef obj = src.GetNode("o");
  // Events of the platform layer: the C++ library's atomic wait hung under Wine.
  plat::Handle held = plat::CreateEventA(true, false);
  plat::Handle done = plat::CreateEventA(true, false);
  std::thread holder([&] {
    plat::EnterCriticalSection(src.GetLock());
    plat::EnterCriticalSection(list.GetLock());
    plat::EnterCriticalSection(obj.GetLock());
    plat::SetEvent(held);
    plat::WaitForSingleObject(done, plat::kInfinite);
    plat::LeaveCriticalSection(obj.GetLock());
    plat::LeaveCriticalSection(list.GetLock());
    plat::LeaveCriticalSection(src.GetLock());
  });
  plat::WaitForSingleObject(held, plat::kInfinite);
  JsonDocument doc;
  CHECK(doc.LoadText("{}"));
  CHECK(doc.PutMemberCopy(nullptr, "a", &src));
  CHECK(doc.SetMemberCopy(nullptr, "b", &list));
  CHECK(doc.AppendCopy("c", &obj));
  CHECK(doc.SetItemCopy("c", 2, &list));
  CHECK(doc.SetCopy("d", &src));
  CHECK(doc.MergeMembers("e", &obj));
  CHECK(doc.AppendItems("f", &list));
  plat::SetEvent(done);
  holder.join();
  plat::CloseHandle(held);
  plat::CloseHandle(done);
  CHECK(take(doc.GetJson()) == R"({"a":{"k":[1,2],"o":{"x":1}},"b":[1,2],"c":[{"x":1},null,[1,2]],)"
                               R"("d":{"k":[1,2],"o":{"x":1}},"e":{"x":1},"f":[1,2]})");
  CHECK(src.SetInt("o.x", 2));
}

}  // namespace

int run(int argc, char** argv) {
  const bool small = argc > 1 && std::strcmp(argv[1], "small") == 0;
  const int threads = 4;
  const int rounds = small ? 20 : 400;
  createJsonHeap();
  {
    // Code page tables and the like are made once, before any thread starts.
    JsonDocument warm;
    warm.ParseText(kAccounts);
    take(warm.GetText(KS_GBK("QQlist.10001.收发信息")));
  }

  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(ownDocuments, i, rounds);
  for (std::thread& t : pool) t.join();
  pool.clear();

  sourceLockIsNotTaken();

  JsonDocument shared;
  CHECK(shared.ParseText(kAccounts));  // sets the lock up before the threads share it
  CHECK(shared.SetArray("log"));
  for (int i = 0; i < threads; ++i) pool.emplace_back(sharedDocument, &shared, i, rounds);
  for (std::thread& t : pool) t.join();
  CHECK(shared.GetCount("log") == threads * rounds);
  for (int i = 0; i < threads; ++i) {
    char n[16], tmp[16];
    std::snprintf(n, sizeof n, "t%d.n", i);
    std::snprintf(tmp, sizeof tmp, "t%d.tmp", i);
    CHECK(shared.GetInt(n) == rounds - 1);
    CHECK(!shared.Exists(tmp));
  }

  if (failures != 0) {
    std::fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  std::printf("ok: %d threads x %d rounds\n", threads, rounds);
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}
