// The parts of the kit that live as long as the plug-in (its timers and jobs, its store) hang
// their start, stop and unload work here, and the exports run it (plugin/lifecycle.cpp): start
// after the data folder is kept, stop at _AppEnd, unload at _AppUnload and, when the host
// unloads the library without it, at the unload clean-up. A part registers from a static
// constructor of its own object, so only a plug-in that links the part carries it; Kestrune
// registers none.
#pragma once

namespace ks {

struct PluginPart {
  // Each may be null. start receives the data folder the host answered (GBK, null when it
  // answered none).
  void (*start)(const char* dataFolderGbk);
  void (*stop)();
  void (*unload)();
};

inline constexpr int kMaxPluginParts = 8;

// Registers part (which must live as long as the library) once: a second call with the same
// address does nothing. False when kMaxPluginParts are registered already. Safe from any thread.
bool registerPluginPart(const PluginPart* part);

// Start runs the parts in the order they registered; stop and unload in the reverse order.
void startPluginParts(const char* dataFolderGbk);
void stopPluginParts();
void unloadPluginParts();
// The unload clean-up's form of unloadPluginParts, for a host that unloads the library
// without _AppUnload: on Windows it runs inside the loader's lock, so a part's unload must not
// wait for another thread there. endingInCleanUp() tells a part's unload which form runs.
void unloadPluginPartsInCleanUp();
bool endingInCleanUp();

}  // namespace ks
