// The audio converters behind HostApi's SilkDecode, SilkEncode and AmrEncode. They run the
// host's audio tools ("main\corn" of the host folder, ks::hostFolder()) on temporary files
// in "main\data\voice" and report their outcome through the host function 输出日志. A call
// blocks its thread until the tools end; calls on several threads at once are safe, their
// temporary files differ by a random number and the input's file name.
#pragma once

#include "api/byte_array.h"

namespace ks {

class HostApi;

// The MP3 bytes of a SILK or AMR voice file at path.
ByteArray silkDecode(HostApi& api, const char* path);
// The SILK bytes of an audio file at path.
ByteArray silkEncode(HostApi& api, const char* path);
// The AMR bytes of an audio file at path.
ByteArray amrEncode(HostApi& api, const char* path);
// Each result is a block the caller owns: the empty block when a tool or the input is
// missing (an input path holding a double quote or a control character counts as missing,
// so it never reaches a command line), otherwise whatever the last tool wrote, possibly
// nothing.

}  // namespace ks
