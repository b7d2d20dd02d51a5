#pragma once
// The tips of a city ("Знаете ли вы..."): read once from the city's Tips table,
// or the built-in tips when the table cannot be read.
#include <QString>
#include <QStringList>

class TTown;

namespace platform {
class DbDataset;
}

// The built-in tips, with the product and city names put in.
QStringList BuiltInTips(const QString& programName, const QString& townName);

// Fills the city's tips from `query` (a query on the city's info.db) unless it
// holds some already. When the table cannot be read and the city has no tips,
// it gets the built-in ones. A row without the tip column throws DbError to the
// caller.
void LoadTips(TTown& town, platform::DbDataset& query, const QString& programName, const QString& townName);

// One of the city's tips chosen at random, other than `shown` when the city
// has more than one; empty when it has none.
QString RandomTip(const TTown& town, const QString& shown = QString());
