// The window's side of opening and switching cities.
#include "ui/MainWindow.h"

#include <QTabWidget>
#include <QTimer>

int TForm1::PageCount() const
{
    return spcTowns->count();
}

int TForm1::PageIndex(const QWidget* page) const
{
    return page ? spcTowns->indexOf(const_cast<QWidget*>(page)) : -1;
}

QString TForm1::PageCaption(int index) const
{
    return spcTowns->tabText(index);
}

QWidget* TForm1::AddPage(const QString& caption, bool hideCloseButton)
{
    return TownPage(AddTownPage(caption, hideCloseButton));
}

void TForm1::SetPageCaption(QWidget* page, const QString& caption)
{
    if (const int i = PageIndex(page); i >= 0) {
        spcTowns->setTabText(i, caption);
        spcTowns->setTabToolTip(i, caption);
    }
}

QWidget* TForm1::CurrentPage() const
{
    return spcTowns->currentWidget();
}

void TForm1::SetCurrentPage(QWidget* page)
{
    if (PageIndex(page) >= 0)
        spcTowns->setCurrentWidget(page);
}

void TForm1::SetTownsEnabled(bool enabled)
{
    spcTowns->setEnabled(enabled);
    // The window starts disabled; once the first city is through (opened or
    // failed), the user can reach the city menu.
    if (enabled)
        setEnabled(true);
}

void TForm1::SetBannerTimer(bool running)
{
    if (running)
        BannerTimer->start();
    else
        BannerTimer->stop();
}

void TForm1::SetCaption(const QString& caption)
{
    // Set directly: the application display name would add a suffix to it.
    setWindowTitle(caption);
}

void TForm1::ShowTownPanel(bool show)
{
    if (show) {
        ShowTownList();
        sTownPanel->show();
        sTownPanel->raise();
        ArrangePanels();
    } else {
        sTownPanel->hide();
    }
}
