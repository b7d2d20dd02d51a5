#pragma once
// The edition of the programs, told by the product name: it picks the settings
// folder both programs share under the user's application-data folder.
#include <QString>

// "mirv-tl", "veksaLOTA" or "KviloBUR"; any unknown product name gives "mirv-tl".
QString EditionFolderName(const QString& programName);
