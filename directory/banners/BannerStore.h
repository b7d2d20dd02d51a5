#pragma once
// The advertising pictures of a city's info.db: the banners over the directory
// (table banner) and the two pictures of the advertising panel (table panel).
#include "directory/Records.h"

#include <vector>

namespace platform {
class DbDataset;
}

// Every banner row in table order; a picture that is no bitmap stays empty and
// is reported as Error#22. A missing table throws platform::DbError.
std::vector<TBanner> ReadBanners(platform::DbDataset& scratch);
// The first two panel rows; a bad picture is reported as Error#9.
std::vector<TBanner> ReadPanelAds(platform::DbDataset& scratch);

// The next banner of the rotation after `index`, back to the first after the
// last; -1 when there is none.
int NextBannerIndex(int index, int count);
