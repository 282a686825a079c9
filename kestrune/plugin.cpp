// Kestrune as a plug-in: its identity (kestrune/identity.h) and the status command as its
// group handler; the kit's own handlers answer every other event.
#include "plugin/plugin.h"

#include "kestrune/identity.h"
#include "status/status_command.h"

const ks::PluginDefinition ks::thisPlugin = {.identity = ks::kestruneIdentity(),
                                             .handlers = {.group = &ks::handleGroupMessage}};
