#include "platform/RussianFileDialogs.h"

#include "platform/DateUtil.h"
#include "platform/TextUtil.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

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
                // Ignored by a dialog the desktop draws itself, which speaks the desktop's language.
                dialog->setProxyModel(new RussianFileColumns(dialog));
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
