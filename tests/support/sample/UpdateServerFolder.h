#pragma once
// What the sample's update server serves, as files laid out by their request
// paths: the update list ("upd/update.php") with packages signed by a key made
// for this sample (its public key goes into the program folder's
// update-keys.txt, the private key is never written), each city's module
// description ("<key>.upd") with its archives, and the cities' newest data
// dates ("upd/towns.txt"), from which the server answers the data-version
// request. The server writes its own address in place of "@SERVER@" in the
// ".php" answers.
#include "tests/support/sample/SampleRegion.h"

#include <QString>

class LoopbackHttpServer;

namespace sample {

inline constexpr char ServerAddressMark[] = "@SERVER@";
inline constexpr char DataDatesFile[] = "upd/towns.txt";

// The offers: every city one month newer than installed, the main program one
// release newer, and two cities not installed, the first of them mandatory. A
// city's package holds its new info.dat and a note (a new city's also the rest
// of its folder), the program's its new version file; the sample's installer
// (tools/sample-installer) puts them in place.
bool writeUpdateServerFolder(const SampleRegion& region, const QString& programFolder, const QString& serverFolder,
                             QString* error);

// Routes every file of the folder to `server` at its path, a folder's "index.php"
// also at the folder's own path, with the server's address written into the
// ".php" answers; the number of files. The data-version request ("upd/?town=")
// gets a city's date while the version it asks about is older, else an empty
// answer. With `paceMs`, archives (".rar") go out in 1 KB blocks with that pause
// between them, so that a download can be watched.
int serveUpdateServerFolder(LoopbackHttpServer& server, const QString& serverFolder, int paceMs = 0);

} // namespace sample
