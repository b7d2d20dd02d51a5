#pragma once
// The drop-down lists of the rubric, street and house boxes: which lines they
// show for what was typed, and what the keys and clicks in the boxes and lists
// do. Window-free: the window forwards its key and focus events here, draws the
// lists from the models and carries out the requests in TSearchListEvents.
#include "directory/Find.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TBase;
class TTown;
struct TStreet;
struct TTopic;

// The lower-casing of every list filter: Latin A-Z and Cyrillic А-Я only; Ё
// and everything else stay as they are.
QString LowerCaseText(const QString& text);

// The filtered copies, from a text already lower-cased. Names are lower-cased
// the same way and searched for the text anywhere in them.
void FilterTopics(TBase& base, const QString& lowered);  // empty text: every rubric
void FilterStreets(TBase& base, const QString& lowered); // empty text: the filtered list stays
void FilterHouses(TStreet& street, const QString& lowered); // empty text: every house

enum class TDropKind { Topics = 1, Streets = 2, Houses = 3 };

// The lines of one list for the box text as typed. Rubrics and streets: the
// filtered names (streets sorted by name, ignoring letter case, Ё after Е;
// rubrics in list order), or one message line when nothing matches or when
// more than `limit` match; a missing limit (its setting is no integer) gives
// no lines.
// Houses: the filtered houses of `street`, no limit; with no street, the
// message line for a typed text.
QStringList FillDropDown(TDropKind kind, const TBase& base, const QString& boxText, std::optional<int> limit,
                         const TStreet* street = nullptr);

// The result limit setting as the lists read it; none when it is no integer.
std::optional<int> ResultLimit(const QString& setting);

// What a key released in a box or a list means to the lists.
enum class TListKey { Text, Down, Up, Escape, Enter, Other };

// `key` is the Qt key code, `text` what the key typed. A key that types text
// refreshes a list; the rubric box also counts Home, End and the page keys,
// the house box Backspace and Delete.
TListKey ClassifyListKey(TSearchBox box, int key, const QString& text);

// One drop-down list as the window shows it.
struct TDropDown {
    QStringList Lines;
    bool Visible = false;
    int Selected = -1; // -1: no line selected
};

// What the lists ask of the window. Each may be left unset.
struct TSearchListEvents {
    // The box shows `text` as the user's own (black, regular); the text has
    // already gone into the city's TFind.
    std::function<void(TSearchBox, const QString&)> SetBoxText;
    std::function<void(TSearchBox)> FocusBox;
    std::function<void(TDropKind)> FocusList;
    // A list's lines, visibility or selection changed: place and redraw it.
    std::function<void(TDropKind)> ListChanged;
    // Pending keystrokes are dropped, so that an Enter that chose a line does
    // not reach the next control.
    std::function<void()> FlushKeyboard;
    std::function<void()> Find;        // "Найти"
    std::function<void()> StreetClick; // the street in the street box is chosen
    std::function<void()> HouseClick;  // the house in the house box is chosen
    // The houses of a chosen street are collected from the map into its Houses.
    std::function<void(TStreet&)> CollectHouses;
    // The map shows the objects of the street and makes them blink.
    std::function<void(const QString& street)> ShowStreet;
};

// The three lists of the main window, shared by all cities. Each call acts on
// the current city `town`; a city without its Base or TFind gets nothing.
class TSearchLists {
public:
    TDropDown Topics;
    TDropDown Streets;
    TDropDown Houses;
    // The box texts the rubric and street lists were last built for.
    QString LastTopicText;
    QString LastStreetText;
    std::optional<int> Limit = 200;
    TSearchListEvents Events;

    TDropDown& List(TDropKind kind);
    // "Найти" waits while any list is open: an Enter there chooses a line.
    bool AnyVisible() const { return Topics.Visible || Streets.Visible || Houses.Visible; }

    // A key released in the rubric, street or house box; `boxText` is the
    // box's text at that moment.
    void TopicBoxKey(TTown& town, TListKey key, const QString& boxText);
    void StreetBoxKey(TTown& town, TListKey key, const QString& boxText);
    void HouseBoxKey(TTown& town, TListKey key, const QString& boxText);

    // A key let go in a list whose current line is `row` (-1 none); it was
    // pressed while `pressedRow` was current.
    void ListKey(TTown& town, TDropKind kind, TListKey key, int row, int pressedRow);
    // A click on line `row` of a list.
    void ListClick(TTown& town, TDropKind kind, int row);

    // The box of a list lost the focus; the list closes unless it took it.
    void BoxFocusLost(TDropKind kind, bool toList);
    // A list lost the focus: the street list closes whatever took it, the
    // others unless their own box did.
    void ListFocusLost(TDropKind kind, bool toOwnBox);
    // Entering the keyword or name box closes the rubric list.
    void HideTopics() { hide(TDropKind::Topics); }

private:
    void refreshTopics(TTown& town, const QString& text);
    void refreshStreets(TTown& town, const QString& text);
    void refreshHouses(TTown& town, TStreet& street, const QString& text);
    void show(TDropKind kind);
    void hide(TDropKind kind);
    void select(TDropKind kind, int row);
    void changed(TDropKind kind);
    // The list's line chosen with Enter or a click: the current one, else the first.
    std::optional<QString> chosenLine(TDropKind kind);
    void setBox(TTown& town, TSearchBox box, const QString& text);
    void focusBox(TSearchBox box);
    void focusList(TDropKind kind);
    void flush();
    void streetListClick(TTown& town);
};

// The box a list opens under.
TSearchBox ListBox(TDropKind kind);
