#pragma once
// The module update dialog `fUpdate` ("Обновление модуля"): it shows the newer
// version a check found, downloads the archive with a gauge and a stop button,
// and unpacks it into the city folder. One dialog is made at start-up and serves
// every caller; callers go through RunModuleUpdate below.
#include "directory/modules/ModuleUpdate.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TTown;

class TfUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TfUpdate(QWidget* parent = nullptr);
    ~TfUpdate() override;

    // The requests and the unpacking; tests point its servers elsewhere.
    TModuleUpdate Update;

    // Asks the server about `town`'s module of that kind. True when a newer
    // version is offered: the edits, the group caption and the offer state are
    // then set. A description that cannot be fetched shows "Ошибка при скачивании".
    bool CheckUpdate(TTown& town, TModuleKind kind);
    // How the last check ended.
    TModuleCheck::Status LastCheck() const { return FLastCheck; }
    // The offer state of the last check that found one.
    const TModuleOffer& Offer() const { return FOffer; }

    // "Загрузить обновление": downloads and unpacks; the dialog closes with OK
    // only when the new version was installed, with Cancel after a failure or a stop.
    void sButton1Click();
    // "Остановить скачивание": the download ends after its current block.
    void sButton2Click();
    // The gauge goes back to 0.
    void FormShow();
    bool Downloading() const { return FDownloading; }

    QLabel* sLabel1 = nullptr;
    QGroupBox* sGroupBox1 = nullptr;
    QLineEdit* sEdit1 = nullptr; // installed version
    QLineEdit* sEdit2 = nullptr; // offered version
    QLineEdit* sEdit3 = nullptr; // size in kilobytes
    QLabel* sLabel4 = nullptr;   // hidden: the size in bytes
    QProgressBar* sProgressBar = nullptr;
    QPushButton* sBitBtn2 = nullptr; // "Загрузить обновление", the default button
    QPushButton* sButton2 = nullptr; // "Остановить скачивание"
    QPushButton* sBitBtn1 = nullptr; // "&Закрыть"

public slots:
    // While a download runs, closing means: stop it, then close.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool downloadAndUnpack();

    TTown* FTown = nullptr;
    TModuleOffer FOffer;
    TModuleCheck::Status FLastCheck = TModuleCheck::Status::NoOffer;
    bool FDownloading = false;
};

// The program's one dialog, made at start-up with the other dialogs as a form of
// its own (not a child of the main window, whose controls share some of its
// control names); null before it exists and after it is gone.
extern TfUpdate* fUpdate;

// What a caller holds open on the module's files: closed before the dialog
// shows, so that the archive may replace them, and opened again after it,
// whatever came of it. SQLite connections are closed with their datasets.
struct TModuleConnection {
    std::function<void()> Close;
    std::function<void()> Reopen;
};

// The module update for the callers (the real-estate update button; the events
// guide on showing, its update button and link, and before the TV programme):
// checks `town`'s module of that kind, and when a newer one is offered closes
// `connection`, shows the dialog modally over the active window and opens
// `connection` again. When the result is Installed, the caller stores its
// NewVersion as the city's VerAfs or VerNdv and reloads its module's data; when
// it is NothingNewer, an update button tells that the newest version is installed.
TModuleUpdateResult RunModuleUpdate(TTown& town, TModuleKind kind, const TModuleConnection& connection = {});
