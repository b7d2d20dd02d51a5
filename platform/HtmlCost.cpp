#include "platform/HtmlCost.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace platform {
namespace {

// What Qt 6 spent, in microseconds of one core of a desktop machine, each
// kind of structure measured a thousand to a million times over, and a
// third added. Parsing is counted once; laying out, for twice what one
// layout took (a text browser lays its page out again as its scroll bar
// shows).
constexpr double ParseCharacter = 0.03; // each character of the page, markup included
constexpr double ParseElement = 5.5;    // or a paragraph of white space kept
constexpr double AncestorStep = 0.05;   // an element for each element around it
constexpr double ListItemPair = 0.02;   // two items of one list
constexpr double ParseCell = 2.5;       // a cell of a table's rows filled up to the widest
constexpr double ParseAttribute = 2;
constexpr double ParseAddress = 3.2;    // an attribute naming a page or a picture
constexpr double ParseDeclaration = 2;  // of a style attribute
// A picture is put in by moving over its paragraph so far: for each
// character and each run of text before it there.
constexpr double PictureCharacter = 0.032;
constexpr double PictureFragment = 0.075;
// Laid out, each of these doubles with every table around it.
constexpr double LayoutCharacter = 0.5;
constexpr double LayoutWideCharacter = 1.5; // a character of Chinese or Japanese
constexpr double LayoutLine = 6;            // a paragraph, or a line break in one
constexpr double LayoutFragment = 3.5;      // a run of text of one format, a picture
constexpr double LayoutCell = 10;
// A word is broken into lines by trying it from each line's start: for each
// two of its characters, and for each of its characters and runs of text.
constexpr double WordSquare = 0.00019;
constexpr double WordFragment = 0.0055;
// Each line beside what floats: for each picture or table floating there.
constexpr double FloatLine = 0.06;
// A word too long for a line is broken into lines of about this many characters.
constexpr double LongWordLine = 40;
// Style sheets: a rule's cost on an element grows with the element's depth,
// and with its square when the rule names elements around it.
constexpr double SheetCharacter = 0.1;
constexpr double NamedRule = 0.05;         // a rule for elements of one name, on one of them
constexpr double NamedRuleDepth = 0.01;
constexpr double OtherRule = 0.1;          // a rule for any element (a class, an attribute), on one
constexpr double OtherRuleDepth = 0.02;
constexpr double EveryRuleDepth = 0.09;    // "*", which holds for each element
constexpr double DeclarationApplied = 0.3; // each declaration of a rule, once it matched
constexpr double AroundDepthSquare = 0.04; // a rule naming elements around, as it looks for them

// Qt takes a column span up to this.
constexpr qint64 MaxColumnSpan = 20480;

enum class Kind : quint8 {
    Other, Table, Tr, Td, Th, Thead, Tbody, Tfoot, Caption, P, Li, Ul, Ol, Dl, Dt, Dd, Body, Head, Pre, Style,
    Void, // an element Qt never lets hold others
};
// As Qt's parser has them, which is what its paragraphs follow.
enum class Display : quint8 { Inline, Block, Table, None };

struct Element {
    Kind kind;
    Display display;
};

const QHash<QString, Element>& elementTable()
{
    static const QHash<QString, Element> table = [] {
        QHash<QString, Element> t;
        const auto put = [&t](const char* names, Kind kind, Display display) {
            for (const QString& n : QString::fromLatin1(names).split(u' '))
                t.insert(n, {kind, display});
        };
        put("a address b big br cite code dfn em font html i img kbd nobr s samp small span strong sub sup tt u var",
            Kind::Other, Display::Inline);
        put("blockquote center div h1 h2 h3 h4 h5 h6", Kind::Other, Display::Block);
        put("link script title", Kind::Other, Display::None);
        put("thead", Kind::Thead, Display::Table);
        put("tbody", Kind::Tbody, Display::Table);
        put("tfoot", Kind::Tfoot, Display::Table);
        t.insert(QStringLiteral("table"), {Kind::Table, Display::Table});
        t.insert(QStringLiteral("tr"), {Kind::Tr, Display::Table});
        t.insert(QStringLiteral("td"), {Kind::Td, Display::Block});
        t.insert(QStringLiteral("th"), {Kind::Th, Display::Block});
        t.insert(QStringLiteral("caption"), {Kind::Caption, Display::Block});
        t.insert(QStringLiteral("p"), {Kind::P, Display::Block});
        t.insert(QStringLiteral("li"), {Kind::Li, Display::Block});
        t.insert(QStringLiteral("ul"), {Kind::Ul, Display::Block});
        t.insert(QStringLiteral("ol"), {Kind::Ol, Display::Block});
        t.insert(QStringLiteral("dl"), {Kind::Dl, Display::Block});
        t.insert(QStringLiteral("dt"), {Kind::Dt, Display::Block});
        t.insert(QStringLiteral("dd"), {Kind::Dd, Display::Block});
        t.insert(QStringLiteral("body"), {Kind::Body, Display::Block});
        t.insert(QStringLiteral("qt"), {Kind::Body, Display::Block});
        t.insert(QStringLiteral("head"), {Kind::Head, Display::None});
        t.insert(QStringLiteral("pre"), {Kind::Pre, Display::Block});
        t.insert(QStringLiteral("style"), {Kind::Style, Display::None});
        // img, br and meta are inline or hidden, hr a paragraph of its own.
        t.insert(QStringLiteral("img"), {Kind::Void, Display::Inline});
        t.insert(QStringLiteral("br"), {Kind::Void, Display::Inline});
        t.insert(QStringLiteral("meta"), {Kind::Void, Display::None});
        t.insert(QStringLiteral("hr"), {Kind::Void, Display::Block});
        return t;
    }();
    return table;
}

// Where Qt's parser lets an element stand.
bool allowedIn(Kind kind, Kind parent)
{
    switch (kind) {
    case Kind::Dd:
    case Kind::Dt:
        return parent == Kind::Dl;
    case Kind::Tr:
        return parent == Kind::Table || parent == Kind::Thead || parent == Kind::Tbody || parent == Kind::Tfoot;
    case Kind::Th:
    case Kind::Td:
        return parent == Kind::Tr;
    case Kind::Thead:
    case Kind::Tbody:
    case Kind::Tfoot:
    case Kind::Caption:
        return parent == Kind::Table;
    case Kind::Body:
        return parent != Kind::Head;
    default:
        return true;
    }
}

// Characters Qt reads in place of their numbers from 128 to 159.
const char16_t WindowsLatin1[32] = {0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The page read as Qt's parser reads it: its tags, words, attributes and
// character references end where Qt's end, so that the elements it finds are
// Qt's. The tree is kept as the path from the root to the element that takes
// what comes next: Qt's parser only ever adds to that element or to one
// around it.
class Measure {
public:
    Measure(QStringView html, const HtmlLimits& limits) : T(html), Limits(limits)
    {
        Stack.push_back({});
        // A page as Qt's own editor writes it keeps its white space.
        Cost.keepsWhiteSpace = html.contains(u"qrichtext", Qt::CaseInsensitive);
        Parse = ParseCharacter * double(T.size());
    }

    HtmlCost run()
    {
        while (Pos < T.size() && Cost.withinLimits) {
            const QChar c = T[Pos++];
            if (c == u'<') {
                endStyleText(Pos - 1);
                tag();
                InText = false;
                check();
            } else {
                text(c);
                if ((Pos & 0xFFF) == 0)
                    check();
            }
        }
        if (!Cost.withinLimits)
            return Cost;
        endStyleText(Pos);
        while (Stack.size() > 1)
            pop();
        for (std::size_t i = 0; i < NameList.size(); ++i)
            Cost.byName.insert(NameList[i], NameDepths[i]);
        for (const auto& [from, to] : StyleTexts)
            Cost.keepsWhiteSpace = Cost.keepsWhiteSpace || keepsWhiteSpace(T.mid(from, to - from));
        for (const auto& [from, to] : StyleTexts)
            Parse += styleSheetMicros(T.mid(from, to - from), Cost);
        for (const auto& [from, to] : StyleTexts)
            Parse += displayMicros(T.mid(from, to - from), Cost);
        check();
        return Cost;
    }

private:
    struct Open {
        int name = -1; // the root has none
        Kind kind = Kind::Other;
        Display display = Display::Inline;
        bool keep = false; // inside <pre>
        bool displayed = false; // its style may say how it shows
        // For a paragraph's element: the text and runs it holds outside the
        // paragraphs inside it, which join should a style sheet hide those.
        qint64 characters = 0;
        qint64 fragments = 0;
        std::size_t block = 0; // the nearest such element, in Stack
        int table = -1;    // the nearest table, in Tables
        int list = -1;     // the nearest list, in ListItems
    };
    struct TableShape {
        qint64 rows = 0;
        qint64 columns = 0; // of the row being read
        qint64 widest = 0;
        qint64 spanned = 0; // columns that cells spanning rows take in the rows below
        qint64 cells = 0;
    };

    bool at(QChar c, qsizetype ahead = 0) const { return Pos + ahead < T.size() && T[Pos + ahead] == c; }

    void eatSpace()
    {
        while (Pos < T.size() && T[Pos].isSpace() && T[Pos] != QChar::ParagraphSeparator)
            ++Pos;
    }

    // After "&": the character a numeric reference stands for; "&" for any
    // other, which Qt either reads as a character or leaves as it stands.
    QString entity()
    {
        const qsizetype recover = Pos;
        qsizetype length = 0;
        bool error = false;
        while (Pos < T.size()) {
            const QChar c = T[Pos++];
            if (c.isSpace() || Pos - recover > 9) {
                error = true;
                break;
            }
            if (c == u';')
                break;
            ++length;
        }
        if (!error && length > 1 && T[recover] == u'#') {
            QStringView number = T.mid(recover + 1, length - 1);
            int base = 10;
            if (number[0].toLower() == u'x') {
                number = number.mid(1);
                base = 16;
            }
            bool ok = false;
            uint code = number.toUInt(&ok, base);
            if (ok) {
                if (code >= 0x80 && code < 0xA0)
                    code = WindowsLatin1[code - 0x80];
                return QStringView{QChar::fromUcs4(code)}.toString();
            }
        }
        Pos = recover;
        return QStringLiteral("&");
    }

    QString word()
    {
        QString w;
        if (at(u'"')) {
            ++Pos;
            while (Pos < T.size()) {
                const QChar c = T[Pos++];
                if (c == u'"')
                    break;
                if (c == u'&')
                    w += entity();
                else
                    w += c;
            }
        } else if (at(u'\'')) {
            ++Pos;
            while (Pos < T.size()) {
                const QChar c = T[Pos++];
                if (c == u'\'' && T[Pos - 2] != u'\\')
                    break;
                w += c;
            }
        } else {
            while (Pos < T.size()) {
                const QChar c = T[Pos++];
                if (c == u'>' || (c == u'/' && at(u'>')) || c == u'<' || c == u'=' || c.isSpace()) {
                    --Pos;
                    break;
                }
                if (c == u'&')
                    w += entity();
                else
                    w += c;
            }
        }
        return w;
    }

    int nameId(const QString& name)
    {
        const auto known = Names.constFind(name);
        if (known != Names.cend())
            return *known;
        const int id = int(NameList.size());
        Names.insert(name, id);
        NameList.push_back(name);
        NameDepths.push_back({});
        OnStack.push_back(0);
        return id;
    }

    void tag()
    {
        eatSpace();
        if (at(u'!')) {
            ++Pos;
            if (at(u'-') && at(u'-', 1)) {
                const qsizetype end = T.indexOf(u"-->", Pos + 2);
                Pos = end >= 0 ? end + 3 : T.size();
            } else {
                while (Pos < T.size() && T[Pos++] != u'>') {
                }
            }
            // A comment leaves the text around it one text.
            if (StyleFrom >= 0 || StyleResumes)
                StyleFrom = Pos;
            return;
        }
        StyleResumes = false;
        if (at(u'/')) {
            closeTag();
            return;
        }
        openTag();
    }

    void closeTag()
    {
        ++Pos;
        const QString name = word().toLower().trimmed();
        while (Pos < T.size() && T[Pos++] != u'>') {
        }
        const auto known = Names.constFind(name);
        if (known == Names.cend() || OnStack[std::size_t(*known)] == 0)
            return;
        while (Stack.back().name != *known)
            pop();
        pop();
    }

    void openTag()
    {
        const QString name = word().toLower();
        const auto known = elementTable().constFind(name);
        const Element element = known != elementTable().cend() ? *known : Element{Kind::Other, Display::Inline};
        qint64 rowSpan = 1;
        qint64 columnSpan = 1;
        bool keepsSpace = false;
        bool displayed = false;
        bool attributed = false;
        QStringList selectors;
        if (Pos < T.size() && T[Pos].isSpace())
            attributed = attributes(element.kind, rowSpan, columnSpan, keepsSpace, displayed, selectors);
        Cost.keepsWhiteSpace = Cost.keepsWhiteSpace || keepsSpace;

        // The element Qt puts it in, adding the table and row a cell lacks.
        std::size_t parent = Stack.size() - 1;
        if (element.kind == Kind::Td && RowsOnPath == 0) {
            push(nameId(QStringLiteral("table")), {Kind::Table, Display::Inline}, true);
            push(nameId(QStringLiteral("tr")), {Kind::Tr, Display::Inline}, true);
            parent = Stack.size() - 1;
        } else if (element.kind == Kind::Tr && TablesOnPath == 0) {
            push(nameId(QStringLiteral("table")), {Kind::Table, Display::Inline}, true);
            parent = Stack.size() - 1;
        }
        if (element.kind == Kind::P) {
            std::size_t p = parent;
            while (p && Stack[p].display != Display::Block)
                --p;
            if (p && Stack[p].kind == Kind::P)
                parent = p;
        }
        if ((element.kind == Kind::P || element.kind == Kind::Li) && Stack[parent].kind == element.kind)
            --parent;
        while (parent && !allowedIn(element.kind, Stack[parent].kind))
            --parent;
        while (Stack.size() - 1 > parent)
            pop();

        bool closed = false;
        while (Pos < T.size() && T[Pos] != u'>') {
            if (T[Pos] == u'/')
                closed = true;
            ++Pos;
        }
        ++Pos;
        push(nameId(name), element, false, rowSpan, columnSpan, attributed, displayed, selectors);
        if (name == QLatin1String("img"))
            picture();
        // A tag of no name stands for text: Qt adds what follows beside it.
        if (element.kind == Kind::Void || closed || name.isEmpty())
            pop();
        else if (element.kind == Kind::Style)
            StyleFrom = Pos;
    }

    // The attributes as Qt reads them; of them, the spans of a cell.
    bool attributes(Kind kind, qint64& rowSpan, qint64& columnSpan, bool& keepsSpace, bool& displayed, QStringList& selectors)
    {
        bool any = false;
        while (Pos < T.size()) {
            eatSpace();
            if (at(u'>') || at(u'/'))
                break;
            const QString key = word().toLower();
            if (key.isEmpty())
                break;
            QString value = QStringLiteral("1");
            eatSpace();
            if (at(u'=')) {
                ++Pos;
                eatSpace();
                value = word();
            }
            if (value.isEmpty())
                continue;
            any = true;
            Parse += key == QLatin1String("href") || key == QLatin1String("src") || key == QLatin1String("background")
                         ? ParseAddress
                         : ParseAttribute;
            bool ok = false;
            if ((kind == Kind::Td || kind == Kind::Th) && key == QLatin1String("rowspan")) {
                const int span = value.toInt(&ok);
                if (ok)
                    rowSpan = std::max(1, span);
            } else if ((kind == Kind::Td || kind == Kind::Th) && key == QLatin1String("colspan")) {
                const int span = value.toInt(&ok);
                if (ok)
                    columnSpan = std::clamp<qint64>(span, 1, MaxColumnSpan);
            } else if (key == QLatin1String("style")) {
                Parse += ParseDeclaration * double(1 + value.count(u';'));
                keepsSpace = keepsSpace || keepsWhiteSpace(value);
                displayed = displayed || displayChange(value) != DisplayChange::None;
            } else if (key == QLatin1String("class")) {
                for (const QString& c : value.toLower().split(u' ', Qt::SkipEmptyParts))
                    selectors << u'.' + c;
            } else if (key == QLatin1String("id")) {
                selectors << u'#' + value.toLower();
            }
        }
        return any;
    }

    void push(int name, Element element, bool added, qint64 rowSpan = 1, qint64 columnSpan = 1, bool attributed = false,
              bool displayed = false, const QStringList& selectors = {})
    {
        const Open& parent = Stack.back();
        Open o;
        o.displayed = displayed;
        o.block = (element.display == Display::Block || element.display == Display::Table) && !displayed ? Stack.size()
                                                                                                     : parent.block;
        o.name = name;
        o.kind = element.kind;
        // Qt shows nothing inside a hidden element, but the table and row it
        // adds for a cell show whatever they stand in.
        o.display = !added && parent.display == Display::None ? Display::None : element.display;
        o.keep = parent.keep || element.kind == Kind::Pre;
        o.table = parent.table;
        o.list = parent.list;
        if (element.kind == Kind::Table) {
            o.table = int(Tables.size());
            Tables.push_back({});
        } else if (element.kind == Kind::Ul || element.kind == Kind::Ol) {
            o.list = int(ListItems.size());
            ListItems.push_back(0);
        } else if (element.kind == Kind::Li && o.list >= 0) {
            const qint64 n = ListItems[std::size_t(o.list)]++;
            Parse += ListItemPair * double(2 * n + 1);
        } else if (element.kind == Kind::Tr && o.table >= 0) {
            TableShape& t = Tables[std::size_t(o.table)];
            t.widest = std::max(t.widest, t.columns);
            t.columns = 0;
            ++t.rows;
        } else if ((element.kind == Kind::Td || element.kind == Kind::Th) && parent.kind == Kind::Tr && o.table >= 0) {
            TableShape& t = Tables[std::size_t(o.table)];
            t.columns += columnSpan;
            if (rowSpan > 1)
                t.spanned += columnSpan;
            ++t.cells;
        }
        const int depth = int(Stack.size());
        Cost.depth = std::max(Cost.depth, depth);
        ++Cost.elements;
        const auto count = [depth](HtmlDepths& d) {
            ++d.count;
            d.depths += depth;
            d.squares += double(depth) * depth;
        };
        count(NameDepths[std::size_t(name)]);
        count(Cost.all);
        if (attributed)
            count(Cost.attributed);
        for (const QString& selector : selectors)
            count(Cost.bySelector[selector]);
        Parse += ParseElement + AncestorStep * depth;
        Stack.push_back(o);
        bounds(o);
        ++OnStack[std::size_t(name)];
        RowsOnPath += o.kind == Kind::Tr ? 1 : 0;
        TablesOnPath += o.kind == Kind::Table ? 1 : 0;
    }

    void pop()
    {
        const Open o = Stack.back();
        Stack.pop_back();
        bounds(o);
        --OnStack[std::size_t(o.name)];
        RowsOnPath -= o.kind == Kind::Tr ? 1 : 0;
        TablesOnPath -= o.kind == Kind::Table ? 1 : 0;
        if (o.kind == Kind::Table) {
            // Qt makes each row as wide as the widest, spans taken into account.
            const TableShape& t = Tables[std::size_t(o.table)];
            const qint64 grid = t.rows * (std::max(t.widest, t.columns) + t.spanned);
            Parse += ParseCell * double(std::max(grid, t.cells));
        }
    }

    // Where a paragraph starts or ends the one before ends, unless a style
    // may have the element shown otherwise; elsewhere its format changes.
    void bounds(const Open& o)
    {
        if (o.display != Display::Block && o.display != Display::Table) {
            addFragment();
        } else if (!o.displayed) {
            Characters = 0;
            Fragments = 0;
        }
        InText = false;
    }

    Open& block() { return Stack[Stack.back().block]; }

    void addFragment()
    {
        ++Fragments;
        ++block().fragments;
        ++FragmentsUnbroken;
    }

    // A picture costs what precedes it in its paragraph; and should a style
    // sheet hide elements, all its element holds outside others; and should
    // one show them inline, all the page before it.
    void picture()
    {
        const auto micros = [](qint64 characters, qint64 fragments) {
            return PictureCharacter * double(characters) + PictureFragment * double(fragments);
        };
        const double here = micros(Characters, Fragments);
        Parse += here;
        Cost.hidingMicros += micros(block().characters, block().fragments) - here;
        Cost.displayMicros += micros(CharactersUnbroken, FragmentsUnbroken) - here;
        for (qint64* n : {&Characters, &Fragments, &block().characters, &block().fragments, &CharactersUnbroken, &FragmentsUnbroken})
            ++*n;
    }

    // A line end of the text is a paragraph where white space is kept.
    void text(QChar c)
    {
        if (!InText) {
            addFragment();
            InText = true;
        }
        ++Characters;
        ++block().characters;
        ++CharactersUnbroken;
        if (Stack.back().display == Display::None || (c != u'\n' && c != QChar::ParagraphSeparator))
            return;
        if (Stack.back().keep)
            Parse += ParseElement;
        else
            ++Cost.lineEnds;
    }

    // The text of a style element, which Qt reads as a style sheet, ends at
    // the next tag (comments aside).
    void endStyleText(qsizetype at)
    {
        if (StyleFrom < 0)
            return;
        if (at > StyleFrom)
            StyleTexts.emplace_back(StyleFrom, at);
        StyleFrom = -1;
        StyleResumes = true;
    }

    void check()
    {
        Cost.micros = Parse + (Cost.keepsWhiteSpace ? ParseElement * double(Cost.lineEnds) : 0);
        if (Cost.micros > Limits.micros || Cost.elements > Limits.elements || Cost.depth > Limits.depth)
            Cost.withinLimits = false;
    }

    QStringView T;
    const HtmlLimits Limits;
    qsizetype Pos = 0;
    HtmlCost Cost;
    double Parse = 0;
    std::vector<Open> Stack;
    int RowsOnPath = 0;
    int TablesOnPath = 0;
    std::vector<TableShape> Tables;
    std::vector<qint64> ListItems;
    QHash<QString, int> Names;
    std::vector<QString> NameList;
    std::vector<HtmlDepths> NameDepths;
    std::vector<int> OnStack;
    qsizetype StyleFrom = -1;
    bool StyleResumes = false;
    // What the paragraph being read holds so far, and all paragraphs since
    // the page's start.
    qint64 Characters = 0;
    qint64 Fragments = 0;
    qint64 CharactersUnbroken = 0;
    qint64 FragmentsUnbroken = 0;
    bool InText = false;
    std::vector<std::pair<qsizetype, qsizetype>> StyleTexts;
};

bool isCombinator(QChar c)
{
    return c.isSpace() || c == u'>' || c == u'+' || c == u'~';
}

// What trying one rule (its selectors before "{", its declarations) costs.
double ruleMicros(QStringView selectors, qsizetype declarations, const HtmlCost& page)
{
    double micros = 0;
    for (QStringView selector : selectors.split(u',')) {
        selector = selector.trimmed();
        if (selector.isEmpty())
            continue;
        // Qt tries a rule on the elements its last part names, or on all of
        // them; it holds for those of the class or id it asks for, or for
        // those with attributes when it asks for one. An escape may spell
        // anything.
        qsizetype last = selector.size();
        while (last > 0 && !isCombinator(selector[last - 1]))
            --last;
        const bool around = last > 0;
        const QStringView part = selector.mid(last);
        const auto nameLength = [&part](qsizetype from) {
            qsizetype end = from;
            while (end < part.size() && (part[end].isLetterOrNumber() || part[end] == u'-' || part[end] == u'_'))
                ++end;
            return end - from;
        };
        const qsizetype nameEnd = nameLength(0);
        const bool escaped = selector.contains(u'\\');
        const bool qualified = !escaped && (part.contains(u'.') || part.contains(u'#') || part.contains(u'['));
        const double applied = DeclarationApplied * double(declarations);
        const HtmlDepths named = nameEnd > 0 && !escaped ? page.byName.value(part.left(nameEnd).toString().toLower()) : page.all;
        const HtmlDepths& tried = named;
        HtmlDepths held = qualified ? page.attributed : named;
        if (qualified && !part.contains(u'[')) {
            // The first class or id it asks for.
            qsizetype at = 0;
            while (at < part.size() && part[at] != u'.' && part[at] != u'#')
                ++at;
            if (at < part.size())
                held = page.bySelector.value(part.mid(at, 1 + nameLength(at + 1)).toString().toLower());
        }
        if (held.count > named.count)
            held = named;
        if (nameEnd > 0 && !escaped)
            micros += double(tried.count) * NamedRule + NamedRuleDepth * tried.depths;
        else
            micros += double(tried.count) * OtherRule + OtherRuleDepth * tried.depths + EveryRuleDepth * held.depths;
        micros += double(held.count) * applied;
        if (around)
            micros += AroundDepthSquare * held.squares;
    }
    return micros;
}

} // namespace

HtmlCost measureHtml(QStringView html, const HtmlLimits& limits)
{
    return Measure(html, limits).run();
}

double styleSheetMicros(QStringView css, const HtmlCost& page)
{
    double micros = SheetCharacter * double(css.size());
    if (!page.keepsWhiteSpace && keepsWhiteSpace(css))
        micros += ParseElement * double(page.lineEnds);
    qsizetype from = 0; // where the selectors of the next rule begin
    qsizetype i = 0;
    const auto skipComment = [&css, &i] {
        const qsizetype end = css.indexOf(u"*/", i + 2);
        i = end < 0 ? css.size() : end + 2;
    };
    while (i < css.size()) {
        const QChar c = css[i];
        if (c == u'/' && i + 1 < css.size() && css[i + 1] == u'*') {
            skipComment();
        } else if (c == u'{') {
            const QStringView selectors = css.mid(from, i - from).trimmed();
            if (selectors.startsWith(u'@')) {
                // "@media …": the rules inside are read as rules.
                from = ++i;
                continue;
            }
            // The declarations, up to the brace that closes them.
            qsizetype declarations = 1;
            int depth = 1;
            ++i;
            while (i < css.size() && depth > 0) {
                if (css[i] == u'/' && i + 1 < css.size() && css[i + 1] == u'*') {
                    skipComment();
                    continue;
                }
                if (css[i] == u'{')
                    ++depth;
                else if (css[i] == u'}')
                    --depth;
                else if (css[i] == u';')
                    ++declarations;
                ++i;
            }
            micros += ruleMicros(selectors, declarations, page);
            from = i;
        } else if (c == u'}' || c == u';') {
            from = ++i;
        } else {
            ++i;
        }
    }
    return micros;
}

bool keepsWhiteSpace(QStringView css)
{
    // An escape may spell the property too.
    return css.contains(u"white-space", Qt::CaseInsensitive) || css.contains(u'\\');
}

DisplayChange displayChange(QStringView css)
{
    // An escape may spell anything.
    if (css.contains(u'\\'))
        return DisplayChange::Joins;
    DisplayChange change = DisplayChange::None;
    for (qsizetype at = css.indexOf(u"display", 0, Qt::CaseInsensitive); at >= 0;
         at = css.indexOf(u"display", at + 7, Qt::CaseInsensitive)) {
        qsizetype i = at + 7;
        while (i < css.size() && (css[i].isSpace() || css[i] == u':'))
            ++i;
        qsizetype end = i;
        while (end < css.size() && (css[end].isLetterOrNumber() || css[end] == u'-'))
            ++end;
        const QStringView value = css.mid(i, end - i);
        if (value.compare(u"none", Qt::CaseInsensitive) == 0)
            change = DisplayChange::Hides;
        else if (value.compare(u"block", Qt::CaseInsensitive) != 0 && value.compare(u"list-item", Qt::CaseInsensitive) != 0)
            return DisplayChange::Joins;
    }
    return change;
}

double displayMicros(QStringView css, HtmlCost& page)
{
    const DisplayChange change = displayChange(css);
    const double due = change == DisplayChange::Joins ? page.displayMicros
                       : change == DisplayChange::Hides ? page.hidingMicros
                                                        : 0;
    const double more = std::max(0.0, due - page.displayCharged);
    page.displayCharged += more;
    return more;
}

namespace {

// Where Qt may break a line: at a space or a line break, and between
// ideographs (which cost more).
bool ideograph(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool breaksLine(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
           ideograph(c);
}

struct Paragraph {
    double micros = 0;
    double lines = 0;  // as many as it may take: a word a line, long words broken
    qint64 floats = 0; // pictures floating from it
    double height = 0;     // the most its margins and pictures may take
    double textHeight = 0; // and its lines, a character a line
};

// What the document is laid out in: the fonts of its formats, as tall as
// their lines are.
struct Fonts {
    const QTextDocument& document;
    QHash<int, double> lineSpacings;

    double lineSpacing(int formatIndex, const QTextCharFormat& format)
    {
        const auto known = lineSpacings.constFind(formatIndex);
        if (known != lineSpacings.cend())
            return *known;
        const double spacing = QFontMetricsF(format.font().resolve(document.defaultFont())).lineSpacing();
        lineSpacings.insert(formatIndex, spacing);
        return spacing;
    }
};

// A length a format gives, however large, as the height it may add: Qt
// scales margins with the screen's resolution, up to twice.
double extent(double length)
{
    return std::isfinite(length) ? 2 * std::abs(length) : std::numeric_limits<double>::infinity();
}

bool floats(const QTextDocument& document, const QTextCharFormat& format)
{
    if (!format.isImageFormat())
        return false;
    const auto* frame = qobject_cast<const QTextFrame*>(document.object(format.objectIndex()));
    return frame && frame->frameFormat().position() != QTextFrameFormat::InFlow;
}

// A paragraph: its characters, its line breaks, the runs of one format (a
// picture among them), and its words.
Paragraph paragraph(Fonts& fonts, const QTextBlock& block)
{
    const QTextDocument& document = fonts.document;
    Paragraph p;
    p.micros = LayoutLine;
    p.lines = 1;
    const QTextBlockFormat format = block.blockFormat();
    double lineSpacing = fonts.lineSpacing(block.charFormatIndex(), block.charFormat());
    double word = 0;          // characters of the word being read
    double wordFragments = 0; // and the runs of text it spans
    const auto endWord = [&] {
        p.micros += WordSquare * word * word + WordFragment * word * wordFragments;
        if (word > 0)
            p.lines += 1 + word / LongWordLine;
        word = 0;
        wordFragments = 0;
    };
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        p.micros += LayoutFragment;
        const QTextCharFormat charFormat = fragment.charFormat();
        if (floats(document, charFormat))
            ++p.floats;
        lineSpacing = std::max(lineSpacing, fonts.lineSpacing(fragment.charFormatIndex(), charFormat));
        if (charFormat.isImageFormat()) {
            // As tall as it is given, or as tall as a picture may be.
            const QTextImageFormat image = charFormat.toImageFormat();
            const double given = image.hasProperty(QTextFormat::ImageHeight) ? image.height() : MaxPictureSide;
            p.height += std::isfinite(given) ? std::clamp(given, 0.0, MaxPictureSide) : MaxPictureSide;
        }
        bool counted = false;
        for (const QChar c : fragment.text()) {
            if (breaksLine(c.unicode())) {
                endWord();
                counted = false;
                if (c == QChar::LineSeparator) {
                    p.micros += LayoutLine;
                    ++p.lines;
                }
                if (ideograph(c.unicode()))
                    p.micros += LayoutWideCharacter;
            } else {
                if (!counted) {
                    ++wordFragments;
                    counted = true;
                }
                ++word;
            }
            p.micros += LayoutCharacter;
        }
    }
    endWord();
    const double line = std::max(lineSpacing, format.lineHeight(lineSpacing, 1));
    p.height += extent(format.topMargin()) + extent(format.bottomMargin());
    p.textHeight = double(std::max(1, block.length())) * (std::isfinite(line) ? line : std::numeric_limits<double>::infinity());
    return p;
}

// What a frame adds to the height of what it holds: its margins, padding
// and border, and for a table those of each cell.
double frameHeight(const QTextFrame* frame)
{
    const QTextFrameFormat format = frame->frameFormat();
    double height = extent(format.topMargin()) + extent(format.bottomMargin()) + 2 * extent(format.padding()) +
                    2 * extent(format.border());
    if (format.height().type() == QTextLength::FixedLength)
        height += extent(format.height().rawValue());
    const auto* table = qobject_cast<const QTextTable*>(frame);
    if (!table)
        return height;
    const QTextTableFormat tableFormat = table->format();
    const double around = extent(tableFormat.cellSpacing()) + 2 * extent(tableFormat.cellPadding()) + 2 * extent(tableFormat.border());
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            height += around + extent(cellFormat.topPadding()) + extent(cellFormat.bottomPadding()) +
                      extent(cellFormat.topBorder()) + extent(cellFormat.bottomBorder());
        }
    }
    return height;
}

// The frame's own paragraphs and the frames in it, laid out with what
// floats beside them inside `depth` frames (tables, and frames that float
// beside the text, laid out with all they hold); the frames it holds are
// laid out at one go, its own paragraphs a few at a time in the document's
// frame, whose largest part `largest` tells. A line asks each float of its
// frame laid out so far, of its cell in a table; the document's frame keeps
// all it laid out when it lays out anew.
double frameMicros(Fonts& fonts, const QTextFrame* frame, int depth, LayoutCost& cost, double* largest = nullptr)
{
    cost.height += frameHeight(frame);
    cost.tableDepth = std::max(cost.tableDepth, depth);
    const double weight = double(1ll << std::min(depth, 40));
    double micros = 0;
    const auto* table = qobject_cast<const QTextTable*>(frame);
    if (table) {
        const qint64 cells = qint64(table->rows()) * table->columns();
        cost.cells += cells;
        micros += LayoutCell * weight * double(cells);
    }
    double lines = 0;
    double floating = 0;
    double beside = 0; // lines times floats in cells
    int cell = -1;
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        double part = 0;
        if (const QTextFrame* child = it.currentFrame()) {
            part = frameMicros(fonts, child, depth + 1, cost);
            if (child->frameFormat().position() != QTextFrameFormat::InFlow)
                ++floating;
        } else {
            const QTextBlock block = it.currentBlock();
            if (table) {
                const QTextTableCell at = table->cellAt(block.position());
                const int index = at.row() * table->columns() + at.column();
                if (index != cell)
                    floating = 0;
                cell = index;
            }
            const Paragraph p = paragraph(fonts, block);
            cost.height += p.height + p.textHeight;
            cost.textHeight += p.textHeight;
            part = weight * p.micros;
            lines += p.lines;
            floating += double(p.floats);
            beside += floating * p.lines;
        }
        micros += part;
        if (largest)
            *largest = std::max(*largest, part);
    }
    beside = weight * FloatLine * (table ? beside : floating * lines);
    if (largest)
        *largest += beside;
    return micros + beside;
}

} // namespace

LayoutCost measureLayout(const QTextDocument& document)
{
    LayoutCost cost;
    Fonts fonts{document, {}};
    frameMicros(fonts, document.rootFrame(), 0, cost, &cost.micros);
    return cost;
}

} // namespace platform
