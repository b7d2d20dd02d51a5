/*
 * Hosts the coupon window: a button panel above a rich view that shows what MakeCoupon builds. The
 * constructor hooks ShowDiscont to the cards' coupon link and nDiscontClick to the module menu.
 * The print button lays the shown coupon out on Printer, asks the print dialog and prints the
 * chosen pages. Printer is a member, so its settings carry over from one print to the next.
 */
#include "ui/coupons/DiscontForm.h"

#include "directory/Startup.h"
#include "directory/World.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/RichView.h"
#include "ui/MainWindow.h"
#include "ui/coupons/Coupon.h"
#include "ui/print/PrintPreview.h"
#include "ui/widgets/FormControls.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formcontrols;

namespace {

const QString DiscountCaption = QStringLiteral("% Скидки %");

} // namespace

TfDiscont::TfDiscont(TForm1& window, TWorld& world, const std::shared_ptr<platform::RichStyleSheet>& styles)
    : QWidget(&window, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint),
      window_(window), world_(world)
{
    setObjectName(QStringLiteral("fDiscont"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(343, 466);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    sPanel1 = panel(this, "sPanel1");
    sPanel1->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(sPanel1);
    sSpeedButton1 = pushButton(sPanel1, "sSpeedButton1", QStringLiteral("Распечатать"));
    sSpeedButton2 = pushButton(sPanel1, "sSpeedButton2", QStringLiteral("Закрыть"));
    buttons->addWidget(sSpeedButton1);
    buttons->addWidget(sSpeedButton2);
    buttons->addStretch();
    lay->addWidget(sPanel1);
    RichView1 = resultView(this, "RichView1", styles);
    lay->addWidget(RichView1, 1);
    RVPrint1.margins = QMarginsF(20, 25, 20, 20);

    connect(sSpeedButton1, &QPushButton::clicked, this, &TfDiscont::sSpeedButton1Click);
    // Close only hides the window, like closeEvent, so the next coupon reuses this window.
    connect(sSpeedButton2, &QPushButton::clicked, this, &QWidget::hide);
    // The card link and the module menu's entry.
    window.Cards->CardLinks.ShowDiscont = [this](TTown& town, TMain& main) { ShowDiscont(town, main); };
    connect(window.Directory->nDiscont, &QAction::triggered, this, &TfDiscont::nDiscontClick);
}

void TfDiscont::ShowDiscont(TTown& town, const TMain& main)
{
    // A town without options puts an empty web address in the footer.
    const QString www = town.Options ? town.Options->WWW : QString();
    std::optional<platform::RichDocument> coupon;
    try {
        coupon = MakeCoupon(main, {ProgramName, www}, RichView1->model().styles());
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "the coupon of organisation" << main.Id << "could not be made:" << e.what();
        // Returning here keeps the coupon shown before, and the window stays as it was.
        return;
    }
    if (!coupon)
        return;
    setWindowTitle(QStringLiteral("Скидки с ") + ProgramName);
    RichView1->setModel(std::move(*coupon));
    RichView1->format();
    // Centred on the main window only when the window first appears, so a window the user has
    // moved stays where it is.
    if (!isVisible()) {
        const QRect owner = window_.geometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void TfDiscont::sSpeedButton1Click()
{
    if (RichView1->model().body.empty())
        return;
    RVPrint1.setBody(RichView1->model());
    Printer.setDocName(ProgramName);
    // Laid out first so the dialog can offer the page count.
    const int pages = RVPrint1.format(Printer.pageLayout());
    const bool go = ExecPrintDialog ? ExecPrintDialog(Printer, pages) : RunPrintDialog(Printer, pages, this);
    // A selection of a coupon prints nothing.
    if (!go || Printer.printRange() == QPrinter::Selection)
        return;
    // The dialog may have chosen another paper.
    const int count = RVPrint1.format(Printer.pageLayout());
    const bool range = Printer.printRange() == QPrinter::PageRange;
    // Printing all pages runs from 1 to the fresh count, for example pages 1 to 2 for a two-page
    // coupon.
    const int from = range ? Printer.fromPage() : 1;
    const int to = range ? Printer.toPage() : count;
    if (!RVPrint1.print(Printer, from, to)) {
        qCWarning(lcUi) << "the printer did not start:" << Printer.printerName() << Printer.outputFileName();
        platform::showMessage(QStringLiteral("Не удалось начать печать: принтер недоступен."),
                              platform::MessageIcon::Warning);
    }
}

void TfDiscont::nDiscontClick()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Options || !town->Base)
        return;
    TOptions& o = *town->Options;
    // The real-estate page gives the result view back.
    if (o.ToolTab == 4) {
        window_.Cards->rvFull->show();
        window_.Tools->NedvBtn->setChecked(false);
        o.ToolTab = -1;
    }
    // Clicking again while the discounts are listed does nothing.
    if (town->Base->ResultCaption == DiscountCaption)
        return;
    town->Base->ResultCaption = DiscountCaption;
    // The caption is set first, then ShowTopic lists the rubric whose number DTop holds.
    window_.Rubrics->ShowTopic(QString::number(o.DTop));
}

void TfDiscont::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the widget alive, along with its coupon and printer settings.
    e->ignore();
    hide();
}
