#pragma once
// The banner on top of the directory panel, the advertising panel at the
// bottom right of the window (shown when the city has pictures for it), and
// the timer that turns the banners.
#include <QImage>
#include <QObject>

class QLabel;
class QTimer;
class QWidget;
class TDirectoryPanel;
class TForm1;
class TTown;
class TWorld;

class TBanners : public QObject {
public:
    TBanners(TForm1& window, TWorld& world, TDirectoryPanel& panel);

    QLabel* BannerImage = nullptr;
    QWidget* sRecBtnPanel = nullptr;
    QLabel* ImPanel = nullptr;
    QLabel* imPanel2 = nullptr;
    QTimer* BannerTimer = nullptr; // every 5 s: BannerTimerTimer

    void SetBannerTimer(bool running);
    // The city's banners are in: the rotation starts with the first at once.
    void BannersLoaded(TTown& town);
    // The next banner of the city the window works for, drawn at the top left
    // of BannerImage without scaling; what it does not cover stays as it was.
    void BannerTimerTimer();
    // The city's panel pictures on ImPanel and imPanel2; a place the city does
    // not fill is emptied and hidden, and the panel shows only with a picture.
    // A picture that cannot be shown (its bitmap did not load) leaves its place
    // empty and reports diagnostic 10.
    void ShowPanelAds(TTown& town);
    // Lists the organisation of the banner on show, or of the panel picture.
    void BannerImageClick();
    void ImPanelClick(QLabel& image);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Lists one organisation; with `needOpen`, the list shows only when the
    // query could be opened.
    void selectOrganisation(int idMain, bool needOpen);
    void drawBanner(const QImage& picture);
    // ShowPanelAds' work; throws platform::Error for a picture it cannot show.
    void placePanelAds(TTown& town);

    TForm1& window_;
    TWorld& world_;
    QImage FCanvas; // what BannerImage shows; banners are drawn into it
};
