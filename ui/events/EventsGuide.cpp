/*
 * Owns one guide dialog, gives it a module update that works on the current town, and connects the
 * panel's two actions to the guide window and to the TV programme.
 */
#include "ui/events/EventsGuide.h"

#include "directory/World.h"
#include "ui/directorypanel/DirectoryPanel.h"
#include "ui/events/AfishaForm.h"
#include "ui/modules/UpdateForm.h"

#include <QAction>

TEventsGuide::TEventsGuide(QWidget& window, TWorld& world, TDirectoryPanel& panel)
    : fAfisha(std::make_unique<TfAfisha>(world)), window_(window)
{
    // world is captured by reference, so it must outlive fAfisha. With no current town the result
    // is a default TModuleUpdateResult.
    fAfisha->ModuleUpdate = [&world](int kind, const std::function<void()>& beforeDialog) {
        TTown* town = world.CurrentTown();
        return town ? RunModuleUpdate(*town, TModuleKind(kind), {beforeDialog, {}}) : TModuleUpdateResult{};
    };
    // The dialog is the context object: these connections drop when it is destroyed.
    QObject::connect(panel.N12, &QAction::triggered, fAfisha.get(), [this] { N12Click(); });
    QObject::connect(panel.nTV, &QAction::triggered, fAfisha.get(), [this] { nTVClick(); });
}

TEventsGuide::~TEventsGuide() = default;

void TEventsGuide::N12Click()
{
    fAfisha->move(window_.geometry().center() - fAfisha->rect().center());
    fAfisha->Execute();
}

void TEventsGuide::nTVClick()
{
    fAfisha->TVProgramme();
}
