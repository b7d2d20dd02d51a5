#pragma once
// The print form of the directory, never shown itself: it builds the page
// header and the body (the map of the view, the open cards, or both) into
// two documents, lays them out in pages with the page number under each, and
// runs the preview, from which they are printed. The print drop-down of the
// map tool bar starts it.
#include "platform/RichPrint.h"
#include "ui/print/PrintDocument.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class TForm1;
class TfPrintSpravPreview;
class TWorld;

class TfPrint : public QObject {
public:
    // Document modes.
    enum : int { DirectoryOnly = 0, MapOnly = 1, MapAndDirectory = 2 };

    TfPrint(TForm1& window, TWorld& world);
    ~TfPrint() override;

    // The print engine: margins left 20, top 25, right 20 and bottom 20 mm.
    platform::RichPrintLayout RVPrint1;
    // The printer the pages are laid out for, previewed and printed on, and
    // the preview: made on first use, since a printer may talk to the print
    // system.
    QPrinter& Printer();
    TfPrintSpravPreview& Preview();

    // The home city's name of the address rule; empty: the current city's name.
    QString HomeTownName;

    // Asks a Yes/No question owned by the window; unset, a message box asks.
    std::function<bool(const QString& text, const QString& title)> AskQuestion;
    // Runs the preview modally; unset, the window's exec() runs it.
    std::function<void(TfPrintSpravPreview&)> RunPreview;

    // The menu items: 1 the map, 0 the directory, 2 both. Asks to open the
    // cards while none is open (the directory modes), then shows the preview.
    void printSprav(int mode);
    // Builds header and body; for modes 0 and 2 the open card count, for
    // mode 1 the value 1, otherwise 0.
    int prePrintSprav(int mode);
    int CountOpenCards() const;
    // Lays the documents out in pages; the print range offered is 1 to the count.
    int FormatPages();
    int PageCount() const { return RVPrint1.pageCount(); }
    // "Не открыто ни одной карточки..." with Yes and No.
    bool AskExpand();
    // Yes to the question: every card of the area opens.
    void ExpandAll();
    // The footer of every page, also in the preview.
    void RVPrint1PagePrepaint(QPainter& painter, const platform::RichPageInfo& page);

private:
    TForm1& window_;
    TWorld& world_;
    std::unique_ptr<QPrinter> printer_;
    // A child of the window that goes before the printer it shows.
    std::unique_ptr<TfPrintSpravPreview> fPrintSpravPreview;
};

// The question asked when no card is open, with its line feed and carriage return.
inline const QString NoOpenCardQuestion =
    QStringLiteral("Не открыто ни одной карточки. \n\rРаскрыть все карточки организаций и напечатать?");
