/*
 * Runs a modal dialog that offers a newer module for a city and installs it. RunModuleUpdate uses
 * the single live instance held in fUpdate and calls CheckUpdate to fill the version and size
 * fields from the offer. It then runs the dialog. The download button calls downloadAndUnpack,
 * which fetches the archive into the city's folder, shows progress on the gauge, unpacks the
 * archive there and deletes it on every path. While FDownloading is set, the close button, Escape
 * and the window's close box only ask the download to stop; the dialog is accepted only when
 * unpacking succeeded.
 */
#include "ui/modules/UpdateForm.h"

#include "directory/Town.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <climits>

// The one dialog RunModuleUpdate uses. The constructor sets it; the destructor clears it only
// while it still points at that instance, so deleting an older dialog does not unhook a newer one.
TfUpdate* fUpdate = nullptr;

namespace {

const QString DownloadFailed = QStringLiteral("Ошибка при скачивании");
const QString UpdateDone = QStringLiteral("Обновление успешно завершено");
const QString UnpackFailed =
    QStringLiteral("Обновление не установлено: архив не удалось распаковать целиком. Прежняя версия сохранена.");

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TfUpdate::TfUpdate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fUpdate"));
    setWindowTitle(QStringLiteral("Обновление модуля"));
    setModal(true);

    sLabel1 = new QLabel(QStringLiteral("Доступно обновление!"), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    QFont big = sLabel1->font();
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled by the same
    // factor instead: 10 px becomes 16.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.6);
    else
        big.setPixelSize(big.pixelSize() * 8 / 5);
    big.setBold(true);
    sLabel1->setFont(big);
    sLabel1->setAlignment(Qt::AlignCenter);

    sGroupBox1 = new QGroupBox(this);
    sGroupBox1->setObjectName(QStringLiteral("sGroupBox1"));
    auto* grid = new QGridLayout(sGroupBox1);
    sEdit1 = readOnlyEdit(sGroupBox1, "sEdit1");
    sEdit2 = readOnlyEdit(sGroupBox1, "sEdit2");
    sEdit3 = readOnlyEdit(sGroupBox1, "sEdit3");
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Текущая версия", sEdit1}, {"Доступная версия", sEdit2}, {"Размер обновления", sEdit3}};
    // Row i holds a caption in column 0 and its value edit in column 1.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].first), sGroupBox1), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    // Hidden holder of the offer's size text, which downloadAndUnpack passes on to the download.
    sLabel4 = new QLabel(sGroupBox1);
    sLabel4->setObjectName(QStringLiteral("sLabel4"));
    sLabel4->hide();

    sProgressBar = new QProgressBar(this);
    sProgressBar->setObjectName(QStringLiteral("sProgressBar"));
    // The download replaces this range once it reports its size through SizeKnown.
    sProgressBar->setRange(0, 100);
    sProgressBar->setValue(0);
    sProgressBar->setFormat(QStringLiteral("%p%"));
    sProgressBar->setTextVisible(true);

    sBitBtn2 = button(this, "sBitBtn2", QStringLiteral("Загрузить\nобновление"));
    sBitBtn2->setDefault(true);
    sButton2 = button(this, "sButton2", QStringLiteral("Остановить скачивание"));
    sButton2->setEnabled(false);
    sBitBtn1 = button(this, "sBitBtn1", QStringLiteral("&Закрыть"));
    connect(sBitBtn2, &QPushButton::clicked, this, &TfUpdate::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &TfUpdate::sButton2Click);
    // Close goes through the overridden reject, so during a download it asks for a stop instead of
    // closing.
    connect(sBitBtn1, &QPushButton::clicked, this, &TfUpdate::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sBitBtn2);
    buttons->addWidget(sButton2);
    buttons->addWidget(sBitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sLabel1);
    layout->addWidget(sGroupBox1);
    layout->addWidget(sProgressBar);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    fUpdate = this;
}

TfUpdate::~TfUpdate()
{
    if (fUpdate == this)
        fUpdate = nullptr;
}

bool TfUpdate::CheckUpdate(TTown& town, TModuleKind kind)
{
    // The status is kept for LastCheck even without an offer, so RunModuleUpdate can tell a failed
    // check from nothing newer. On any result other than an offer, FTown and FOffer keep their
    // earlier values.
    const TModuleCheck check = Update.CheckUpdate(town, kind);
    FLastCheck = check.Result;
    if (check.Result == TModuleCheck::Status::Failed)
        platform::showMessage(DownloadFailed, platform::MessageIcon::Warning);
    if (check.Result != TModuleCheck::Status::Offer)
        return false;
    FTown = &town;
    FOffer = check.Offer;
    sEdit1->setText(QString::number(FOffer.Installed));
    sEdit2->setText(QString::number(FOffer.Offered));
    sEdit3->setText(FOffer.SizeKb);
    sLabel4->setText(FOffer.SizeText);
    sGroupBox1->setTitle(ModuleCaption(kind));
    return true;
}

bool TfUpdate::downloadAndUnpack()
{
    const QString base = FOffer.UpdateBaseUrl;
    const QString target = QDir(FTown->Folder).filePath(QStringLiteral("upd.rar"));
    sProgressBar->setValue(0);
    TModuleUpdate::TProgress progress;
    progress.SizeKnown = [this](int maximum) { sProgressBar->setMaximum(maximum); };
    progress.Block = [this](qint64 blocks) {
        // Block counts above INT_MAX are clamped so the conversion to the gauge's int cannot
        // overflow.
        const int value = int(std::min<qint64>(blocks, INT_MAX));
        // A gauge ignores a value above its maximum: the maximum grows instead.
        if (value > sProgressBar->maximum())
            sProgressBar->setMaximum(value);
        sProgressBar->setValue(value);
    };
    // Unpacked here or not at all: the next update fetches its archive anew.
    const auto removeArchive = qScopeGuard([&target] { QFile::remove(target); });
    const TModuleDownload d = Update.DownloadFile(ModuleFileUrl(base, FOffer.UpdateFile),
                                                  ModuleFileUrl(base, FOffer.UpdateFileNew), target,
                                                  sLabel4->text(), progress);
    // Stop is disabled on every outcome. A stop the user asked for sets Stopped and shows no
    // failure message.
    sButton2->setEnabled(false);
    if (!d.Ok) {
        if (!d.Stopped)
            platform::showMessage(DownloadFailed, platform::MessageIcon::Warning);
        return false;
    }
    // The city's user files go to the extractor; a city without options gives an empty town name.
    const TRarExtractResult unpacked = RarExtract(target, FTown->Folder, RarLog,
                                                  CityUserFiles(FTown->Options ? FTown->Options->Town : QString()));
    if (!unpacked.Ok) {
        qCWarning(lcUi) << "module archive" << target << "not installed:" << unpacked.Error;
        platform::showMessage(UnpackFailed, platform::MessageIcon::Warning);
        return false;
    }
    platform::showMessage(UpdateDone);
    return true;
}

void TfUpdate::sButton1Click()
{
    // Ignored while a download runs, and until CheckUpdate has loaded an offer with a file and a
    // base URL.
    if (FDownloading || !FTown || FOffer.UpdateFile.isEmpty() || FOffer.UpdateBaseUrl.isEmpty())
        return;
    FDownloading = true;
    sBitBtn2->setEnabled(false);
    sBitBtn1->setEnabled(false);
    sButton2->setEnabled(true);
    sButton2->setFocus();
    // FDownloading is true only for this call, which is what makes reject and closeEvent stop the
    // download instead of closing.
    const bool installed = downloadAndUnpack();
    FDownloading = false;
    sBitBtn2->setEnabled(true);
    sBitBtn1->setEnabled(true);
    if (installed)
        accept();
    else
        QDialog::reject();
}

void TfUpdate::sButton2Click() { Update.Stop(); }

void TfUpdate::FormShow()
{
    sProgressBar->setValue(0);
    sBitBtn2->setFocus();
}

void TfUpdate::reject()
{
    if (FDownloading) {
        Update.Stop();
        return;
    }
    QDialog::reject();
}

void TfUpdate::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TfUpdate::closeEvent(QCloseEvent* e)
{
    // The close box is refused during a download, and reject then asks the update to stop.
    if (FDownloading) {
        e->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(e);
}

TModuleUpdateResult RunModuleUpdate(TTown& town, TModuleKind kind, const TModuleConnection& connection)
{
    TfUpdate* dialog = fUpdate;
    // No dialog, a dialog already shown, or a city without options returns Cancelled without any
    // check.
    if (!dialog || dialog->isVisible() || !town.Options)
        return {TModuleUpdateResult::Cancelled, {}};
    if (!dialog->CheckUpdate(town, kind))
        return {dialog->LastCheck() == TModuleCheck::Status::Failed ? TModuleUpdateResult::CheckFailed
                                                                     : TModuleUpdateResult::NothingNewer,
                {}};
    // The module's connection is closed before the dialog runs and reopened after it, whatever the
    // result.
    if (connection.Close)
        connection.Close();
    // adjustSize runs first so that rect() holds the size the dialog will show at when it is
    // centred over the active window.
    if (const QWidget* over = QApplication::activeWindow()) {
        dialog->adjustSize();
        dialog->move(over->geometry().center() - dialog->rect().center());
    }
    const bool installed = dialog->exec() == QDialog::Accepted;
    if (connection.Reopen)
        connection.Reopen();
    if (!installed)
        return {TModuleUpdateResult::Cancelled, {}};
    // The installed version is reported as the offered version shown in the dialog.
    return {TModuleUpdateResult::Installed, dialog->sEdit2->text()};
}
