// The window started as the program starts it: every hook the program
// binds is bound by the window's own set-up, not by a test.
//
// Left unbound on purpose: the data module's UserTopicsLoaded (the window
// has nothing to do for it); the seams that tests fill and the program leaves
// to their defaults (the question boxes, the print dialogs, the preview run).
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "map/control/Geovant.h"
#include "tests/support/sample/SampleFolder.h"
#include "ui/MainWindow.h"
#include "ui/events/AfishaForm.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/maptools/ToolWindows.h"
#include "ui/modules/UpdateForm.h"
#include "ui/print/PrintPreview.h"
#include "ui/comments/CommentDialog.h"
#include "ui/mapmarks/MapMarks.h"
#include "ui/transport/TransportView.h"

#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(ProgramWiring, TheWindowBindsEveryHookWithAHandler)
{
    QTemporaryDir programs, appData;
    sample::SampleRegion region;
    QString error;
    ASSERT_TRUE(sample::makeSampleFolder({programs.path(), {}, sample::SampleSize::Small, 3}, &region, &error))
        << error.toStdString();

    // As the program entry does it.
    TDataModule1 dm;
    TWorld& world = dm.World;
    TStartupSettings settings;
    settings.ProgramFolder = programs.path();
    settings.AppDataFolder = appData.path();
    settings.MachineNumber = [] { return qint64(1234); };
    const TStartupResult startup = RunStartup(world, settings);
    ASSERT_FALSE(startup.NoTowns);
    TForm1 window(world);
    world.AppDataFolder = settings.AppDataFolder;
    window.BindWorld();
    TfUpdate updateForm;
    const TTownOpeners openers = WorldTownOpeners(world);
    OpenLoadList(startup.LoadList, openers);
    SettleLastUpdate(world);

    EXPECT_EQ(world.Window, &window);
    const TMainWindowHooks& hooks = window.Hooks;
    EXPECT_TRUE(hooks.LoadTown && hooks.CloseTownTab && hooks.TabShow && hooks.SaveSettings && hooks.ToolTab);

    const TDataModuleEvents& events = dm.Events;
    ASSERT_TRUE(events.ProgressStart && events.Progress && events.ProgressEnd);
    events.ProgressStart(40);
    events.Progress(7);
    EXPECT_EQ(window.Search->sProgressBar1->maximum(), 40);
    EXPECT_EQ(window.Search->sProgressBar1->value(), 7);
    events.ProgressEnd();
    EXPECT_TRUE(window.Search->sProgressBar1->isHidden());

    EXPECT_TRUE(events.OpenArticle && events.RemoveResultMarks && events.TopicsLoaded && events.BookmarksLoaded);
    const TCardLinkHooks& links = window.Cards->CardLinks;
    EXPECT_TRUE(links.FindTopicByName && links.ShowUserTopic);
    EXPECT_TRUE(links.ShowArticle) << "articles";
    EXPECT_TRUE(links.ShowDiscont) << "discounts";
    EXPECT_TRUE(links.TransportLink) << "transport";
    EXPECT_TRUE(links.NedvLink && links.NedvCell) << "real estate";
    EXPECT_TRUE(links.PrepareCardMenu) << "comments";
    EXPECT_TRUE(window.MapMarks->ShowNedvByIds) << "real-estate pins";
    for (const TTransportComboBox* box : {window.Transport->scbStationA, window.Transport->scbStationB})
        EXPECT_TRUE(box->OnCloseUp) << box->objectName().toStdString();

    const TSearchListEvents& lists = window.Search->ListEvents();
    EXPECT_TRUE(lists.SetBoxText && lists.FocusBox && lists.FocusList && lists.ListChanged);
    EXPECT_TRUE(lists.FlushKeyboard);
    EXPECT_TRUE(lists.Find && lists.StreetClick && lists.HouseClick && lists.CollectHouses && lists.ShowStreet);

    // The windows start-up makes, each reached through the main window (the
    // print preview on first use, as nothing of it shows before).
    const std::pair<const QObject*, const char*> windows[] = {
        {window.OptionsForm.get(), "fOptions"},     {window.MapTools->fMeasureResult, "fMeasureResult"},
        {window.Comments->fComment, "fComment"},    {window.FindForm.get(), "fFindForm"},
        {window.Discounts.get(), "fDiscont"},       {window.Events->fAfisha.get(), "fAfisha"},
        {fUpdate, "fUpdate"},                       {window.Print.get(), "fPrint"},
        {&window.Print->Preview(), "fPrintSpravPreview"}, {window.MapTools->fMinimap, "fMinimap"},
    };
    for (const auto& [object, name] : windows) {
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->objectName(), QLatin1String(name));
    }
    EXPECT_EQ(fUpdate, &updateForm);
    EXPECT_TRUE(window.Events->fAfisha->ModuleUpdate);
    EXPECT_TRUE(window.MapTools->fMeasureResult->OnCloseQuery);
    EXPECT_TRUE(window.MapTools->fMinimap->OnClose);

    // The city opened in full: its map's handlers and its zoom slider.
    TTown* town = world.CurrentTown();
    ASSERT_TRUE(town && town->Map);
    const TGeovant& map = *town->Map;
    EXPECT_TRUE(map.OnMouseDown && map.OnMouseUp && map.OnMouseMove && map.OnMouseLeave);
    EXPECT_TRUE(map.OnBeforeScroll && map.OnAfterScroll && map.OnKeyDown && map.OnCursorChange);
    EXPECT_TRUE(map.OnMeasure && map.OnProgress && map.OnMouseWheel && map.OnChangeScale && map.OnBlinkObject);
    EXPECT_TRUE(map.OnAfterLoad);
    // What those hooks filled while the city opened: its rubric and bookmark
    // lists, the logo layer of its map.
    ASSERT_TRUE(town->Base);
    EXPECT_EQ(window.Rubrics->sListBox1->count(), int(town->Base->Topics.size()));
    EXPECT_GT(window.Rubrics->sListBox1->count(), 0);
    EXPECT_EQ(window.MapBookmarks->lbMapBookmark->count(), int(town->Base->Bookmarks.size()));
    EXPECT_GT(window.MapBookmarks->lbMapBookmark->count(), 0);
    EXPECT_FALSE(town->Base->FixedLogos.empty());
    ASSERT_TRUE(town->ScaleBar);
    EXPECT_TRUE(town->ScaleBar->OnChange);
    world.Window = nullptr;
}

} // namespace
