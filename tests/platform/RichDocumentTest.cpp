/*
 * Tests the rich-text model and how renderRichDocument turns it into a QTextDocument. The model
 * tests cover derived styles in the style sheet, lookups with indices out of range, table merges
 * and deep copies of nested content. Most render tests build a RichDocument over the styles from
 * smallSheet, render it, and then read the result in one of two ways: through the fragments
 * helper, or by laying the document out at a chosen width and asking which line a piece of text
 * landed on. Layout checks set the width, and sometimes a 96-dpi paper device, before
 * documentSize() forces the layout.
 */
#include <QBuffer>
#include "platform/RichRender.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Text styles go in at indices 0 Normal (size 8), 1 Link and 2 Dotted, and paragraph styles at 0
// (default) and 1 Right. The tests below refer to them by these indices, so the order of the add
// calls matters.
std::shared_ptr<RichStyleSheet> smallSheet()
{
    auto s = std::make_shared<RichStyleSheet>();
    RichTextStyle normal;
    normal.name = "Normal";
    normal.size = 8;
    s->addTextStyle(normal);
    // Link and Dotted start as copies of Normal, so each differs from it only in the fields set
    // after the copy.
    RichTextStyle link = normal;
    link.name = "Link";
    link.underline = true;
    link.color = QColor(0, 0, 200);
    link.hoverColor = QColor(200, 0, 0);
    link.jump = true;
    s->addTextStyle(link);
    RichTextStyle dotted = normal;
    dotted.name = "Dotted";
    dotted.underline = true;
    dotted.dottedUnderline = true;
    dotted.superscript = true;
    dotted.charSpacing = -1;
    dotted.backColor = QColor(1, 2, 3);
    s->addTextStyle(dotted);
    s->addParaStyle(RichParaStyle{});
    RichParaStyle right;
    right.name = "Right";
    // The expected rendering checks these numbers: leftIndent 3, rightIndent 20 and spaceAfter 10
    // come back as the block's left, right and bottom margins.
    right.leftIndent = 3;
    right.rightIndent = 20;
    right.spaceAfter = 10;
    right.alignment = Qt::AlignRight;
    // One tab stop at position 100; rendering turns it into the block's single tab position.
    right.tabs.append({100, "_"});
    s->addParaStyle(right);
    return s;
}

// Every fragment of the document with its text and format, in order.
std::vector<QTextFragment> fragments(const QTextDocument& doc)
{
    // QTextDocument keeps every block in one sequence, blocks inside table cells included, so this
    // walk also visits cell text in document order.
    std::vector<QTextFragment> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.push_back(it.fragment());
    return out;
}

} // namespace

TEST(RichStyleSheet, DerivedStylesAreReusedAndOnlyGrowTheSheet)
{
    auto s = smallSheet();
    // n is the count before any derivation; the first new style must land exactly at this index.
    const int n = s->textStyleCount();
    // An edit that changes nothing yields the base's own index rather than a new entry.
    EXPECT_EQ(s->deriveTextStyle(0, [](RichTextStyle&) {}), 0);
    const int bold = s->deriveTextStyle(0, [](RichTextStyle& t) { t.bold = true; });
    EXPECT_EQ(bold, n);
    // A derived style is not marked standard, unlike the ones added to the sheet directly.
    EXPECT_FALSE(s->textStyle(bold).standard);
    EXPECT_TRUE(s->textStyle(bold).bold);
    // Deriving the same change again finds the existing style, so equal looks share one index.
    EXPECT_EQ(s->deriveTextStyle(0, [](RichTextStyle& t) { t.bold = true; }), bold);
    // Toggling back finds the base by its look, not by its name.
    EXPECT_EQ(s->deriveTextStyle(bold, [](RichTextStyle& t) { t.bold = false; }), 0);
    // Four derivations added only one style, because lookups match on look.
    EXPECT_EQ(s->textStyleCount(), n + 1);
    // A damaged number still gives a style to show.
    EXPECT_EQ(s->textStyle(999).name, "Normal");
    EXPECT_EQ(s->textStyle(-5).name, "Normal");
    // A sheet built with no arguments still answers index 3, with a style of size 10.
    EXPECT_EQ(RichStyleSheet().textStyle(3).size, 10);
}

TEST(RichStyleSheet, PlatformColoursHaveRedInTheLowByte)
{
    // The packed value keeps red in its lowest byte and blue in its third, so 0x0000FF is pure red
    // and 0xFF0000 pure blue.
    EXPECT_EQ(colorFromBgr(14898176), QColor(0x00, 0x54, 0xE3));
    EXPECT_EQ(colorFromBgr(0x0000FF), QColor(Qt::red));
    EXPECT_EQ(colorFromBgr(0xFF0000), QColor(Qt::blue));
}

TEST(RichTable, MergesAndCellsStayInsideTheTable)
{
    // The arguments are columns then rows: 9 columns, 3 rows.
    RichTable t(9, 3);
    EXPECT_EQ(t.rows(), 3);
    // mergeCells takes row, column, row span and column span. This one covers columns 1 to 7 of
    // row 1, so column 8 stays free.
    EXPECT_TRUE(t.mergeCells(1, 1, 1, 7));
    EXPECT_EQ(t.cell(1, 1).colSpan, 7);
    EXPECT_TRUE(t.cell(1, 2).covered);
    EXPECT_FALSE(t.cell(1, 8).covered);
    // Rows 0 and 1 of column 2 would include cell (1,2), which the first merge already covers.
    EXPECT_FALSE(t.mergeCells(0, 2, 2, 1)) << "overlaps the earlier merge";
    // Columns 5 to 9 run past the last column, which is 8.
    EXPECT_FALSE(t.mergeCells(2, 5, 1, 5)) << "leaves the table";
    // A span of zero rows is refused.
    EXPECT_FALSE(t.mergeCells(0, 0, 0, 1));
    // Rows run from 0 to 2, so row 3 is out of range, and so is a negative column. cell throws
    // instead of clamping.
    EXPECT_THROW(t.cell(3, 0), std::out_of_range);
    EXPECT_THROW(t.cell(0, -1), std::out_of_range);
    // addRow returns the index of the new row: 3 after rows 0 to 2.
    EXPECT_EQ(t.addRow(), 3);
}

TEST(RichItem, CopiesNestedTablesDeeply)
{
    RichContent a;
    RichTable& t = a.addTable(RichTable(1, 1));
    t.tag = 100;
    t.cell(0, 0).content.addText("inner", 0);
    RichContent b = a;
    // Editing the copy's nested cell text must leave the original alone, so the table inside an
    // item is copied, not shared.
    b.items[0].table()->cell(0, 0).content.items[0].text = "changed";
    EXPECT_EQ(a.items[0].table()->cell(0, 0).content.items[0].text, "inner");
    EXPECT_EQ(b.items[0].table()->tag, 100);
}

TEST(RichRender, TextFormatsCarryStyleTagsAndStaySeparate)
{
    RichDocument doc(smallSheet());
    // Two items with identical text, style and tag. Only their serial numbers tell them apart in
    // the rendered formats.
    doc.body.addText("same", 0, 0, 7);
    // kRichContinue keeps the item in the current paragraph. Together with the items that take no
    // paragraph argument, everything ends up in one block.
    doc.body.addText("same", 0, kRichContinue, 7);
    doc.body.addLink("site", 1, 17, "http://x.ru");
    doc.body.addText("<b>not bold</b> &amp;", 2);
    const RichRendering r = renderRichDocument(doc);
    // r.items has one entry per model item. RichItemSerial in a fragment's format is that item's
    // position in the list.
    ASSERT_EQ(r.items.size(), 4u);
    const auto fs = fragments(*r.document);
    ASSERT_EQ(fs.size(), 4u) << "equal neighbours are not merged into one fragment";
    EXPECT_EQ(fs[0].text(), "same");
    EXPECT_EQ(fs[0].charFormat().intProperty(RichItemSerial), 0);
    EXPECT_EQ(fs[1].charFormat().intProperty(RichItemSerial), 1);
    EXPECT_EQ(fs[1].charFormat().intProperty(RichTag), 7);
    const QTextCharFormat link = fs[2].charFormat();
    EXPECT_EQ(link.intProperty(RichStyleNo), 1);
    EXPECT_EQ(link.intProperty(RichTag), 17);
    EXPECT_EQ(link.stringProperty(RichTagText), "http://x.ru");
    EXPECT_TRUE(link.boolProperty(RichJump));
    // The link's colour, underline and size come from style 1, which copied Normal's size of 8.
    EXPECT_EQ(link.foreground().color(), QColor(0, 0, 200));
    EXPECT_EQ(link.underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_DOUBLE_EQ(link.fontPointSize(), 8);
    // Data is plain text: markup and entities show as typed.
    EXPECT_EQ(fs[3].text(), "<b>not bold</b> &amp;");
    // Style 2 (Dotted) maps dottedUnderline to DotLine, superscript to AlignSuperScript, and
    // charSpacing -1 to absolute letter spacing of -1.
    const QTextCharFormat d = fs[3].charFormat();
    EXPECT_EQ(d.underlineStyle(), QTextCharFormat::DotLine);
    EXPECT_EQ(d.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(d.fontLetterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_DOUBLE_EQ(d.fontLetterSpacing(), -1);
    EXPECT_EQ(d.background().color(), QColor(1, 2, 3));
    EXPECT_FALSE(d.font().bold());
    EXPECT_EQ(r.document->blockCount(), 1);
}

TEST(RichRender, OverlongWordsGetBreaksAndOverlongTextsAreCut)
{
    // The longest run of characters Qt would have to break anywhere.
    const auto longestRun = [](const QString& text) {
        // run counts the characters since the last blank or zero-width space, the points where Qt
        // may break a line.
        qsizetype run = 0, longest = 0;
        for (const QChar ch : text) {
            run = ch.isSpace() || ch == QChar(u'\u200B') ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        return longest;
    };
    QString word;
    // The letters cycle through 32 consecutive code points starting at Cyrillic а, so the
    // 100000-letter word has no blank anywhere.
    for (int i = 0; i < 100000; ++i)
        word += QChar(u'а' + i % 32);
    // 4 + 150 + 3 = 157 characters with no blank, which is long but under the limit that triggers
    // breaking.
    const QString site = QStringLiteral("www.") + QString(150, u'x') + QStringLiteral(".ru");
    RichDocument doc(smallSheet());
    doc.body.addText(word, 0, 0);
    doc.body.addText(site, 0, 0);
    doc.body.addText(QStringLiteral("Обычный текст с короткими словами"), 0, 0);
    // The document is rendered for a width of 300.
    const RichRendering r = renderRichDocument(doc, 300);
    const QString shown = r.document->toPlainText();
    const QStringList paragraphs = shown.split(QChar(u'\n'));
    ASSERT_EQ(paragraphs.size(), 3);
    // The word is cut and ends with an ellipsis; what is left of it breaks.
    QString cut = paragraphs[0];
    // The renderer inserts zero-width spaces as break points. Stripping them leaves the cut word:
    // its first 20000 letters and an ellipsis.
    cut.remove(QChar(u'\u200B'));
    EXPECT_EQ(cut, word.left(20000) + QChar(u'…'));
    // After the inserted breaks, no stretch Qt has to lay out unbroken is longer than 200
    // characters.
    EXPECT_LE(longestRun(paragraphs[0]), 200);
    // Words of real length stay as they are.
    EXPECT_EQ(paragraphs[1], site);
    EXPECT_EQ(paragraphs[2], QStringLiteral("Обычный текст с короткими словами"));
}

// An unbroken item breaks a line only at its ends, what follows it as usual;
// a text too long for any line wraps all the same.
TEST(RichRender, UnbrokenItemsKeepTogetherOnTheirLine)
{
    RichDocument doc(smallSheet());
    // addText returns the added item, so unbroken can be set on it in place.
    doc.body.addText(QStringLiteral("ул. Набережная, 95А"), 0, 0).unbroken = true;
    doc.body.addText(QStringLiteral(" - офис 15"), 0).unbroken = true;
    doc.body.addText(QStringLiteral(" 81 "), 0);
    // Six repeats make a text wider than any line. It starts a paragraph of its own, block 1
    // below.
    const QString long_ = QStringLiteral("вход со двора ").repeated(6);
    doc.body.addText(long_, 0, 0).unbroken = true;
    const RichRendering r = renderRichDocument(doc);
    QTextDocument& shown = *r.document;
    // Narrower than the whole address, wider than any of its parts.
    const QFontMetricsF metrics(richCharFormat(doc.styles()->textStyle(0)).font());
    // The 12 units of slack fit "ул. Набережная, 95А - офис" but not " 15" as well, so the line
    // has to break somewhere.
    shown.setTextWidth(metrics.horizontalAdvance(QStringLiteral("ул. Набережная, 95А - офис")) + 12);
    // documentSize() forces the layout so that line numbers can be read.
    shown.documentLayout()->documentSize();
    const QString text = shown.toPlainText();
    const auto lineOf = [&](const QString& part) {
        const int pos = int(text.indexOf(part));
        const QTextBlock block = shown.findBlock(pos);
        // Block number times 1000 plus the line within the block gives one integer that compares
        // both, as long as a block has fewer than 1000 lines.
        return block.blockNumber() * 1000 + block.layout()->lineForTextPosition(pos - block.position()).lineNumber();
    };
    EXPECT_EQ(lineOf(QStringLiteral("ул.")), lineOf(QStringLiteral("95А")));
    EXPECT_EQ(lineOf(QStringLiteral("-")), lineOf(QStringLiteral("15")));
    EXPECT_EQ(lineOf(QStringLiteral("офис")), lineOf(QStringLiteral("15")));
    // The two unbroken items must sit on different lines, so the break falls at their boundary.
    EXPECT_NE(lineOf(QStringLiteral("95А")), lineOf(QStringLiteral("офис")));
    // Even when kept together, a text wider than the line still wraps.
    EXPECT_GT(shown.findBlockByNumber(1).layout()->lineCount(), 1);

    // A part wider than a column may be breaks at its blanks, never inside a word.
    RichDocument narrow(smallSheet());
    const QString street = QStringLiteral("ул. Краснопролетарская, 154");
    narrow.body.addText(street, 0, 0).unbroken = true;
    const RichRendering n = renderRichDocument(narrow);
    // The width holds "ул. Краснопролетарская," but not the house number, so the one kept-together
    // item has to break at a blank.
    n.document->setTextWidth(metrics.horizontalAdvance(QStringLiteral("ул. Краснопролетарская,")) + 12);
    n.document->documentLayout()->documentSize();
    const QTextLayout& lines = *n.document->firstBlock().layout();
    ASSERT_EQ(lines.lineCount(), 2);
    // The second line holds just the house number, so the break came at the last blank and did not
    // split a word.
    EXPECT_EQ(n.document->toPlainText().mid(lines.lineAt(1).textStart()).trimmed(), QStringLiteral("154"));
}

// A page's device as printing lays documents out on it: 96 dots an inch.
QImage paperDevice()
{
    // The image is only a paint device for layout metrics, so 1x1 pixel is enough.
    QImage device(1, 1, QImage::Format_RGB32);
    // 96 / 0.0254 is about 3779.5 dots per metre, which rounds to 3780: 96 dpi.
    device.setDotsPerMeterX(qRound(96 / 0.0254));
    device.setDotsPerMeterY(qRound(96 / 0.0254));
    return device;
}

// The document laid out `width` wide, on `device` as printing lays it out
// there, or on the screen.
void layOut(QTextDocument& document, double width, QPaintDevice* device = nullptr)
{
    // Without a device the layout keeps its screen device.
    if (device)
        document.documentLayout()->setPaintDevice(device);
    document.setTextWidth(width);
    document.documentLayout()->documentSize();
}

// The line of each part of a laid-out document: block and line number.
int lineOf(const QTextDocument& doc, const QString& part)
{
    const QString text = doc.toPlainText();
    const int pos = int(text.indexOf(part));
    // indexOf gives -1 for text that is absent. This reports which part was missing before
    // findBlock is asked about position -1.
    EXPECT_GE(pos, 0) << part.toStdString();
    const QTextBlock block = doc.findBlock(pos);
    return block.blockNumber() * 1000 + block.layout()->lineForTextPosition(pos - block.position()).lineNumber();
}

// Where the room is known, a kept-together text too wide for it gives up the
// blanks at its start first (a street keeps its house), and a label stays
// with its number when the two fit together.
TEST(RichRender, KeptTogetherRunsGiveWayFromTheirStartAndLabelsJoinTheirNumbers)
{
    const QFontMetricsF metrics(richCharFormat(smallSheet()->textStyle(0)).font());
    const QString street = QStringLiteral("ул. Краснопролетарская, 154");
    // Room for the street with its house plus 12 units of slack, but not for "ул. " in front as
    // well.
    const double room = metrics.horizontalAdvance(QStringLiteral("Краснопролетарская, 154")) + 12;
    // The same checks run once laid out for the screen and once on a 96-dpi paper device.
    for (const bool paper : {false, true}) {
        RichDocument doc(smallSheet());
        doc.body.addText(street, 0, 0).unbroken = true;
        // Labels as wide as the line, the first with its number filling it.
        for (const char* label : {"т. ", "ф. "}) {
            // joinsNext ties the label's trailing blank to the number that follows, so the two
            // share a line when they fit.
            doc.body.addText(QString::fromUtf8(label), 0, 0).joinsNext = true;
            doc.body.addText(QStringLiteral("12-84-03 и ещё немного слов"), 0);
        }
        QImage device = paperDevice();
        // The render width and device match the ones used for the layout below, so decisions made
        // while rendering hold for the layout.
        const RichRendering r = renderRichDocument(doc, room, nullptr, paper ? &device : nullptr);
        layOut(*r.document, room, paper ? &device : nullptr);
        EXPECT_NE(lineOf(*r.document, QStringLiteral("ул.")), lineOf(*r.document, QStringLiteral("Красно"))) << paper;
        EXPECT_EQ(lineOf(*r.document, QStringLiteral("Красно")), lineOf(*r.document, QStringLiteral("154"))) << paper;
        EXPECT_EQ(lineOf(*r.document, QStringLiteral("т.")), lineOf(*r.document, QStringLiteral("12-84-03"))) << paper;
    }
    // A label whose number would not fit beside it on any line lets the line break.
    RichDocument wide(smallSheet());
    wide.body.addText(QStringLiteral("т. "), 0, 0).joinsNext = true;
    wide.body.addText(QStringLiteral("12-84-03-12-84-03-12-84-03"), 0);
    // The width is narrower than the number alone, so the label cannot share a line with it.
    const RichRendering w = renderRichDocument(wide, metrics.horizontalAdvance(QStringLiteral("12-84-03-12-84-03")));
    // The blank after the label stays an ordinary space here. A label that does join shows a
    // no-break space (U+00A0), as in the paper-columns test.
    EXPECT_EQ(w.document->toPlainText().left(3), QStringLiteral("т. "));
}

// On paper a table's columns hold what their texts keep together: an address
// beside a column of long numbers stays on its line, each number with its
// label, and a per-cent column keeps its share; a word wider than the table
// breaks where the table ends and cuts nothing beside it.
TEST(RichRender, PaperColumnsHoldTheirRunsAndOnlyTooWideWordsBreak)
{
    auto sheet = smallSheet();
    RichParaStyle address;
    address.rightIndent = 16;
    // The address gets its own paragraph style with a right indent of 16, and its index is kept
    // for the cell below.
    const int addressPara = sheet->addParaStyle(address);
    QImage device = paperDevice();
    const QFontMetricsF metrics(richCharFormat(sheet->textStyle(0)).font(), &device);
    const QString street = QStringLiteral("ул. Краснопролетарская, 154");
    const QString number = QStringLiteral("8-918-761-90-09");
    // The width is the street and one number side by side, plus 60 units of slack.
    const double width = metrics.horizontalAdvance(street) + metrics.horizontalAdvance(number) + 60;
    const QString word = QStringLiteral("www.") + QString(60, u'x') + QStringLiteral(".ru");

    RichDocument doc(sheet);
    RichTable t(3, 2);
    // Column 0's share is 2 per cent. On paper this becomes a fixed length of width * 0.02.
    t.cell(0, 0).width = RichLength::percent(2);
    t.cell(0, 1).content.addText(street, 0, addressPara).unbroken = true;
    // Three label and number pairs in one paragraph. The first starts it and the others continue
    // it with kRichContinue, so only their own lengths decide where lines break.
    for (int k = 0; k < 3; ++k) {
        t.cell(0, 2).content.addText(QStringLiteral("ф. "), 0, k == 0 ? 0 : kRichContinue).joinsNext = true;
        t.cell(0, 2).content.addText(number + QStringLiteral("  "), 0);
    }
    // Row 1 is merged into a single cell across all three columns.
    t.mergeCells(1, 0, 1, 3);
    // The word is 4 + 60 + 3 = 67 characters, wider than the table.
    t.cell(1, 0).content.addText(word, 0, 0);
    doc.body.addTable(t);
    const RichRendering r = renderRichDocument(doc, width, nullptr, &device);
    QTextDocument& shown = *r.document;
    layOut(shown, width, &device);
    EXPECT_EQ(lineOf(shown, QStringLiteral("ул.")), lineOf(shown, QStringLiteral("154")));
    auto* qt = qobject_cast<QTextTable*>(shown.rootFrame()->childFrames().value(0));
    ASSERT_TRUE(qt);
    // On paper the percentage share of column 0 turns into a FixedLength of width * 0.02.
    EXPECT_EQ(qt->format().columnWidthConstraints().value(0),
              QTextLength(QTextLength::FixedLength, width * 0.02));
    const QTextBlock numbers = qt->cellAt(0, 2).firstCursorPosition().block();
    const QTextLayout& lines = *numbers.layout();
    // Each line holds exactly one label with its number, joined by a no-break space.
    ASSERT_EQ(lines.lineCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(numbers.text().mid(lines.lineAt(k).textStart(), lines.lineAt(k).textLength()).trimmed(),
                  QStringLiteral("ф.\u00A0") + number) << k;
    // The word breaks within the table's width.
    const QTextBlock site = qt->cellAt(1, 0).firstCursorPosition().block();
    EXPECT_GT(site.layout()->lineCount(), 1);
    // The block stays within the table's width, rounded up to absorb fractional widths.
    EXPECT_LE(shown.documentLayout()->blockBoundingRect(site).width(), std::ceil(width));
    EXPECT_EQ(site.text(), word);
}

// A card too narrow for an address and the telephones beside it: the
// telephones' per-cent column gives up its share down to what its numbers
// need, and the address gives way at its first blank, its street with its
// house.
TEST(RichRender, ACardTooNarrowForItsAddressKeepsTheStreetWithItsHouse)
{
    auto sheet = smallSheet();
    QImage device = paperDevice();
    const QFontMetricsF metrics(richCharFormat(sheet->textStyle(0)).font(), &device);
    const QString street = QStringLiteral("Краснопролетарская, 154");
    const QString number = QStringLiteral("12-84-03");
    // Room for the street with its house beside the number, not for "ул." too.
    const double width = metrics.horizontalAdvance(street) + metrics.horizontalAdvance(number) + 11;

    RichDocument doc(sheet);
    RichTable t(3, 1);
    // Column 0 asks for a 2 per cent share and column 2 for 42 per cent.
    t.cell(0, 0).width = RichLength::percent(2);
    t.cell(0, 1).content.addText(QStringLiteral("ул. ") + street, 0, 0).unbroken = true;
    t.cell(0, 2).width = RichLength::percent(42);
    t.cell(0, 2).content.addText(number, 0, 0);
    doc.body.addTable(t);
    const RichRendering r = renderRichDocument(doc, width, nullptr, &device);
    QTextDocument& shown = *r.document;
    layOut(shown, width, &device);
    EXPECT_NE(lineOf(shown, QStringLiteral("ул.")), lineOf(shown, QStringLiteral("Красно")));
    EXPECT_EQ(lineOf(shown, QStringLiteral("Красно")), lineOf(shown, QStringLiteral("154")));
    const QTextBlock numbers = shown.findBlock(int(shown.toPlainText().indexOf(number)));
    // The number column gives up share only down to what its number needs, so the number stays on
    // one line.
    EXPECT_EQ(numbers.layout()->lineCount(), 1);
}

TEST(RichRender, EmptyItemsAndLineBreaksKeepTheirProperties)
{
    RichDocument doc(smallSheet());
    // An empty item is shown as one kRichEmptyChar that carries its tag of 42. It uses paragraph
    // style 1 (Right), which the following text continues.
    doc.body.addEmpty(0, 1, 42, "empty");
    // The \n, \r and \r\n each count as one break, so the four letters make four blocks, not five.
    doc.body.addText("a\nb\rc\r\nd", 0, kRichContinue, 5);
    const RichRendering r = renderRichDocument(doc);
    const auto fs = fragments(*r.document);
    ASSERT_FALSE(fs.empty());
    EXPECT_EQ(fs[0].text(), QString(QChar(kRichEmptyChar)));
    EXPECT_EQ(fs[0].charFormat().intProperty(RichTag), 42);
    // Each line break begins a paragraph in the style then current.
    ASSERT_EQ(r.document->blockCount(), 4);
    // Every block gets style Right's values: alignment right, margins 3, 20 and 10, and one tab
    // stop at 100.
    for (QTextBlock b = r.document->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignRight) << b.text().toStdString();
        EXPECT_DOUBLE_EQ(b.blockFormat().leftMargin(), 3);
        EXPECT_DOUBLE_EQ(b.blockFormat().rightMargin(), 20);
        EXPECT_DOUBLE_EQ(b.blockFormat().bottomMargin(), 10);
        ASSERT_EQ(b.blockFormat().tabPositions().size(), 1);
        EXPECT_DOUBLE_EQ(b.blockFormat().tabPositions()[0].position, 100);
    }
    EXPECT_EQ(r.document->lastBlock().text(), "d");
    // Text after a break keeps the item's tag of 5.
    EXPECT_EQ(r.document->lastBlock().begin().fragment().charFormat().intProperty(RichTag), 5);
}

TEST(RichRender, NestedTablesCarryTagsColoursMergesAndWidths)
{
    RichDocument doc(smallSheet());
    doc.body.addText("caption", 0, 0);
    // A table with one column and no rows; addRow below adds the two cards.
    RichTable list(1);
    list.tag = 100;
    list.borderWidth = 1;
    // With a border width of 1 and a rule colour, borders collapse and each cell has a bottom
    // border of 1.
    list.horizontalRules = Qt::gray;
    for (int i = 0; i < 2; ++i) {
        const int row = list.addRow();
        RichCell& cell = list.cell(row, 0);
        cell.color = i ? QColor(10, 20, 30) : QColor(40, 50, 60);
        cell.vAlign = Qt::AlignVCenter;
        cell.content.addText(QString("card %1").arg(i), 0, 0, 500 + i);
        // Each card cell gets its own nested table, two columns at 2 and 98 per cent.
        RichTable inner(2, 1);
        inner.tag = 200;
        inner.cell(0, 0).width = RichLength::percent(2);
        inner.cell(0, 1).width = RichLength::percent(98);
        inner.cell(0, 1).content.addText("detail", 0);
        cell.content.addTable(inner);
    }
    doc.body.addTable(list);
    RichTable week(9, 2);
    week.tag = 1002;
    week.cellSpacingX = 3;
    // In the week table, row 1 is merged across columns 1 to 7.
    week.mergeCells(1, 1, 1, 7);
    week.cell(0, 3).hint = "Сегодня";
    doc.body.addTable(week);

    const RichRendering r = renderRichDocument(doc);
    // r.tables lists every model table, nested ones included: the outer list, its two inner tables
    // and the week table.
    ASSERT_EQ(r.tables.size(), 4u);
    QList<QTextTable*> tables;
    for (QTextFrame* f : r.document->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            tables.append(t);
    // Only the two top-level tables are child frames of the root frame. The inner ones hang off
    // the outer table.
    ASSERT_EQ(tables.size(), 2);
    QTextTable* outer = tables[0];
    EXPECT_EQ(outer->format().intProperty(RichTag), 100);
    EXPECT_EQ(outer->rows(), 2);
    EXPECT_TRUE(outer->format().borderCollapse());
    EXPECT_EQ(outer->cellAt(1, 0).format().background().color(), QColor(10, 20, 30));
    EXPECT_EQ(outer->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_DOUBLE_EQ(outer->cellAt(0, 0).format().toTableCellFormat().bottomBorder(), 1);
    const auto inners = outer->childFrames();
    ASSERT_EQ(inners.size(), 2);
    auto* inner = qobject_cast<QTextTable*>(inners[0]);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->format().intProperty(RichTag), 200);
    EXPECT_EQ(inner->parentFrame(), outer);
    const auto widths = inner->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_EQ(widths[0], QTextLength(QTextLength::PercentageLength, 2));
    EXPECT_EQ(widths[1], QTextLength(QTextLength::PercentageLength, 98));
    // The inner table sits after the card's head in the same cell.
    EXPECT_EQ(outer->cellAt(inner->firstPosition()).row(), 0);

    QTextTable* w = tables[1];
    EXPECT_EQ(w->format().intProperty(RichTag), 1002);
    // 3 across and 0 down: borders in the colour behind the table keep the
    // cells apart across only.
    EXPECT_DOUBLE_EQ(w->format().cellSpacing(), 0);
    const QTextTableCellFormat wc = w->cellAt(0, 2).format().toTableCellFormat();
    EXPECT_DOUBLE_EQ(wc.leftBorder(), 3);
    EXPECT_DOUBLE_EQ(wc.topBorder(), 0);
    EXPECT_EQ(wc.leftBorderBrush().color(), QColor(Qt::white));
    // Cell (1,4) lies inside the merge, so it reports the span of 7 and column 1, where the merge
    // starts.
    EXPECT_EQ(w->cellAt(1, 4).columnSpan(), 7);
    EXPECT_EQ(w->cellAt(1, 4).column(), 1);
    EXPECT_EQ(w->cellAt(0, 3).format().toolTip(), "Сегодня");
}

TEST(RichRender, BlocksAroundTablesTakeNoRoomUnlessUsed)
{
    RichDocument doc(smallSheet());
    RichTable t(1, 1);
    t.cell(0, 0).content.addText("x", 0);
    doc.body.addTable(t);
    RichTable u(1, 1);
    u.cell(0, 0).content.addText("y", 0);
    doc.body.addTable(u);
    doc.body.addText("after", 0);
    const RichRendering r = renderRichDocument(doc);
    int collapsed = 0;
    for (QTextBlock b = r.document->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().boolProperty(RichPlaceholder)) {
            // A placeholder holds only its block separator, has a fixed line height of 0, and so
            // takes no vertical room.
            EXPECT_EQ(b.length(), 1);
            EXPECT_EQ(b.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
            EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), 0);
            ++collapsed;
        }
    }
    // Text after the last table fills the block there, so that block needs no placeholder.
    EXPECT_EQ(collapsed, 2) << "before the first table and between the two";
    EXPECT_EQ(r.document->lastBlock().text(), "after");
    EXPECT_FALSE(r.document->lastBlock().blockFormat().boolProperty(RichPlaceholder));
}

TEST(RichRender, PicturesAreResourcesWithTagsAndAPlaceholderForBadOnes)
{
    RichDocument doc(smallSheet());
    QImage icon(12, 10, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    // addIcon takes the image, its image index of 10, paragraph style 0 and tag 33.
    doc.body.addIcon(icon, 10, 0, 33);
    doc.body.addPicture(QImage(), kRichContinue, 34);
    const RichRendering r = renderRichDocument(doc);
    const auto fs = fragments(*r.document);
    ASSERT_EQ(fs.size(), 2u);
    const QTextImageFormat a = fs[0].charFormat().toImageFormat();
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.intProperty(RichTag), 33);
    // Pictures carry style number -1, since no text style applies to them.
    EXPECT_EQ(a.intProperty(RichStyleNo), -1);
    EXPECT_EQ(a.intProperty(RichImageIndex), 10);
    EXPECT_DOUBLE_EQ(a.width(), 12);
    // The image is stored as a document resource under the format's name, so the layout finds its
    // pixels by that URL.
    const QVariant res = r.document->resource(QTextDocument::ImageResource, QUrl(a.name()));
    EXPECT_EQ(res.value<QImage>().size(), QSize(12, 10));
    const QTextImageFormat b = fs[1].charFormat().toImageFormat();
    EXPECT_EQ(b.intProperty(RichTag), 34);
    // A null picture still gets a non-null resource, the placeholder image, so something is drawn.
    EXPECT_FALSE(r.document->resource(QTextDocument::ImageResource, QUrl(b.name())).value<QImage>().isNull());
    EXPECT_EQ(r.items[0].item->imageIndex, 10);
}

TEST(RichRender, EncodedPicturesKnowTheirSizeAndDecodeWhenRendered)
{
    QImage picture(30, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded into PNG bytes in memory, which the model receives still encoded.
    picture.save(&buffer, "PNG");
    buffer.close();

    RichDocument doc(smallSheet());
    const RichItem& good = doc.body.addEncodedPicture(png, "PNG", 0, 5);
    EXPECT_TRUE(good.image.isNull()) << "nothing is decoded while the model is built";
    // pictureSize reads the size of 30x8 from the encoded data without decoding the picture.
    EXPECT_EQ(good.pictureSize(), QSize(30, 8));
    // Both the wrong format label and the truncated bytes fail to decode when rendered.
    doc.body.addEncodedPicture(png, "GIF", kRichContinue, 6);       // bytes of another format
    doc.body.addEncodedPicture(png.left(60), "PNG", kRichContinue, 7); // a header, then nothing
    const RichRendering r = renderRichDocument(doc);
    const auto fs = fragments(*r.document);
    ASSERT_EQ(fs.size(), 3u);
    const auto shown = [&](int k) {
        const QTextImageFormat f = fs[std::size_t(k)].charFormat().toImageFormat();
        return std::pair(QSizeF(f.width(), f.height()),
                         r.document->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>());
    };
    EXPECT_EQ(shown(0).first, QSizeF(30, 8));
    EXPECT_EQ(shown(0).second.pixelColor(3, 3), QColor(Qt::blue));
    for (int k : {1, 2}) {
        // A picture that fails to decode shows richInvalidPicture at that picture's own size.
        EXPECT_EQ(shown(k).first, QSizeF(richInvalidPicture().size())) << k;
        EXPECT_EQ(shown(k).second, richInvalidPicture()) << k;
    }
}

TEST(RichRender, NarrowColumnsMakeRoomForTheirPictures)
{
    RichDocument doc(smallSheet());
    RichTable t(2, 2);
    t.cell(0, 0).width = RichLength::percent(2);
    t.cell(0, 1).width = RichLength::percent(98);
    QImage icon(14, 14, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    t.cell(1, 0).content.addIcon(icon, 9);
    t.cell(0, 1).content.addText("ул. Ленина, 12", 0);
    doc.body.addTable(t);
    // The same document is rendered at a given width and the table's column constraints are
    // returned, or an empty list if no table is found.
    const auto widthsAt = [&](double width) {
        const RichRendering r = renderRichDocument(doc, width);
        auto* qt = qobject_cast<QTextTable*>(r.document->rootFrame()->childFrames().value(0));
        return qt ? qt->format().columnWidthConstraints() : QList<QTextLength>();
    };
    // At a width of 400, 2 per cent is 8, less than the 14-pixel icon, so column 0 becomes a fixed
    // 14. At 1000, 2 per cent is 20 and the share remains.
    const auto narrow = widthsAt(400);
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_EQ(narrow[0], QTextLength(QTextLength::FixedLength, 14));
    EXPECT_EQ(narrow[1], QTextLength(QTextLength::PercentageLength, 98));
    // Where the share is wide enough, it stays a share.
    EXPECT_EQ(widthsAt(1000)[0], QTextLength(QTextLength::PercentageLength, 2));
}

TEST(RichRender, RulesAreBandsOfTheirColourThatNoClickReports)
{
    RichDocument doc(smallSheet());
    doc.body.addText("header", 0, 0);
    // A rule of thickness 2 in the colour (9,9,9).
    doc.body.addRule(2, QColor(9, 9, 9));
    doc.body.addText("body", 0, kRichContinue);
    const RichRendering r = renderRichDocument(doc);
    EXPECT_TRUE(r.tables.empty());
    auto* band = qobject_cast<QTextTable*>(r.document->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(band);
    // A rule's band is a table with serial -1 and is not listed in r.tables, so clicks on it map
    // to no table.
    EXPECT_EQ(band->format().intProperty(RichTableSerial), -1);
    EXPECT_EQ(band->cellAt(0, 0).format().background().color(), QColor(9, 9, 9));
    // The band's single cell holds a block whose line height equals the rule's thickness.
    EXPECT_DOUBLE_EQ(band->cellAt(0, 0).firstCursorPosition().blockFormat().lineHeight(), 2);
    // What follows a rule begins a paragraph of its own.
    EXPECT_EQ(r.document->lastBlock().text(), "body");
    EXPECT_EQ(r.document->firstBlock().text(), "header");
}

TEST(RichRender, CellPicturesTileBehindTheContentAndShortRowsGrowToTheirHeight)
{
    RichDocument doc(smallSheet());
    QImage paper(8, 8, QImage::Format_ARGB32);
    paper.fill(QColor(0, 0, 0, 0));
    // A transparent tile with one coloured pixel at (0,0).
    paper.setPixelColor(0, 0, QColor(200, 100, 50));
    RichTable t(2, 2);
    t.cellPadding = 2;
    t.cell(0, 0).backgroundImage = paper;
    t.cell(0, 0).color = QColor(1, 2, 3);
    // Row 0 must be at least 200 high, far more than its one line of text needs.
    t.cell(0, 0).minHeight = 200;
    t.cell(0, 1).content.addText("short", 0, 0);
    // A row already taller than asked for keeps its height.
    t.cell(1, 0).minHeight = 10;
    for (int i = 0; i < 6; ++i)
        t.cell(1, 1).content.addText(QString("line %1").arg(i), 0, 0);
    doc.body.addTable(t);
    doc.body.addText("after", 0, 0);

    // Rendered for a width of 400, the same width the layout uses below.
    const RichRendering r = renderRichDocument(doc, 400);
    auto* table = qobject_cast<QTextTable*>(r.document->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(table);
    const QBrush brush = table->cellAt(0, 0).format().background();
    ASSERT_EQ(brush.style(), Qt::TexturePattern);
    // The picture's transparent parts show the cell's colour.
    EXPECT_EQ(brush.textureImage().pixelColor(3, 3), QColor(1, 2, 3));
    EXPECT_EQ(brush.textureImage().pixelColor(0, 0), QColor(200, 100, 50));

    // Setting the width lays the document out again at 400 before the blocks' positions are read.
    r.document->setTextWidth(400);
    QAbstractTextDocumentLayout* layout = r.document->documentLayout();
    const auto top = [&](int row, int col) {
        return layout->blockBoundingRect(table->cellAt(row, col).firstCursorPosition().block()).top();
    };
    // The first row's height is the distance between the tops of the text in rows 0 and 1. It is
    // at least the minimum of 200, plus less than 15 for padding and borders.
    const double firstRow = top(1, 1) - top(0, 1);
    EXPECT_GE(firstRow, 200);
    EXPECT_LT(firstRow, 215);
    // No bottom padding is set on a cell whose row is already taller than its minimum of 10.
    EXPECT_FALSE(table->cellAt(1, 0).format().hasProperty(QTextFormat::TableCellBottomPadding));
}

TEST(RichRender, RaisedStylesLiftTheirBaseline)
{
    RichTextStyle head;
    head.size = 30;
    head.raise = 5;
    const QTextCharFormat f = richCharFormat(head);
    EXPECT_NEAR(f.baselineOffset(), 12.5, 1e-9); // 5 of a 40-pixel font
    EXPECT_DOUBLE_EQ(richCharFormat(RichTextStyle{}).baselineOffset(), 0);
    RichTextStyle lower = head;
    lower.raise = 0;
    // Two styles that differ only in raise do not look the same, so deriving or sharing styles
    // keeps them apart.
    EXPECT_FALSE(head.sameLook(lower));
}
