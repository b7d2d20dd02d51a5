// The splash of an opening city: what it shows, its progress, its pictures and
// their help files, and "Далее", which gives the window back.
#include "directory/articles/Articles.h"
#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/ServerRequests.h"
#include "directory/TownTable.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"
#include "platform/HelpWindow.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PngBytes.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/banners/Banners.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/maptools/ToolPanel.h"
#include "ui/splash/EffectLabel.h"
#include "ui/splash/SplashArt.h"
#include "ui/splash/SplashForm.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QByteArray png(QColor colour)
{
    return pngBytes(260, 120, colour);
}

class Splash : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        previous = platform::setOpenUrlHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        platform::setOpenUrlHandler(previous);
        SampleWindowTest::TearDown();
    }

    QString name(int i) const { return region->cities[std::size_t(i)].name; }
    TTown& town(int i) { return *dm.World.Town(dm.World.FindTown(name(i))); }
    TSplash* splash(int i) { return qobject_cast<TSplash*>(town(i).Splash.data()); }
    QString infoDb(int i) const
    {
        return QDir(programs->path()).filePath(region->cities[std::size_t(i)].folder + QStringLiteral("/info.db"));
    }
    void exec(int i, const QString& sql, const platform::DbParams& params = {})
    {
        platform::DbConnection db;
        db.open(infoDb(i), platform::DbMode::ReadWrite);
        db.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS splash (File BLOB, id_main INTEGER);"));
        db.exec(sql, params);
    }

    platform::OpenUrlHandler previous;
    QList<QUrl> opened;
};

// Whether `image` shows colour, not only greys.
bool coloured(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > 0 && c.hsvSaturation() > 80)
                return true;
    return false;
}

TEST_F(Splash, ShowsTheCityWhileItLoadsAndNextGivesTheWindowBack)
{
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    TSplash* s = splash(1);
    ASSERT_TRUE(s);
    const sample::SampleCity& city = region->cities[1];
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_EQ(s->lCity->text(), town(1).Options->TownName);
    EXPECT_EQ(s->LVersion->text(), TownDataDate(city.year, city.month));
    EXPECT_EQ(s->lPhoneKode->text(), QStringLiteral("Телефонный код города: ") + town(1).Options->PhoneKode);
    EXPECT_FALSE(s->lPhoneKode->isHidden());
    EXPECT_FALSE(s->sLabelFX2->isHidden());
    EXPECT_TRUE(s->lPhoneS->text().startsWith(QStringLiteral("Справочная служба")));
    EXPECT_FALSE(s->lWWW->isHidden());
    EXPECT_FALSE(s->Label2->isHidden());
    EXPECT_EQ(s->lWWW->text(), town(1).Options->WWW);
    EXPECT_EQ(s->lEmail->text(), town(1).Options->Email);
    // The bar went through the map's percentages to the last step of opening.
    EXPECT_EQ(s->sProgressBar1->minimum(), -10);
    EXPECT_EQ(s->sProgressBar1->maximum(), 105);
    EXPECT_EQ(s->sProgressBar1->value(), 105);
    EXPECT_TRUE(s->sProgressBar1->isHidden());
    EXPECT_TRUE(s->sbNext->isEnabled());
    EXPECT_TRUE(s->Timer1->isActive());
    // The pulse lights "Далее" without faking the pointer over it.
    const bool lit = s->sbNext->font().bold();
    s->Timer1Timer();
    EXPECT_NE(s->sbNext->font().bold(), lit);
    EXPECT_FALSE(s->sbNext->testAttribute(Qt::WA_UnderMouse));
    // The city's tips show in the area below the pictures.
    EXPECT_GE(s->height(), 475);
    EXPECT_FALSE(s->pnlTips->isHidden());

    // The map's loading progress goes to the splash of the city of that map.
    ASSERT_TRUE(town(1).Map->OnProgress);
    town(1).Map->OnProgress(*town(1).Map, 37);
    EXPECT_EQ(s->sProgressBar1->value(), 37);

    s->lWWWClick();
    s->lEmailClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://") + town(1).Options->WWW));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[1].path(), town(1).Options->Email);

    QTest::keyClick(s, Qt::Key_Return);
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(town(1).Opened);
}

// Enter as the user types it reaches the window that has the keyboard: once
// loading is over that is the splash, whatever window had it before, and the
// key presses "Далее".
TEST_F(Splash, EnterReachesNextOnlyOnceLoadingIsOver)
{
    TTown& t = town(1);
    TSplash s(t, {}, nullptr, nullptr, window.get());
    QSignalSpy pressed(s.sbNext, &QPushButton::clicked);
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    EXPECT_FALSE(s.sbNext->isEnabled());
    QTest::keyClick(s.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(pressed.count(), 0);

    // Another window took the keyboard while the city loaded.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_NE(QApplication::activeWindow(), &s);
    s.LoadingDone();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    EXPECT_EQ(QApplication::activeWindow(), &s);
    EXPECT_EQ(QApplication::focusWidget(), s.sbNext);
    // The user types once the program waits for input: keys flushed by an
    // earlier search are behind.
    QEventLoop waiting;
    QTimer::singleShot(20, &waiting, &QEventLoop::quit);
    waiting.exec();
    QTest::keyClick(s.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(t.Opened);
}

// The server has newer data while the splash is up: the updater starts once
// the splash has gone and the main window has taken the keyboard, so that it
// neither covers the splash nor gets the keys typed to pass it.
TEST_F(Splash, TheUpdaterWaitsForTheSplashAndTheWindowTakesTheKeyboard)
{
    QStringList started;
    const UpdaterStarter previous = setUpdaterStarter([&](const QString&, const QStringList& arguments) {
        started << arguments.join(u' ');
        return true;
    });
    const auto restore = qScopeGuard([&] { setUpdaterStarter(previous); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    TSplash* s = splash(1);
    ASSERT_TRUE(s && s->isVisible());
    window->NewerDataOnServer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(started.isEmpty()) << "started over the splash";

    QTest::keyClick(s, Qt::Key_Return);
    ASSERT_FALSE(s->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(started, QStringList{QStringLiteral("--background")});

    // With no splash up it starts at once, once.
    window->NewerDataOnServer();
    EXPECT_EQ(started.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(started.size(), 2);
}

// While the splash is up nothing of the window answers a click, the banner,
// the panel pictures, the map scale and the drag bar included; once it has
// gone the same clicks do.
TEST_F(Splash, NothingOfTheWindowAnswersWhileItIsUp)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    TSplash* s = splash(1);
    ASSERT_TRUE(s && s->isVisible());
    ASSERT_FALSE(window->isEnabled());
    TBase& base = *town(1).Base;
    ASSERT_FALSE(base.Banners.empty());
    ASSERT_EQ(base.PanelAds.size(), 2u);
    TBanners& b = *window->Banners;
    TLineMashtab& scale = *town(1).ScaleBar;
    QWidget* track = scale.Piece(TLineMashtab::TrackPiece);
    QWidget* bar = window->Tools->sDragBar1;
    const auto clickAll = [&] {
        QTest::mousePress(b.BannerImage, Qt::RightButton);
        QTest::mouseClick(b.BannerImage, Qt::LeftButton);
        QTest::mouseClick(b.ImPanel, Qt::LeftButton);
        QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(track->width() / 2, track->height() - 2));
        const QPoint grab(10, 5), to = grab + QPoint(40, 30);
        QTest::mousePress(bar, Qt::LeftButton, {}, grab);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), bar->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    };
    const int banner = base.BannerIndex, thumb = scale.ThumbY();
    const QPoint panel = window->Tools->sToolPanel->pos();
    const QString listed = base.ResultCaption;
    clickAll();
    EXPECT_EQ(base.BannerIndex, banner);
    EXPECT_EQ(base.ResultCaption, listed);
    EXPECT_EQ(scale.ThumbY(), thumb);
    EXPECT_EQ(window->Tools->sToolPanel->pos(), panel);

    QTest::keyClick(s, Qt::Key_Return);
    ASSERT_TRUE(window->isEnabled());
    clickAll();
    EXPECT_NE(base.BannerIndex, banner);
    ASSERT_EQ(base.Results.size(), 1u);
    EXPECT_EQ(base.Results.front()->Main->Id, base.PanelAds[0].IdMain);
    EXPECT_NE(scale.ThumbY(), thumb);
    EXPECT_EQ(window->Tools->sToolPanel->pos(), panel + QPoint(40, 30));
}

// A city without tips: the tips area stays hidden when loading ends, the
// window ends above it. The logo is in colour on the disabled button, the
// headings cast shadows, and the window has the frame's rounded shape.
TEST_F(Splash, ACityWithoutTipsShowsTheLogoTheHeadingsAndTheShapedFrame)
{
    TTown& t = town(1);
    t.Tips.clear();
    TSplashTexts texts;
    texts.TownName = QStringLiteral("Кедровск");
    texts.DataDate = QStringLiteral("март 2026");
    TSplash s(t, texts, nullptr, nullptr, window.get());
    s.show();
    s.LoadingDone();
    EXPECT_TRUE(s.pnlTips->isHidden());
    EXPECT_EQ(s.height(), 453);

    ASSERT_FALSE(s.sAlphaImageList1.isEmpty());
    EXPECT_FALSE(s.sSpeedButton1->isEnabled());
    const QImage logo = s.sSpeedButton1->icon().pixmap(s.sSpeedButton1->iconSize(), QIcon::Disabled).toImage();
    EXPECT_TRUE(coloured(logo));
    EXPECT_TRUE(coloured(s.sSpeedButton1->grab().toImage()));

    for (TEffectLabel* heading : {s.LVersion, s.lCity}) {
        const QImage shadowed = heading->grab().toImage();
        heading->Shadow = Qt::transparent;
        EXPECT_NE(heading->grab().toImage(), shadowed) << heading->objectName().toStdString();
    }

    // The corners are the key colour of the frame and not part of the window;
    // its edges and inside are.
    const QRegion shape = s.mask();
    const QImage frame = DrawSplashFrame(s.size());
    const int w = s.width() - 1, h = s.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
        EXPECT_FALSE(shape.contains(corner));
        EXPECT_EQ(frame.pixel(corner), SplashKeyColour);
    }
    for (const QPoint inside : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w / 2, h), QPoint(w / 2, h / 2)}) {
        EXPECT_TRUE(shape.contains(inside));
        EXPECT_NE(frame.pixel(inside), SplashKeyColour);
    }
    EXPECT_EQ(shape.boundingRect(), s.rect());
}

// The publisher's contacts open as links: "http://" only in front of an
// address without it, nothing for one that is no web page, and a mail address
// without a blank after "mailto:".
TEST_F(Splash, ThePublishersContactsOpenAsLinks)
{
    TSplash s(town(1), {}, nullptr, nullptr, window.get());
    const struct {
        const char* www;
        const char* url; // empty: nothing opens
    } cases[] = {
        {"www.spravka-kedrovsk.ru", "http://www.spravka-kedrovsk.ru"},
        {"http://spravka.ru/gorod", "http://spravka.ru/gorod"},
        {"https://spravka.ru", "https://spravka.ru"},
        {"javascript:alert(1)", ""},
    };
    for (const auto& c : cases) {
        opened.clear();
        s.lWWW->setText(QString::fromLatin1(c.www));
        s.lWWWClick();
        if (*c.url)
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(c.url))}) << c.www;
        else
            EXPECT_TRUE(opened.isEmpty()) << c.www;
    }
    opened.clear();
    s.lEmail->setText(QStringLiteral("info@spravka.ru"));
    s.lEmailClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("mailto:info@spravka.ru"));
}

TEST_F(Splash, GoesWhenTheMainWindowCloses)
{
    window->show();
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    ASSERT_TRUE(splash(1));
    EXPECT_TRUE(splash(1)->isVisible());
    window->close();
    EXPECT_FALSE(splash(1)->isVisible());
}

TEST_F(Splash, OpeningTheCityAgainReplacesItsSplash)
{
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    QPointer<QWidget> first = town(1).Splash;
    passSplash(town(1));
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(splash(1));
    EXPECT_TRUE(splash(1)->isVisible());
    EXPECT_FALSE(window->isEnabled());
    passSplash(town(1));
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(Splash, WithoutPhoneCodeAndWithTips)
{
    exec(2, QStringLiteral("UPDATE Town SET PhoneKode = ''"));
    town(2).Tips = QStringList{QStringLiteral("Первый совет"), QStringLiteral("Второй совет")};
    ASSERT_TRUE(dm.World.LoadTown(name(2), false));
    TSplash* s = splash(2);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->lPhoneKode->isHidden());
    EXPECT_TRUE(s->sLabelFX2->isHidden());
    EXPECT_EQ(s->height(), 475);
    EXPECT_FALSE(s->pnlTips->isHidden());
    const QString tip = s->lbl_tiptext->text();
    EXPECT_TRUE(town(2).Tips.contains(tip));
    s->lbl_NextTipClick();
    EXPECT_NE(s->lbl_tiptext->text(), tip);
    EXPECT_TRUE(town(2).Tips.contains(s->lbl_tiptext->text()));
    passSplash(town(2));
}

// The city's tips come from its Tips table when the splash is made.
TEST_F(Splash, ShowsTheTipsOfTheCitysTable)
{
    ASSERT_TRUE(town(2).Tips.isEmpty());
    ASSERT_TRUE(dm.World.LoadTown(name(2), false));
    TSplash* s = splash(2);
    ASSERT_TRUE(s);
    ASSERT_FALSE(town(2).Tips.isEmpty());
    EXPECT_GE(s->height(), 475);
    EXPECT_TRUE(town(2).Tips.contains(s->lbl_tiptext->text()));
    passSplash(town(2));
}

// Whatever tip shows, it is whole, and so are the captions beside it.
TEST_F(Splash, TipsAndTheirCaptionsShowWhole)
{
    town(2).Tips = QStringList{
        QStringLiteral("Если вы обладатель \"слабого\" компьютера, вы можете ускорить работу программы включив в "
                       "настройках программы \"Мгновенный перелёт\" и отключив \"Сглаживание\" карты."),
        QStringLiteral("Короткий совет.")};
    ASSERT_TRUE(dm.World.LoadTown(name(2), false));
    TSplash* s = splash(2);
    ASSERT_TRUE(s);
    s->LoadingDone();
    const auto whole = [](const QLabel& l) {
        return l.wordWrap() ? l.heightForWidth(l.width()) <= l.height() : l.sizeHint().width() <= l.width();
    };
    for (const QString& tip : town(2).Tips) {
        s->lbl_tiptext->setText(tip);
        EXPECT_TRUE(whole(*s->lbl_tiptext)) << tip.toStdString();
    }
    EXPECT_TRUE(whole(*s->lbl_DidYouKnow));
    EXPECT_TRUE(whole(*s->lbl_NextTip));
    EXPECT_FALSE(s->lbl_tiptext->geometry().intersects(s->lbl_NextTip->geometry()));
    EXPECT_FALSE(s->lbl_tiptext->geometry().intersects(s->lbl_DidYouKnow->geometry()));
    EXPECT_TRUE(s->pnlTips->rect().contains(s->lbl_tiptext->geometry()));
    EXPECT_TRUE(s->rect().contains(s->pnlTips->geometry()));
    passSplash(town(2));
}

// A Town row without the publisher's telephones: no splash (entry 5), the
// result is false, yet the city opens, becomes current and the window is usable.
TEST_F(Splash, RowWithoutItsSplashTextsOpensWithoutSplash)
{
    exec(2, QStringLiteral("ALTER TABLE Town DROP COLUMN PhoneM"));
    ShowDiagnostics = true;
    MessageRecorder messages;
    EXPECT_FALSE(dm.World.LoadTown(name(2), false));
    ShowDiagnostics = false;
    EXPECT_EQ(messages.texts(), std::vector<QString>{ErrorMessages(5)});
    EXPECT_FALSE(town(2).Splash);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(dm.World.Current, town(2).Id);
    EXPECT_GT(town(2).Map->GetObjectCount(), 0);
}

// Two rows fill the top places; a picture's click writes its organisation's
// help file once and opens it.
TEST_F(Splash, PicturesInTableOrderOpenTheirHelpFiles)
{
    platform::DbConnection probe;
    probe.open(infoDb(0), platform::DbMode::Read);
    const int id = probe.query(QStringLiteral("SELECT min(Id) AS id FROM Main")).field(QStringLiteral("id")).asInt();
    probe.close();
    ASSERT_GT(id, 0);
    exec(0, QStringLiteral("DELETE FROM splash"));
    exec(0, QStringLiteral("INSERT INTO splash VALUES (?, ?), (?, 0)"), {png(Qt::red), id, png(Qt::blue)});
    exec(0, QStringLiteral("UPDATE Main SET File = 'help.chm', fileB = ? WHERE Id = ?"), {QByteArray("first"), id});

    ASSERT_TRUE(dm.World.LoadTown(name(0), true));
    TSplash* s = splash(0);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->HasPicture(0));
    EXPECT_TRUE(s->HasPicture(1));
    EXPECT_FALSE(s->HasPicture(2));
    EXPECT_FALSE(s->HasPicture(3));
    EXPECT_EQ(s->PictureId(0), id);
    EXPECT_EQ(s->PictureId(1), 0);

    s->BannerClick(1); // no organisation: nothing opens
    EXPECT_TRUE(opened.isEmpty());

    // A file left under the help file's name, not written by this session, is
    // replaced, never shown.
    const QString help = ArticleTempPath(town(0).Options->Town, id, QStringLiteral("help.chm"));
    {
        QFile planted(help);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
        planted.write("planted");
    }
    s->BannerClick(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(help));
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first"));
    file.close();
    EXPECT_EQ(town(0).Base->TempFiles, QStringList{help});

    // The second click opens the file the first one wrote.
    exec(0, QStringLiteral("UPDATE Main SET fileB = ? WHERE Id = ?"), {QByteArray("second"), id});
    s->BannerClick(0);
    ASSERT_EQ(opened.size(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first"));
    file.close();
    EXPECT_EQ(town(0).Base->TempFiles.size(), 1);
    QFile::remove(help);
    passSplash(town(0));
}

// Every picture of the sample's splash that names an organisation opens that
// organisation's article.
TEST_F(Splash, TheSamplePicturesOpenTheirArticles)
{
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    TSplash* s = splash(1);
    ASSERT_TRUE(s);
    int named = 0;
    for (int place = 0; place < 4; ++place) {
        EXPECT_TRUE(s->HasPicture(place)) << place;
        if (s->PictureId(place) < 1)
            continue;
        ++named;
        opened.clear();
        s->BannerClick(place);
        ASSERT_EQ(opened.size(), 1) << place;
        QFile file(opened[0].toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(4) == "ITSF") << place;
    }
    EXPECT_GE(named, 3);
    for (const QString& path : town(1).Base->TempFiles)
        QFile::remove(path);
    passSplash(town(1));
}

// Without a desktop viewer a picture's help shows in the program's own window:
// on top beside the splash, which stays on top until "Далее", so in front of
// it; an ordinary window again once the splash has gone.
TEST_F(Splash, APicturesHelpIsReadInFrontOfTheSplash)
{
    platform::setOpenUrlHandler([](const QUrl&) { return false; });
    window->show();
    ASSERT_TRUE(dm.World.LoadTown(name(1), false));
    TSplash* s = splash(1);
    ASSERT_TRUE(s);
    int place = 0;
    while (place < 4 && s->PictureId(place) < 1)
        ++place;
    ASSERT_LT(place, 4);
    s->BannerClick(place);
    platform::HelpWindow* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<platform::HelpWindow*>(w); h && h->isVisible())
            help = h;
    ASSERT_TRUE(help);
    const auto onTop = [](const QWidget& w) {
        return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && w.windowHandle()
               && w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    EXPECT_TRUE(onTop(*s));
    EXPECT_TRUE(onTop(*help));

    s->sbNext->click();
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(onTop(*help));
    help->close();
    for (const QString& path : town(1).Base->TempFiles)
        QFile::remove(path);
}

} // namespace
