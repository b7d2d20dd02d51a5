#pragma once
// Every file under a folder with its bytes, hidden ones included, for tests that
// must show a folder left exactly as it was.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Relative path ("/" between folders) -> bytes; a symbolic link counts as its
// target's text. Names in `except` (at any depth) are left out.
QMap<QString, QByteArray> folderSnapshot(const QString& folder, const QStringList& except = {});
