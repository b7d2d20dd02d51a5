// The main window's part of the events guide: the guide window, made with the
// window, and the two items of the drop-down menu that use it.
#include "ui/MainWindow.h"

#include "ui/events/AfishaForm.h"

#include <QAction>

void TForm1::buildEventsGuide()
{
    fAfisha = new TfAfisha(world_, this);
    fAfisha->Clock = [this] { return Clock(); };
    connect(N12, &QAction::triggered, this, &TForm1::N12Click);
    connect(nTV, &QAction::triggered, this, &TForm1::nTVClick);
}

void TForm1::N12Click()
{
    fAfisha->Execute();
}

void TForm1::nTVClick()
{
    fAfisha->TVProgramme();
}
