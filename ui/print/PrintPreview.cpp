/*
 * Shows the pages that the print form laid out, in a dialog where the user can page, zoom, change
 * the content and print. On every update the preview widget paints through the shared print
 * engine, asking for pages 1 to the form's page count. The page indicator is refreshed after each
 * page jump and each preview change. A click on one of the three content boxes rebuilds the
 * documents through the print form and calls Refresh, unless EventsOn is off. Print runs a print
 * dialog, either ExecPrintDialog or the system's, and prints the chosen range through the same
 * engine, closing the window on success.
 */
#include "ui/print/PrintPreview.h"

#include "directory/Startup.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "ui/print/PrintForm.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/Placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace {

// The zoom list's entries, per cent, top to bottom.
constexpr std::array ZoomSteps{150, 100, 75, 50, 25};

// Auto-raise is turned off so the paging buttons keep a visible frame.
QToolButton* pageButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    QToolButton* b = formcontrols::toolButton(parent, name, text, hint);
    b->setAutoRaise(false);
    return b;
}

} // namespace

TfPrintSpravPreview::TfPrintSpravPreview(TfPrint& print, QPrinter& printer, QWidget* parent)
    : QDialog(parent), print_(print), printer_(printer)
{
    using namespace formcontrols;
    setObjectName(QStringLiteral("fPrintSpravPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр печати справочника"));
    // The substitution is process-wide. Where Tahoma is missing, Qt tries DejaVu Sans and then
    // Liberation Sans for the 8-point form font.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(RestoredSize);
    setMinimumSize(600, 400);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 6);
    sbPrint = pushButton(this, "sbPrint", QStringLiteral("Печать"));
    sbCancel = pushButton(this, "sbCancel", QStringLiteral("Отмена"));
    top->addWidget(sbPrint);
    top->addWidget(sbCancel);

    sGroupBox1 = new QGroupBox(QStringLiteral("Предпросмотр"), this);
    sGroupBox1->setObjectName(QStringLiteral("sGroupBox1"));
    auto* pages = new QHBoxLayout(sGroupBox1);
    sBitBtn4 = pageButton(sGroupBox1, "sBitBtn4", QStringLiteral("|◄"), QStringLiteral("Первая страница"));
    sBitBtn2 = pageButton(sGroupBox1, "sBitBtn2", QStringLiteral("◄"), QStringLiteral("Предыдущая страница"));
    sePageInfo = new QLineEdit(sGroupBox1);
    sePageInfo->setObjectName(QStringLiteral("sePageInfo"));
    sePageInfo->setReadOnly(true);
    sePageInfo->setAlignment(Qt::AlignCenter);
    sePageInfo->setMinimumWidth(130);
    sBitBtn1 = pageButton(sGroupBox1, "sBitBtn1", QStringLiteral("►"), QStringLiteral("Следующая страница"));
    sBitBtn3 = pageButton(sGroupBox1, "sBitBtn3", QStringLiteral("►|"), QStringLiteral("Последняя страница"));
    for (QWidget* w : std::initializer_list<QWidget*>{sBitBtn4, sBitBtn2, sePageInfo, sBitBtn1, sBitBtn3})
        pages->addWidget(w);
    top->addWidget(sGroupBox1);

    sGroupBox2 = new QGroupBox(QStringLiteral("Масштаб предпросмотра"), this);
    sGroupBox2->setObjectName(QStringLiteral("sGroupBox2"));
    auto* zoom = new QHBoxLayout(sGroupBox2);
    scbMashtab = comboBox(sGroupBox2, "scbMashtab", false);
    for (const int step : ZoomSteps)
        scbMashtab->addItem(QString::number(step) + u'%');
    // Index 1 is 100 per cent, which matches the zoom factor 1.0 set on the preview below.
    scbMashtab->setCurrentIndex(1);
    zoom->addWidget(scbMashtab);
    top->addWidget(sGroupBox2);

    scbPrintMap = checkBox(this, "scbPrintMap", QStringLiteral("Карта"));
    sCheckBox2 = checkBox(this, "sCheckBox2", QStringLiteral("Справочник"));
    scbAllList = checkBox(this, "scbAllList", QStringLiteral("На весь лист"));
    // The box stays disabled until the map box is ticked; scbPrintMapClick and printSprav
    // re-enable it.
    scbAllList->setEnabled(false);
    for (QCheckBox* c : {scbPrintMap, sCheckBox2, scbAllList})
        top->addWidget(c);
    top->addStretch();

    RVPrintPreview1 = new QPrintPreviewWidget(&printer_, this);
    RVPrintPreview1->setObjectName(QStringLiteral("RVPrintPreview1"));
    // Custom zoom lets the factor follow the zoom list rather than a fit mode.
    RVPrintPreview1->setZoomMode(QPrintPreviewWidget::CustomZoom);
    RVPrintPreview1->setZoomFactor(1.0);
    // The wheel turns pages, not the scroll bars.
    if (auto* view = RVPrintPreview1->findChild<QGraphicsView*>())
        view->viewport()->installEventFilter(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addLayout(top);
    lay->addWidget(RVPrintPreview1, 1);
    // The row of buttons and boxes needs more than the form's least width in
    // this font: a narrower window would lay its controls over one another.
    setMinimumSize(minimumSize().expandedTo(lay->minimumSize()));

    // updatePreview triggers this and paints every page, so the page count must be current before
    // Refresh is called.
    connect(RVPrintPreview1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) {
        QPainter painter(target);
        print_.RVPrint1.drawPages(painter, *target, 1, print_.PageCount());
    });
    connect(RVPrintPreview1, &QPrintPreviewWidget::previewChanged, this, [this] { UpdatePageInfo(); });
    connect(sBitBtn4, &QToolButton::clicked, this, &TfPrintSpravPreview::sBitBtn4Click);
    connect(sBitBtn2, &QToolButton::clicked, this, &TfPrintSpravPreview::sBitBtn2Click);
    connect(sBitBtn1, &QToolButton::clicked, this, &TfPrintSpravPreview::sBitBtn1Click);
    connect(sBitBtn3, &QToolButton::clicked, this, &TfPrintSpravPreview::sBitBtn3Click);
    connect(scbMashtab, &QComboBox::currentIndexChanged, this, &TfPrintSpravPreview::scbMashtabChange);
    for (QCheckBox* c : {scbPrintMap, sCheckBox2, scbAllList})
        connect(c, &QCheckBox::clicked, this, [this, c] { scbPrintMapClick(c); });
    connect(sbPrint, &QPushButton::clicked, this, &TfPrintSpravPreview::sbPrintClick);
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfPrintSpravPreview::showEvent(QShowEvent* e)
{
    // Maximised; restored, at its own size centred on the main window.
    if (const QScreen* s = screen()) {
        const QWidget* owner = parentWidget();
        const QRect available = s->availableGeometry();
        // The window is centred on the owner window, or on the screen's free area when there is no
        // owner.
        const QPoint centre = owner ? owner->geometry().center() : available.center();
        // The restored size is RestoredSize grown to the minimum; for example, a layout that needs
        // 900 pixels of width gives a 900×480 restored window.
        PlaceMaximized(*this, RestoredGeometry(available, RestoredSize.expandedTo(minimumSize()), centre), false);
    } else {
        // Without a screen there is nothing to place against, so the window is only maximised.
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QDialog::showEvent(e);
}

int TfPrintSpravPreview::CurrentPage() const
{
    // The widget's page is clamped to 1..count, and with no pages the range is 1..1; a reported 0
    // with 0 pages gives 1.
    return std::clamp(RVPrintPreview1->currentPage(), 1, std::max(1, print_.PageCount()));
}

void TfPrintSpravPreview::UpdatePageInfo()
{
    sePageInfo->setText(QStringLiteral("Страница %1 из %2").arg(CurrentPage()).arg(print_.PageCount()));
}

void TfPrintSpravPreview::GoToPage(int page)
{
    // Clamping makes "previous" on page 1 and "next" on the last page stay where they are; for
    // example, 0 becomes 1 and count + 1 becomes count.
    RVPrintPreview1->setCurrentPage(std::clamp(page, 1, std::max(1, print_.PageCount())));
    UpdatePageInfo();
}

void TfPrintSpravPreview::Refresh(int page)
{
    RVPrintPreview1->updatePreview();
    // The list shows the widget's actual zoom. When the factor matches an entry, selecting it
    // calls scbMashtabChange again with the same factor; a factor that matches no entry leaves the
    // selection unchanged.
    scbMashtab->setCurrentText(QString::number(qRound(RVPrintPreview1->zoomFactor() * 100)) + u'%');
    GoToPage(page);
}

void TfPrintSpravPreview::sBitBtn4Click()
{
    GoToPage(1);
}

void TfPrintSpravPreview::sBitBtn2Click()
{
    GoToPage(CurrentPage() - 1);
}

void TfPrintSpravPreview::sBitBtn1Click()
{
    GoToPage(CurrentPage() + 1);
}

void TfPrintSpravPreview::sBitBtn3Click()
{
    GoToPage(print_.PageCount());
}

void TfPrintSpravPreview::scbMashtabChange()
{
    const int i = scbMashtab->currentIndex();
    // An index of -1, when nothing is selected, is ignored; index 3 gives 50 / 100.0 = 0.5.
    if (i >= 0 && size_t(i) < ZoomSteps.size())
        RVPrintPreview1->setZoomFactor(ZoomSteps[size_t(i)] / 100.0);
}

bool TfPrintSpravPreview::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel) {
        // A notch down (negative y) goes to the next page and a notch up to the previous one. A
        // purely horizontal turn does nothing, but it is still consumed, so the view never scrolls
        // by wheel.
        const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (delta < 0)
            sBitBtn1Click();
        else if (delta > 0)
            sBitBtn2Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfPrintSpravPreview::scbPrintMapClick(QCheckBox* clicked)
{
    // The "На весь лист" box follows the map box even while EventsOn is off.
    scbAllList->setEnabled(scbPrintMap->isChecked());
    if (!EventsOn)
        return;
    const bool map = scbPrintMap->isChecked();
    const bool directory = sCheckBox2->isChecked();
    // With both boxes unticked the mode is -1; prePrintSprav then builds the header and an empty
    // body.
    const int mode = map && directory ? TfPrint::MapAndDirectory
                     : directory      ? TfPrint::DirectoryOnly
                     : map            ? TfPrint::MapOnly
                                      : -1;
    // The question is asked only when the directory part is wanted and no card is open.
    if (directory && print_.CountOpenCards() < 1) {
        if (!print_.AskExpand()) {
            // The pages stay as they were, and so does the tick that would have changed them.
            const QScopedValueRollback quiet(EventsOn, false);
            // The clicked box has already changed state, so inverting it restores the state it had
            // before the click.
            clicked->setChecked(!clicked->isChecked());
            scbAllList->setEnabled(scbPrintMap->isChecked());
            return;
        }
        print_.ExpandAll();
    }
    // The documents are rebuilt, the pages laid out again, and the preview restarts at page 1.
    print_.prePrintSprav(mode);
    print_.FormatPages();
    Refresh(1);
}

bool RunPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // The range limits are set to 1..pageCount by setMinMax below.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Printing to a PDF file stays on, for a user without a printer.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
}

void TfPrintSpravPreview::sbPrintClick()
{
    const int pages = print_.PageCount();
    // The program name becomes the print job's document name.
    printer_.setDocName(ProgramName);
    const bool go = ExecPrintDialog ? ExecPrintDialog(printer_, pages) : RunPrintDialog(printer_, pages, this);
    if (!go)
        return;
    // Without an explicit page range all pages print; a range of 2 to 4 prints pages 2, 3 and 4.
    const bool range = printer_.printRange() == QPrinter::PageRange;
    const int from = range ? printer_.fromPage() : 1;
    const int to = range ? printer_.toPage() : pages;
    // If printing does not start, a warning is shown and the preview stays open, so the user can
    // retry.
    if (!print_.RVPrint1.print(printer_, from, to)) {
        qCWarning(lcUi) << "the printer did not start:" << printer_.printerName() << printer_.outputFileName();
        platform::showMessage(QStringLiteral("Не удалось начать печать: принтер недоступен."),
                              platform::MessageIcon::Warning);
        return;
    }
    accept();
}
