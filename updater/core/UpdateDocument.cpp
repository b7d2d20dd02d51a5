/*
 * Builds the update window's document: a flat list of paragraphs and rows made from the updater's
 * server cities and programs. The rows are grouped into headed sections, alternating two colours.
 * Each row carries its item's Ref, so the queries can find, count and collect checked rows across
 * sections. MarkInstalledRows rebuilds the list after an install, keeping each row's check and
 * state and moving items no longer offered into an installed section.
 */
#include "updater/core/UpdateDocument.h"

#include "platform/DateUtil.h"

#include <algorithm>

namespace {

constexpr quint32 OddRowColour = 16644340;
constexpr quint32 EvenRowColour = 16641764;

QString sizeText(int bytes) { return QStringLiteral("Размер: ") + FormatSize(bytes); }

// Rows of one section, their colours alternating from the section's first row on.
class Section {
public:
    Section(TUpdateDocument& doc, QString heading) : FDoc(doc), FHeading(std::move(heading)) {}

    // The heading goes in with the first row only, so an empty section adds nothing to the
    // document.
    void add(TUpdateRow row)
    {
        if (FCount == 0)
            FDoc.Items.push_back(TUpdateParagraph{FHeading, TUpdateStyle::NormalText, TUpdateStyle::Title});
        // Colours count within each section: the first row gets OddRowColour, the second
        // EvenRowColour, the third OddRowColour again.
        row.Colour = FCount % 2 == 0 ? OddRowColour : EvenRowColour;
        ++FCount;
        FDoc.Items.push_back(std::move(row));
    }
    int count() const { return FCount; }

private:
    TUpdateDocument& FDoc;
    QString FHeading;
    int FCount = 0;
};

TUpdateRow townRow(const TUpdatedTown& t)
{
    TUpdateRow row;
    row.Ref = t.Ref();
    row.Caption = t.tname;
    // A mandatory city shows as checked even without an update.
    row.Checked = t.HasUpdate || t.isDefault;
    // A mandatory city is always installed: its box is not offered at all.
    row.Enabled = !t.isDefault;
    row.BoxVisible = !t.isDefault;
    row.Details = {TownVersionText(t.Version), sizeText(t.filesize)};
    row.Mandatory = t.isDefault;
    row.FileSize = t.filesize;
    return row;
}

TUpdateRow programmRow(const TUpdatedProgramm& p)
{
    TUpdateRow row;
    row.Ref = p.Ref();
    row.Caption = p.tname;
    row.Checked = p.HasUpdate;
    // A default program's box is disabled but stays visible, unlike a mandatory city's.
    row.Enabled = !p.isDefault;
    row.Details = {QStringLiteral("Версия: ") + p.Version.Text(), sizeText(p.filesize)};
    row.FileSize = p.filesize;
    return row;
}

} // namespace

QString ConnectionErrorText()
{
    return QStringLiteral("Ошибка во время соединения с сервером. Возможно отсутствует подключение к Интернет.");
}

QString UpToDateText()
{
    return QStringLiteral("Вы имеете актуальные версии всех компонентов программы. Обновление не требуется.");
}

QString CountdownStoppedText()
{
    return QStringLiteral("Автоматическая загрузка отменена. Чтобы установить обновления, отметьте их и нажмите "
                          "кнопку \"Установить выбранные\".");
}

QString TownVersionText(const TTownVersion& Version)
{
    // Month 0 has no name; any other outside 1..12 is an error.
    if (Version.month < 0 || Version.month > 12)
        return QStringLiteral("Версия: ошибка ") + QString::number(Version.year);
    return QStringLiteral("Версия: ") + platform::monthName(Version.month) + u' ' + QString::number(Version.year);
}

int TUpdateDocument::RowCount() const { return int(Rows().size()); }

// The pointers point into Items and stay valid only until Items changes.
std::vector<TUpdateRow*> TUpdateDocument::Rows(const TItemRef& Ref)
{
    std::vector<TUpdateRow*> rows;
    for (TUpdateItem& item : Items)
        if (auto* row = std::get_if<TUpdateRow>(&item); row && row->Ref == Ref)
            rows.push_back(row);
    return rows;
}

std::vector<const TUpdateRow*> TUpdateDocument::Rows() const
{
    std::vector<const TUpdateRow*> rows;
    for (const TUpdateItem& item : Items)
        if (const auto* row = std::get_if<TUpdateRow>(&item))
            rows.push_back(row);
    return rows;
}

// Keeps one entry per Ref, in document order, even when an item has rows in more than one section.
std::vector<TItemRef> TUpdateDocument::CheckedRows() const
{
    std::vector<TItemRef> refs;
    for (const TUpdateRow* row : Rows())
        if (row->Checked && std::find(refs.begin(), refs.end(), row->Ref) == refs.end())
            refs.push_back(row->Ref);
    return refs;
}

qint64 TUpdateDocument::SelectedSize() const
{
    qint64 sum = 0;
    for (const TUpdateRow* row : Rows())
        if (row->Checked)
            sum += row->FileSize;
    return sum;
}

TUpdateDocument BuildUpdateDocument(const TUpdater& Updater, TDocType Type)
{
    TUpdateDocument doc;
    switch (Type) {
    case TDocType::Hints:
        doc.Items.push_back(TUpdateParagraph{QStringLiteral("Чтобы получить информацию о доступных обновлениях "
                                                            "нажмите кнопку \"Проверить обновления\".")});
        doc.Items.push_back(TUpdateParagraph{QStringLiteral(
            "Если вы хотите автоматически получать информацию о доступных обновлениях, неоходимо снять выделение "
            "с пункта \"Не проверять наличие обновлений\" в настройках.")});
        return doc;
    case TDocType::ConnectionError:
        doc.Items.push_back(TUpdateParagraph{ConnectionErrorText()});
        return doc;
    case TDocType::Offers:
        break;
    }

    // Installed cities with an update, programs with an update, and cities not installed fill
    // three sections in that order. An installed city without an update appears in none of them.
    Section updates(doc, QStringLiteral("Доступные обновления:"));
    for (const TUpdatedTown& s : Updater.ServerTowns)
        if (s.HasUpdate && s.Installed)
            updates.add(townRow(s));
    Section programms(doc, QStringLiteral("Обновление компонентов программы:"));
    for (const TUpdatedProgramm& p : Updater.ServerProgramms)
        if (p.HasUpdate)
            programms.add(programmRow(p));
    Section fresh(doc, QStringLiteral("Доступные на сервере для установки:"));
    for (const TUpdatedTown& s : Updater.ServerTowns)
        if (!s.Installed)
            fresh.add(townRow(s));
    // The up-to-date line is added only when all three sections are empty.
    if (updates.count() + programms.count() + fresh.count() == 0)
        doc.Items.push_back(TUpdateParagraph{UpToDateText(), TUpdateStyle::NormalText, TUpdateStyle::Title});
    return doc;
}

int MarkInstalledRows(TUpdateDocument& Document, const TUpdater& Updater)
{
    // Offered still is what a list built now would offer.
    TUpdateDocument now = BuildUpdateDocument(Updater, TDocType::Offers);
    // Finds the first row with this Ref in the old document, or null when the item was not shown
    // before.
    const auto before = [&](const TItemRef& ref) -> const TUpdateRow* {
        for (const TUpdateRow* row : Document.Rows())
            if (row->Ref == ref)
                return row;
        return nullptr;
    };
    int count = 0;
    for (TUpdateItem& item : now.Items) {
        auto* row = std::get_if<TUpdateRow>(&item);
        if (!row)
            continue;
        // The count covers rows still offered, before the installed section is added.
        ++count;
        if (const TUpdateRow* was = before(row->Ref)) {
            row->Checked = was->Checked;
            // A row still shown as installing when the list is rebuilt becomes failed; any other
            // state carries over.
            row->State = was->State == RowInstalling ? RowInstallFailed : was->State;
        }
    }
    // After the sections, also after the line that nothing is needed any more.
    Section installed(now, QStringLiteral("Установлено:"));
    std::vector<TItemRef> listed;
    for (const TUpdateRow* was : Document.Rows()) {
        // Old rows whose item is still offered, or already moved here, are skipped, so each
        // installed item gets one row.
        if (!now.Rows(was->Ref).empty() || std::find(listed.begin(), listed.end(), was->Ref) != listed.end())
            continue;
        listed.push_back(was->Ref);
        TUpdateRow row = *was;
        row.State = RowInstalled;
        row.Checked = false;
        row.Enabled = false;
        // Installed, it is no longer asked for.
        row.Mandatory = false;
        installed.add(std::move(row));
    }
    // The rebuilt document replaces the caller's, so pointers taken from the old Rows() are no
    // longer valid.
    Document = std::move(now);
    return count;
}
