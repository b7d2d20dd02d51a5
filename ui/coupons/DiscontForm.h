#pragma once
// The discounts window: the coupon of the organisation whose card link was
// followed, with "Распечатать" and "Закрыть"; and the module menu's entry
// that lists the city's discount rubric. The window is a tool window beside
// the main window, made once and kept for the program's life.
#include "platform/RichPrint.h"

#include <QPrinter>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class TForm1;
struct TMain;
class TTown;
class TWorld;

namespace platform {
class RichStyleSheet;
class RichView;
} // namespace platform

class TfDiscont : public QWidget {
public:
    TfDiscont(TForm1& window, TWorld& world, const std::shared_ptr<platform::RichStyleSheet>& styles);

    QWidget* sPanel1 = nullptr;
    QPushButton* sSpeedButton1 = nullptr; // "Распечатать"
    QPushButton* sSpeedButton2 = nullptr; // "Закрыть"
    platform::RichView* RichView1 = nullptr;
    platform::RichPrintLayout RVPrint1;
    QPrinter Printer;
    // The print dialog (PrintDialog1) on the printer with the page count;
    // true to print. Unset, the system's print dialog asks.
    std::function<bool(QPrinter&, int pageCount)> ExecPrintDialog;

    // The coupon of the organisation into the window and the window shown
    // beside the main one; nothing for an organisation without a discount,
    // and a picture that cannot be shown keeps the coupon shown before.
    void ShowDiscont(TTown& town, const TMain& main);
    // "Распечатать".
    void sSpeedButton1Click();
    // The module menu's "% Скидки %": the organisations of the city's
    // discount rubric, unless they are listed already.
    void nDiscontClick();

protected:
    // A window manager that offers to close the window only hides it.
    void closeEvent(QCloseEvent* e) override;

private:
    TForm1& window_;
    TWorld& world_;
};
