#pragma once
// Folders of the programs and the checks that keep paths built from data inside
// the folder they belong to.
#include <QString>

namespace platform {

// The folder of the running executable; tests may point it elsewhere.
QString programFolder();
void setProgramFolder(const QString& folder);

// The per-user application-data folder (on Linux ~/.config); empty when unknown.
QString appDataFolder();

// The per-user cache folder (on Linux ~/.cache); empty when unknown.
QString cacheFolder();

// `path` as a folder of this user's own with owner-only rights, created when
// missing; empty when something else stands there (a link, another user's
// folder, a file) or it cannot be made so.
QString privateFolder(const QString& path);

// A private per-user temporary folder (owner-only rights) under the system's
// temporary folder, created when missing; empty when it cannot be made safe.
QString privateTempFolder();

// A name that is one plain path component: not empty, not "." or "..", no
// separator, no NUL.
bool isPlainFileName(const QString& name);

// `folder` joined with a plain file name; empty when the name is not plain.
QString childPath(const QString& folder, const QString& name);

// Does `path`, once cleaned, lie inside `folder` (or equal it)?
bool isInsideFolder(const QString& folder, const QString& path);

// The entry of `folder` whose name equals `name` ignoring letter case (an exact
// match is preferred); empty when there is none. Data copied from other systems
// may differ in case.
QString findEntryIgnoringCase(const QString& folder, const QString& name);

} // namespace platform
