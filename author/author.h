// The author's layer in one include: UTF-8 texts and their host form (author/utf8.h), the
// event views and ks::handler (author/events.h), commands by table (author/commands.h),
// host functions from UTF-8 (author/host_calls.h), JSON texts read in UTF-8 (author/json.h)
// and the local date and time (author/dates.h). With plugin/plugin.h for ks::thisPlugin,
// this is all a plug-in of group commands includes; kestrune_add_plugin links the layer.
#pragma once

#include "author/commands.h"
#include "author/dates.h"
#include "author/events.h"
#include "author/host_calls.h"
#include "author/json.h"
#include "author/utf8.h"
