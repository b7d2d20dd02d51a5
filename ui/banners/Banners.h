#pragma once
// The banner on top of the directory panel, the advertising panel at the
// bottom right of the window (shown when the city has pictures for it), and
// the timer that changes their pictures.
class QLabel;
class QTimer;
class QWidget;
class TDirectoryPanel;

class TBanners {
public:
    TBanners(QWidget& window, TDirectoryPanel& panel);

    QLabel* BannerImage = nullptr;
    QWidget* sRecBtnPanel = nullptr;
    QLabel* ImPanel = nullptr;
    QLabel* imPanel2 = nullptr;
    QTimer* BannerTimer = nullptr;

    void SetBannerTimer(bool running);
};
