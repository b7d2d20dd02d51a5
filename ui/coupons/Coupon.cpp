/*
 * Builds a discount coupon as a rich document: a 3×3 table whose border row and column cells carry
 * frame pictures painted here. The middle cell holds the discount, its text, the header picture,
 * the title and a contacts block. contactBlock stacks the memo, a web and mail table, and one
 * table row per address. addAddressRow decides for each address whether its telephones share its
 * line or go under it.
 */
#include "ui/coupons/Coupon.h"

#include "directory/Records.h"
#include "platform/TextUtil.h"
#include "ui/MarkupWriters.h"
#include "ui/RVStyle1.h"
#include "ui/cards/CardIcons.h"
#include "ui/cards/ResultCards.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

using platform::kRichContinue;
using platform::RichCell;
using platform::RichContent;
using platform::RichLength;
using platform::RichTable;

namespace {

const QColor FrameGold(0xE9, 0xB1, 0x4C);
const QColor FrameDark(0xA8, 0x6A, 0x1C);
const QColor FrameLight(0xFF, 0xF3, 0xD6);

// A strip of the frame: gold with a dark edge and a dashed cutting line.
QImage frameStrip(int width, int height, bool horizontal)
{
    // Filled with the frame's gold. The dark pen then draws the two long edges, and the light
    // dashed pen the cutting line along the middle.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(FrameGold);
    QPainter p(&image);
    p.setPen(QPen(FrameDark, 1));
    QPen dash(FrameLight, 2, Qt::DashLine);
    if (horizontal) {
        p.drawLine(0, 0, width, 0);
        p.drawLine(0, height - 1, width, height - 1);
        p.setPen(dash);
        // The dashed line stops 4 pixels short of each end.
        p.drawLine(4, height / 2, width - 4, height / 2);
    } else {
        p.drawLine(0, 0, 0, height);
        p.drawLine(width - 1, 0, width - 1, height);
        p.setPen(dash);
        p.drawLine(width / 2, 0, width / 2, height);
    }
    return image;
}

// The bottom edge carries a pair of scissors at the cutting line.
QImage bottomEdge()
{
    using namespace CouponFrame;
    QImage image = frameStrip(Width, BottomHeight, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(FrameDark, 2));
    // Scissors centred at x 22, y 19.5 of the 39-pixel strip: two rings of radius 4 at x 14, y
    // 13.5 and y 25.5, and blades crossing to x 32.
    const QPointF centre(22, BottomHeight / 2.0);
    p.drawEllipse(centre + QPointF(-8, -6), 4, 4);
    p.drawEllipse(centre + QPointF(-8, 6), 4, 4);
    p.drawLine(centre + QPointF(-5, -4), centre + QPointF(10, 5));
    p.drawLine(centre + QPointF(-5, 4), centre + QPointF(10, -5));
    return image;
}

// "Each line a paragraph": CR LF, LF and CR all end one.
QStringList textLines(const QString& text)
{
    // CR LF is tried first, so such a pair ends one line and not two. Empty lines stay as empty
    // paragraphs.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

int phoneKindIcon(const QString& kind)
{
    if (kind == QStringLiteral("т"))
        return CardIconNo::Phone;
    if (kind == QStringLiteral("ф"))
        return CardIconNo::Fax;
    // Any other kind has no icon; the caller then starts the line with the number itself.
    return -1;
}

// The length the address takes on its line; 0 for one without a map object.
qsizetype addressLength(const TAdr& a)
{
    if (!a.IdMap.isValid())
        return 0;
    // A street of 6 characters and a number of 3 give 11; a prefix of 3 characters raises it to
    // 18.
    qsizetype length = a.Street.size() + a.Number.size() + 2;
    if (!a.AdrPre.isEmpty())
        length += a.AdrPre.size() + 4;
    if (!a.AdrPost.isEmpty())
        length += a.AdrPost.size() + 3;
    return length;
}

// One address row: the icon, the address and the telephones beside it or,
// when there is no room (or a telephone has a comment), under it.
void addAddressRow(RichTable& t, const TAdr& a)
{
    const int row = t.addRow();
    RichCell& middle = t.cell(row, 1);
    middle.vAlign = Qt::AlignVCenter;
    AddAddressText(middle.content, a);
    bool merged = false;
    // Merges the address and telephone columns at most once. `merged` keeps what mergeCells
    // returned, and from then on telephones go into the merged cell.
    const auto merge = [&] {
        if (!merged)
            merged = t.mergeCells(row, 1, 1, 2);
    };
    qsizetype longestNumber = 0;
    qsizetype longestComment = 0;
    for (const TPhone& p : a.Phones) {
        // The stored number as it is, its trailing blanks included.
        longestNumber = std::max(longestNumber, p.Number.size());
        longestComment = std::max(longestComment, p.Comment.size());
    }
    if (a.Phones.empty())
        merge();
    else if (longestComment == 0 && longestNumber + addressLength(a) > 37)
        merge();
    for (const TPhone& p : a.Phones) {
        if (!p.Comment.isEmpty())
            merge();
        RichContent& c = merged ? t.cell(row, 1).content : t.cell(row, 2).content;
        // A number of blanks only gets no icon, so its line starts with the number's paragraph.
        const int icon = platform::trimText(p.Number).isEmpty() ? -1 : phoneKindIcon(p.Kind);
        // Every telephone begins a line of its own: with its comment, with its
        // icon, or (a kind without an icon) with its number.
        const QString number = p.Number + u' ';
        if (!p.Comment.isEmpty()) {
            c.addText(p.Comment + u' ', RVText::PhoneComment, RVPara::Phone);
            if (icon >= 0)
                AddCardIcon(c, icon);
            c.addText(number, RVText::Phone);
        } else if (icon >= 0) {
            AddCardIcon(c, icon, RVPara::Phone);
            c.addText(number, RVText::Phone);
        } else {
            c.addText(number, RVText::Phone, RVPara::Phone);
        }
    }
    if (merged) {
        t.cell(row, 1).width = RichLength::percent(98);
    } else {
        // The telephone column's width follows the longest number: 9 characters gives 45 percent,
        // and more than 17 leaves the width unset.
        if (longestNumber >= 1 && longestNumber <= 8)
            t.cell(row, 2).width = RichLength::percent(27);
        else if (longestNumber >= 9 && longestNumber <= 17)
            t.cell(row, 2).width = RichLength::percent(45);
        t.cell(row, 0).vAlign = Qt::AlignVCenter;
    }
    // Only rows with telephones pin the icon column at 2 percent.
    if (!a.Phones.empty())
        t.cell(row, 0).width = RichLength::percent(2);
    AddCardIcon(t.cell(row, 0).content, CardIconNo::Address, RVPara::NormalText);
}

RichTable contactBlock(const TMain& m, platform::RichStyleSheet& sheet)
{
    // One borderless cell gathers everything, so the block sits as a single table inside the
    // coupon body.
    RichTable block(1, 1);
    block.tag = CardTable::Inner;
    block.cellBorderWidth = 0;
    RichContent& cell = block.cell(0, 0).content;
    if (!m.Memo.isEmpty())
        AddMarkupText(m.Memo, cell, sheet);
    if (!m.WWW.isEmpty() || !m.Mail.isEmpty()) {
        RichTable web(2, 1);
        web.tag = CardTable::Contacts;
        // The two columns are joined into one cell, in which the site and the mail address follow
        // each other.
        web.mergeCells(0, 0, 1, 2);
        RichContent& c = web.cell(0, 0).content;
        if (!m.WWW.isEmpty()) {
            AddCardIcon(c, CardIconNo::WWW, RVPara::WWW);
            // The site link is tagged with the organisation's id, and the mail link with 0.
            c.addLink(m.WWW, RVText::URL, m.Id);
        }
        if (!m.Mail.isEmpty()) {
            AddCardIcon(c, CardIconNo::EMail, RVPara::EMail);
            c.addLink(m.Mail, RVText::EMail, 0);
        }
        cell.addTable(std::move(web));
        cell.items.back().name = QStringLiteral("1");
    }
    if (!m.Addresses.empty()) {
        RichTable addresses(3, 0);
        addresses.tag = CardTable::Contacts;
        for (const TAdr& a : m.Addresses)
            addAddressRow(addresses, a);
        cell.addTable(std::move(addresses));
        cell.items.back().name = QStringLiteral("1");
    }
    cell.addText(QString(), RVText::Spacer, RVPara::NormalText);
    return block;
}

} // namespace

QImage CouponFramePicture(int number)
{
    using namespace CouponFrame;
    switch (number) {
    case 2:
    // Both sides use the same vertical strip, 19 pixels wide and 40 high, set as the side cells'
    // background image.
    case 5: return frameStrip(SideWidth, 40, false);
    case 3: return frameStrip(Width, TopHeight, true);
    case 4: return bottomEdge();
    default: return {};
    }
}

std::optional<platform::RichDocument> MakeCoupon(const TMain& m, const TCouponTexts& texts,
                                                 const std::shared_ptr<platform::RichStyleSheet>& styles)
{
    // A discount whose Id is -1 counts as no discount.
    if (!m.Discont || m.Discont->Id == -1)
        return std::nullopt;
    using namespace CouponFrame;
    platform::RichDocument doc(styles);
    RichTable frame(3, 3);
    // 321 pixels: the two 19-pixel sides plus the 283-pixel body.
    frame.width = RichLength::pixels(Width);
    // Rows 0 and 2 are single cells with their edge pictures in the middle.
    frame.mergeCells(0, 0, 1, 3);
    frame.mergeCells(2, 0, 1, 3);
    for (const auto& [row, picture, height] : {std::tuple{0, 3, TopHeight}, std::tuple{2, 4, BottomHeight}}) {
        RichCell& edge = frame.cell(row, 0);
        edge.minHeight = height;
        // The gold cell colour fills whatever part of the cell the edge picture leaves.
        edge.color = FrameGold;
        edge.content.addPicture(CouponFramePicture(picture), RVPara::Centered);
    }
    RichCell& left = frame.cell(1, 0);
    left.width = RichLength::pixels(SideWidth);
    left.backgroundImage = CouponFramePicture(5);
    RichCell& right = frame.cell(1, 2);
    right.width = RichLength::pixels(SideWidth);
    right.backgroundImage = CouponFramePicture(2);

    RichCell& body = frame.cell(1, 1);
    body.width = RichLength::pixels(BodyWidth);
    body.vAlign = Qt::AlignVCenter;
    RichContent& c = body.content;
    c.addText(QStringLiteral("Купон на скидку!"), RVText::Heading, RVPara::NormalText);
    c.addText(m.Discont->Disc, RVText::Heading, RVPara::NormalText);
    // Each line of the discount text becomes its own heading paragraph.
    for (const QString& line : textLines(m.Discont->Text))
        c.addText(line, RVText::Heading, RVPara::NormalText);
    // The banner needs both header text and a picture; it is tagged with the organisation's id.
    if (!m.Header.isEmpty() && m.HeaderPicture)
        c.addPicture(HeaderPictureImage(*m.HeaderPicture), RVPara::Banner, m.Id, platform::RichVAlign::Middle);
    c.addText(m.Title, RVText::Heading, RVPara::NormalText);
    // Without a shared sheet, the memo's styles are derived on this local sheet and dropped with
    // it.
    platform::RichStyleSheet scratch;
    c.addTable(contactBlock(m, styles ? *styles : scratch));
    c.addRule();
    c.addText(QStringLiteral("Экономь вместе с ") + texts.ProgramName + QStringLiteral("! ") + texts.TownWWW,
              RVText::Heading, RVPara::Centered);
    doc.body.addTable(std::move(frame));
    return doc;
}
