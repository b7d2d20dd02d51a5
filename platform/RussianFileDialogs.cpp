#include "platform/RussianFileDialogs.h"

#include "platform/DateUtil.h"
#include "platform/TextUtil.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace platform {

namespace {

const QString WatcherName = QStringLiteral("RussianFileDialogs");

// The dialog's file system model as the views show it, with the columns Qt
// fills from the system locale written anew.
class RussianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1: return files->isDir(source) ? QString() : fileSizeText(info.size());
        case 2: return fileTypeText(info);
        default: return fileTimeText(files->lastModified(source));
        }
    }
};

// Widens a column of the dialog's list of details to hold the widest of
// `texts` as the view draws them: Qt sizes the columns for
// the English texts it would write itself, narrower than these.
void fitColumn(QTreeView& details, int column, const QStringList& texts)
{
    const QFontMetrics metrics = details.fontMetrics();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The view leaves this margin at either side of a cell's text.
    const int margin = details.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &details) + 1;
    QHeaderView* header = details.header();
    header->resizeSection(column, std::max(header->sectionSize(column), widest + 2 * margin));
}

// Narrows the names' column by what the others took beyond the width the
// list has, so that every column is in sight; down to half its width at most.
void fitNames(QTreeView& details)
{
    QHeaderView* header = details.header();
    const int beyond = header->length() - details.viewport()->width();
    if (beyond > 0)
        header->resizeSection(0, std::max(header->sectionSize(0) - beyond, header->sectionSize(0) / 2));
}

// The widest texts the size, type and date columns show: sizes to the
// largest number of each unit; a folder and files of the longer usual
// extensions; the change of a file on each day of the last week of every month
// of this year (a day's name or a month's may be in the user's date format)
// late in the evening.
QStringList widestSizes()
{
    return {fileSizeText(1023), fileSizeText(1023 * 1024 - 1), fileSizeText(1023LL * 1024 * 1024 - 1),
            fileSizeText(1023LL * 1024 * 1024 * 1024 - 1)};
}

QStringList widestTypes()
{
    QStringList texts{QStringLiteral("Папка"), QStringLiteral("Диск")};
    for (const char* suffix : {"jpeg", "docx", "html", "mpeg", "webp"})
        texts << fileTypeText(QFileInfo(QStringLiteral("file.") + QLatin1String(suffix)));
    return texts;
}

QStringList widestTimes()
{
    QStringList texts;
    const int year = QDate::currentDate().year();
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            texts << fileTimeText(QDateTime(QDate(year, month, day), QTime(23, 58)));
    return texts;
}

// Puts the columns into each file dialog as it first shows.
class FileDialogWatcher : public QObject {
public:
    explicit FileDialogWatcher(QObject* parent) : QObject(parent) { setObjectName(WatcherName); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched);
                dialog && !dynamic_cast<RussianFileColumns*>(dialog->proxyModel()))
            {
                // Ignored by a dialog the desktop draws itself, which speaks the desktop's language.
                dialog->setProxyModel(new RussianFileColumns(dialog));
                if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                    fitColumn(*details, 1, widestSizes());
                    fitColumn(*details, 2, widestTypes());
                    fitColumn(*details, 3, widestTimes());
                    fitNames(*details);
                }
            }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

void russianFileDialogs(QApplication& app)
{
    if (app.findChild<FileDialogWatcher*>(WatcherName, Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new FileDialogWatcher(&app));
}

QString fileSizeText(long long bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + pluralText(int(bytes), QStringLiteral(" байт"),
                                                    QStringLiteral(" байта"), QStringLiteral(" байт"));
    return russianLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString fileTypeText(const QFileInfo& info)
{
    if (info.isDir())
        return info.isRoot() ? QStringLiteral("Диск") : QStringLiteral("Папка");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + suffix.toUpper();
}

QString fileTimeText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    return dateText(time.date(), QLocale::system()) + u' ' + time.time().toString(QStringLiteral("HH:mm"));
}

} // namespace platform
