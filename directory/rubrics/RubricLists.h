#pragma once
// The result lists of a rubric, of one of the user's own rubrics and of the
// autoload rubric shown when a city opens. Each gives one of the data module's
// organisation queries its statement; the query's after-open handler builds
// the city's results and pushes the history.
#include "directory/search/SearchRun.h"

#include <QString>

#include <optional>

class TBase;
class TDataModule1;
class TTown;

// The result mode of a city whose autoload rubric did not open: its panel says
// so rather than call the rubric empty.
inline constexpr int AutoLoadFailedMode = 8;

// At most this many organisation ids go into one statement of a user rubric.
inline constexpr int UserTopicBatch = 200;

// The id of the first rubric of the city named exactly `name`; none when no
// rubric has that name.
std::optional<int> TopicIdByName(const TBase& base, const QString& name);

// The organisations of rubric `id`, by title. Found: the caption becomes
// "Рубрика: " and the rubric's name. NothingFound (an empty rubric): the
// caption stays as it was. NotRun when `town` is not the city info.db is
// connected to.
TSearchRun ShowTopic(TDataModule1& dm, TTown& town, int id);

// The organisations linked to user rubric `id` in user.db, fetched in batches
// of UserTopicBatch ids, each batch by title. Found: the rubric has links, the
// caption gets their number in brackets. NothingFound: no links, the results
// are emptied and no organisation query runs. Either way the list goes into
// the history once. NotRun when the city's info.db or user.db is not the
// connected one.
TSearchRun ShowUserTopic(TDataModule1& dm, TTown& town, int id);

// The organisations marked for autoload, the largest mark first, under the
// caption "Текущая рубрика: Автозагрузка"; collapsed cards with a header show
// only their header picture. Found or NothingFound (the list is empty).
TSearchRun ShowAutoLoad(TDataModule1& dm, TTown& town);
