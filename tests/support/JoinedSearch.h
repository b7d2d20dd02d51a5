#pragma once
// The search as one statement over joined rows: every organisation joined with
// its addresses, telephones, streets and rubrics, the condition tested on each
// joined row, each Main record once, in title order and records of equal
// titles in the order of their rowids. The search's own statement tests each
// table on its own rows; what it finds, and in which order, must not differ.
#include "directory/Find.h"
#include "platform/Db.h"

#include <QString>

#include <vector>

inline QString JoinedSearchStatement(const QString& where)
{
    return QStringLiteral("SELECT Main.* FROM Main WHERE Main.rowid IN (SELECT Main.rowid FROM Main"
                          " JOIN Adr ON Main.Id = Adr.Id_Main"
                          " LEFT JOIN Phones ON Adr.Id = Phones.Id_Adr"
                          " JOIN Jumps ON Main.Id = Jumps.Id_Main"
                          " JOIN Streets ON Streets.id = Adr.Id_Street"
                          " JOIN Topics ON Topics.id = Jumps.Id_Topic"
                          " WHERE 1=1") +
           where + QStringLiteral(") ORDER BY Main.Title COLLATE RU_NOCASE, Main.rowid");
}

// The ids the joined statement finds for the condition the last search of
// `find` was built with, in its order.
inline std::vector<int> JoinedSearchIds(platform::DbConnection& info, const TFind& find)
{
    platform::DbParams params;
    for (const platform::DbValue& v : find.WhereParams)
        params.add(v);
    const platform::DbDataset set = info.query(JoinedSearchStatement(find.Where), params);
    const int id = set.columnIndex(QStringLiteral("Id"));
    std::vector<int> ids;
    for (int r = 0; r < set.recordCount(); ++r)
        ids.push_back(set.row(r).field(id).asInt());
    return ids;
}
