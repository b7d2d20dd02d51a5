// The type filter, the object categories, the edit buffer's note record and
// the z-order of the object list.
#include "map/control/Geovant.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

// Switching the type filter forces a full rebuild and drops the selection mark.
void TGeovant::SetFilter(bool Value)
{
    FFilter = Value;
    NeedRedraw = true;
    SelectedObject = false;
    Redraw();
    update();
}

const std::vector<TGeovant::TZybCategory>& TGeovant::Categories()
{
    // Built once on first use. The codes are not contiguous (0–21, then 100–116), so an entry is
    // found by its code, not by its position.
    static const std::vector<TZybCategory> categories = {
        {0, QStringLiteral("Не определен")},
        {1, QStringLiteral("Улица")},
        {2, QStringLiteral("Район")},
        {3, QStringLiteral("Телекоммуникации")},
        {4, QStringLiteral("Энергетика")},
        {5, QStringLiteral("Канализация")},
        {6, QStringLiteral("Водовод")},
        {7, QStringLiteral("Транспорт")},
        {8, QStringLiteral("Коммерция")},
        {9, QStringLiteral("Предприятия")},
        {10, QStringLiteral("Парки, сады")},
        {11, QStringLiteral("Власть")},
        {12, QStringLiteral("Медицина")},
        {13, QStringLiteral("Постройки железобетонные")},
        {14, QStringLiteral("Постройки деревянные")},
        {15, QStringLiteral("Квартал")},
        {16, QStringLiteral("Реки, озера, ручьи")},
        {17, QStringLiteral("Событие")},
        {18, QStringLiteral("Скалы")},
        {19, QStringLiteral("Овраги, лощины")},
        {20, QStringLiteral("Канавы")},
        {21, QStringLiteral("Холмы")},
        {100, QStringLiteral("ТВ, видео, аудио")},
        {101, QStringLiteral("Компьютеры и оргтехника")},
        {102, QStringLiteral("Автомагазины, автосервис")},
        {103, QStringLiteral("Бытовые товары и техника")},
        {104, QStringLiteral("Мебель, интерьер")},
        {105, QStringLiteral("Аптеки")},
        {106, QStringLiteral("Продукты")},
        {107, QStringLiteral("Одежда, обувь")},
        {108, QStringLiteral("Продукты")},
        {109, QStringLiteral("Бытовые услуги")},
        {110, QStringLiteral("Рестораны, кафе, бары")},
        {111, QStringLiteral("Медицина")},
        {112, QStringLiteral("Банки, обмен валюты")},
        {113, QStringLiteral("Ремонт техники")},
        {114, QStringLiteral("Образование")},
        {115, QStringLiteral("Парикмахерские")},
        {116, QStringLiteral("Культура и спорт")},
    };
    return categories;
}

void TGeovant::FillCategories(QComboBox& Strings)
{
    // The blocker keeps clear and addItem from emitting the box's change signals; each item stores
    // its category code as item data.
    const QSignalBlocker quiet(Strings);
    Strings.clear();
    for (const TZybCategory& c : Categories())
        Strings.addItem(c.Name, c.Code);
}

// ---- Z-order -------------------------------------------------------------------------

bool TGeovant::ToFront(int Index)
{
    const TZybMapList& objects = Objects();
    // Returns false and changes nothing when no buffer is active, the index is out of range or the
    // object is locked for editing.
    if (!BufferActive || Index < 0 || size_t(Index) >= objects.size() ||
        LockedForEdit(objects[size_t(Index)], Options.mpLocked()))
        return false;
    const int last = int(objects.size()) - 1;
    // The end of the list is the front; an object already there is not moved.
    if (Index == last)
        return false;
    MoveListEntry(Index, last);
    return true;
}

bool TGeovant::ToBack(int Index)
{
    const TZybMapList& objects = Objects();
    if (!BufferActive || Index < 0 || size_t(Index) >= objects.size() ||
        LockedForEdit(objects[size_t(Index)], Options.mpLocked()))
        return false;
    if (Index == 0)
        return false;
    MoveListEntry(Index, 0);
    return true;
}

// Moves one list entry and keeps the spatial index and all index-based lists in step. The entry
// leaves the index using its frame before the move. After the move it is added again at its new
// position.
void TGeovant::MoveListEntry(int from, int to)
{
    TZybMapList& objects = Objects();
    TZybMapIndex& index = Index();
    index.DeleteObject(from, IndexFrame(objects[size_t(from)]));
    const auto at = objects.begin();
    // With [A,B,C,D], moving from 1 to 3 gives [A,C,D,B], and moving from 3 to 0 gives [D,A,B,C].
    if (to > from)
        std::rotate(at + from, at + from + 1, at + to + 1);
    else
        std::rotate(at + to, at + from, at + from + 1);
    FData.Header.ObjectCount = qint32(objects.size());
    if (to == 0)
        index.InsertObject(0);
    else
        index.AddObject(to);
    // Whatever names objects by index keeps naming the same objects.
    const auto renumber = [from, to](int i) {
        if (i == from)
            return to;
        if (to > from && i > from && i <= to)
            return i - 1;
        if (to < from && i >= to && i < from)
            return i + 1;
        return i;
    };
    for (std::vector<int>* list : {&FBlinkList, &SelectedObjects, &FoundObjects})
        std::transform(list->begin(), list->end(), list->begin(), renumber);
    // An out-of-range buffer index, such as -1 for none, is left as it is.
    if (BufferIndex >= 0 && size_t(BufferIndex) < objects.size())
        BufferIndex = renumber(BufferIndex);
    NeedRedraw = true;
    SyncLinkedMaps();
}
