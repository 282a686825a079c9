// Scenario scripts: plain UTF-8 text, one command per line, read into the same options as
// the command line plus expectations (the format is documented in --help, devhost/usage.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devhost/options.h"

namespace ks {

namespace devhost {

// One word of a script line as written (escapes not replaced yet); quoted when it was
// written in double quotes.
struct ScriptWord {
  std::string text;
  bool quoted = false;
};

// Splits a line into words at blanks (space, TAB). A word that begins with a double quote
// runs to the next unescaped one (\" inside gives a quote) and must be followed by a blank
// or the end; a # that begins a word starts a comment. False with *error otherwise.
bool splitScriptLine(std::string_view line, std::vector<ScriptWord>* words, std::string* error);

// The rows of the lines only a script has (start and the expectations), in the order --help
// lists them; the other lines are the set-up and event options (optionRows()).
std::span<const OptionInfo> scriptLineRows();

// Reads a whole script into *o (set-up into o->host and the flags, the rest into o->steps).
// False with *error, "NAME:LINE: message", for the first bad line.
bool parseScript(std::string_view text, const std::string& name, Options* o, std::string* error);

// Reads the script file o->scriptPath; false with *error when it cannot be read or is bad.
bool loadScript(Options* o, std::string* error);

}  // namespace devhost

}  // namespace ks
