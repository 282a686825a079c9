// The script's lines on the plug-in's store (store/plugin_store.h): the file in the run's data
// folder, opened for one line alone as a connection beside the plug-in's, so what a line seeds
// the plug-in reads and what the plug-in committed a line sees. Single-threaded (the run's).
#pragma once

#include <string>
#include <vector>

namespace ks {

namespace devhost {

// Runs sql on the store in the data folder (UTF-8) with args bound to its
// parameters in order: a decimal integer binds as an integer, any other word as a UTF-8 text.
// *rows gets the rows as texts, each its columns joined by '|' (integers in decimal, doubles
// shortest, texts as they are, null as "null", a blob as x'hex'). False with *error (the
// store's message) when the file cannot be opened or the statement fails.
bool storeQuery(const std::string& dataFolderUtf8, const std::string& sql,
                const std::vector<std::string>& args, std::vector<std::string>* rows,
                std::string* error);

// The same, for the store's key-value table: put a value (bound as above) under key; the value
// under key as a row text ("" with *found false when there is none).
bool storePut(const std::string& dataFolderUtf8, const std::string& key, const std::string& value,
              std::string* error);
bool storeGet(const std::string& dataFolderUtf8, const std::string& key, std::string* value,
              bool* found, std::string* error);

}  // namespace devhost

}  // namespace ks
