// Builds two organisation cards the way the result list lays them out (a
// results table, inner tables for contacts, addresses and working hours, a
// header picture, links, memos in both notations) and saves the view as a PNG.
#include "platform/RichView.h"
#include "ui/MarkupWriters.h"
#include "ui/RVStyle1.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

using namespace platform;

namespace {

QImage icon(QColor colour, const char* letter)
{
    QImage img(14, 14, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    p.setPen(Qt::white);
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QString::fromUtf8(letter));
    // Fills the image with transparency first, since a new QImage holds undefined pixels and the
    // corners outside the rounded square must stay clear.
    return img;
}

// Draws a 260 by 40 header picture: a horizontal gradient from dark to light blue across the whole
// width, with the first organisation's name centred in white bold 18-pixel type. No transparent
// fill is needed because the gradient covers every pixel.
QImage banner()
{
    QImage img(260, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 260, 0);
    g.setColorAt(0, QColor(30, 90, 170));
    g.setColorAt(1, QColor(120, 190, 240));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f("DejaVu Sans");
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QString::fromUtf8("Окна Сибири"));
    return img;
}

// Holds one card's data. header adds the banner, weekTable picks the hours grid over the one-line
// hours, idMap becomes the address link's target, and open set to false ends the card after its
// title line.
struct Org {
    int id;
    QString title;
    QString memo;
    QString www, mail;
    QStringList topics;
    QString street, house;
    int idMap;
    QStringList phones;
    bool header;
    bool weekTable;
    bool open = true;
};

// kCC2 and kCC alternate as card backgrounds by position, kCM colours the memo and detail cells,
// and kCO colours the address cells.
const QColor kCC(0xF4, 0xF7, 0xFB), kCC2(0xFF, 0xFF, 0xFF), kCM(0xFB, 0xFB, 0xF2), kCO(0xEE, 0xF3, 0xE8),
    kCEV(0xF6, 0xF6, 0xF6);

// Appends a working-hours grid to the cell, addressed as cell(row, column): row 0 holds the day
// names, rows 1 and 2 the opening and closing hours, and row 3 the lunch note. Column 0 holds the
// icons. With today = 3, the day at d = 2 (СР) gets the highlight colour and the "Сегодня" hint.
void weekTable(RichContent& cell, RichStyleSheet& sheet)
{
    (void)sheet;
    RichTable t(9, 4);
    t.tag = 1002;
    t.cellSpacingX = 3;
    t.width = RichLength();
    const char* days[] = {"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};
    const int today = 3;
    t.cell(0, 0).content.addIcon(icon(QColor(90, 90, 90), "ч"), 15, RVPara::Centered);
    for (int d = 0; d < 7; ++d) {
        RichCell& c = t.cell(0, d + 1);
        c.width = RichLength::pixels(25);
        c.vAlign = Qt::AlignVCenter;
        c.color = d + 1 == today ? colorFromBgr(15759360) : d < 5 ? colorFromBgr(16750899) : colorFromBgr(204);
        if (d + 1 == today)
            c.hint = QString::fromUtf8("Сегодня");
        c.content.addText(QString::fromUtf8(days[d]), RVText::HoursWhite, RVPara::Centered);
        // The d < 5 condition gives Saturday and Sunday a header cell but no hour cells.
        for (int row = 1; row <= 2 && d < 5; ++row) {
            RichCell& x = t.cell(row, d + 1);
            x.color = d + 1 == today ? colorFromBgr(5505023) : QColor(Qt::white);
            x.content.addText(row == 1 ? "9" : "18", RVText::HoursNormal, RVPara::Centered);
            // The "00" follows the hour as a superscript, so a cell reads 9 with 00 raised.
            x.content.addText("00", RVText::HoursSuperscript);
        }
    }
    // Joins row 3 from column 1 across the seven day columns, so "Без обеда" spans the whole week.
    t.mergeCells(3, 1, 1, 7);
    t.cell(3, 0).content.addIcon(icon(QColor(150, 150, 150), "о"), 16, RVPara::Centered);
    t.cell(3, 1).color = colorFromBgr(15461355);
    t.cell(3, 1).content.addText(QString::fromUtf8("Без обеда"), RVText::HoursNormal, RVPara::Centered);
    cell.addTable(std::move(t));
    cell.addText(QString(), RVText::NormalText, RVPara::NormalText);
}

// Appends one card as a new row of the list. Even positions get kCC2 and odd ones kCC, so cards 0
// and 2 share a colour. The title line is always built; the memo, links, contacts, address and
// hours follow only for an open card.
void card(RichTable& list, int i, const Org& o, RichStyleSheet& sheet)
{
    const int row = list.addRow();
    RichCell& cell = list.cell(row, 0);
    cell.color = i % 2 == 0 ? kCC2 : kCC;
    cell.vAlign = Qt::AlignVCenter;
    RichContent& c = cell.content;
    if (o.header)
        c.addPicture(banner(), RVPara::Banner, o.id, RichVAlign::Middle);
    // The empty heading item opens the title paragraph; the icons and title that follow pass
    // kRichContinue to stay on that same line.
    c.addEmpty(RVText::Heading, RVPara::Title, o.id, "empty");
    if (!o.memo.isEmpty())
        c.addIcon(icon(QColor(230, 150, 30), "m"), 10, kRichContinue, o.id);
    c.addIcon(icon(QColor(40, 120, 200), "i"), 5, kRichContinue, o.id);
    c.addText(" " + o.title, RVText::Heading, kRichContinue, o.id);
    if (!o.open)
        return;

    // The table has one column, with one row or two. With a memo, row 0 holds the memo and row 1
    // the details. Without a memo, the details take row 0, which is why details is looked up as
    // the last row.
    RichTable inner(1, o.memo.isEmpty() ? 1 : 2);
    inner.tag = 200;
    if (!o.memo.isEmpty()) {
        inner.cell(0, 0).color = kCM;
        // Memos may use either markup notation; the two sample organisations use one each.
        AddMarkupText(o.memo, inner.cell(0, 0).content, sheet);
    }
    RichCell& details = inner.cell(inner.rows() - 1, 0);
    details.color = kCM;
    RichContent& d = details.content;
    d.addLink(QString::fromUtf8("Показать статью"), RVText::Article, o.id, QString(), RVPara::Centered);
    // The first topic link opens the Topics paragraph and each later one continues it, with two
    // spaces between them.
    for (int k = 0; k < o.topics.size(); ++k) {
        d.addLink(o.topics[k], RVText::Topics, 0, QString(), k == 0 ? RVPara::Topics : kRichContinue);
        d.addText("  ", RVText::NormalText);
    }
    d.addLink(QString::fromUtf8("% Купон на скидку %"), RVText::Discont, o.id, QString(), RVPara::Centered);

    RichTable contacts(2, 1);
    contacts.tag = 400;
    // Merges the two columns into a single cell that holds both the site and the mail link.
    contacts.mergeCells(0, 0, 1, 2);
    contacts.cell(0, 0).color = kCM;
    RichContent& cc = contacts.cell(0, 0).content;
    cc.addIcon(icon(QColor(60, 160, 60), "w"), 8, RVPara::WWW);
    cc.addText(" ", RVText::NormalText);
    cc.addLink(o.www, RVText::URL, o.id);
    cc.addIcon(icon(QColor(200, 80, 80), "@"), 4, RVPara::EMail);
    cc.addText(" ", RVText::NormalText);
    cc.addLink(o.mail, RVText::EMail, 0, o.mail);
    d.addTable(std::move(contacts));

    RichTable addr(2, 1);
    addr.tag = 400;
    // The 2% and 98% widths keep the icon column narrow beside the address text.
    addr.cell(0, 0).width = RichLength::percent(2);
    addr.cell(0, 1).width = RichLength::percent(98);
    addr.cell(0, 0).color = kCO;
    addr.cell(0, 1).color = kCO;
    addr.cell(0, 0).content.addIcon(icon(QColor(140, 60, 40), "а"), 9, RVPara::NormalText);
    RichContent& a = addr.cell(0, 1).content;
    a.addLink(o.street + ", " + o.house, RVText::Addr, o.idMap, QString(), RVPara::Address);
    a.addText(QString::fromUtf8(" - 2 этаж"), RVText::AddrNoJump);
    // Each phone starts its own Phone paragraph.
    for (const QString& ph : o.phones) {
        a.addText(QString::fromUtf8("приёмная "), RVText::PhoneComment, RVPara::Phone);
        a.addIcon(icon(QColor(60, 140, 60), "т"), 2);
        a.addText(" " + ph + " ", RVText::Phone);
    }
    if (o.weekTable) {
        weekTable(a, sheet);
    } else {
        a.addIcon(icon(QColor(90, 90, 90), "ч"), 15, RVPara::NormalText);
        a.addLink(QString::fromUtf8(" Чт: 9:00 - 18:00 Обед: 13:00 - 14:00"), RVText::HoursShow, 7);
        a.addText(QString::fromUtf8("Сейчас: "), RVText::NormalText, RVPara::SpaceAfter);
        a.addText(QString::fromUtf8(" открыто "), RVText::HoursOpen);
        a.addText("  ", RVText::NormalText);
    }
    d.addTable(std::move(addr));
    d.addEmpty(RVText::Spacer, RVPara::NormalText);
    // The inner table moves into the card only after contacts and addr have been moved into d. d
    // refers into inner, so filling it after this move would write into the moved-from table.
    c.addTable(std::move(inner));
}

} // namespace

// Takes exactly one argument, the PNG path; a wrong count exits with 2 and a failed save with 1.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rich-sample <out.png>\n");
        return 2;
    }
    auto sheet = MakeRVStyle1();
    RichView view;
    view.resize(440, 760);
    view.setModel(RichDocument(sheet));
    RichContent& body = view.model().body;
    body.addText(QString::fromUtf8("Внимание! "), RVText::Warning, RVPara::Title);
    body.addText(QString::fromUtf8("Информация в справочнике может быть устаревшей. Обновите программу с сайта "),
                 RVText::Warning);
    body.addLink("www.example.ru", RVText::URL, 0);
    body.addRule(2, Qt::gray);
    body.addText(QString::fromUtf8("Поиск: окна"), RVText::LastCaption, RVPara::Title);

    RichTable list(1);
    list.tag = 100;
    list.borderWidth = 1;
    list.horizontalRules = Qt::gray;
    // The first organisation has a banner, one phone and the one-line hours; the second has two
    // phones and the weekly grid.
    const Org orgs[] = {
        {17, QString::fromUtf8("Окна Сибири, ООО"),
         QString::fromUtf8("Пластиковые окна <b>под ключ</b>, <i>замер бесплатно</i>.\r\n"
                           "Работаем с <u>2001</u> года. Файлы в C:\\Program files не нужны."),
         "www.okna-sib.ru", "info@okna-sib.ru", {QString::fromUtf8("Окна"), QString::fromUtf8("Двери")},
         QString::fromUtf8("ул. Ленина"), "12", 345, {"(383) 210-45-67"}, true, false},
        {18, QString::fromUtf8("Стекольная мастерская «Зеркало»"),
         QString::fromUtf8("\\bСтекло\\b и зеркала на заказ. \\cC00000Скидки\\c000000 пенсионерам, "
                           "\\k99FF99доставка\\kFFFFFF по городу."),
         "zerkalo54.ru", "zakaz@zerkalo54.ru", {QString::fromUtf8("Стекло, зеркала")},
         QString::fromUtf8("пр-т Карла Маркса"), "3/1", -1, {"210-00-01", "8-913-000-11-22"}, false, true},
    };
    // Copies the second organisation under a new id and title, closed, so the list also shows a
    // card reduced to its title line.
    Org closed = orgs[1];
    closed.id = 19;
    closed.title = QString::fromUtf8("Балконы и лоджии «Уют» (свёрнута)");
    closed.open = false;
    for (int i = 0; i < 2; ++i)
        card(list, i, orgs[i], *sheet);
    card(list, 2, closed, *sheet);
    body.addTable(std::move(list));
    // The view is shown, formatted and given a round of events before the grab, so the picture
    // holds the laid-out, painted document.
    view.show();
    view.format();
    app.processEvents();
    const QPixmap shot = view.grab();
    // QPixmap::save picks the image format from the file's suffix.
    if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "rich-sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
