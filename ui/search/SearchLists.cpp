/*
 * Decides what the drop-down lists under the rubric, street and house boxes contain, and what
 * keys, clicks and focus changes in those boxes and lists do. The filter functions build
 * lowered-substring copies in the city's Base or in a street. FillDropDown turns those copies into
 * lines capped by Limit. TSearchLists keeps each list's lines, visibility and selection in a
 * TDropDown and sends changes out through Events.ListChanged. Box text, focus, search, street and
 * house choices and map requests go out through the other Events hooks, each skipped when unset.
 * The box handlers compare the box text with the text a list was last built for, so a non-text key
 * rebuilds a list only after the text changed.
 */
#include "ui/search/SearchLists.h"

#include "directory/Town.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"

#include <QChar>

#include <algorithm>
#include <exception>

namespace {

QString noMatchLine(const QString& boxText)
{
    return u'"' + boxText + QStringLiteral("\" нигде не встречается..");
}

// Four outcomes. With no limit there are no lines. With no match there is one message line, but
// only if text was typed. With more than the limit there is one line, for example limit 200 and
// 350 matches under "ул" give tooMany plus "200..", and an empty box gets nothing. Otherwise the
// list has every name.
template <typename T>
QStringList limitedNames(const std::vector<T>& matches, const QString& boxText, std::optional<int> limit,
                         const QString& tooMany)
{
    if (!limit)
        return {};
    if (matches.empty())
        return boxText.isEmpty() ? QStringList() : QStringList{noMatchLine(boxText)};
    // The size is widened to a signed 64-bit value so it can be compared with the int limit
    // without a sign mismatch.
    if (static_cast<qint64>(matches.size()) > *limit)
        return boxText.isEmpty() ? QStringList() : QStringList{tooMany + QString::number(*limit) + QStringLiteral("..")};
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(matches.size()));
    for (const T& m : matches)
        lines.push_back(m.Name);
    return lines;
}

TStreet* streetNamed(TBase& base, const QString& name)
{
    // Returns the first street with exactly this name. The pointer points into base.Streets and is
    // only valid while that vector is not resized.
    const auto it = std::find_if(base.Streets.begin(), base.Streets.end(), [&](const TStreet& s) { return s.Name == name; });
    return it == base.Streets.end() ? nullptr : &*it;
}

bool ready(const TTown& town) { return town.Base && town.Find; }

} // namespace

// Adds 0x20 to each upper-case letter: 'A' (0x41) becomes 'a' (0x61), and U+0410..U+042F become
// U+0430..U+044F. Ё is U+0401, outside that range, so it stays upper-case.
QString LowerCaseText(const QString& text)
{
    QString s = text;
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= 0x0410 && u <= 0x042F))
            c = QChar(static_cast<char16_t>(u + 0x20));
    }
    return s;
}

void FilterTopics(TBase& base, const QString& lowered)
{
    // An empty filter copies the whole rubric list, so an emptied box lists every rubric again.
    if (lowered.isEmpty()) {
        base.FilteredTopics = base.Topics;
        return;
    }
    base.FilteredTopics.clear();
    for (const TTopic& t : base.Topics)
        if (LowerCaseText(t.Name).contains(lowered))
            base.FilteredTopics.push_back(t);
}

void FilterStreets(TBase& base, const QString& lowered)
{
    // Unlike rubrics and houses, an empty text leaves FilteredStreets as the last non-empty filter
    // built it.
    if (lowered.isEmpty())
        return;
    base.FilteredStreets.clear();
    for (const TStreet& s : base.Streets)
        if (LowerCaseText(s.Name).contains(lowered))
            base.FilteredStreets.push_back(s);
}

void FilterHouses(TStreet& street, const QString& lowered)
{
    if (lowered.isEmpty()) {
        street.FilteredHouses = street.Houses;
        return;
    }
    street.FilteredHouses.clear();
    // House numbers are matched as text. For example, "1" matches "1", "12" and "21".
    for (const THouse& h : street.Houses)
        if (LowerCaseText(h.Number).contains(lowered))
            street.FilteredHouses.push_back(h);
}

QStringList FillDropDown(TDropKind kind, const TBase& base, const QString& boxText, std::optional<int> limit,
                         const TStreet* street)
{
    switch (kind) {
    case TDropKind::Topics:
        return limitedNames(base.FilteredTopics, boxText, limit, QStringLiteral("Результатов поиска больше "));
    case TDropKind::Streets: {
        // The street list is sorted by name the Russian way; the table holds
        // the streets in no particular order. The lines are sorted here, so
        // that a row of the list is a row of its model.
        QStringList lines = limitedNames(base.FilteredStreets, boxText, limit, QStringLiteral("Результатов больше "));
        // stable_sort keeps streets that compare equal in the order the filter found them.
        // platform::compareText decides the order.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const QString& a, const QString& b) { return platform::compareText(a, b) < 0; });
        return lines;
    }
    // Houses take no limit; with a street, every filtered house becomes a line.
    case TDropKind::Houses:
        break;
    }
    if (!street)
        return boxText.isEmpty() ? QStringList() : QStringList{noMatchLine(boxText)};
    QStringList lines;
    for (const THouse& h : street->FilteredHouses)
        lines.push_back(h.Number);
    return lines;
}

// For example, "200" gives 200; an empty or non-numeric setting gives none, and the rubric and
// street lists then stay empty.
std::optional<int> ResultLimit(const QString& setting) { return platform::parseInt32(setting); }

TListKey ClassifyListKey(TSearchBox box, int key, const QString& text)
{
    switch (key) {
    case Qt::Key_Down:
        return TListKey::Down;
    case Qt::Key_Up:
        return TListKey::Up;
    case Qt::Key_Escape:
        return TListKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TListKey::Enter;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return box == TSearchBox::Topic ? TListKey::Text : TListKey::Other;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return box == TSearchBox::Number ? TListKey::Text : TListKey::Other;
    default:
        break;
    }
    // Any character at or above space, other than DEL, counts as typing. Shift alone gives an
    // empty text and Ctrl+A gives "\x01", so both count as Other.
    const bool types = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
    return types ? TListKey::Text : TListKey::Other;
}

TSearchBox ListBox(TDropKind kind)
{
    switch (kind) {
    case TDropKind::Topics:
        return TSearchBox::Topic;
    case TDropKind::Streets:
        return TSearchBox::Street;
    case TDropKind::Houses:
        break;
    }
    return TSearchBox::Number;
}

// Houses is returned for TDropKind::Houses and for any value outside the three.
TDropDown& TSearchLists::List(TDropKind kind)
{
    switch (kind) {
    case TDropKind::Topics:
        return Topics;
    case TDropKind::Streets:
        return Streets;
    case TDropKind::Houses:
        break;
    }
    return Houses;
}

void TSearchLists::changed(TDropKind kind)
{
    if (Events.ListChanged)
        Events.ListChanged(kind);
}

// show always sends the change; hide below sends it only when the list was actually visible.
void TSearchLists::show(TDropKind kind)
{
    List(kind).Visible = true;
    changed(kind);
}

void TSearchLists::hide(TDropKind kind)
{
    TDropDown& list = List(kind);
    if (!list.Visible)
        return;
    list.Visible = false;
    changed(kind);
}

void TSearchLists::select(TDropKind kind, int row)
{
    TDropDown& list = List(kind);
    // A row outside the lines clears the selection. For example, row 5 of a 3-line list gives -1.
    list.Selected = row >= 0 && row < list.Lines.size() ? row : -1;
    changed(kind);
}

std::optional<QString> TSearchLists::chosenLine(TDropKind kind)
{
    TDropDown& list = List(kind);
    if (list.Lines.isEmpty())
        return std::nullopt;
    // With no valid current line, the first line is chosen. select sends that change, so the
    // window shows which line was taken.
    if (list.Selected < 0 || list.Selected >= list.Lines.size())
        select(kind, 0);
    return list.Lines[list.Selected];
}

void TSearchLists::setBox(TTown& town, TSearchBox box, const QString& text)
{
    // The city's TFind is written before the window is told, as the SetBoxText contract requires.
    town.Find->StoreBoxText(box, text);
    if (Events.SetBoxText)
        Events.SetBoxText(box, text);
}

void TSearchLists::focusBox(TSearchBox box)
{
    if (Events.FocusBox)
        Events.FocusBox(box);
}

void TSearchLists::focusList(TDropKind kind)
{
    if (Events.FocusList)
        Events.FocusList(kind);
}

void TSearchLists::flush()
{
    if (Events.FlushKeyboard)
        Events.FlushKeyboard();
}

void TSearchLists::refreshTopics(TTown& town, const QString& text)
{
    // The order matters: filter first, then record the text in TFind and LastTopicText, build the
    // lines, drop the selection, and send one change at the end.
    FilterTopics(*town.Base, LowerCaseText(text));
    town.Find->Topic = text;
    LastTopicText = text;
    Topics.Visible = true;
    Topics.Lines = FillDropDown(TDropKind::Topics, *town.Base, text, Limit);
    Topics.Selected = -1;
    changed(TDropKind::Topics);
}

void TSearchLists::refreshStreets(TTown& town, const QString& text)
{
    // A new street text makes the old house list stale, so it is emptied and announced before the
    // street list is rebuilt.
    Houses.Lines.clear();
    Houses.Selected = -1;
    changed(TDropKind::Houses);
    FilterStreets(*town.Base, LowerCaseText(text));
    LastStreetText = text;
    town.Find->Street = text;
    Streets.Visible = true;
    // The house box is emptied too, since a house number belongs to the street that was chosen
    // before.
    setBox(town, TSearchBox::Number, {});
    Streets.Lines = FillDropDown(TDropKind::Streets, *town.Base, text, Limit);
    Streets.Selected = -1;
    changed(TDropKind::Streets);
}

void TSearchLists::refreshHouses(TTown& town, TStreet& street, const QString& text)
{
    FilterHouses(street, LowerCaseText(text));
    // Houses keep no last-text field; the house box text stored in TFind.Number serves as that
    // comparison in HouseBoxKey.
    town.Find->Number = text;
    Houses.Visible = true;
    Houses.Lines = FillDropDown(TDropKind::Houses, *town.Base, text, Limit, &street);
    Houses.Selected = -1;
    changed(TDropKind::Houses);
}

void TSearchLists::TopicBoxKey(TTown& town, TListKey key, const QString& boxText)
{
    if (!ready(town))
        return;
    // Text keys always rebuild the list. Other keys first catch up on any text change, then act on
    // the current lines.
    QString text = boxText;
    if (key == TListKey::Text) {
        refreshTopics(town, text);
    } else {
        if (text != LastTopicText)
            refreshTopics(town, text);
        if (key == TListKey::Down) {
            if (!Topics.Visible)
                show(TDropKind::Topics);
            focusList(TDropKind::Topics);
            if (!Topics.Lines.isEmpty())
                select(TDropKind::Topics, 0);
        } else if (key == TListKey::Escape) {
            text.clear();
            setBox(town, TSearchBox::Topic, text);
            hide(TDropKind::Topics);
        } else if (key == TListKey::Enter) {
            // Enter with no lines does nothing. Otherwise the keyboard is flushed before and after
            // Find, so the Enter does not reach the next control and keys typed during the search
            // are dropped.
            if (const auto line = chosenLine(TDropKind::Topics)) {
                text = *line;
                setBox(town, TSearchBox::Topic, text);
                hide(TDropKind::Topics);
                flush();
                if (Events.Find)
                    Events.Find();
                flush();
            }
        }
    }
    // An empty box closes the list whatever the key was, for example after Backspace removed the
    // last letter.
    if (text.isEmpty())
        hide(TDropKind::Topics);
}

void TSearchLists::StreetBoxKey(TTown& town, TListKey key, const QString& boxText)
{
    if (!ready(town))
        return;
    QString text = boxText;
    if (key == TListKey::Text) {
        refreshStreets(town, text);
    } else {
        if (text != LastStreetText)
            refreshStreets(town, text);
        if (key == TListKey::Down) {
            if (!Streets.Visible)
                show(TDropKind::Streets);
            focusList(TDropKind::Streets);
            if (!Streets.Lines.isEmpty())
                select(TDropKind::Streets, 0);
        } else if (key == TListKey::Escape) {
            text.clear();
            setBox(town, TSearchBox::Street, text);
            hide(TDropKind::Streets);
        } else if (key == TListKey::Enter && !text.isEmpty()) {
            if (Events.StreetClick)
                Events.StreetClick();
            flush();
        }
    }
    if (text.isEmpty())
        hide(TDropKind::Streets);
}

void TSearchLists::HouseBoxKey(TTown& town, TListKey key, const QString& boxText)
{
    if (!ready(town))
        return;
    QString text = boxText;
    // The house list depends on the street last typed or chosen in the street box. With no such
    // street, or one without houses, only the empty-text close below applies.
    TStreet* street = streetNamed(*town.Base, town.Find->Street);
    if (street && !street->Houses.empty()) {
        if (key == TListKey::Text) {
            refreshHouses(town, *street, text);
        } else {
            if (town.Find->Number != text)
                refreshHouses(town, *street, text);
            if (key == TListKey::Down) {
                // Unlike the rubric and street lists, Down does not open a hidden house list; it
                // only moves into one that is already shown.
                if (Houses.Visible) {
                    focusList(TDropKind::Houses);
                    if (!Houses.Lines.isEmpty())
                        select(TDropKind::Houses, 0);
                }
            } else if (key == TListKey::Escape) {
                text.clear();
                setBox(town, TSearchBox::Number, text);
                hide(TDropKind::Houses);
            } else if (key == TListKey::Enter) {
                if (Events.HouseClick)
                    Events.HouseClick();
                flush();
            }
        }
    }
    if (text.isEmpty())
        hide(TDropKind::Houses);
}

void TSearchLists::ListKey(TTown& town, TDropKind kind, TListKey key, int row, int pressedRow)
{
    if (!ready(town))
        return;
    TDropDown& list = List(kind);
    // The current row is copied into the model without sending a change, because the window list
    // already shows it.
    list.Selected = row >= 0 && row < list.Lines.size() ? row : -1;
    const TSearchBox box = ListBox(kind);
    switch (key) {
    // For example, Up pressed on row 1 lands on row 0 and stays in the list; the next Up, pressed
    // on row 0, returns to the box.
    case TListKey::Up:
        // Only Up on the first line leaves; the list has moved to it from the
        // second by the time the key is let go.
        if (pressedRow == 0) {
            select(kind, -1);
            focusBox(box);
        }
        break;
    case TListKey::Escape:
        setBox(town, box, {});
        hide(kind);
        focusBox(box);
        break;
    case TListKey::Enter:
        // Streets go through the StreetClick hook, which comes back to ListClick with the selected
        // row.
        if (kind == TDropKind::Streets) {
            if (Events.StreetClick)
                Events.StreetClick();
            flush();
        } else {
            ListClick(town, kind, list.Selected);
        }
        break;
    default:
        break;
    }
}

void TSearchLists::ListClick(TTown& town, TDropKind kind, int row)
{
    if (!ready(town))
        return;
    TDropDown& list = List(kind);
    list.Selected = row >= 0 && row < list.Lines.size() ? row : -1;
    switch (kind) {
    case TDropKind::Topics:
        if (const auto line = chosenLine(kind)) {
            setBox(town, TSearchBox::Topic, *line);
            hide(kind);
            const auto& topics = town.Base->Topics;
            // Only a line that is exactly a rubric name starts a search. The no-match and too-many
            // lines still go into the box but find nothing.
            const bool rubric = std::any_of(topics.begin(), topics.end(), [&](const TTopic& t) { return t.Name == *line; });
            if (rubric && Events.Find)
                Events.Find();
        }
        break;
    case TDropKind::Streets:
        streetListClick(town);
        break;
    case TDropKind::Houses:
        if (Events.HouseClick)
            Events.HouseClick();
        break;
    }
}

// CollectHouses fills street->Houses from the map. The house list is filled only when the street
// has more than one house, and then the focus moves to the house box. ShowStreet runs even when no
// street has the chosen name.
void TSearchLists::streetListClick(TTown& town)
{
    const auto line = chosenLine(TDropKind::Streets);
    if (!line)
        return;
    // The map may fail anywhere on the way: choosing a street then does nothing more.
    try {
        setBox(town, TSearchBox::Street, *line);
        hide(TDropKind::Streets);
        if (TStreet* street = streetNamed(*town.Base, *line)) {
            if (Events.CollectHouses)
                Events.CollectHouses(*street);
            if (street->Houses.size() > 1) {
                Houses.Lines.clear();
                for (const THouse& h : street->Houses)
                    Houses.Lines.push_back(h.Number);
                Houses.Selected = -1;
                changed(TDropKind::Houses);
                focusBox(TSearchBox::Number);
            }
        }
        if (Events.ShowStreet)
            Events.ShowStreet(*line);
    } catch (const platform::Error& e) {
        // The box text and the closed list stay as they are; only the remaining map steps are
        // skipped.
        qCWarning(lcUi) << "the street chosen cannot be shown:" << e.what();
    }
}

void TSearchLists::BoxFocusLost(TDropKind kind, bool toList)
{
    if (!toList)
        hide(kind);
}

void TSearchLists::ListFocusLost(TDropKind kind, bool toOwnBox)
{
    // The street list closes even when the focus goes to its own box, so a chosen street is not
    // offered again.
    if (kind == TDropKind::Streets || !toOwnBox)
        hide(kind);
}
