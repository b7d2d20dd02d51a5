#pragma once
// The help file an advertising picture of the splash opens: the file blob of
// the organisation the picture advertises.
#include <QByteArray>

#include <optional>

namespace platform {
class DbDataset;
}

// The help file of organisation `mainId`, read with `query` (a query on the
// city's info.db); none when there is no such organisation or its file name
// has three characters or fewer. Database failures throw to the caller.
std::optional<QByteArray> ReadHelpFile(platform::DbDataset& query, int mainId);
