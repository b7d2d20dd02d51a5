/*
 * Marks and finds the chosen event and venue by id across an event list; an id that matches
 * nothing clears every mark.
 */
#include "directory/events/Afisha.h"

void ChooseMeasure(const TMeasureList& measures, int id)
{
    for (const auto& m : measures)
        m->Chosen = m->id == id;
}

// A venue id that appears under several events is chosen in each of them.
void ChoosePlace(const TMeasureList& measures, int id)
{
    for (const auto& m : measures)
        for (TPlace& p : m->Places)
            p.Chosen = p.Id == id;
}

int ChosenMeasure(const TMeasureList& measures)
{
    for (const auto& m : measures)
        if (m->Chosen)
            return m->id;
    return -1;
}

// The search goes event by event, then venue by venue, so only the first marked venue is reported.
int ChosenPlace(const TMeasureList& measures)
{
    for (const auto& m : measures)
        for (const TPlace& p : m->Places)
            if (p.Chosen)
                return p.Id;
    return -1;
}
