/*
 * Finds cities by name ignoring case, returns them by index with bounds checks, and appends new
 * ones whose Id is their index.
 */
#include "directory/World.h"

#include "platform/TextUtil.h"

int TWorld::FindTown(const QString& name) const
{
    // Both sides are lowered by the same function, so any letter case matches.
    const QString wanted = platform::lowerText(name);
    for (int i = 0; i < TownCount(); ++i)
        if (platform::lowerText(Towns[static_cast<std::size_t>(i)]->Name) == wanted)
            return i;
    return -1;
}

TTown* TWorld::Town(int index) const
{
    if (index < 0 || index >= TownCount())
        return nullptr;
    return Towns[static_cast<std::size_t>(index)].get();
}

TTown& TWorld::AddTown(const QString& name, const QString& folder, int year, int month)
{
    auto town = std::make_unique<TTown>();
    // Taken before push_back, so the new Id equals the city's index.
    town->Id = TownCount();
    town->Name = name;
    town->Folder = folder;
    town->Year = year;
    town->Month = month;
    town->ShowTownPanel = true;
    Towns.push_back(std::move(town));
    Current = Towns.back()->Id;
    return *Towns.back();
}

