#pragma once
// What the user typed into the search boxes of one city, kept while the city is
// open so that the boxes show it again when the city becomes current, and the
// condition the last search was built with.
#include "platform/Db.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The eight search boxes, in the order of their texts in TFind.
enum class TSearchBox { Mega, Title, Phone, Topic, Street, Number, Www, Email };

inline constexpr std::array<TSearchBox, 8> AllSearchBoxes{TSearchBox::Mega,   TSearchBox::Title,  TSearchBox::Phone,
                                                          TSearchBox::Topic,  TSearchBox::Street, TSearchBox::Number,
                                                          TSearchBox::Www,    TSearchBox::Email};

// The grey text a box shows while it holds nothing of the user's.
QString SearchPlaceholder(TSearchBox box);

// A search's condition split by the table each part reads: the
// organisation's own row, one of its rubrics, one of its addresses (on a known
// street, with a telephone when Phones). Each part is SQL, empty when no box
// tests that table; Keyword holds the keyword's test of each column it looks
// at, or nothing without a keyword.
struct TWhereByTable {
    QString Main;
    QString Topic;
    QString Address;
    bool Phones = false;
    QStringList Keyword;
};

class TFind {
public:
    QString Mega;   // keyword
    QString Title;  // organisation name
    QString Phone;  // telephone
    QString Topic;  // rubric
    QString Street;
    QString Number; // house
    QString Www;    // web address
    QString Email;
    QString StopText;    // the last text typed into a stop box of the transport panel
    QString RouteText;   // the last text typed into its route box
    QString TopicFilter; // the rubric tab's filter box

    // The condition of the last search that was built: SQL that starts with
    // " and " and refers to its values only as "?", the values in order, and
    // the caption it was built with. Empty until the city is first searched.
    QString Where;
    std::vector<platform::DbValue> WhereParams;
    // The same condition tested once per row of each table it reads rather
    // than once per joined row; its parts name the values of WhereParams by
    // their number ("?3").
    TWhereByTable WhereByTable;
    QString WhereCaption;
    // The keyword box's words in that condition, each bound framed by '%':
    // what the city's keyword index narrows the search by.
    QStringList WhereKeywords;

    QString& Text(TSearchBox box);
    const QString& Text(TSearchBox box) const;

    // A box's text changed (typed or set by the program): it is kept unless it
    // is the box's own placeholder, which is never a search text.
    void StoreBoxText(TSearchBox box, const QString& text);
    // A clear button: the box shows its placeholder again and holds nothing.
    void ClearBox(TSearchBox box) { Text(box).clear(); }
    // Whether all eight box texts are empty.
    bool NothingTyped() const;
    // The text a box gets back when its city becomes current; empty means the
    // box shows its placeholder.
    QString RestoreText(TSearchBox box) const;
};
