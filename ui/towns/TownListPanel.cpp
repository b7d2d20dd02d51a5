/*
 * Builds a panel on the main window, hidden at first, that lists in rich text every city except
 * the one now in the window. ShowTownPanel rebuilds the list each time the panel opens, and asks
 * the window to arrange its panels again both when the panel shows and when it hides. A jump on a
 * city name goes to the window's LoadTown hook; the close button only hides the panel.
 */
#include "ui/towns/TownListPanel.h"

#include "directory/World.h"
#include "platform/RichView.h"
#include "ui/MainWindow.h"
#include "ui/RVStyle1.h"
#include "ui/widgets/FormControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TTownListPanel::TTownListPanel(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    using namespace formcontrols;
    sTownPanel = panel(&window, "sTownPanel");
    auto* lay = new QVBoxLayout(sTownPanel);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    top->addStretch();
    btn1 = pushButton(sTownPanel, "btn1", QStringLiteral("X"), QStringLiteral("Закрыть"));
    btn1->setFixedSize(20, 20);
    top->addWidget(btn1);
    lay->addLayout(top);
    rvTown = new platform::RichView(sTownPanel);
    rvTown->setObjectName(QStringLiteral("rvTown"));
    rvTown->model().setStyles(window.RVStyle1);
    lay->addWidget(rvTown);
    // Stays hidden until ShowTownPanel(true) fills and shows it.
    sTownPanel->hide();
    connect(btn1, &QPushButton::clicked, this, &TTownListPanel::btn1Click);
    connect(rvTown, &platform::RichView::jump, this, &TTownListPanel::rvTownJump);
}

void TTownListPanel::btn1Click()
{
    ShowTownPanel(false);
}

void TTownListPanel::rvTownJump(const platform::RichHit& hit)
{
    // Only hits on text in the TownName style open a city, so a jump on any other style does
    // nothing, as does any jump when no LoadTown hook is set.
    if (hit.textStyle == RVText::TownName && window_.Hooks.LoadTown)
        window_.Hooks.LoadTown(hit.text, false);
}

void TTownListPanel::ShowTownList()
{
    platform::RichDocument& doc = rvTown->model();
    doc.clear();
    doc.body.addText(QStringLiteral("Для поиска информации об организациях выберите нужный город:"),
                     RVText::BlueHeadings, RVPara::NormalText);
    const TTown* current = world_.WindowTown();
    // Cities are compared by name; with no current city, every city is listed.
    for (const auto& town : world_.Towns)
        if (!current || town->Name != current->Name)
            doc.body.addText(town->Name, RVText::TownName, RVPara::StopsIndent);
    rvTown->format();
}

void TTownListPanel::ShowTownPanel(bool show)
{
    if (show) {
        // Filled on each showing, so the list leaves out whichever city is current at that moment.
        ShowTownList();
        sTownPanel->show();
        sTownPanel->raise();
        window_.ArrangePanels();
    } else {
        sTownPanel->hide();
        // The tool panel goes back where the user put it.
        window_.ArrangePanels();
    }
}
