#pragma once
// Damage as a disk or a torn write leaves it in an SQLite file, for the tests
// of what the programs do with a city database that is not whole.
#include <QString>

enum class TPageDamage {
    Garbage,     // the cells overwritten with bytes of no meaning
    ZeroedCells, // the cells zeroed under the page's intact header and cell pointers
    TornSector,  // the page's last 512-byte sector zeroed, the rest of the page as it was
    ZeroedPage,  // the whole page zeroed, its header with it
};

// Damages `count` leaf pages of the table `table` (a rowid table) in the file
// at `path`, from its leaf number `first` on in key order; a table of one page
// is that page. False, the file unchanged, when the table has fewer leaves.
bool DamageLeafPages(const QString& path, const QString& table, TPageDamage damage, int first, int count);

// The file header's first 16 bytes zeroed: SQLite no longer takes the file for a database.
bool DamageHeader(const QString& path);
