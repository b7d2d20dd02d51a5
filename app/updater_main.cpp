// The updater: checks for newer city data and program files and installs them.
#include "updater/ui/UpdaterApp.h"

int main(int argc, char** argv) { return RunUpdater(argc, argv); }
