#pragma once
// The events guide's records: the events of the period shown, each with its
// venues and its runs at each venue, and the event types. The history of the
// guide shares the event objects with the list they were taken from.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One run of an event at a venue: its first and last day (day numbers) and
// its show times as texts.
struct TDates {
    double DateStart = 0;
    double DateEnd = 0;
    QStringList Times;
};

// One venue of an event.
struct TPlace {
    int Id = 0;
    int id_main = 0; // the organisation in the directory
    int logo = 0;    // non-zero: the venue has a logo picture
    QString descr;
    QString title;
    bool Chosen = false; // shown in the venue view
    std::vector<TDates> Dates;
    QImage Picture; // null: none
};

// One event.
struct TMeasure {
    int id = 0;
    int type = 0;
    QString Name;
    QString desc;
    bool Chosen = false; // shown in the details view
    int id_pict = 0;     // non-zero: the event has a picture
    std::vector<TPlace> Places;
    QImage Picture; // null: none
};

using TMeasureList = std::vector<std::shared_ptr<TMeasure>>;

// One event type; id -1 is the pseudo-type "Все".
struct TTypeMeasure {
    int id = 0;
    QString name;
    bool Shown = false; // has events, or is chosen by the type tabs
};

inline constexpr int kAllTypesId = -1;

struct TAfisha {
    TMeasureList Measures; // in query order
    std::vector<TTypeMeasure> Types;
    QColor BorderColor;
    QColor CellColor; // invalid: transparent
    double PeriodStart = 0; // day numbers
    double PeriodEnd = 0;
    int BorderWidth = 3;
    quint8 Mode = 0; // the document last built: 0 list, 1 event, 2 venue
};

// Sets Chosen on the events of that id and clears it on the others.
void ChooseMeasure(const TMeasureList& measures, int id);
// Sets Chosen on the venues of that id, in every event, and clears the others.
void ChoosePlace(const TMeasureList& measures, int id);
// The id of the first chosen event or venue; -1 when none is chosen.
int ChosenMeasure(const TMeasureList& measures);
int ChosenPlace(const TMeasureList& measures);
