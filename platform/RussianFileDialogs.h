#pragma once
// Qt's own file dialog (the print dialog's choice of a file, for one) in
// Russian: its size, type and date columns come from the system locale and
// from words Qt's Russian translation lacks, so they are written here.
class QApplication;
class QString;
class QFileInfo;
class QDateTime;

namespace platform {

// From now on every widget-based file dialog of `app` shows its columns in
// Russian. Once per application; a second call changes nothing.
void russianFileDialogs(QApplication& app);

// The columns' texts: a file's size ("100 байт", "2,0 кБ"), its type
// ("Папка", "Файл PDF", "Файл"), and when it was changed, in the user's date
// format with Russian words and the time in hours and minutes.
QString fileSizeText(long long bytes);
QString fileTypeText(const QFileInfo& info);
QString fileTimeText(const QDateTime& time);

} // namespace platform
