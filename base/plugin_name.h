// The plug-in's display name, one text for the whole process: set by the manifest's
// SetName during the handshake, read by the runtime error report, freed at unload.
// Not locked: the handshake is relied on not to run while another thread reads it.
#pragma once

namespace ks {

// The name as SetName stored it; "" (never null) before the first SetName. The text stays
// valid until the next setPluginName or releasePluginName.
const char* pluginName();
// Keeps a copy of name (null counts as empty), freeing the previous one.
void setPluginName(const char* name);
// Frees the name (unload clean-up); pluginName() is "" afterwards.
void releasePluginName();

}  // namespace ks
