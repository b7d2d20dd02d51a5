// Printing from the main window on a generated sample city: the print menu's
// three items, the question while no card is open, the preview's check boxes,
// pages, wheel and zoom, and the pages printed to PDF files and read back
// with the PDF tools of the system (pdfinfo, pdftotext, pdftoppm).
#include "directory/Startup.h"
#include "map/control/Geovant.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/CardModelUtil.h"
#include "tests/ui/PdfTools.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/cards/ResultCards.h"
#include "ui/print/PrintPreview.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Mean difference of the colour channels of two pictures brought to one size.
double difference(const QImage& a, const QImage& b)
{
    // Both pictures are scaled to 120 pixels wide, with a height taken from a's proportions,
    // ignoring aspect. This gives them one pixel grid even when b's proportions differ slightly.
    const QSize size(120, int(std::lround(120.0 * a.height() / a.width())));
    const QImage x = a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < size.height(); ++row)
        for (int col = 0; col < size.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The sum covers three channels per pixel, so the result is a mean from 0 (same) to 255 per
    // channel.
    return sum / (3.0 * size.width() * size.height());
}

class PrintWindow : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        // Opens the region's second city, then shows the window and waits for it to be exposed, so
        // the map has a real size before printing.
        town = &openCity(region->cities[1].name);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        print = window->Print.get();
        // Replaces the dialog: each question is recorded as "title|text", and the answer is the
        // next queued one, or false once the queue is empty.
        print->AskQuestion = [this](const QString& text, const QString& title) {
            asked << title + u'|' + text;
            return !answers.isEmpty() && answers.takeFirst();
        };
        // Replaces the preview's own run, so no modal loop starts; the test's inPreview callback
        // runs instead and each call is counted.
        print->RunPreview = [this](TfPrintSpravPreview& preview) {
            ++previews;
            if (inPreview)
                inPreview(preview);
        };
    }

    void search(const QString& text)
    {
        // Puts the search field into rule-entry mode before typing, then runs the search, and
        // requires at least one result so the print tests have cards to open.
        window->Search->sEMegaFind->enterRule();
        window->Search->sEMegaFind->setText(text);
        window->Search->sBFind->click();
        ASSERT_FALSE(town->Base->Results.empty());
    }

    // Prints the preview's pages into `pdf` through its print button.
    void printTo(TfPrintSpravPreview& preview, const QString& pdf, bool accept = true)
    {
        // Replaces the print dialog. It points the printer at a PDF file and returns accept, so
        // false behaves like a cancelled dialog. pdf is captured by value because the callback can
        // outlive this call.
        preview.ExecPrintDialog = [pdf, accept](QPrinter& printer, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return accept;
        };
        preview.sbPrint->click();
    }

    QStringList openTitles() const
    {
        QStringList titles;
        // Null results are skipped; the titles come in result order.
        for (const TResultPtr& m : town->Base->Results)
            if (m && m->Expanded)
                titles << m->Main->Title;
        return titles;
    }

    TTown* town = nullptr;
    TfPrint* print = nullptr;
    QTemporaryDir out;
    QStringList asked;
    QList<bool> answers;
    int previews = 0;
    std::function<void(TfPrintSpravPreview&)> inPreview;
};

} // namespace

TEST_F(PrintWindow, TheDirectoryAsksToOpenTheCardsThenPrintsThemToPdf)
{
    search(QStringLiteral("аптека"));
    // One Yes for the question about opening the cards, asked because the search leaves every card
    // closed.
    answers = {true};
    const QString pdf = out.filePath(QStringLiteral("cards.pdf"));
    int pages = 0;
    inPreview = [&](TfPrintSpravPreview& p) {
        // The directory print from N3 starts with the map off, the cards on, and the full-sheet
        // box unticked and greyed out, at 100 percent zoom.
        EXPECT_FALSE(p.scbPrintMap->isChecked());
        EXPECT_TRUE(p.sCheckBox2->isChecked());
        EXPECT_FALSE(p.scbAllList->isChecked());
        EXPECT_FALSE(p.scbAllList->isEnabled());
        EXPECT_EQ(p.scbMashtab->currentText(), QStringLiteral("100%"));
        pages = print->PageCount();
        EXPECT_EQ(p.sePageInfo->text(), QStringLiteral("Страница 1 из %1").arg(pages));
        // The printer's range covers every page of the preview.
        EXPECT_EQ(print->Printer().fromPage(), 1);
        EXPECT_EQ(print->Printer().toPage(), pages);
        printTo(p, pdf);
        EXPECT_EQ(p.result(), QDialog::Accepted);
    };
    window->MapTools->N3->trigger();

    // The question is asked exactly once, under the title "Подтверждение".
    EXPECT_EQ(asked, QStringList{QStringLiteral("Подтверждение|") + NoOpenCardQuestion});
    EXPECT_EQ(NoOpenCardQuestion,
              QStringLiteral("Не открыто ни одной карточки. \n\rРаскрыть все карточки организаций и напечатать?"));
    EXPECT_EQ(previews, 1);
    const QStringList titles = openTitles();
    ASSERT_FALSE(titles.isEmpty()) << "Yes opened the cards";
    EXPECT_EQ(print->Printer().docName(), ProgramName);

    ASSERT_GE(pages, 1);
    // The PDF must have as many pages as the preview counted.
    EXPECT_EQ(pdfPages(pdf), pages);
    const QString text = pdfText(pdf);
    const TOptions& o = *town->Options;
    // simplified() collapses runs of whitespace in the title so the comparison does not depend on
    // where pdftotext breaks or spaces the text.
    EXPECT_TRUE(text.contains(PrintTitleLine(ProgramName, o.TownName, o.PhoneKode, o.DataDate).simplified()))
        << text.left(300).toStdString();
    for (const QString& title : titles)
        EXPECT_TRUE(text.contains(title)) << title.toStdString();
    // The footer numbers pages as "- Страница N из M -"; both the first page and the last are
    // checked.
    EXPECT_TRUE(text.contains(QStringLiteral("- Страница 1 из %1 -").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("- Страница %1 из %1 -").arg(pages)));
    // An open card's first address is printed with it.
    const TMainPtr first = (*std::find_if(town->Base->Results.begin(), town->Base->Results.end(),
                                          [](const TResultPtr& m) { return m && m->Expanded && !m->Main->Addresses.empty(); }))
                               ->Main;
    // The street of the first open card that has addresses must appear in the printed text.
    EXPECT_TRUE(text.contains(first->Addresses.front().Street)) << first->Addresses.front().Street.toStdString();
}

TEST_F(PrintWindow, NoToTheQuestionPrintsNothingAndAnEmptyListAsksUntilNo)
{
    search(QStringLiteral("аптека"));
    // No closes the question: no preview opens and the cards stay closed.
    answers = {false};
    window->MapTools->N14->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(openTitles().isEmpty());

    // Nothing to open: every Yes asks again.
    asked.clear();
    // With no results, Yes cannot open any card, so the question is asked again until the No: two
    // Yes answers and one No give three questions.
    town->Base->Results.clear();
    answers = {true, true, false};
    window->MapTools->N3->trigger();
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(previews, 0);
}

TEST_F(PrintWindow, TheMapNeverAsksAndItsPageShowsTheScreensView)
{
    TGeovant& map = *town->Map;
    // The screen's picture is copied at scale 300 before printing, for the comparison below.
    map.SetScale(300);
    const QImage screen = map.Picture().copy();
    const QString pdf = out.filePath(QStringLiteral("map.pdf"));
    inPreview = [&](TfPrintSpravPreview& p) {
        // The map print from N2 starts with the map on, the cards off, and the full-sheet box
        // enabled but unticked, on one page.
        EXPECT_TRUE(p.scbPrintMap->isChecked());
        EXPECT_FALSE(p.sCheckBox2->isChecked());
        EXPECT_TRUE(p.scbAllList->isEnabled());
        EXPECT_FALSE(p.scbAllList->isChecked());
        EXPECT_EQ(print->PageCount(), 1);
        printTo(p, pdf);
    };
    window->MapTools->N2->trigger();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(previews, 1);
    // The print renders its own picture without changing the window's scale.
    EXPECT_EQ(map.Scale(), 300) << "the window's view is left as it was";

    const platform::RichContent& body = print->RVPrint1.body().body;
    ASSERT_FALSE(body.empty());
    const platform::RichItem& picture = body.items.front();
    ASSERT_EQ(picture.kind, platform::RichItemKind::Picture);
    EXPECT_EQ(picture.displaySize.width(), 650);
    // The render spans about 1306 pixels, within 1 percent, shown 650 wide, with the map widget's
    // height-to-width ratio.
    EXPECT_NEAR(picture.image.width(), 1306, 13) << "the view's width spans about 1306 pixels";
    EXPECT_NEAR(double(picture.image.height()) / picture.image.width(), double(map.height()) / map.width(), 0.01);

    EXPECT_EQ(pdfPages(pdf), 1);
    const QString mapText = pdfText(pdf);
    EXPECT_TRUE(mapText.contains(QStringLiteral("- Страница 1 из 1 -"))) << mapText.toStdString();
    // The page at 96 dpi: the map stands under the header across the print area.
    pdfTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, out.filePath(QStringLiteral("page"))});
    const QImage page(out.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const QRectF area = print->RVPrint1.printArea();
    // The picture is fitted into the print area keeping its aspect, but never enlarged beyond its
    // display size.
    const QSizeF shown = picture.displaySize.scaled(area.width(), area.height(), Qt::KeepAspectRatio)
                             .boundedTo(picture.displaySize);
    // The picture is placed at the area's left edge, just under the header, and inset 3 pixels on
    // each side so the page's edges and rounding do not enter the crop.
    const QRect onPage = QRectF(QPointF(area.left(), area.top() + print->RVPrint1.headerHeight()), shown)
                             .toRect()
                             .adjusted(3, 3, -3, -3);
    const QImage printed = page.copy(onPage);
    const double same = difference(printed, screen);
    // The screen turned upside down and mirrored uses the same colours in other places. It must
    // differ at least twice as much, showing the match is the picture itself and not just its
    // palette.
    const double other = difference(printed, screen.mirrored(true, true));
    EXPECT_LT(same, 18) << "printed against the screen";
    EXPECT_GT(other, 2 * same) << "a picture of something else differs far more";
}

TEST_F(PrintWindow, TheCardBorderOptionFramesTheCardsInThePreview)
{
    search(QStringLiteral("аптека"));
    answers = {true};
    QImage plain, framed;
    for (const bool border : {false, true}) {
        // The options form's CheckBox4 controls the frame around each card's inner table.
        window->OptionsForm->CheckBox4->setChecked(border);
        inPreview = [&](TfPrintSpravPreview& p) {
            const platform::RichTable* inner =
                cardmodel::findTable(print->RVPrint1.body().body, CardTable::Inner);
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(inner->borderWidth, border ? 1 : 0);
            p.show();
            // Processes pending events so the shown preview has painted its pages before it is
            // grabbed.
            QApplication::processEvents();
            (border ? framed : plain) = p.RVPrintPreview1->grab().toImage();
            p.hide();
        };
        window->MapTools->N3->trigger();
    }
    ASSERT_EQ(previews, 2);
    ASSERT_FALSE(plain.isNull());
    EXPECT_NE(plain, framed) << "the frames show in the preview";
    // When MIRVTL_LAYOUT_SHOTS names a folder, both grabs are saved there for a look by eye.
    if (const QString folder = qEnvironmentVariable("MIRVTL_LAYOUT_SHOTS"); !folder.isEmpty()) {
        plain.save(QDir(folder).filePath(QStringLiteral("preview-plain.png")));
        framed.save(QDir(folder).filePath(QStringLiteral("preview-framed.png")));
    }
    // Resets the option so later tests start without frames.
    window->OptionsForm->CheckBox4->setChecked(false);
}

TEST_F(PrintWindow, ThePreviewsBoxesRebuildThePages)
{
    search(QStringLiteral("аптека"));
    // Opens every card first, so the directory part does not ask its question. open keeps the
    // count for the check after the cards are reopened.
    window->Cards->SpeedButton1Click();
    const int open = int(openTitles().size());
    inPreview = [&](TfPrintSpravPreview& p) {
        const auto picture = [&] {
            const auto& items = print->RVPrint1.body().body.items;
            return !items.empty() && items.front().kind == platform::RichItemKind::Picture ? &items.front() : nullptr;
        };
        ASSERT_NE(picture(), nullptr);

        // The full sheet: the map as high as a portrait page is.
        p.scbAllList->click();
        ASSERT_NE(picture(), nullptr);
        EXPECT_NEAR(double(picture()->image.height()) / picture()->image.width(), 1.41, 0.01);

        // The map off: the full-sheet box goes grey with its tick, and comes back with it.
        p.scbPrintMap->click();
        EXPECT_FALSE(p.scbAllList->isEnabled());
        EXPECT_TRUE(p.scbAllList->isChecked());
        EXPECT_EQ(picture(), nullptr);
        const int cardPages = print->PageCount();
        // Each rebuild moves the printer's last page to the new page count.
        EXPECT_EQ(print->Printer().toPage(), cardPages) << "the print range follows every rebuild";

        // Neither: pages of the header and the footer only.
        p.sCheckBox2->click();
        // With neither part on, the body is empty and only the header and footer remain, on a
        // single page.
        EXPECT_TRUE(print->RVPrint1.body().body.empty());
        EXPECT_EQ(print->PageCount(), 1);
        EXPECT_EQ(p.sePageInfo->text(), QStringLiteral("Страница 1 из 1"));

        // The directory again with every card closed: No keeps the pages and the tick.
        window->Cards->SpeedButton2Click();
        answers = {false};
        p.sCheckBox2->click();
        EXPECT_EQ(asked.size(), 1);
        EXPECT_FALSE(p.sCheckBox2->isChecked());
        EXPECT_TRUE(print->RVPrint1.body().body.empty());

        // Yes opens them and builds the directory.
        answers = {true};
        // Yes reopens the same number of cards, and the pages come back to the same count as
        // before.
        p.sCheckBox2->click();
        EXPECT_TRUE(p.sCheckBox2->isChecked());
        EXPECT_EQ(int(openTitles().size()), open);
        EXPECT_EQ(print->PageCount(), cardPages);

        p.scbPrintMap->click();
        EXPECT_TRUE(p.scbAllList->isEnabled());
        EXPECT_TRUE(p.scbAllList->isChecked());
    };
    window->MapTools->N14->trigger();
    ASSERT_EQ(previews, 1);

    // The next print starts from the view's own proportions, as its box says.
    inPreview = [&](TfPrintSpravPreview& p) {
        EXPECT_FALSE(p.scbAllList->isChecked());
        const auto& items = print->RVPrint1.body().body.items;
        ASSERT_FALSE(items.empty());
        EXPECT_NEAR(double(items.front().image.height()) / items.front().image.width(),
                    double(town->Map->height()) / town->Map->width(), 0.01);
    };
    window->MapTools->N14->trigger();
    EXPECT_EQ(previews, 2);
}

TEST_F(PrintWindow, TheWheelAndTheButtonsTurnPagesAndTheListZooms)
{
    // A one-letter search finds enough cards to fill at least three pages once all of them are
    // opened.
    search(QStringLiteral("а"));
    window->Cards->SpeedButton1Click();
    inPreview = [&](TfPrintSpravPreview& p) {
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        const int pages = print->PageCount();
        ASSERT_GE(pages, 3);
        // The preview opens maximized, or fills the screen's available area where the window
        // manager does not report it as maximized.
        EXPECT_TRUE(p.isMaximized() || p.geometry() == p.screen()->availableGeometry());
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Предварительный просмотр печати справочника"));
        auto* view = p.RVPrintPreview1->findChild<QGraphicsView*>();
        ASSERT_NE(view, nullptr);
        const auto wheel = [&](int delta) {
            const QPointF at(view->viewport()->rect().center());
            // The wheel event goes to the preview's graphics view at its center; -120 is one notch
            // down.
            QWheelEvent e(at, view->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &e);
        };
        wheel(-120);
        // Each notch turns exactly one page: two notches down reach page 3, and one up returns to
        // page 2.
        EXPECT_EQ(p.sePageInfo->text(), QStringLiteral("Страница 2 из %1").arg(pages)) << "one page a notch";
        wheel(-120);
        EXPECT_EQ(p.CurrentPage(), 3);
        wheel(120);
        EXPECT_EQ(p.CurrentPage(), 2);
        // sBitBtn3 jumps to the last page, and sBitBtn1 there cannot go past it; sBitBtn4 and then
        // sBitBtn2 bring the preview back to page 1.
        p.sBitBtn3->click();
        EXPECT_EQ(p.sePageInfo->text(), QStringLiteral("Страница %1 из %1").arg(pages));
        p.sBitBtn1->click();
        EXPECT_EQ(p.CurrentPage(), pages) << "no page beyond the last";
        p.sBitBtn4->click();
        p.sBitBtn2->click();
        EXPECT_EQ(p.CurrentPage(), 1);
        // Entries 3 and 0 of the zoom box give factors of 0.5 and 1.5.
        p.scbMashtab->setCurrentIndex(3);
        EXPECT_DOUBLE_EQ(p.RVPrintPreview1->zoomFactor(), 0.5);
        p.scbMashtab->setCurrentIndex(0);
        EXPECT_DOUBLE_EQ(p.RVPrintPreview1->zoomFactor(), 1.5);
        p.sbCancel->click();
        EXPECT_EQ(p.result(), QDialog::Rejected);
    };
    window->MapTools->N3->trigger();
    EXPECT_EQ(previews, 1);
}

TEST_F(PrintWindow, ACancelledPrintDialogOrAPrinterThatFailsKeepsThePreview)
{
    search(QStringLiteral("аптека"));
    window->Cards->SpeedButton1Click();
    MessageRecorder messages;
    inPreview = [&](TfPrintSpravPreview& p) {
        p.show();
        const QString pdf = out.filePath(QStringLiteral("never.pdf"));
        // A dialog that returns false leaves the preview open and writes no file.
        printTo(p, pdf, false);
        EXPECT_TRUE(p.isVisible());
        EXPECT_FALSE(QFileInfo::exists(pdf));
        // A PDF path in a folder that does not exist makes printing fail to start. The preview
        // stays open and one message about the printer is shown.
        printTo(p, out.filePath(QStringLiteral("no/such/folder/cards.pdf")));
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Не удалось начать печать: принтер недоступен.")});
        // A page range with two collated copies.
        const QString range = out.filePath(QStringLiteral("range.pdf"));
        // The dialog receives the preview's page count and sets a range of page 1 alone, in two
        // collated copies.
        p.ExecPrintDialog = [&](QPrinter& printer, int pages) {
            EXPECT_EQ(pages, print->PageCount());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(range);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(1, 1);
            printer.setCopyCount(2);
            printer.setCollateCopies(true);
            return true;
        };
        p.sbPrint->click();
        // A print that succeeds closes the preview. Two copies of one page give two pages, each
        // with the first page's footer.
        EXPECT_FALSE(p.isVisible());
        EXPECT_EQ(pdfPages(range), 2);
        EXPECT_EQ(pdfText(range).count(QStringLiteral("- Страница 1 из")), 2);
    };
    window->MapTools->N3->trigger();
    EXPECT_EQ(previews, 1);
}

// The sample the user lays out with make-sample.
class PrintedSample : public PrintWindow {
protected:
    // Builds sample 1 once for the whole suite, before any test in it runs.
    static void SetUpTestSuite() { makeSample(1); }
};

// The printed directory of a long list reads as the cards do: a street keeps
// its house and a telephone label its number on one line of the paper.
TEST_F(PrintedSample, AddressesKeepTheirHouseAndLabelsTheirNumber)
{
    const QString name = QStringLiteral("Заречный");
    ASSERT_NE(region->city(name), nullptr);
    // Opens Заречный unless the fixture's SetUp has already opened it.
    if (town->Name != name)
        town = &openCity(name);
    search(QStringLiteral("о"));
    window->Cards->SpeedButton1Click();
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    inPreview = [&](TfPrintSpravPreview& p) { printTo(p, pdf); };
    window->MapTools->N3->trigger();
    ASSERT_EQ(previews, 1);
    // When MIRVTL_LAYOUT_SHOTS names a folder, the printed PDF is copied there.
    if (const QString folder = qEnvironmentVariable("MIRVTL_LAYOUT_SHOTS"); !folder.isEmpty())
        QFile::copy(pdf, QDir(folder).filePath(QStringLiteral("directory.pdf")));

    // Each street with a house number is kept as "street,", the text that comes just before the
    // number. A PDF line ending with it has lost its house number to the next line.
    QStringList streets;
    for (const TResultPtr& r : town->Base->Results)
        if (r && r->Expanded)
            for (const TAdr& a : r->Main->Addresses)
                if (!a.Number.isEmpty())
                    streets << a.Street + u',';
    // More than 100 such addresses make the checks cover many line breaks.
    ASSERT_GT(streets.size(), 100);
    const QStringList lines =
        pdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
            .split(u'\n');
    // Matches a line that ends with a bare "т." or "ф." label, preceded by the line's start or
    // whitespace, so the number after it went onto the next line.
    static const QRegularExpression bareLabel(QStringLiteral("(^|\\s)[тф]\\.$"));
    QStringList torn, bare;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (std::any_of(streets.begin(), streets.end(), [&](const QString& s) { return line.endsWith(s); }))
            torn << line;
        if (line.contains(bareLabel))
            bare << line;
    }
    // Only the first broken line is shown, with the count, to keep the failure message short.
    EXPECT_TRUE(torn.isEmpty()) << torn.size() << " streets without their house, as " << torn.front().toStdString();
    EXPECT_TRUE(bare.isEmpty()) << bare.size() << " labels without their number, as " << bare.front().toStdString();
}
