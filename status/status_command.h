// The status command: a logged-in account posting "Kestrune" in a group gets a status
// reply (its number, the host's and the account's running time, the current time).
// Each call works on its own record copy and document; safe on several threads at once.
#pragma once

#include <cstdint>

namespace ks {

struct GroupMessageRecord;

// The group handler behind _OnGroup. Makes its own deep copy of the host's record (never
// writes to it), answers the status command when it applies, frees everything it made.
// Always returns 0.
int32_t handleGroupMessage(const GroupMessageRecord* hostRecord);

}  // namespace ks
