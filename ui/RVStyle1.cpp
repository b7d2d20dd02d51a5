/*
 * Builds the shared style sheet. Each text style is made with the chainable Text builder from a
 * name, a font, a size and a 0x00BBGGRR colour, and styles are appended in array order, so each
 * style's place equals its RVText number. Paragraph styles are appended afterwards in RVPara order
 * through the para helper. The markup writers later derive further styles from this sheet.
 */
#include "ui/RVStyle1.h"

using platform::colorFromBgr;
using platform::RichParaStyle;
using platform::RichStyleSheet;
using platform::RichTextStyle;

namespace {

// Colours of the sheet as 0x00BBGGRR values.
constexpr std::uint32_t clBlack = 0x000000;
constexpr std::uint32_t clGreen = 0x008000;
constexpr std::uint32_t clMaroon = 0x000080;
constexpr std::uint32_t clWhite = 0xFFFFFF;
constexpr std::uint32_t clRed = 0x0000FF;
constexpr std::uint32_t clBlue = 0xFF0000;
constexpr std::uint32_t clGray = 0x808080;
constexpr std::uint32_t clInfoBk = 0xE1FFFF;

constexpr double kDefaultSize = 10;

class Text {
public:
    Text(const char* name, const char* font, double size, std::uint32_t color)
    {
        s_.name = QString::fromUtf8(name);
        s_.fontName = QString::fromLatin1(font);
        // A size of 0 or less falls back to kDefaultSize; for example, "comment", given 0, gets
        // 10.
        s_.size = size > 0 ? size : kDefaultSize;
        // Every colour passes through colorFromBgr, so the constants are in 0x00BBGGRR order.
        s_.color = colorFromBgr(color);
    }
    Text& bold() { s_.bold = true; return *this; }
    Text& italic() { s_.italic = true; return *this; }
    Text& underline() { s_.underline = true; return *this; }
    Text& dotted() { s_.dottedUnderline = true; return *this; }
    Text& superscript() { s_.superscript = true; return *this; }
    Text& spacing(int px) { s_.charSpacing = px; return *this; }
    Text& back(std::uint32_t c) { s_.backColor = colorFromBgr(c); return *this; }
    Text& hover(std::uint32_t c) { s_.hoverColor = colorFromBgr(c); return *this; }
    Text& hoverBack(std::uint32_t c) { s_.hoverBackColor = colorFromBgr(c); return *this; }
    Text& hoverUnderline() { s_.hoverUnderline = true; return *this; }
    // Every link shows the hand; the sheet names it on some styles only,
    // where the others take the view's jump cursor, which is the hand too.
    Text& link() { s_.jump = true; s_.cursor = Qt::PointingHandCursor; return *this; }
    // Sets the style that follows a run of this style; StationsOtstup names itself.
    Text& next(int no) { s_.nextStyle = no; return *this; }
    RichTextStyle get() const { return s_; }

private:
    RichTextStyle s_;
};

RichParaStyle para(const char* name, int left = 0, int right = 0)
{
    RichParaStyle p;
    p.name = QString::fromUtf8(name);
    p.leftIndent = left;
    p.rightIndent = right;
    return p;
}

} // namespace

std::shared_ptr<RichStyleSheet> MakeRVStyle1()
{
    auto sheet = std::make_shared<RichStyleSheet>();
    // The sheet's default size matches the fallback that Text applies.
    sheet->defaultSize = kDefaultSize;
    // These are named only because several styles below share them.
    constexpr std::uint32_t blueLink = 14898176;
    constexpr std::uint32_t blueHover = 16747848;
    constexpr std::uint32_t addrHover = 16616;
    // The array order is the numbering: entry k gets RVText value k once it is appended in order.
    const Text texts[] = {
        Text("Normal text", "Arial", 8, clBlack),
        Text("Heading", "Arial", 9, clBlack).bold(),
        Text("URL", "Verdana", 8, blueLink).underline().spacing(-1).hover(blueHover).link(),
        Text("Topics", "Arial", 9, blueLink).underline().hover(blueHover).link(),
        Text("phone", "Arial", 8, clGreen),
        Text("addr", "Arial", 8, clMaroon).bold().underline().hover(addrHover).link(),
        Text("e-mail", "Verdana", 8, 16755526).underline().spacing(-1).hover(16751652).link(),
        Text("Text Italik", "Arial", 8, clBlack).bold().italic(),
        Text("addr No Jump", "Arial", 8, clMaroon),
        Text("phone comment", "Arial", 7, clGreen),
        Text("comment", "Arial", 0, 8107899),
        Text("uTopics", "Arial", 9, 8107899).underline().link(),
        Text("Статья", "Arial", 9, clWhite).back(14798224).hover(15921386).hoverBack(14863769).link(),
        Text("spacer", "Arial", 5, clBlack),
        Text("discont", "Arial", 12, 2105599).bold().underline().hover(217).link(),
        Text("Font Style", "Arial", 0, clBlack),
        Text("Marshrut", "Arial", 0, clBlack),
        Text("Station", "Arial", 8, clBlack).bold(),
        Text("StationsOtstup", "Arial", 7, clMaroon).underline().hover(addrHover).link().next(RVText::StationsOtstup),
        Text("Показать маршрут", "Arial", 0, clBlue).underline().link(),
        Text("Последняя надпись", "Arial", 9, 14653050).bold(),
        Text("Жирный зереный", "Arial", 0, clGreen).bold(),
        Text("Зеленый", "Arial", 0, clGreen),
        Text("Заголовки жирные голубые", "Arial", 0, blueLink).bold(),
        Text("Зона покрытия", "Arial", 0, 10485760).bold().hover(16713222).hoverBack(clInfoBk).hoverUnderline().link(),
        Text("Внимание! warning", "Arial", 0, clRed),
        Text("График надстрочный", "Arial", 0, 16744448).superscript(),
        Text("TownName", "Arial", 12, 16744448).hover(14248960).hoverUnderline().link(),
        Text("График обычный", "Arial", 8, 16744448),
        Text("График белый", "Arial", 8, clWhite).bold(),
        Text("График Показать", "Arial", 0, clGray).underline().dotted().hover(6118749).link(),
        Text("Онлайн каталог", "Arial", 9, blueLink).underline().hover(blueHover).link(),
        Text("Агентство недв показать", "Arial", 0, blueLink).underline().hover(blueHover).link(),
        Text("Агентство недв загрузить", "Arial", 0, blueLink).underline().hover(blueHover).link(),
        Text("Недв показать все Агентства", "Arial", 0, blueLink).underline().hover(blueHover).link(),
        Text("Недв Показать все объявления", "Arial", 0, blueLink).underline().link(),
        Text("addr ID Map", "Arial", 8, clMaroon).bold().underline().hover(addrHover).link(),
        // The dotted underline type is set but the underline itself is off.
        Text("График открыто", "Arial", 0, clWhite).back(4634711).dotted(),
        Text("График закрыто", "Arial", 0, clWhite).back(3487674),
        Text("График обед", "Arial", 0, clWhite).back(5418740),
    };
    // A style added to or dropped from either the array or the enum fails the build here instead
    // of shifting every later number.
    static_assert(std::size(texts) == RVText::Count);
    // Styles are appended in array order; the derived styles the markup writers add come after
    // these.
    for (const Text& t : texts)
        sheet->addTextStyle(t.get());

    // The paragraph styles follow RVPara order; unlike the text styles, no assert checks their
    // count.
    sheet->addParaStyle(para("Normal Text"));
    sheet->addParaStyle(para("Заголовок", 3, 20));
    RichParaStyle justified = para("выравнивание По ширине", 10, 20);
    // A single stop at 10 with an empty string, unlike the "_" that the phone style gives its
    // stop.
    justified.tabs.append({10, QString()});
    // A justified paragraph leads into another justified paragraph.
    justified.nextParaStyle = RVPara::Justified;
    sheet->addParaStyle(justified);
    RichParaStyle phone = para("Телефон", 0, 15);
    // Phone paragraphs are right-aligned, with one stop at 100.
    phone.alignment = Qt::AlignRight;
    phone.tabs.append({100, QStringLiteral("_")});
    sheet->addParaStyle(phone);
    sheet->addParaStyle(para("Рубрики", 5, 16));
    RichParaStyle mail = para("e-mail", 0, 30);
    mail.alignment = Qt::AlignRight;
    sheet->addParaStyle(mail);
    sheet->addParaStyle(para("banner"));
    sheet->addParaStyle(para("Адрес", 0, 16));
    sheet->addParaStyle(para("www"));
    RichParaStyle centred = para("Выравнивание по центру");
    centred.alignment = Qt::AlignHCenter;
    sheet->addParaStyle(centred);
    RichParaStyle stops = para("ОстановкиОтступ", 8);
    // Text in this paragraph style defaults to the StationsOtstup text style.
    stops.defaultTextStyle = RVText::StationsOtstup;
    sheet->addParaStyle(stops);
    RichParaStyle after = para("Отступ после абзаца", 18);
    // Adds 10 of space after the paragraph, on top of its left indent of 18.
    after.spaceAfter = 10;
    sheet->addParaStyle(after);
    sheet->addParaStyle(para("Paragraph Style", 17));
    return sheet;
}
