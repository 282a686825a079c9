// Kestrune as a plug-in: its identity (the build settings' author and description, every
// permission) and the status command as its group handler; Kestrune's own handlers answer
// every other event.
#include "plugin/plugin.h"
#include "status/status_command.h"

const ks::PluginDefinition ks::thisPlugin = {.identity = ks::kestruneIdentity(),
                                             .handlers = {.group = &ks::handleGroupMessage}};
