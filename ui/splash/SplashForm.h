#pragma once
// The window shown while a city opens in full: the city's name, data date and
// telephone code, up to four advertising pictures, the loading progress, tips
// and the publisher's contacts. The main window stays disabled while it is up;
// once loading is over, "Далее" pulses until the user presses it.
#include "directory/CityWindow.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TEffectLabel;
class TTown;

namespace platform {
class DbDataset;
}

class TSplashPicture; // one advertising picture in its frame

class TSplash : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is disabled while the splash is up and enabled when it ends;
    // `pictures` is the city's splash table (null: no pictures); `tips` a query
    // on the city's info.db the city's tips are read with (null: none read).
    TSplash(TTown& town, const TSplashTexts& texts, platform::DbDataset* pictures, platform::DbDataset* tips,
            QWidget* mainWindow);
    ~TSplash() override;

    QList<QIcon> sAlphaImageList1;        // the window's pictures; 0 is the product logo
    QToolButton* sSpeedButton1 = nullptr; // the product logo
    TEffectLabel* LVersion = nullptr;     // data date
    TEffectLabel* lCity = nullptr;
    QFrame* sLabelFX1 = nullptr;
    QFrame* sLabelFX2 = nullptr;
    QLabel* lPhoneKode = nullptr;
    std::array<TSplashPicture*, 4> Start{}; // Start1..Start4: top left, top right, bottom left, bottom right
    QLabel* Label3 = nullptr;
    QLabel* lPhoneS = nullptr;
    QLabel* lPhoneM = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lEmail = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lWWW = nullptr;
    QWidget* pnlTips = nullptr;
    QLabel* lbl_DidYouKnow = nullptr;
    QLabel* lbl_tiptext = nullptr;
    QLabel* lbl_NextTip = nullptr;
    QProgressBar* sProgressBar1 = nullptr;
    QPushButton* sbNext = nullptr;
    QTimer* Timer1 = nullptr;

    // The picture of `place` (0..3) and the organisation it advertises.
    int PictureId(int place) const;
    bool HasPicture(int place) const;

    // Loading is over: the progress goes, "Далее" comes alive and pulses, the
    // city's tips show, and the splash comes to the front with the keyboard,
    // so that Enter passes it.
    void LoadingDone();

    void BannerClick(int place);
    void Timer1Timer();
    void sbNextClick();
    void lbl_NextTipClick();
    void lWWWClick();
    void lEmailClick();

signals:
    // The splash went (passed, or closed with the main window).
    void Closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate(const TSplashTexts& texts, platform::DbDataset* pictures, platform::DbDataset* tips);
    // Places the tips area and its labels for the city's tips; returns its height.
    int layoutTips();
    // The frame picture of the window's size, and the window's shape from it.
    void shapeToFrame();
    // The help window showing `path` goes on top beside the splash, in front of
    // it, until the splash goes; then it is an ordinary window again.
    void keepHelpInFront(const QString& path);
    void releaseHelp();

    TTown& FTown;
    QPointer<QWidget> FMainWindow;
    QPixmap FFrame; // the background, drawn for the window's size
    bool FLit = false; // the pulse of "Далее"
    QList<QPointer<QWidget>> FHelpInFront;
};

// Shows one of the city's tips in the label, as plain text, another than it
// shows.
void ShowRandomTip(const TTown& town, QLabel& label);
