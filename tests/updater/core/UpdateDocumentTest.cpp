/*
 * Checks BuildUpdateDocument's output for an updater whose server lists are set by hand. describe
 * turns each document item into one string, so a whole document compares as a QStringList. A
 * paragraph becomes "<text>textStyle/paraStyle". A row becomes its box, a disabled mark, the
 * caption, the details, a mandatory note and the colour. The tests pin the three offer sections,
 * the texts of the other document types and the month names in town versions.
 */
#include "updater/core/UpdateDocument.h"

#include <gtest/gtest.h>

namespace {

TUpdatedTown town(int index, const char* name, TTownVersion version, bool installed, bool update, bool isDefault = false)
{
    TUpdatedTown t;
    t.index = index;
    t.tname = QString::fromUtf8(name);
    t.Version = version;
    // The size grows by 1000 bytes per index, so a row's size text shows which town it is. Index
    // 12 gives 12000 bytes, shown as 11.7Кб.
    t.filesize = 1000 * index;
    t.Installed = installed;
    t.HasUpdate = update;
    t.isDefault = isDefault;
    return t;
}

// "<heading>" for a paragraph, "[x] name | details | colour" for a row.
QStringList describe(const TUpdateDocument& doc)
{
    QStringList out;
    for (const TUpdateItem& item : doc.Items) {
        if (const auto* p = std::get_if<TUpdateParagraph>(&item)) {
            out << QStringLiteral("<%1>%2/%3").arg(p->Text).arg(p->TextStyle).arg(p->ParaStyle);
            continue;
        }
        const auto& r = std::get<TUpdateRow>(item);
        // Three blanks stand for a hidden box, and "#" after the box marks a disabled row.
        const QString box = !r.BoxVisible ? QStringLiteral("   ") : r.Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        out << QStringLiteral("%1%2 %3 | %4%5 | %6")
                   .arg(box, r.Enabled ? QString() : QStringLiteral("#"), r.Caption, r.Details.join(QStringLiteral("; ")),
                        r.Mandatory ? QStringLiteral("; Обязательное") : QString())
                   .arg(r.Colour);
    }
    return out;
}

TEST(UpdateDocumentTest, OffersComeInThreeSectionsWithAlternatingRows)
{
    TUpdater u(QStringLiteral("Мирв-ТЛ"));
    // Ключи is installed with no update, so it is not offered. Month 13 shows as "ошибка" and
    // month 0 as an empty name. The default towns Лесной and Новгород get a hidden box and a
    // disabled row, yet both still count as checked below.
    u.ServerTowns = {town(12, "Тверь", {2010, 6, 1, 0, 0}, true, true),
                     town(13, "Ключи", {2010, 5, 1, 0, 0}, true, false),
                     town(14, "Бор", {2011, 13, 1, 0, 0}, true, true),
                     town(15, "Лесной", {2011, 1, 1, 0, 0}, true, true, true),
                     town(40, "Новгород", {2011, 0, 1, 0, 0}, false, false, true),
                     town(41, "Псков", {2011, 2, 1, 0, 0}, false, false)};
    TUpdatedProgramm p;
    p.index = 3;
    p.tname = QStringLiteral("Справочник");
    p.Version = {1, 2, 3, 40};
    p.filesize = 1536;
    p.HasUpdate = true;
    p.isDefault = true;
    TUpdatedProgramm old = p;
    old.index = 4;
    old.HasUpdate = false;
    // The old copy, index 4, has no update and does not appear in the program section.
    u.ServerProgramms = {p, old};

    const TUpdateDocument doc = BuildUpdateDocument(u, TDocType::Offers);
    // The two colours alternate row by row and start over in each section: Справочник takes the
    // first colour again.
    EXPECT_EQ(describe(doc), (QStringList{
                                 "<Доступные обновления:>0/4",
                                 "[x] Тверь | Версия: Июнь 2010; Размер: 11.7Кб | 16644340",
                                 "[x] Бор | Версия: ошибка 2011; Размер: 13.7Кб | 16641764",
                                 "   # Лесной | Версия: Январь 2011; Размер: 14.6Кб; Обязательное | 16644340",
                                 "<Обновление компонентов программы:>0/4",
                                 "[x]# Справочник | Версия: 1.2.3.40; Размер: 1.5Кб | 16644340",
                                 "<Доступные на сервере для установки:>0/4",
                                 "   # Новгород | Версия:  2011; Размер: 39.1Кб; Обязательное | 16644340",
                                 "[ ] Псков | Версия: Февраль 2011; Размер: 40Кб | 16641764",
                             }))
        << describe(doc).join(u'\n').toStdString();
    EXPECT_EQ(doc.RowCount(), 6);
    // SelectedSize sums the checked rows: 12000 + 14000 + 15000 for the towns, 1536 for the
    // program and 40000 for Новгород. Псков is unchecked and adds nothing.
    EXPECT_EQ(doc.SelectedSize(), 12000 + 14000 + 15000 + 1536 + 40000);

    // The rows the install run gets: the checked ones, in the order of the list.
    QStringList checked;
    for (const TItemRef& r : doc.CheckedRows())
        checked << r.Tag();
    // Checked rows come in list order, and the default rows count even though their box is hidden.
    EXPECT_EQ(checked, (QStringList{"town12", "town14", "town15", "prog3", "town40"}));
    // OfferedRows gives all six rows, checked or not.
    EXPECT_EQ(u.OfferedRows().size(), 6u);
}

TEST(UpdateDocumentTest, NothingToOfferAndTheOtherDocumentsSayWhy)
{
    TUpdater u(QStringLiteral("Мирв-ТЛ"));
    u.ServerTowns = {town(12, "Тверь", {2010, 5, 1, 0, 0}, true, false)};
    // With no update and no uninstalled town, the offers document is one paragraph and has no
    // rows.
    EXPECT_EQ(describe(BuildUpdateDocument(u, TDocType::Offers)),
              QStringList{"<Вы имеете актуальные версии всех компонентов программы. Обновление не требуется.>0/4"});
    EXPECT_EQ(BuildUpdateDocument(u, TDocType::Offers).RowCount(), 0);
    EXPECT_EQ(describe(BuildUpdateDocument(u, TDocType::ConnectionError)),
              QStringList{"<Ошибка во время соединения с сервером. Возможно отсутствует подключение к Интернет.>0/0"});
    const QStringList hints = describe(BuildUpdateDocument(u, TDocType::Hints));
    ASSERT_EQ(hints.size(), 2);
    EXPECT_TRUE(hints[0].contains(QStringLiteral("нажмите кнопку \"Проверить обновления\".")));
    EXPECT_TRUE(hints[1].endsWith(QStringLiteral("\"Не проверять наличие обновлений\" в настройках.>0/0")));
}

TEST(UpdateDocumentTest, VersionTextsNameTheMonth)
{
    const struct {
        int month;
        const char* text;
    } cases[] = {{1, "Версия: Январь 2010"}, {12, "Версия: Декабрь 2010"}, {0, "Версия:  2010"},
                 {13, "Версия: ошибка 2010"}, {-1, "Версия: ошибка 2010"}};
    // Month 0 gives an empty name, which leaves two spaces. Months outside 0..12, such as -1 or
    // 13, read "ошибка".
    for (const auto& c : cases)
        EXPECT_EQ(TownVersionText({2010, c.month, 1, 0, 0}), QString::fromUtf8(c.text)) << c.month;
}

} // namespace
