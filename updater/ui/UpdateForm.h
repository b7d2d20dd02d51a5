#pragma once
// The updater's window ("Центр обновления") and its tray icon. The program lives
// in the notification area: the window opens from the icon and hides to it again.
// It shows the update list, checks, installs the checked rows, and in automatic
// mode installs by itself after a countdown on the install button. Without a
// notification area the window stays open and closing it ends the program; a
// notification area that comes later is moved into.
#include "updater/core/UpdateDocument.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSystemTrayIcon;
class QTimer;
class QVBoxLayout;
class TfSettins;
namespace platform {
class InputGuard;
}

class Tupdateform : public QWidget {
    Q_OBJECT
public:
    Tupdateform(TUpdater& Updater, bool TrayAvailable, QWidget* parent = nullptr);
    ~Tupdateform() override;

    // The start of the program: the tray icon, then the first check or the hints.
    // Hidden in the tray, or shown at once when there is no notification area.
    void Start();
    // Builds the list; the number of rows of the offers, 1 for the other documents.
    int CreateDocUpdate(TDocType DocType);
    // Shows `Document` as it stands.
    void ShowDocument();
    // Whether a notification area is in use.
    bool TrayInUse() const { return FTrayAvailable; }
    qint64 GetSelectedSize() const { return Document.SelectedSize(); }
    void ShowSelectedSize();
    // Another copy asked this one to show itself. Asked by the user: the window
    // comes back from the tray or from being minimised, raised and active. Started
    // by the main program on its own: a window in sight stands over it again
    // without taking the keyboard; one in the tray stays there.
    void Activate(bool Asked = true);
    // Ends the program, asking first when `Ask` and an install run is under way;
    // a run under way is stopped and the program ends when it has returned.
    void RequestClose(bool Ask);

    struct TBalloon {
        QString Title, Text;
        bool Error = false;
        int Seconds = 0;
    };
    // Every balloon, also when no notification area shows it (tests record them).
    std::function<void(const TBalloon&)> OnBalloon;
    // Asks whether to break off the install run; OK and Cancel.
    std::function<bool(const QString& Question)> ConfirmClose;

    TUpdateDocument Document;
    // The user started the program (by hand, or with the main program's
    // "Обновить"): a window it shows comes in front with the keyboard.
    bool StartedByUser = true;
    // Whether a notification area is there now; none set: never one later.
    std::function<bool()> TrayProbe;
    int CountdownLength = 20;
    int CountdownTicks = 0;

    QPushButton* sbInstall = nullptr;
    QPushButton* sButton1 = nullptr;
    QPushButton* sbbCheck = nullptr;
    QPushButton* sBitBtn3 = nullptr;
    QScrollArea* rvUpdate = nullptr;
    QLabel* sLabel1 = nullptr;
    QLabel* slSumSize = nullptr;
    QLabel* FStatus = nullptr; // the balloons, when there is no notification area
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* TrayPopup = nullptr;
    QAction* N1 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QTimer* TimerUpd = nullptr;
    TfSettins* fSettins = nullptr;

public slots:
    void sbbCheckClick();
    void sbInstallClick();
    void sButton1Click();
    void sBitBtn3Click();
    void TimerUpdTimer();
    void N1Click();
    void N3Click();
    void N4Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void ShowBalloon(const QString& Title, const QString& Text, bool Error, int Seconds);
    // Looks for a notification area that was not there at start.
    void TrayWatchTimer();
    // A notification area came: the program lives there from now on.
    void MoveToTray();
    // The install button acts only with something selected.
    void UpdateInstallButton();
    // The window's line, where there is no notification area.
    void ShowLine(const QString& Text);
    // The install button and the selected size, for a list offering `Rows` rows.
    void ShowOffered(int Rows);
    // Shows the window. Asked for by the user: in front, with the keyboard, and
    // it answers the first click or key. Come by itself: in a corner away from
    // the pointer and from the window the user is in, without the keyboard.
    void ShowWindow(bool Asked);
    // Moves the window, about to come by itself, into that corner.
    void PlaceAside();
    // The keyboard goes to the first row's box.
    void FocusFirstRow();
    QString UpdatesTitle() const;
    void SetTrayAnimation(bool On);
    void SetRowText(const TItemRef& Row, const QString& Text);
    void RowChecked(const TItemRef& Row, bool Checked);
    void StopCountdown();
    void SetControlsEnabled(bool Enabled);
    void FinalClose();
    QWidget* MakeRow(const TUpdateRow& Row);

    TUpdater& FUpdater;
    bool FTrayAvailable;
    bool FMinimizeToTray = true;
    bool FClosing = false;      // closed for good: the close is let through
    bool FCloseWhenIdle = false; // close once the install run has returned
    bool FSelfEnd = false;
    bool FChecked = false; // a check has run
    QTimer* FTrayWatch = nullptr;
    QTimer* FTrayTimer = nullptr;
    int FTrayFrame = 0;
    QWidget* FList = nullptr;
    QVBoxLayout* FListLayout = nullptr;
    std::multimap<QString, QPointer<QLabel>> FProgressLabels; // by row tag
    std::unique_ptr<platform::InputGuard> FInputGuard;
};
