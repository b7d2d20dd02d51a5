#pragma once
// What the sample's update server serves, as files laid out by their request
// paths: the data date of the cities ("upd/index.php"), the update list
// ("upd/update.php") with packages signed by a key made for this sample (its
// public key goes into the program folder's update-keys.txt, the private key is
// never written), and each city's module description ("<key>.upd") with its
// archives. The server writes its own address in place of "@SERVER@" in the
// ".php" answers. The program folder also gets a stand-in installer that only
// records the install list it was given.
#include "tests/support/sample/SampleRegion.h"

#include <QString>

class LoopbackHttpServer;

namespace sample {

inline constexpr char ServerAddressMark[] = "@SERVER@";

// The offers: every city but the region base one month newer than installed,
// the main program one release newer, and two cities not installed, the first
// of them mandatory.
bool writeUpdateServerFolder(const SampleRegion& region, const QString& programFolder, const QString& serverFolder,
                             QString* error);

// Routes every file of the folder to `server` at its path, a folder's "index.php"
// also at the folder's own path, with the server's address written into the
// ".php" answers; the number of files. With `paceMs`, archives (".rar") go out in
// 1 KB blocks with that pause between them, so that a download can be watched.
int serveUpdateServerFolder(LoopbackHttpServer& server, const QString& serverFolder, int paceMs = 0);

} // namespace sample
