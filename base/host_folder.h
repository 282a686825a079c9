// The host folder: the folder of the host's executable, without a trailing backslash, where
// the host's audio tools live. The load-time set-up works it out once, keeps it here and
// makes it the current directory; the audio converters read it. Paths are GBK with
// backslashes. Set it only while nothing reads it (at load, or between tests).
#pragma once

namespace ks {

// The kept host folder; "" until one is set. Valid until the next setHostFolder.
const char* hostFolder();
// Keeps a copy of folder as the host folder (null: "", and the kept text is freed). The
// load-time set-up calls it once; tests call it to work in a folder of their own.
void setHostFolder(const char* folder);

// The folder part of a file path (GBK): the text before its last backslash, "" when it has
// none. The second byte of a double-byte character is never taken for a backslash. Null
// counts as empty. The caller frees the result with textFree.
char* folderOfPath(const char* path);

// The folder of the process's executable (GetModuleFileNameA cut by folderOfPath), without
// a trailing backslash; "" when the path cannot be read. The caller frees it with textFree.
char* executableFolder();

}  // namespace ks
