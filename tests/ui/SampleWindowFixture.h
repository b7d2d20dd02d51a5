#pragma once
// A main window wired to the cities of one generated sample folder, made once per
// test suite; each test gets a fresh data module, window and settings folder.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "tests/support/sample/SampleFolder.h"
#include "ui/MainWindow.h"
#include "ui/splash/SplashForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class SampleWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { makeSample(5); }
    // The suite's sample folder made with `seed` (make-sample's own is 1).
    static void makeSample(std::uint64_t seed)
    {
        programs = std::make_unique<QTemporaryDir>();
        region = std::make_unique<sample::SampleRegion>();
        QString error;
        ASSERT_TRUE(sample::makeSampleFolder({programs->path(), {}, sample::SampleSize::Small, seed}, region.get(),
                                             &error))
            << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        programs.reset();
        region.reset();
    }

    void SetUp() override
    {
        DiscoverTowns(dm.World, programs->path());
        window = std::make_unique<TForm1>(dm.World);
        window->resize(1000, 700);
        dm.World.AppDataFolder = appData.path();
        window->BindWorld();
    }
    void TearDown() override
    {
        dm.World.Window = nullptr;
        window.reset();
    }

    // "Далее" on the city's splash, as the user does once it has loaded: the
    // window is enabled again.
    static void passSplash(TTown& town)
    {
        if (auto* splash = qobject_cast<TSplash*>(town.Splash.data()))
            splash->sbNext->click();
    }

    // The city opened as the user opens it: loaded, its splash passed.
    TTown& openCity(const QString& name)
    {
        EXPECT_TRUE(dm.World.LoadTown(name, false));
        TTown& town = *dm.World.Town(dm.World.FindTown(name));
        passSplash(town);
        // What the window system answers to the splash's close (the keyboard
        // back to the window) comes before the user's next step.
        QApplication::processEvents();
        return town;
    }

    // The first city opened, the window shown.
    TTown& openShownCity()
    {
        TTown& town = openCity(region->cities[1].name);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return town;
    }

    // `button` pressed; `act` runs inside the modal dialog it opens, which is
    // closed after it when still open.
    static void runModal(QDialog& dialog, QAbstractButton& button, const std::function<void()>& act)
    {
        bool ran = false;
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            act();
            if (dialog.isVisible())
                dialog.reject();
        });
        button.click();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dialog.isVisible());
    }

    // `act` runs once `shown` gives a visible widget (a dialog the code under
    // test is about to open), looked for every 25 ms, for ten seconds at most.
    static void whenShown(std::function<QWidget*()> shown, std::function<void(QWidget&)> act, int tries = 400)
    {
        QTimer::singleShot(tries == 400 ? 0 : 25, [=] {
            if (QWidget* w = shown(); w && w->isVisible())
                act(*w);
            else if (tries > 0)
                whenShown(shown, act, tries - 1);
            else
                ADD_FAILURE() << "the dialog did not show";
        });
    }

    static inline std::unique_ptr<QTemporaryDir> programs;
    static inline std::unique_ptr<sample::SampleRegion> region;
    QTemporaryDir appData;
    TDataModule1 dm;
    std::unique_ptr<TForm1> window;
};
