// The coupon as the model shows it (the frame, the body in order, the address
// rows with their telephone columns), the discounts window with its printing
// read back from a PDF file, and the module menu's discount rubric.
#include "directory/Startup.h"
#include "tests/support/GifWriter.h"
#include "tests/ui/PdfTools.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/RVStyle1.h"
#include "ui/cards/ResultCards.h"
#include "ui/coupons/Coupon.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::RichContent;
using platform::RichItem;
using platform::RichItemKind;
using platform::RichLength;
using platform::RichTable;

namespace {

// Builds one address for the sample organisation. An idMap below zero leaves IdMap
// default-constructed, which the row test expects to come out as tag -1 in the plain AddrNoJump
// style.
TAdr address(const QString& street, const QString& number, int idMap, std::vector<TPhone> phones)
{
    TAdr a;
    a.Street = street;
    a.Number = number;
    a.IdMap = idMap >= 0 ? TMapObjectIndex(idMap) : TMapObjectIndex();
    a.Phones = std::move(phones);
    return a;
}

// Sample organisation with a discount whose description mixes a CR LF and a bare LF, so the coupon
// must split at both to give three lines. Its five addresses give one case each, in row order: a
// map building with a short number, a street with neither map object nor house number whose
// telephone has a comment, a long street and number with a long telephone, a mobile kind beside a
// blank number, and no telephones.
TMain cafe()
{
    TMain m;
    m.Id = 42;
    m.Title = QStringLiteral("Кафе «Уют»");
    m.Memo = QStringLiteral("Европейская кухня, <b>бизнес-ланч</b>");
    m.WWW = QStringLiteral("www.uyut-kamensk.ru");
    m.Mail = QStringLiteral("info@uyut-kamensk.ru");
    m.Discont = TDiscont{7, 42, QStringLiteral("Скидка 10%"), QStringLiteral("На всё меню\r\nпо будням\nс 12 до 16")};
    m.Addresses = {
        address(QStringLiteral("ул. Ленина"), QStringLiteral("5"), 12, {{QStringLiteral("25-25-25"), QStringLiteral("т"), {}}}),
        address(QStringLiteral("пр. Мира"), {}, -1,
                {{QStringLiteral("11-11-11  "), QStringLiteral("ф"), QStringLiteral("приёмная")}}),
        address(QStringLiteral("ул. Героев Танкограда"), QStringLiteral("105А"), 30,
                {{QStringLiteral("8 (351) 725-25-25  "), QStringLiteral("т"), {}}}),
        address(QStringLiteral("ул. Мира"), QStringLiteral("1"), 31,
                {{QStringLiteral("25-25  "), QStringLiteral("м"), {}}, {QStringLiteral("  "), QStringLiteral("т"), {}}}),
        address(QStringLiteral("ул. Садовая"), QStringLiteral("3"), 32, {}),
    };
    return m;
}

// The coupon's frame is the first body item, taken as a table without checking its kind; at()
// throws std::out_of_range on an empty body.
const RichTable& frameOf(const platform::RichDocument& doc)
{
    return *doc.body.items.at(0).table();
}

// Returns the first direct item of c that is a table with both this tag and this column count, or
// nullptr. Tables nested in cells are not searched, so callers go down one level at a time: frame
// cell, then block, then its cell, then rows.
const RichTable* tableNamed(const RichContent& c, int tag, int columns)
{
    for (const RichItem& i : c.items)
        if (i.kind == RichItemKind::Table && i.table()->tag == tag && i.table()->columns() == columns)
            return i.table();
    return nullptr;
}

// Text items of c in document order, leaving out empty texts and every picture, table and rule.
QStringList texts(const RichContent& c)
{
    QStringList l;
    for (const RichItem& i : c.items)
        if (i.kind == RichItemKind::Text && !i.text.isEmpty())
            l.push_back(i.text);
    return l;
}

// Image indices of the picture items of c, in document order.
QList<int> icons(const RichContent& c)
{
    QList<int> l;
    for (const RichItem& i : c.items)
        if (i.kind == RichItemKind::Picture)
            l.push_back(i.imageIndex);
    return l;
}

TEST(Coupon, TheFrameHoldsTheBodyInItsMiddleCell)
{
    // The pair gives the name and the site that the footer line joins. The result is tested as a
    // boolean, so an empty result means no coupon.
    const auto doc = MakeCoupon(cafe(), {QStringLiteral("Мирв-ТЛ"), QStringLiteral("www.kamensk-spravka.ru")},
                                MakeRVStyle1());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->body.count(), 1);
    const RichTable& frame = frameOf(*doc);
    ASSERT_EQ(frame.rows(), 3);
    ASSERT_EQ(frame.columns(), 3);
    EXPECT_EQ(frame.borderWidth, 0);
    EXPECT_EQ(frame.cellPadding, 0);
    // The top and bottom rows each span all three columns and hold one centred frame picture: row
    // 0 is 12 high with picture 3, and row 2 is 39 high with picture 4. The minimum heights
    // therefore equal the picture heights pinned just below.
    for (const auto& [row, height, picture] : {std::tuple{0, 12, 3}, std::tuple{2, 39, 4}}) {
        EXPECT_EQ(frame.cell(row, 0).colSpan, 3);
        EXPECT_EQ(frame.cell(row, 0).minHeight, height);
        ASSERT_EQ(frame.cell(row, 0).content.count(), 1);
        const RichItem& edge = frame.cell(row, 0).content.items.front();
        EXPECT_EQ(edge.paraStyle, RVPara::Centered);
        EXPECT_EQ(edge.image.size(), CouponFramePicture(picture).size());
    }
    EXPECT_EQ(CouponFramePicture(3).size(), QSize(321, 12));
    EXPECT_EQ(CouponFramePicture(4).size(), QSize(321, 39));
    // The two side cells are 19 px wide with a background 19 px wide. Together with the 283 px
    // body this gives 19 + 283 + 19 = 321, the width of the frame pictures.
    for (const int col : {0, 2}) {
        EXPECT_EQ(frame.cell(1, col).width, RichLength::pixels(19));
        EXPECT_EQ(frame.cell(1, col).backgroundImage.width(), 19);
    }
    const platform::RichCell& body = frame.cell(1, 1);
    EXPECT_EQ(body.width, RichLength::pixels(283));
    EXPECT_EQ(body.vAlign, Qt::AlignVCenter);

    const QStringList lines = texts(body.content);
    // Six leading lines plus the footer. The discount's "На всё меню\r\nпо будням\nс 12 до 16"
    // gives three of the six.
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("Купон на скидку!"), QStringLiteral("Скидка 10%"),
                                            QStringLiteral("На всё меню"), QStringLiteral("по будням"),
                                            QStringLiteral("с 12 до 16"), QStringLiteral("Кафе «Уют»")}));
    // The footer reads "Экономь вместе с " followed by the name, a blank and the site.
    EXPECT_EQ(lines.back(), QStringLiteral("Экономь вместе с Мирв-ТЛ! www.kamensk-spravka.ru"));
    const RichItem& footer = body.content.items.back();
    EXPECT_EQ(footer.paraStyle, RVPara::Centered);
    EXPECT_EQ(footer.textStyle, RVText::Heading);
    // A rule stands between the contact block and the footer.
    EXPECT_EQ(body.content.items.at(std::size_t(body.content.count() - 2)).kind, RichItemKind::Rule);
    // No header picture without one.
    EXPECT_TRUE(icons(body.content).isEmpty());

    // The contact block is a one-column table tagged 200. Its single cell has no valid colour and
    // ends with a spacer item.
    const RichTable* block = tableNamed(body.content, 200, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->cell(0, 0).color.isValid());
    const RichContent& inner = block->cell(0, 0).content;
    EXPECT_EQ(inner.items.back().textStyle, RVText::Spacer);
    // The web row spans both columns of the two-column table tagged 400. Its pictures come as 8
    // then 4, and its texts as site then mail.
    const RichTable* web = tableNamed(inner, 400, 2);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->cell(0, 0).colSpan, 2);
    EXPECT_EQ(icons(web->cell(0, 0).content), (QList<int>{8, 4}));
    EXPECT_EQ(texts(web->cell(0, 0).content), (QStringList{QStringLiteral("www.uyut-kamensk.ru"),
                                                           QStringLiteral("info@uyut-kamensk.ru")}));
}

TEST(Coupon, AddressRowsShareOrKeepTheTelephoneColumnByTheirLengths)
{
    // An empty site here; only the address rows are checked.
    const auto doc = MakeCoupon(cafe(), {QStringLiteral("Мирв-ТЛ"), {}}, MakeRVStyle1());
    ASSERT_TRUE(doc);
    const RichTable* block = tableNamed(frameOf(*doc).cell(1, 1).content, 200, 1);
    ASSERT_NE(block, nullptr);
    // The three-column table tagged 400 inside the block, with one row per address of cafe(): five
    // rows.
    const RichTable* rows = tableNamed(block->cell(0, 0).content, 400, 3);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->rows(), 5);
    // The first item of an address cell, copied out by value.
    const auto first = [&](int row) { return rows->cell(row, 1).content.items.front(); };

    // A building on the map: a link to it; a short number keeps its 27 per cent column.
    EXPECT_EQ(first(0).text, QStringLiteral("ул. Ленина, 5"));
    EXPECT_EQ(first(0).textStyle, RVText::Addr);
    // The link tag is the idMap given to address(), 12 here.
    EXPECT_EQ(first(0).tag, 12);
    EXPECT_EQ(rows->cell(0, 1).colSpan, 1);
    EXPECT_EQ(rows->cell(0, 2).width, RichLength::percent(27));
    EXPECT_EQ(icons(rows->cell(0, 2).content), QList<int>{2});
    // The narrow column takes 2 per cent and holds picture 9.
    EXPECT_EQ(rows->cell(0, 0).width, RichLength::percent(2));
    EXPECT_EQ(icons(rows->cell(0, 0).content), QList<int>{9});

    // No map object, no house number: the street alone in plain style; the
    // comment puts the telephone under the address.
    EXPECT_EQ(first(1).text, QStringLiteral("пр. Мира"));
    EXPECT_EQ(first(1).textStyle, RVText::AddrNoJump);
    EXPECT_EQ(first(1).tag, -1);
    EXPECT_EQ(rows->cell(1, 1).colSpan, 2);
    // With the address spanning two columns its cell takes 98 per cent, the 100 left over from the
    // 2 per cent narrow column.
    EXPECT_EQ(rows->cell(1, 1).width, RichLength::percent(98));
    // mid(1) skips the street. The comment comes with a trailing blank, and the number "11-11-11
    // " gets one more blank, giving three.
    EXPECT_EQ(texts(rows->cell(1, 1).content).mid(1), (QStringList{QStringLiteral("приёмная "),
                                                                   QStringLiteral("11-11-11   ")}));
    EXPECT_EQ(icons(rows->cell(1, 1).content), QList<int>{3});

    // Address and number together longer than 37: the telephones go under it.
    EXPECT_EQ(rows->cell(2, 1).colSpan, 2);
    EXPECT_EQ(rows->cell(2, 1).width, RichLength::percent(98));

    // Kinds other than "т" and "ф", and blank numbers, get no icon; the
    // longest number (blanks included) sets the column.
    EXPECT_EQ(rows->cell(3, 1).colSpan, 1);
    // The mobile kind "м" and the blank number "  " get no icon. "25-25  " (7 characters with its
    // blanks) is the longest number, which still leaves the 27 per cent column.
    EXPECT_TRUE(icons(rows->cell(3, 2).content).isEmpty());
    EXPECT_EQ(rows->cell(3, 2).width, RichLength::percent(27));

    // No telephones: one cell for the address, no narrow icon column.
    EXPECT_EQ(rows->cell(4, 1).colSpan, 2);
    // With no telephones the narrow cell gets no fixed width.
    EXPECT_EQ(rows->cell(4, 0).width.kind, RichLength::Free);
}

TEST(Coupon, EachTelephoneUnderTheAddressBeginsALineOfItsOwn)
{
    TMain m = cafe();
    // One address with two telephones and a remark, so that both go under the address.
    TAdr a = address(QStringLiteral("ул. Героев Танкограда"), QStringLiteral("10"), 33,
                     {{QStringLiteral("8-922-111-22-33"), QStringLiteral("м"), {}},
                      {QStringLiteral("25-25-25"), QStringLiteral("т"), {}}});
    a.AdrPost = QStringLiteral("вход со двора");
    m.Addresses = {a};
    const auto doc = MakeCoupon(m, {QStringLiteral("Мирв-ТЛ"), {}}, MakeRVStyle1());
    ASSERT_TRUE(doc);
    const RichTable* block = tableNamed(frameOf(*doc).cell(1, 1).content, 200, 1);
    ASSERT_NE(block, nullptr);
    const RichTable* rows = tableNamed(block->cell(0, 0).content, 400, 3);
    ASSERT_NE(rows, nullptr);
    // Two telephones under the address make the address cell span both columns.
    ASSERT_EQ(rows->cell(0, 1).colSpan, 2);
    const RichContent& cell = rows->cell(0, 1).content;
    // The remark closes the address line; the mobile number, which has no
    // icon, begins the next line as the office number with its icon does.
    const auto at = [&](const QString& text) {
        return std::find_if(cell.items.begin(), cell.items.end(), [&](const RichItem& i) { return i.text == text; });
    };
    // The remark is written as " - " followed by AdrPost.
    const auto remark = at(QStringLiteral(" - вход со двора"));
    ASSERT_NE(remark, cell.items.end());
    // Each number is followed by one blank.
    const auto mobile = at(QStringLiteral("8-922-111-22-33 "));
    ASSERT_NE(mobile, cell.items.end());
    EXPECT_EQ(mobile->paraStyle, RVPara::Phone);
    EXPECT_EQ(mobile->textStyle, RVText::Phone);
    const auto office = at(QStringLiteral("25-25-25 "));
    ASSERT_NE(office, cell.items.end());
    // Guarding begin() keeps std::prev valid.
    ASSERT_NE(office, cell.items.begin());
    // The item just before the office number is its icon, picture 2, in the Phone paragraph style.
    // That icon begins the office number's line, as the mobile number begins its own line without
    // one.
    EXPECT_EQ(std::prev(office)->paraStyle, RVPara::Phone);
    EXPECT_EQ(std::prev(office)->imageIndex, 2);
}

TEST(Coupon, NoDiscountNoCouponAndTheHeaderPictureWithAHeader)
{
    TMain m = cafe();
    m.Header = QStringLiteral("Работаем без выходных");
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkRed);
    // A GIF of a 60 by 30 logo stands as the header picture.
    m.HeaderPicture = writeGif(logo);
    const auto doc = MakeCoupon(m, {}, MakeRVStyle1());
    ASSERT_TRUE(doc);
    const RichContent& body = frameOf(*doc).cell(1, 1).content;
    const auto picture = std::find_if(body.items.begin(), body.items.end(),
                                      [](const RichItem& i) { return i.kind == RichItemKind::Picture; });
    ASSERT_NE(picture, body.items.end());
    EXPECT_EQ(picture->paraStyle, RVPara::Banner);
    // The banner picture carries the organisation's Id, 42, as its tag, and keeps the logo's size.
    EXPECT_EQ(picture->tag, 42);
    EXPECT_EQ(picture->image.size(), logo.size());

    // Both no discount at all and a default TDiscont give no coupon.
    m.Discont.reset();
    EXPECT_FALSE(MakeCoupon(m, {}, MakeRVStyle1()));
    m.Discont = TDiscont{};
    EXPECT_FALSE(MakeCoupon(m, {}, MakeRVStyle1()));
}

// The sample window fixture, unchanged.
class DiscountWindow : public SampleWindowTest {};

TEST_F(DiscountWindow, ACouponPrintsOnOnePageOfAPdfFile)
{
    TTown& town = openCity(region->cities[1].name);
    // ShowDiscont is a callable; it must be set before it is called.
    ASSERT_TRUE(window->Cards->CardLinks.ShowDiscont);
    TfDiscont& d = *window->Discounts;
    TMain m = cafe();
    window->Cards->CardLinks.ShowDiscont(town, m);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Скидки с ") + ProgramName);
    // A result without a discount leaves the coupon shown.
    TMain plain = cafe();
    plain.Discont.reset();
    // ShowDiscont for an organisation without a discount leaves the previous coupon in the model.
    d.ShowDiscont(town, plain);
    EXPECT_EQ(d.RichView1->model().body.count(), 1);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("coupon.pdf"));
    int offered = 0;
    // Replaces the print dialog. It records the page count offered and points the printer at a PDF
    // file; returning true accepts the dialog.
    d.ExecPrintDialog = [&](QPrinter& printer, int pages) {
        offered = pages;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    d.sSpeedButton1->click();
    EXPECT_EQ(offered, 1);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    for (const QString& s : {QStringLiteral("Купон на скидку!"), QStringLiteral("Скидка 10%"),
                             QStringLiteral("ул. Ленина, 5"), QStringLiteral("Экономь вместе с")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();

    // A selection prints nothing.
    const QString none = out.filePath(QStringLiteral("selection.pdf"));
    d.ExecPrintDialog = [&](QPrinter& printer, int) {
        printer.setOutputFileName(none);
        // With the print range set to a selection, the button writes no file.
        printer.setPrintRange(QPrinter::Selection);
        return true;
    };
    d.sSpeedButton1->click();
    EXPECT_FALSE(QFileInfo::exists(none));

    // The second button hides the window.
    d.sSpeedButton2->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DiscountWindow, TheMenuItemListsTheDiscountRubric)
{
    TTown& town = openCity(region->cities[1].name);
    // Discont 1 is the value that turns on the discount module, as CityModulesTest checks.
    ASSERT_EQ(town.Options->Discont, 1);
    // State that the menu item must reset: the real estate button checked, the full card hidden
    // and tool tab 4.
    window->Tools->NedvBtn->setChecked(true);
    window->Cards->rvFull->hide();
    town.Options->ToolTab = 4;

    window->Directory->nDiscont->trigger();
    // The rubric's list names its rubric.
    EXPECT_EQ(town.Base->ResultCaption, QStringLiteral("Рубрика: Скидки и акции"));
    EXPECT_FALSE(town.Base->Results.empty());
    EXPECT_FALSE(window->Cards->rvFull->isHidden());
    EXPECT_FALSE(window->Tools->NedvBtn->isChecked());
    // Choosing the rubric sets ToolTab to -1.
    EXPECT_EQ(town.Options->ToolTab, -1);

    // While the caption reads "% Скидки %" (an empty rubric keeps it) the item does nothing.
    town.Base->ResultCaption = QStringLiteral("% Скидки %");
    const std::size_t listed = town.Base->Results.size();
    // The list is shortened by one, so a reload would show up as a change in its size.
    town.Base->Results.pop_back();
    window->Directory->nDiscont->trigger();
    // The item left the shortened list as it was.
    EXPECT_EQ(town.Base->Results.size(), listed - 1);
}

} // namespace
