#include "ui/MarkupWriters.h"
#include "ui/RVStyle1.h"
#include "tests/support/RandomText.h"

#include <gtest/gtest.h>

using platform::kRichContinue;
using platform::RichContent;

namespace {

// One run as the tests describe it: its text, "b", "i", "u" for its looks, a
// colour and whether it begins a paragraph.
struct TextRun {
    QString text;
    QString looks;
    QColor color = Qt::black;
    QColor back;
    bool para = false;
    bool operator==(const TextRun&) const = default;
};

TextRun P(const char* text, const char* looks, QColor color = Qt::black, QColor back = {})
{
    return {QString::fromUtf8(text), QString::fromUtf8(looks), color, back, true};
}

TextRun C(const char* text, const char* looks, QColor color = Qt::black, QColor back = {})
{
    return {QString::fromUtf8(text), QString::fromUtf8(looks), color, back, false};
}

std::ostream& operator<<(std::ostream& os, const TextRun& r)
{
    return os << "{" << r.text.toStdString() << " [" << r.looks.toStdString() << "] "
              << r.color.name().toStdString() << (r.back.isValid() ? " on " + r.back.name().toStdString() : "")
              << (r.para ? " para" : "") << "}";
}

std::vector<TextRun> runs(const RichContent& cell, const platform::RichStyleSheet& sheet)
{
    std::vector<TextRun> out;
    for (const auto& it : cell.items) {
        const auto& s = sheet.textStyle(it.textStyle);
        QString looks;
        if (s.bold)
            looks += 'b';
        if (s.italic)
            looks += 'i';
        if (s.underline)
            looks += 'u';
        EXPECT_TRUE(it.paraStyle == kRichContinue || it.paraStyle == RVPara::Justified);
        out.push_back({it.text, looks, s.color, s.backColor, it.startsParagraph()});
    }
    return out;
}

using Writer = void (*)(const QString&, RichContent&, platform::RichStyleSheet&);

std::vector<TextRun> write(Writer w, const QString& text)
{
    auto sheet = MakeRVStyle1();
    RichContent cell;
    w(text, cell, *sheet);
    return runs(cell, *sheet);
}

} // namespace

TEST(MarkupWriters, EscapedTexts)
{
    const QColor red(255, 0, 0);
    struct Case {
        const char* text;
        std::vector<TextRun> expected;
    } cases[] = {
        {"Первая строка\r\nВторая", {P("Первая строка", ""), P("Вторая", "")}},
        {"a \\bжирный\\b b", {P("a ", ""), C("жирный", "b"), C(" b", "")}},
        {"\\B\\I\\Ux", {P("x", "biu")}},
        {"\\cFF0000red\\c000000 back", {P("red", "", red, {}), C(" back", "")}},
        {"\\k00ff00on green", {P("on green", "", Qt::black, QColor(0, 255, 0))}},
        // Five digits and a letter: the sequence stays, the style too.
        {"x\\c12345y", {P("x\\c12345y", "")}},
        // A backslash sets the escape until the next one clears it: letters
        // between leave it set, and only the backslash and the style letter go.
        {"\\xbY", {P("x", ""), C("Y", "b")}},
        {"\\x\\bY", {P("\\x\\bY", "")}},
        {"a\\x\\c00FF00\\yb!", {P("a\\x\\c00FF00", ""), C("y", ""), C("!", "b")}},
        {"\\кcFF0000red", {P("к", ""), C("red", "", red, {})}},
        // A line break does not clear it.
        {"\\\r\nbY", {P("\\", ""), P("Y", "b")}},
        // A doubled backslash shows as one and escapes nothing.
        {"a\\\\b", {P("a\\b", "")}},
        {"tail\r\n", {P("tail", "")}},
        {"<B>loud</B>", {P("<B>loud</B>", "")}},
        {"trailing \\", {P("trailing \\", "")}},
        {"\\c12", {P("\\c12", "")}},
        // A lone line break stays in the run; the view shows it as a new paragraph.
        {"a\nb", {P("a\nb", "")}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write(AddEscapedText, QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MarkupWriters, TaggedTexts)
{
    struct Case {
        const char* text;
        std::vector<TextRun> expected;
    } cases[] = {
        {"<b>a</b>b", {P("a", "b"), C("b", "")}},
        // Given twice, the tag sets bold once; one closing tag clears it.
        {"<b>x<B>y</b>z", {P("x", "b"), C("y", "b"), C("z", "")}},
        {"<I><u>t</U></i>", {P("t", "iu")}},
        {"one<br>two\r\nthree", {P("one<br>two", ""), P("three", "")}},
        {"\\bno escapes\\\\", {P("\\bno escapes\\", "")}},
        {"</b>unbalanced<i>", {P("unbalanced", "")}},
        {"<b", {P("<b", "")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write(AddTaggedText, QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MarkupWriters, DerivedStylesAreSharedAcrossTexts)
{
    auto sheet = MakeRVStyle1();
    RichContent a, b;
    AddEscapedText("\\c0000FFblue", a, *sheet);
    const int count = sheet->textStyleCount();
    EXPECT_EQ(count, RVText::Count + 1);
    EXPECT_FALSE(sheet->textStyle(a.items[0].textStyle).standard);
    AddEscapedText("x\\c0000FFblue again", b, *sheet);
    EXPECT_EQ(sheet->textStyleCount(), count);
    EXPECT_EQ(b.items[1].textStyle, a.items[0].textStyle);
    // Toggling back returns to the base style.
    RichContent c;
    AddEscapedText("\\iy\\iz", c, *sheet);
    EXPECT_EQ(c.items[1].textStyle, RVText::NormalText);
}

TEST(MarkupWriters, HelpersReadColoursAndChooseTheWriter)
{
    EXPECT_EQ(HexToColor("FF9933"), QColor(0xFF, 0x99, 0x33));
    EXPECT_EQ(HexToColor("ff9933"), QColor(0xFF, 0x99, 0x33));
    for (const char* bad : {"", "FF993", "FF99334", "GG0000", "+12345", " 12345"})
        EXPECT_FALSE(HexToColor(bad).isValid()) << bad;
    EXPECT_TRUE(HasTaggedMarkup("a <u>b"));
    EXPECT_FALSE(HasTaggedMarkup("a <U>b"));
    auto sheet = MakeRVStyle1();
    RichContent cell;
    AddMarkupText("<B>\\bx", cell, *sheet);
    ASSERT_EQ(cell.count(), 2);
    EXPECT_EQ(cell.items[0].text, "<B>");
    EXPECT_TRUE(sheet->textStyle(cell.items[1].textStyle).bold);
    const int base = RVText::Heading;
    EXPECT_EQ(ApplyTag(*sheet, "<br>", base), base);
    EXPECT_EQ(ChangeTextStyle(*sheet, 'z', QColor(1, 2, 3), base), base);
}

// Damaged markup of every kind: no text is lost except markup that was read,
// and nothing reads outside the text.
TEST(MarkupWriters, RandomMarkupKeepsEveryPlainCharacter)
{
    const QString alphabet = QStringLiteral("\\\\bBcCkKiIuU09aFfx<>/\r\nя ");
    RandomText random(12345);
    auto sheet = MakeRVStyle1();
    for (int n = 0; n < 2000; ++n) {
        const QString text = random.word(alphabet, 24);
        for (Writer w : {AddEscapedText, AddTaggedText}) {
            RichContent cell;
            w(text, cell, *sheet);
            QString shown;
            for (const auto& it : cell.items) {
                EXPECT_FALSE(it.text.isEmpty());
                EXPECT_TRUE(sheet->hasTextStyle(it.textStyle));
                shown += it.text;
            }
            EXPECT_EQ(shown.count(u'я'), text.count(u'я')) << text.toStdString();
            EXPECT_EQ(shown.count(u'x'), text.count(u'x')) << text.toStdString();
        }
    }
    EXPECT_LT(sheet->textStyleCount(), 200) << "derived styles are reused";
}
