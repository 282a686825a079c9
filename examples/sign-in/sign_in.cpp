// SignIn: a member who writes "签到" in a group gets 10 points, once per calendar day, and the
// total; "积分" answers the total. The points live in the plug-in's store, so they are still
// there after the host restarts the plug-in.
#include <cstdint>
#include <string_view>

#include "author/author.h"
#include "author/clock.h"
#include "plugin/plugin.h"
#include "store/plugin_store.h"

namespace {

// Version 1 of the database: one row per member and group.
const ks::StoreSchema kSchema{
    u8"CREATE TABLE points(grp INTEGER NOT NULL, member INTEGER NOT NULL, "
    u8"total INTEGER NOT NULL, last_day INTEGER NOT NULL, PRIMARY KEY(grp, member))"};

constexpr int64_t kPointsPerDay = 10;
constexpr int64_t kMsPerDay = 24 * 60 * 60 * 1000;

// The member's row: its total and the day of its last sign-in (0 and -1 when it has none).
ks::StoreResult<ks::Row> pointsOf(ks::Store& store, const ks::GroupMessage& message) {
  auto rows = store.query(u8"SELECT total, last_day FROM points WHERE grp = ? AND member = ?",
                          message.group(), message.sender());
  if (!rows) return rows.error();
  if (rows->empty()) return ks::Row({int64_t{0}, int64_t{-1}});
  return (*rows)[0];
}

void signIn(const ks::GroupMessage& message, std::string_view) {
  ks::StoreResult<ks::Store*> store = ks::pluginStore();
  if (!store) {
    message.reply(u8"签到失败：积分存储打不开");
    return;
  }
  // The local calendar day: milliseconds since 1970-01-01 00:00 local time, in whole days.
  const int64_t today = ks::localNowMs() / kMsPerDay;
  bool already = false;
  int64_t total = 0;
  ks::StoreResult<void> done = (*store)->transaction([&](ks::Store& s) -> ks::StoreResult<void> {
    ks::StoreResult<ks::Row> row = pointsOf(s, message);
    if (!row) return row.error();
    total = row->integer(0);
    already = row->integer(1) == today;
    if (already) return {};
    total += kPointsPerDay;
    auto put = s.execute(
        u8"INSERT INTO points(grp, member, total, last_day) VALUES(?, ?, ?, ?) "
        u8"ON CONFLICT(grp, member) DO UPDATE SET total = excluded.total, last_day = "
        u8"excluded.last_day",
        message.group(), message.sender(), total, today);
    if (!put) return put.error();
    return {};
  });
  if (!done) {
    message.reply(u8"签到失败，请稍后再试");
  } else if (already) {
    message.reply(u8"今天已经签到过了，积分：", total);
  } else {
    message.reply(u8"签到成功，积分 +", kPointsPerDay, u8"，共 ", total);
  }
}

void points(const ks::GroupMessage& message, std::string_view) {
  ks::StoreResult<ks::Store*> store = ks::pluginStore();
  ks::StoreResult<ks::Row> row = store ? pointsOf(**store, message) : store.error();
  if (!row) {
    message.reply(u8"积分暂时读不到，请稍后再试");
    return;
  }
  message.reply(u8"你的积分：", row->integer(0));
}

constexpr ks::Command kCommands[] = {
    {.text = u8"签到",
     .run = &signIn,
     .needs = {{ks::permission::发送群消息, u8"在群里回复签到"},
               {ks::permission::输出日志, u8"记录积分存储的错误"}}},
    {.text = u8"积分",
     .run = &points,
     .needs = {{ks::permission::发送群消息, u8"在群里回复积分"},
               {ks::permission::输出日志, u8"记录积分存储的错误"}}},
};
constexpr auto kPermissions = ks::permissionsOf<kCommands>();

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "SignIn",
                 .author = u8"签到示例的作者",
                 .description = u8"在群里发送 签到，每天加 10 分；发送 积分，查看总分。",
                 .version = "1.0",
                 .permissions = kPermissions},
    .handlers = {.group = ks::commandHandler<kCommands>},
};
