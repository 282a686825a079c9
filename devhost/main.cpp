// kestrune-host: the development host program (see devhost.h and --help).
#include "devhost/devhost.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  ks::plat::PrepareStandardOutput();
  return ks::devhost::devhostMain(argc, argv);
}
