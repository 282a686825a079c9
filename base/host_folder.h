// The host folder: the folder of the process's executable, where the host's tools live and
// which the load-time set-up makes the current directory. Paths are GBK with backslashes.
#pragma once

// The folder part of a file path (GBK): the text before its last backslash, "" when it has
// none. The second byte of a double-byte character is never taken for a backslash. Null
// counts as empty. The caller frees the result with textFree.
char* folderOfPath(const char* path);

// The folder of the process's executable (GetModuleFileNameA cut by folderOfPath), without
// a trailing backslash; "" when the path cannot be read. The caller frees it with textFree.
char* executableFolder();
