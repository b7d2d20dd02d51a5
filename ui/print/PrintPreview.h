#pragma once
// The print preview window of the directory: the pages as the print form has
// laid them out, paged with the buttons or the mouse wheel (one page a notch),
// zoomed from 25 to 150 per cent, rebuilt for the map, the directory or both,
// and printed in full or for a page range.
#include <QDialog>
#include <QSize>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QToolButton;
class TfPrint;

// The system's print dialog for `pageCount` pages, offering copies with
// collation, a page range and printing to a PDF file; true on OK.
bool RunPrintDialog(QPrinter& printer, int pageCount, QWidget* parent);

class TfPrintSpravPreview : public QDialog {
public:
    TfPrintSpravPreview(TfPrint& print, QPrinter& printer, QWidget* parent);

    QPrintPreviewWidget* RVPrintPreview1 = nullptr;
    QPushButton* sbPrint = nullptr;
    QPushButton* sbCancel = nullptr;
    QGroupBox* sGroupBox1 = nullptr; // "Предпросмотр"
    QLineEdit* sePageInfo = nullptr;
    QToolButton* sBitBtn4 = nullptr; // first page
    QToolButton* sBitBtn2 = nullptr; // previous page
    QToolButton* sBitBtn1 = nullptr; // next page
    QToolButton* sBitBtn3 = nullptr; // last page
    QGroupBox* sGroupBox2 = nullptr; // "Масштаб предпросмотра"
    QComboBox* scbMashtab = nullptr;
    QCheckBox* scbPrintMap = nullptr; // "Карта"
    QCheckBox* sCheckBox2 = nullptr;  // "Справочник"
    QCheckBox* scbAllList = nullptr;  // "На весь лист"

    // Off while the print form sets the check boxes: their clicks then rebuild nothing.
    bool EventsOn = true;
    // Shows the print dialog for the printer; false when the user cancels it.
    // Unset, the system's print dialog asks.
    std::function<bool(QPrinter&, int pageCount)> ExecPrintDialog;

    void sBitBtn4Click();
    void sBitBtn2Click();
    void sBitBtn1Click();
    void sBitBtn3Click();
    void scbMashtabChange();
    // The three check boxes: which parts the pages hold.
    void scbPrintMapClick(QCheckBox* clicked);
    void sbPrintClick();

    // The pages formatted anew are shown from `page` on; the indicator follows.
    void Refresh(int page = 1);
    // "Страница N из M".
    void UpdatePageInfo();
    int CurrentPage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void GoToPage(int page);

    // The client size the window has when it is not maximised.
    static constexpr QSize RestoredSize{792, 480};

    TfPrint& print_;
    QPrinter& printer_;
};
