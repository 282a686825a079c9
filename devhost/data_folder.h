// What the development host answers about the plug-in itself: its data folder (取插件数据目录)
// and its file name (取插件文件名), as a host answers them: GBK, the folder with a trailing
// separator ('\' on Windows, '/' on Linux).
#pragma once

#include <string>

namespace ks {

namespace devhost {

// Makes the run's data folder and gives it as the host answers it (*folderGbk). With kept
// (UTF-8, from --data DIR) that folder, made with its parents when missing; what it holds
// stays, so runs that name it share it. Else a folder of the run's own, made new: in the
// system's temporary folder, kestrune-host-NAME-PID (NAME the plug-in's file name without its
// extension; -2, -3 ... after it when that name is taken), so every run starts empty and runs
// side by side do not meet. False with *error when it cannot be made.
bool makeDataFolder(const std::string& keptUtf8, const std::string& fileNameUtf8,
                    std::string* folderGbk, std::string* error);
// At the end of a run: a folder of the run's own that the plug-in left empty is removed;
// true when it was (one holding files stays for the author to look into).
bool removeEmptyDataFolder(const std::string& folderGbk);

}  // namespace devhost

}  // namespace ks
