/*
 * Checks the style sheet that MakeRVStyle1 builds for the program's rich text: how many text and
 * paragraph styles it holds, their names by index, and selected fonts, colours, links, indents,
 * tabs and alignments. The text and paragraph styles are reached through the RVText and RVPara
 * constants, so the tests also check that those constants point to the styles their names suggest.
 * Each test builds its own sheet, so no test depends on another.
 */
#include "ui/RVStyle1.h"

#include <gtest/gtest.h>

using platform::colorFromBgr;
using platform::RichTextStyle;

TEST(RVStyle1, HoldsTheStandardStylesInOrder)
{
    const auto s = MakeRVStyle1();
    // ASSERT rather than EXPECT: the loops below index 0..39 and 0..12 unconditionally, so a
    // shorter sheet must stop the test before they run.
    ASSERT_EQ(s->textStyleCount(), 40);
    ASSERT_EQ(s->paraStyleCount(), 13);
    EXPECT_DOUBLE_EQ(s->defaultSize, 10);
    // Position in this array is the style's index, so inserting or reordering a style in the sheet
    // fails every later name. Literals are UTF-8 bytes, hence fromUtf8 on compare.
    const char* names[] = {"Normal text", "Heading", "URL", "Topics", "phone", "addr", "e-mail", "Text Italik",
                           "addr No Jump", "phone comment", "comment", "uTopics", "Статья", "spacer", "discont",
                           "Font Style", "Marshrut", "Station", "StationsOtstup", "Показать маршрут",
                           "Последняя надпись", "Жирный зереный", "Зеленый", "Заголовки жирные голубые",
                           "Зона покрытия", "Внимание! warning", "График надстрочный", "TownName", "График обычный",
                           "График белый", "График Показать", "Онлайн каталог", "Агентство недв показать",
                           "Агентство недв загрузить", "Недв показать все Агентства",
                           "Недв Показать все объявления", "addr ID Map", "График открыто", "График закрыто",
                           "График обед"};
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(s->textStyle(i).name, QString::fromUtf8(names[i])) << i;
        // Every one of the 40 text styles must carry the standard flag, not just the named ones.
        EXPECT_TRUE(s->textStyle(i).standard);
    }
    const char* paras[] = {"Normal Text", "Заголовок", "выравнивание По ширине", "Телефон", "Рубрики", "e-mail",
                           "banner", "Адрес", "www", "Выравнивание по центру", "ОстановкиОтступ",
                           "Отступ после абзаца", "Paragraph Style"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(s->paraStyle(i).name, QString::fromUtf8(paras[i])) << i;
}

TEST(RVStyle1, TextStylesHaveTheirFontsColoursAndLinks)
{
    const auto s = MakeRVStyle1();
    // One row per text style checked field by field; colours are given as packed integers and
    // converted with colorFromBgr, the same way for each row.
    struct Case {
        int no;
        const char* font;
        double size;
        bool bold, italic, underline, jump;
        std::uint32_t color;
    } cases[] = {
        {RVText::NormalText, "Arial", 8, false, false, false, false, 0},
        {RVText::Heading, "Arial", 9, true, false, false, false, 0},
        {RVText::URL, "Verdana", 8, false, false, true, true, 14898176},
        {RVText::Addr, "Arial", 8, true, false, true, true, 0x000080},
        {RVText::TextItalik, "Arial", 8, true, true, false, false, 0},
        {RVText::Comment, "Arial", 10, false, false, false, false, 8107899},
        {RVText::Discont, "Arial", 12, true, false, true, true, 2105599},
        {RVText::ShowRoute, "Arial", 10, false, false, true, true, 0xFF0000},
        {RVText::Warning, "Arial", 10, false, false, false, false, 0x0000FF},
        {RVText::HoursShow, "Arial", 10, false, false, true, true, 0x808080},
        {RVText::AllOffers, "Arial", 10, false, false, true, true, 14898176},
        {RVText::HoursLunch, "Arial", 10, false, false, false, false, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        const RichTextStyle& t = s->textStyle(c.no);
        // Names the style in any failure below, since the rows share one loop.
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(t.fontName, c.font);
        EXPECT_DOUBLE_EQ(t.size, c.size);
        EXPECT_EQ(t.bold, c.bold);
        EXPECT_EQ(t.italic, c.italic);
        EXPECT_EQ(t.underline, c.underline);
        EXPECT_EQ(t.jump, c.jump);
        EXPECT_EQ(t.color, colorFromBgr(c.color));
    }
    // Details that only a few styles set, kept outside the table; hoverColor here is compared to a
    // QColor built from components, not through colorFromBgr.
    EXPECT_EQ(s->textStyle(RVText::URL).charSpacing, -1);
    EXPECT_EQ(s->textStyle(RVText::URL).hoverColor, QColor(0x48, 0x8D, 0xFF));
    EXPECT_EQ(s->textStyle(RVText::Article).backColor, colorFromBgr(14798224));
    EXPECT_EQ(s->textStyle(RVText::Article).hoverBackColor, colorFromBgr(14863769));
    EXPECT_EQ(s->textStyle(RVText::CoverageZone).hoverBackColor, QColor(0xFF, 0xFF, 0xE1));
    EXPECT_TRUE(s->textStyle(RVText::CoverageZone).hoverUnderline);
    EXPECT_TRUE(s->textStyle(RVText::HoursShow).dottedUnderline);
    EXPECT_TRUE(s->textStyle(RVText::HoursSuperscript).superscript);
    EXPECT_FALSE(s->textStyle(RVText::HoursOpen).underline);
    // The style names itself as the next style, so text typed after it keeps the stations indent.
    EXPECT_EQ(s->textStyle(RVText::StationsOtstup).nextStyle, RVText::StationsOtstup);
    // An unset hover colour is an invalid QColor, which is not the same as black.
    EXPECT_FALSE(s->textStyle(RVText::AllOffers).hoverColor.isValid()) << "no hover look given";
    EXPECT_DOUBLE_EQ(s->textStyle(RVText::Spacer).size, 5);
}

TEST(RVStyle1, ParagraphStylesHaveTheirIndentsAndAlignment)
{
    const auto s = MakeRVStyle1();
    EXPECT_EQ(s->paraStyle(RVPara::Title).leftIndent, 3);
    EXPECT_EQ(s->paraStyle(RVPara::Title).rightIndent, 20);
    const auto& j = s->paraStyle(RVPara::Justified);
    EXPECT_EQ(j.leftIndent, 10);
    EXPECT_EQ(j.rightIndent, 20);
    // ASSERT on the tab count so tabs[0] below is never read from an empty list.
    ASSERT_EQ(j.tabs.size(), 1);
    EXPECT_DOUBLE_EQ(j.tabs[0].position, 10);
    EXPECT_EQ(j.nextParaStyle, RVPara::Justified);
    const auto& phone = s->paraStyle(RVPara::Phone);
    EXPECT_EQ(phone.alignment, Qt::AlignRight);
    EXPECT_EQ(phone.rightIndent, 15);
    ASSERT_EQ(phone.tabs.size(), 1);
    EXPECT_EQ(phone.tabs[0].leader, "_");
    EXPECT_EQ(s->paraStyle(RVPara::EMail).alignment, Qt::AlignRight);
    EXPECT_EQ(s->paraStyle(RVPara::Centered).alignment, Qt::AlignHCenter);
    // Pairs the stops indent paragraph with the StationsOtstup text style checked in the text
    // style test.
    EXPECT_EQ(s->paraStyle(RVPara::StopsIndent).defaultTextStyle, RVText::StationsOtstup);
    EXPECT_EQ(s->paraStyle(RVPara::SpaceAfter).leftIndent, 18);
    EXPECT_EQ(s->paraStyle(RVPara::SpaceAfter).spaceAfter, 10);
    EXPECT_EQ(s->paraStyle(RVPara::ParagraphStyle).leftIndent, 17);
}
