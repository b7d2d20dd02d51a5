/*
 * Holds the table of numbered diagnostics, each with a text and an icon, and the functions that
 * look entries up and report them. The shorter ShowErrorMessage overloads fill in the table's icon
 * and an empty detail, then pass everything to the three-argument one. That overload always logs
 * and shows a dialog only under the rules below. An index outside the table gets an empty text and
 * the Information icon, so it is still logged by its number but never shown.
 */
#include "directory/ErrorMessages.h"

#include "platform/Log.h"

#include <QtGlobal>
#include <array>

bool ShowDiagnostics = false;

namespace {
using platform::MessageIcon;

// The text stays a UTF-8 char pointer so the table can be constexpr. It is turned into a QString
// on each lookup, and the icon is the entry's default.
struct Entry {
    const char* text;
    MessageIcon icon;
};

constexpr MessageIcon Info = MessageIcon::Information;
constexpr MessageIcon Err = MessageIcon::Error;

// Entries 27 and 29 to 40 are reported by no step; 40 carries no text at all.
constexpr std::array<Entry, ErrorMessageCount> Table{{
    {"Error#0: Ошибка при считывании названий городов из корня", Info},
    {"Error#1: Ошибка при чтении параметров запуска", Info},
    {"Error#2: Ошибка при построении меню запуска городов", Info},
    {"Error#3: Ошибка при подключении к базе", Info},
    {"Error#4: Ошибка при считывании телефонного кода города", Info},
    {"Error#5: Ошибка при создании сплэша", Info},
    {"Error#6: Ошибка при создании карты", Info},
    {"Error#7: Ошибка при смене раскладки клавиатуры", Info},
    {"Error#8: Ошибка при определении актуальности версии", Info},
    {"Error#9: Ошибка при загрузке рекламного модуля на панели инструментов", Info},
    {"Error#10: Ошибка при отображении рекламного модуля на панели инструментов", Info},
    {"Error#11: Ошибка при подключении модулей и вкладок справочника", Info},
    {"Error#12: Ошибка при подключении дополнительных модулей справочника", Info},
    {"Error#13: Ошибка при подключении сглаживания карты", Info},
    {"Error#14: Ошибка при подключении библиотеки графики. Переустановите программу.", Info},
    {"Error#15: Ошибка при декодировании карты", Info},
    {"Error#16: Ошибка при загрузке карты", Info},
    {"Error#17: Ошибка при загрузке постоянных логотипов на карте", Info},
    {"Error#18: Ошибка при отображении прогресса загрузки карты", Info},
    {"Error#19: Ошибка при изменении размера шрифта", Err},
    {"Error#20: Ошибка при изменении положения справочника", Err},
    {"Error#21: Ошибка при смене баннера над справочником", Err},
    {"Error#22: Ошибка при загрузке баннера над справочником", Err},
    {"Error#23: Ошибка при переназначении миникарты", Err},
    {"Error#24: Ошибка при переключении города. Не могу загрузить закладки", Err},
    {"Error#25: Непредвиденная ошибка при загрузке", Err},
    {"Error#26: Ошибка при попытке удалить хинты", Err},
    {"Error#27: Ошибка", Err},
    {"Error#28: Ошибка при определии пути к директории Application Data", Err},
    {"Error#29: Ошибка", Err},
    {"Error#30: Ошибка", Err},
    {"Error#31: Ошибка", Err},
    {"Error#32: Ошибка", Err},
    {"Error#33: Ошибка", Err},
    {"Error#34: Ошибка", Err},
    {"Error#35: Ошибка", Err},
    {"Error#36: Ошибка", Err},
    {"Error#37: Ошибка", Err},
    {"Error#38: Ошибка", Err},
    {"Error#39: Ошибка", Err},
    {"", Err},
}};

// Compared with the index, not the text. The entry at this index reaches the user whatever
// ShowDiagnostics says.
constexpr int AlwaysShown = 14;
} // namespace

// Compares the raw bytes. An unset variable gives an empty QByteArray, and values such as "true"
// or "01" also leave diagnostics off.
bool DiagnosticsRequested() { return qgetenv("MIRVTL_DIAGNOSTICS") == "1"; }

QString ErrorMessages(int index)
{
    // Checked before the cast to std::size_t, so a negative index cannot wrap into a huge one.
    if (index < 0 || index >= ErrorMessageCount)
        return {};
    return QString::fromUtf8(Table[static_cast<std::size_t>(index)].text);
}

platform::MessageIcon ErrorMessageIcon(int index)
{
    // An index outside the table gets Information, to match the empty text ErrorMessages gives it.
    if (index < 0 || index >= ErrorMessageCount)
        return MessageIcon::Information;
    return Table[static_cast<std::size_t>(index)].icon;
}

void ShowErrorMessage(int index) { ShowErrorMessage(index, ErrorMessageIcon(index)); }

void ShowErrorMessage(int index, platform::MessageIcon icon) { ShowErrorMessage(index, icon, QString()); }

void ShowErrorMessage(int index, platform::MessageIcon icon, const QString& detail)
{
    const QString text = ErrorMessages(index);
    // An entry without text still leaves a trace: index 40 logs "Error#40".
    const QString logged = text.isEmpty() ? QStringLiteral("Error#%1").arg(index) : text;
    if (detail.isEmpty())
        qCWarning(lcDirectory).noquote() << logged;
    else
        qCWarning(lcDirectory).noquote() << logged << "--" << detail;
    // Logging comes first, so every report reaches the log. With ShowDiagnostics off, index 3
    // stops here and index 14 goes on.
    if (!ShowDiagnostics && index != AlwaysShown)
        return;
    // An entry with an empty text never opens an empty dialog, even with diagnostics on.
    if (!text.isEmpty())
        platform::showMessage(text, icon);
}

void LogStepFailure(const char* step, const QString& detail)
{
    qCWarning(lcDirectory).noquote() << step << "failed --" << detail;
}
