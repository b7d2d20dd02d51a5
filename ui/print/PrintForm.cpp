/*
 * Builds the print documents of the directory and runs the preview. A click on one of the map tool
 * bar's print items calls printSprav, which rebuilds header and body through prePrintSprav, asking
 * to open cards while a directory mode finds none open. It then lays the pages out with
 * FormatPages and shows the preview. The printer and the preview are created on first use and kept
 * for later runs. The preview shares RVPrint1 and the printer with this form, and its check boxes
 * call back into prePrintSprav and FormatPages. RVPrint1PagePrepaint adds the footer to each page
 * the engine paints.
 */
#include "ui/print/PrintForm.h"

#include "directory/DatabaseFailure.h"
#include "directory/Startup.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/RichRender.h"
#include "ui/MainWindow.h"
#include "ui/options/OptionsForm.h"
#include "ui/print/PrintPreview.h"

#include <QAction>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QCheckBox>
#include <QScopedValueRollback>

#include <exception>

TfPrint::TfPrint(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    setObjectName(QStringLiteral("fPrint"));
    RVPrint1.margins = QMarginsF(20, 25, 20, 20);
    // The engine calls this for each page it paints, on screen in the preview and on paper, so the
    // footer appears in both.
    RVPrint1.onPagePrepaint = [this](QPainter& painter, const platform::RichPageInfo& page) {
        RVPrint1PagePrepaint(painter, page);
    };

    TMapToolBar& tools = *window.MapTools;
    const auto bind = [this](QAction* item, int mode) {
        connect(item, &QAction::triggered, this, [this, mode] {
            // The menu click is the boundary of the feature.
            try {
                printSprav(mode);
            } catch (const platform::DbError& e) {
                platform::showMessage(QStringLiteral("Ошибка печати: ") + DatabaseFailureText(e, QStringLiteral("info.db")),
                                      platform::MessageIcon::Error);
            } catch (const std::exception& e) {
                qCWarning(lcUi) << "printing failed:" << e.what();
                platform::showMessage(QStringLiteral("Ошибка печати: документ для печати не подготовлен."),
                                      platform::MessageIcon::Error);
            }
        });
    };
    // N2 prints the map, N3 the directory and N14 both; each item passes its fixed mode to
    // printSprav.
    bind(tools.N2, MapOnly);
    bind(tools.N3, DirectoryOnly);
    bind(tools.N14, MapAndDirectory);
}

TfPrint::~TfPrint() = default;

QPrinter& TfPrint::Printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The pages are laid out on the whole paper; the engine keeps the margins.
        printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        printer_->setFullPage(true);
    }
    return *printer_;
}

TfPrintSpravPreview& TfPrint::Preview()
{
    // Creating the preview also creates the printer, which the preview widget renders on.
    if (!fPrintSpravPreview)
        fPrintSpravPreview = std::make_unique<TfPrintSpravPreview>(*this, Printer(), &window_);
    return *fPrintSpravPreview;
}

int TfPrint::CountOpenCards() const
{
    const TTown* town = world_.CurrentTown();
    // Zero when there is no current town or it has no base, so the directory modes then ask to
    // open cards.
    return town && town->Base ? ::CountOpenCards(town->Base->Results) : 0;
}

bool TfPrint::AskExpand()
{
    const QString title = QStringLiteral("Подтверждение");
    // A set AskQuestion hook answers instead of the message box. The hook takes the text first and
    // the title second; the platform call takes them the other way round.
    if (AskQuestion)
        return AskQuestion(NoOpenCardQuestion, title);
    return platform::askQuestion(title, NoOpenCardQuestion, &window_);
}

void TfPrint::ExpandAll()
{
    window_.Cards->SpeedButton1Click();
}

int TfPrint::prePrintSprav(int mode)
{
    const TTown* town = world_.CurrentTown();
    const TOptions* options = town ? town->Options.get() : nullptr;

    // The header is rebuilt on every call; without town options it holds only the style sheet and
    // no text.
    platform::RichDocument header(MakePrintStyles());
    if (options)
        BuildPrintHeader(header.body,
                         PrintTitleLine(ProgramName, options->TownName, options->PhoneKode, options->DataDate));
    RVPrint1.setHeader(std::move(header));

    platform::RichDocument body(window_.RVStyle1);
    // Mode 2 sets both flags. A mode outside the three sets neither, which leaves the body empty
    // and makes the call return 0.
    const bool withMap = mode == MapOnly || mode == MapAndDirectory;
    const bool withDirectory = mode == DirectoryOnly || mode == MapAndDirectory;
    if (withMap && town && town->Map) {
        TGeovant& map = *town->Map;
        float cx = 0, cy = 0;
        map.GetViewCenter(cx, cy); // the view's size as the window has it now
        // The preview's "На весь лист" box chooses the tall rectangle; before the preview exists,
        // the view's own proportions are used.
        const bool fullSheet = fPrintSpravPreview && fPrintSpravPreview->scbAllList->isChecked();
        // Nothing is added when PrintMapArea finds no area, which happens for a view without
        // width.
        if (const auto area = PrintMapArea(map.XWind(), map.YWind(), map.ViewWidth(), map.ViewHeight(), fullSheet))
            AddPrintedMap(body.body,
                          map.RenderImage(QImage::Format_RGB16, area->Scale, area->X1, area->Y1, area->X2, area->Y2));
    }
    // Counted before the directory branch, so the directory modes return it even when nothing is
    // appended.
    const int open = CountOpenCards();
    if (withDirectory && open > 0 && town && town->Base) {
        TPrintCardLook look;
        // HomeTownName wins when set; otherwise the current town's name is used, and without
        // options the name is empty.
        look.HomeTown = !HomeTownName.isEmpty() ? HomeTownName : options ? options->TownName : QString();
        // The options' "Отображение рамки карточки": the cards' inner tables get a border.
        look.CardBorder = window_.OptionsForm && window_.OptionsForm->CheckBox4->isChecked();
        AddPrintedCards(body.body, town->Base->Results, look, *window_.RVStyle1);
    }
    RVPrint1.setBody(std::move(body));
    // printSprav treats a result below 1 as nothing to print. Map-only returns 1 even when no map
    // image was added.
    if (withDirectory)
        return open;
    return mode == MapOnly ? 1 : 0;
}

int TfPrint::FormatPages()
{
    QPrinter& printer = Printer();
    const int pages = RVPrint1.format(printer.pageLayout());
    // The print dialog then offers pages 1 to this count.
    printer.setFromTo(1, pages);
    return pages;
}

void TfPrint::printSprav(int mode)
{
    // The map is built at the view's own proportions, as the box will say.
    if (fPrintSpravPreview) {
        // EventsOn stays off only while the box is reset, and quiet restores its earlier value at
        // the end of the block.
        const QScopedValueRollback quiet(fPrintSpravPreview->EventsOn, false);
        fPrintSpravPreview->scbAllList->setChecked(false);
    }
    // Yes opens the cards of the area only: with none there, the question
    // comes again until No.
    while (prePrintSprav(mode) < 1) {
        if (!AskExpand())
            return;
        ExpandAll();
    }
    // The pages are laid out before the preview is refreshed, because its paint handler asks
    // PageCount for the range.
    FormatPages();
    TfPrintSpravPreview& preview = Preview();
    {
        const QScopedValueRollback quiet(preview.EventsOn, false);
        // The boxes mirror the mode, and "На весь лист" is only usable when the map is part of the
        // pages.
        preview.scbPrintMap->setChecked(mode != DirectoryOnly);
        preview.sCheckBox2->setChecked(mode != MapOnly);
        preview.scbAllList->setEnabled(mode != DirectoryOnly);
    }
    preview.Refresh(1);
    // A set RunPreview hook runs the preview in place of the modal exec().
    if (RunPreview)
        RunPreview(preview);
    else
        preview.exec();
}

void TfPrint::RVPrint1PagePrepaint(QPainter& painter, const platform::RichPageInfo& page)
{
    const platform::RichDocument& header = RVPrint1.header();
    // The footer uses the header sheet's NormalText style, or a default style when the header has
    // no sheet.
    const platform::RichTextStyle style = header.styles() ? header.styles()->textStyle(PrintText::NormalText)
                                                          : platform::RichTextStyle();
    painter.save();
    painter.setFont(RVPrint1.layoutFont(platform::richCharFormat(style).font()));
    painter.setPen(style.color);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QRectF area = page.printArea;
    // The text box is as wide as the print area and reaches from its bottom edge to the paper's
    // bottom edge, with the text at its top; page 3 of 7 reads "- Страница 3 из 7 -".
    painter.drawText(QRectF(area.left(), area.bottom(), area.width(), RVPrint1.paperSize().height() - area.bottom()),
                     Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("- Страница %1 из %2 -").arg(page.page).arg(page.pageCount));
    // Restoring the painter keeps the footer's font and pen from reaching the page content painted
    // after it.
    painter.restore();
}
