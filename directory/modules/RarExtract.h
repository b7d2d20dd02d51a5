#pragma once
// Unpacking a module archive into the city folder. The archive's entries go
// first into a staging folder inside the destination; only once the whole
// archive was read without error is each file moved over the one it replaces,
// all of them or none. So a damaged, cut-short or encrypted archive, a full
// disk or a file that cannot be replaced leaves the city's files as they were.
#include <QString>
#include <QStringList>

#include <functional>

// The unpacking's log of what it does, one text at a time.
using TRarLog = std::function<void(const QString& text)>;
// The program's log: the texts are debug output of the directory's logging category.
void RarLog(const QString& text);

struct TRarExtractResult {
    bool Ok = false;
    int Installed = 0; // files moved into place
    int Skipped = 0;   // entries refused by name or kind
    QString Error;     // why nothing was installed
};

// Unpacks `archiveName` into `destination` (empty: the archive's name without
// its extension), both made absolute. Entries whose names are absolute or hold
// a ".." part ("\" counting as "/") are skipped, so are links and devices; a
// folder entry makes nothing by itself, the folders of files are made as they
// come; no stored owner or permission bits are restored. A name lands on the
// file or folder of the destination that it equals once both are upper-cased.
// Entries that would be written as one of the `kept` names (the user's own
// files; letter case ignored), or below one, are skipped and logged; they are
// judged by the name they land on, so no spelling reaches the user's file. Ok
// when every other entry was written and at least one file was installed; on
// failure nothing in the destination changed.
TRarExtractResult RarExtract(const QString& archiveName, const QString& destination, const TRarLog& log = RarLog,
                             const QStringList& kept = {});
