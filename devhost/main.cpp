// kestrune-host: the development host program (see devhost.h and --help).
#include "devhost/devhost.h"

int main(int argc, char** argv) {
  return ks::devhost::devhostMain(argc, argv);
}
