#pragma once
// The panel over the region base's map that lists the other cities; a click
// on a name opens that city.
#include <QObject>

class QPushButton;
class QWidget;
class TForm1;
class TWorld;

namespace platform {
class RichView;
struct RichHit;
} // namespace platform

class TTownListPanel : public QObject {
public:
    TTownListPanel(TForm1& window, TWorld& world);

    QWidget* sTownPanel = nullptr;
    platform::RichView* rvTown = nullptr;
    QPushButton* btn1 = nullptr;

    // Fills rvTown with the cities other than the current one.
    void ShowTownList();
    // Shown (filled, over the other panels) or hidden.
    void ShowTownPanel(bool show);
    void rvTownJump(const platform::RichHit& hit);
    void btn1Click();

private:
    TForm1& window_;
    TWorld& world_;
};
