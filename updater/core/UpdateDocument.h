#pragma once
// The update list as the window shows it: paragraphs in the list's styles and one
// row per offered item, with the state of its check box and its progress text.
// The rows live here, keyed by their item, so a rebuilt view loses nothing.
#include "updater/core/Updater.h"

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

// The three documents of the list.
enum class TDocType { Offers = 0, Hints = 1, ConnectionError = 2 };

// Numbers of the list's text styles and paragraph styles.
namespace TUpdateStyle {
enum Text { NormalText = 0, Progress = 1, Subheading = 2, Descr = 3, DefaultUpdate = 4, Jump2 = 5 };
enum Para { ParagraphStyle = 0, Centered = 1, Right = 2, Left = 3, Title = 4 };
} // namespace TUpdateStyle

struct TUpdateParagraph {
    QString Text;
    int TextStyle = TUpdateStyle::NormalText;
    int ParaStyle = TUpdateStyle::ParagraphStyle;
};

struct TUpdateRow {
    TItemRef Ref;
    QString Caption;       // the item's name
    bool Checked = false;
    bool Enabled = true;   // a mandatory item cannot be left out
    bool BoxVisible = true;
    QStringList Details;   // the version and the size
    bool Mandatory = false; // "Обязательное" under the details
    quint32 Colour = 0;    // 0x00BBGGRR, alternating within a section
    int FileSize = 0;
    QString State;         // what the install run says of the row
};

using TUpdateItem = std::variant<TUpdateParagraph, TUpdateRow>;

struct TUpdateDocument {
    std::vector<TUpdateItem> Items;

    int RowCount() const;
    // Every row of the item (an item the server lists twice has two).
    std::vector<TUpdateRow*> Rows(const TItemRef& Ref);
    std::vector<const TUpdateRow*> Rows() const;
    // The checked rows' items, each once, in the order of the list.
    std::vector<TItemRef> CheckedRows() const;
    qint64 SelectedSize() const;
};

// The document of `Type`; for the offers, the sections of the updates of installed
// cities, of program files and of cities not installed yet, each with its heading
// when it has rows, or the line that nothing is needed.
TUpdateDocument BuildUpdateDocument(const TUpdater& Updater, TDocType Type);

// After an install run and RefreshInstalled: the list is built anew from what is
// still offered, each row keeping its check and its state (a row the run was
// installing reads "Ошибка при установке"); the rows of the items no longer
// offered follow in a section of their own, "Установлено:", reading
// "Установлено", unchecked and fixed. The number of rows still offered.
int MarkInstalledRows(TUpdateDocument& Document, const TUpdater& Updater);

// What the list says when the server cannot be reached, and when nothing is offered.
QString ConnectionErrorText();
QString UpToDateText();
// What the window's line says once the user has stopped the countdown.
QString CountdownStoppedText();

// "Версия: " and the month and year of a city, or "Версия: ошибка " and the year
// for a month outside 0..12.
QString TownVersionText(const TTownVersion& Version);
