#include "platform/Dialogs.h"
#include "platform/Xml.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/ui/SessionEnd.h"
#include "updater/ui/SettingsDialog.h"
#include "updater/ui/UpdateForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QGroupBox>
#include <QButtonGroup>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMessageBox>
#include <QTest>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

class UpdateFormTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        layOutInstallation();
        previousSink = platform::setMessageSink([this](const QString& text, platform::MessageIcon) { messages << text; });
        serveList({tver, novgorod, pskov}, {mirvtl});
        for (const TownItem& t : {tver, novgorod, pskov})
            servePackage(t.filename, signedTown(t));
        servePackage(mirvtl.filename, signedProg(mirvtl));
    }
    void TearDown() override
    {
        platform::setMessageSink(previousSink);
        UpdaterFixture::TearDown();
    }
    // The stand-in main program runs from `main`, started once.
    static bool startMainProgram(const QString& main)
    {
        return installStandInProgram(QStringLiteral(MIRVTL_STAND_IN_PROGRAM), main) && platform::startProgram(main, {}) &&
               waitUntil([&] { return standInLog(main).size() == 1; });
    }
    // Calls `act` with the first message box that comes up while `watch` runs.
    static void onFirstMessageBox(QTimer& watch, std::function<void(QMessageBox*)> act)
    {
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&watch, act = std::move(act)] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                watch.stop();
                act(box);
            }
        });
        watch.start();
    }
    // The window as the program makes it, with the tray the test asks for.
    std::unique_ptr<Tupdateform> makeForm(bool tray = true)
    {
        auto form = std::make_unique<Tupdateform>(updater, tray);
        updater.Options.ProxyMode = 0; // the options were just loaded
        form->OnBalloon = [this](const Tupdateform::TBalloon& b) {
            balloons << QStringLiteral("%1|%2|%3").arg(b.Title, b.Text, b.Error ? "error" : "info");
        };
        return form;
    }
    static QCheckBox* box(Tupdateform& f, const QString& tag) { return f.findChild<QCheckBox*>("check" + tag); }
    // A click on the box itself: the row's box spans the whole cell.
    static void click(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
    static QString progress(Tupdateform& f, const QString& tag)
    {
        const auto* l = f.findChild<QLabel*>("progress" + tag);
        return l ? l->text() : QStringLiteral("<none>");
    }
    QStringList listedNames() const
    {
        QStringList out;
        for (const QString& line : QString::fromUtf8([&] {
                 QFile f(path(QStringLiteral("installer.list")));
                 return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
             }()).split(u'\n'))
            if (line.contains(QStringLiteral("<package")))
                out << line.section(u'"', 3, 3);
        return out;
    }

    QStringList balloons, messages;
    platform::MessageSink previousSink;
    const TownItem tver{12, QStringLiteral("Тверь"), {2010, 6, 1, 0, 0}, QStringLiteral("town12.rar")};
    const TownItem novgorod{40, QStringLiteral("Новгород"), {2011, 2, 1, 0, 0}, QStringLiteral("town40.rar"), true};
    const TownItem pskov{41, QStringLiteral("Псков"), {2011, 3, 1, 0, 0}, QStringLiteral("town41.rar")};
    const ProgItem mirvtl{3, QStringLiteral("mirvtl.exe"), {1, 0, 0, 2}, QStringLiteral("mirvtl-1.0.0.2.rar")};
};

TEST_F(UpdateFormTest, AnAutomaticCheckCountsDownAndInstallsTheCheckedRows)
{
    auto form = makeForm();
    form->show();
    form->sbbCheckClick();

    // Updates are checked; the mandatory new city has no box; the other new city is left out.
    ASSERT_TRUE(box(*form, "town12"));
    EXPECT_TRUE(box(*form, "town12")->isChecked());
    EXPECT_TRUE(box(*form, "prog3")->isChecked());
    EXPECT_FALSE(box(*form, "town40"));
    EXPECT_FALSE(box(*form, "town41")->isChecked());
    EXPECT_TRUE(form->sbInstall->isEnabled());
    EXPECT_TRUE(form->slSumSize->isVisible());
    EXPECT_EQ(form->slSumSize->text(), FormatSize(1012 + 2048 + 1040));
    EXPECT_EQ(balloons, QStringList{QStringLiteral("Доступны обновления для Мирв-ТЛ|На сервере доступны обновления для "
                                                   "компонентов справочника. Загрузка начнется автоматически через "
                                                   "20 секунд.|info")});

    // Ticking the new city adds its size at once.
    click(box(*form, "town41"));
    EXPECT_EQ(form->slSumSize->text(), FormatSize(1012 + 2048 + 1040 + 1041));

    // The countdown: captions 19 down to 1, then the install run as it reaches nought,
    // twenty seconds after it began.
    EXPECT_TRUE(form->TimerUpd->isActive());
    EXPECT_TRUE(form->sButton1->isVisible());
    QStringList captions;
    for (int i = 0; i < 19; ++i) {
        form->TimerUpdTimer();
        captions << form->sbInstall->text();
    }
    EXPECT_EQ(captions.first(), QStringLiteral("&Установить выбранные (19)"));
    EXPECT_EQ(captions.last(), QStringLiteral("&Установить выбранные (1)"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.list"))));
    form->TimerUpdTimer();

    EXPECT_EQ(listedNames(), (QStringList{"Тверь", "Новгород", "Псков", "Компонент 3"}));
    // The stand-in installer installs nothing: the row stays offered and says so.
    EXPECT_EQ(progress(*form, "town12"), QStringLiteral("Ошибка при установке"));
    EXPECT_EQ(balloons.last(), QStringLiteral("Мирв-ТЛ успешно обновлено|Загружено и установлено обновлений: 4|info"));
    EXPECT_EQ(form->sbInstall->text(), QStringLiteral("&Установить выбранные"));
    EXPECT_FALSE(form->TimerUpd->isActive());
    EXPECT_FALSE(form->sButton1->isVisible());
    EXPECT_TRUE(form->sbInstall->isEnabled());
    EXPECT_TRUE(form->sbbCheck->isEnabled());
    EXPECT_FALSE(updater.Busy);
}

TEST_F(UpdateFormTest, TheCloseQuestionStandsInFrontAndAKeyTypedBeforeDoesNotAnswerIt)
{
    // The main program runs, and the user is typing in it as the question comes.
    const QString main = path(QStringLiteral("mirvtl"));
    ASSERT_TRUE(startMainProgram(main));
    platform::setMessageSink({});
    auto form = makeForm();
    form->sbbCheckClick();

    bool onTop = false, openAfterEarlyEnter = false;
    QTimer watch;
    onFirstMessageBox(watch, [&](QMessageBox* box) {
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QCoreApplication::postEvent(box->focusWidget() ? box->focusWidget() : box,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QTimer::singleShot(platform::FrontInputDelayMs / 2, box, [box, &openAfterEarlyEnter] {
            openAfterEarlyEnter = QApplication::activeModalWidget() == box;
            QTimer::singleShot(platform::FrontInputDelayMs, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
        });
        // Never left waiting, whatever happens to the keys.
        QTimer::singleShot(10000, box, [box] { box->done(QMessageBox::Ok); });
    });
    form->sbInstallClick();
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(openAfterEarlyEnter) << "the Enter typed for the other program answered the question";
    EXPECT_EQ(listedNames(), (QStringList{"Тверь", "Новгород", "Компонент 3"}));
    EXPECT_TRUE(waitUntil([&] { return standInLog(main).size() == 3; })) << "ended and started again";
}

TEST_F(UpdateFormTest, TheSessionEndingDuringTheCloseMessageInstallsNothing)
{
    const QString main = path(QStringLiteral("mirvtl"));
    ASSERT_TRUE(startMainProgram(main));
    platform::setMessageSink({});
    auto form = makeForm();
    const TSessionEnd sessionEnd([&form] { form->RequestClose(false); });
    form->show();
    form->sbbCheckClick();

    // SIGTERM (or the session manager) while the message that the program will be closed is up.
    bool asked = false;
    QTimer watch;
    onFirstMessageBox(watch, [&](QMessageBox* box) {
        asked = true;
        ::kill(::getpid(), SIGTERM);
        QTimer::singleShot(10000, box, [box] { box->done(QMessageBox::Ok); });
    });
    form->sbInstallClick();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(updater.Busy);
    QTest::qWait(500);
    EXPECT_EQ(standInLog(main).size(), 1)
        << "the main program was ended or started again: " << standInLog(main).join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.list")))) << "the installer ran";
}

TEST_F(UpdateFormTest, TheUserChoosesWhatToInstall)
{
    updater.Options.UpdateMode = 1;
    ASSERT_TRUE(updater.Options.Save());
    auto form = makeForm();
    form->show();
    form->sbbCheckClick();
    EXPECT_FALSE(form->TimerUpd->isActive());
    EXPECT_FALSE(form->sButton1->isVisible());
    EXPECT_TRUE(balloons.value(0).endsWith(QStringLiteral("Нажмите на это сообщение, чтобы выбрать компоненты для "
                                                          "обновления.|info")));

    click(box(*form, "town12"));
    click(box(*form, "prog3"));
    EXPECT_EQ(form->slSumSize->text(), FormatSize(1040));
    QTest::mouseClick(form->sbInstall, Qt::LeftButton);
    EXPECT_EQ(listedNames(), QStringList{"Новгород"});
    EXPECT_EQ(progress(*form, "town12"), QString());
}

TEST_F(UpdateFormTest, AfterAnInstallWhatWasInstalledIsShownSoAndNoLongerOffered)
{
    // An installer that puts the files of `staged` into the program folder.
    const auto installerCopies = [&](const std::function<void()>& stage) {
        QDir(path(QStringLiteral("staged"))).removeRecursively();
        stage();
        const QString installer = path(QStringLiteral("installer"));
        writeFile(installer, "#!/bin/sh\nd=$(dirname \"$0\")\ncp -R \"$d/staged/.\" \"$d/\"\n");
        QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const auto city = [&](const QString& sub, const QString& plain) {
        writeFile(path(QStringLiteral("staged/") + sub + QStringLiteral("/info.dat")),
                  "first line\r\n" + ScrambledCityInfoLine(plain) + "\r\n");
    };
    updater.Options.UpdateMode = 1;
    ASSERT_TRUE(updater.Options.Save());
    auto form = makeForm();
    form->show();
    form->sbbCheckClick();
    click(box(*form, "town41"));

    // The cities come, the main program's new version does not.
    installerCopies([&] {
        city(QStringLiteral("tver"), QStringLiteral("2010*6*Тверь*t*12*0*0"));
        city(QStringLiteral("novgorod"), QStringLiteral("2011*2*Новгород*n*40*0*0"));
        city(QStringLiteral("pskov"), QStringLiteral("2011*3*Псков*p*41*0*0"));
    });
    QTest::mouseClick(form->sbInstall, Qt::LeftButton);
    for (const char* tag : {"town12", "town40", "town41"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(progress(*form, tag), QStringLiteral("Установлено"));
    }
    EXPECT_FALSE(box(*form, "town12")->isChecked());
    EXPECT_FALSE(box(*form, "town12")->isEnabled());
    EXPECT_FALSE(box(*form, "town41")->isEnabled());
    EXPECT_EQ(progress(*form, "prog3"), QStringLiteral("Ошибка при установке"));
    EXPECT_TRUE(box(*form, "prog3")->isChecked());
    EXPECT_TRUE(form->sbInstall->isEnabled());
    EXPECT_EQ(form->slSumSize->text(), FormatSize(2048));

    // Once that too is installed, nothing is left to install.
    installerCopies([&] { writeFile(path(QStringLiteral("staged/mirvtl.version")), "1.0.0.2\n"); });
    QTest::mouseClick(form->sbInstall, Qt::LeftButton);
    EXPECT_EQ(server.requestCount("/files/" + tver.filename.toUtf8()), 1) << "offered again";
    EXPECT_EQ(progress(*form, "prog3"), QStringLiteral("Установлено"));
    EXPECT_EQ(progress(*form, "town12"), QStringLiteral("Установлено"));
    EXPECT_FALSE(form->sbInstall->isEnabled());
    EXPECT_FALSE(form->slSumSize->isVisible());
}

TEST_F(UpdateFormTest, AFailedCheckStopsTheCountdownOfTheCheckBefore)
{
    auto form = makeForm();
    form->sbbCheckClick();
    ASSERT_TRUE(form->TimerUpd->isActive());
    form->TimerUpdTimer();

    server.setRoute("/upd/update.php", LoopbackHttpServer::Route(500, "down"));
    form->sbbCheckClick();
    EXPECT_FALSE(form->TimerUpd->isActive());
    EXPECT_FALSE(form->sButton1->isVisible());
    EXPECT_EQ(form->sbInstall->text(), QStringLiteral("&Установить выбранные"));
    EXPECT_FALSE(form->sbInstall->isEnabled());
    EXPECT_FALSE(box(*form, "town12"));
    EXPECT_EQ(form->Document.RowCount(), 0);
    EXPECT_EQ(balloons.last(), QStringLiteral("Ошибка|") + ConnectionErrorText() + QStringLiteral("|error"));

    // Nothing offered: no countdown either.
    serveList({}, {});
    form->sbbCheckClick();
    EXPECT_FALSE(form->TimerUpd->isActive());
    EXPECT_FALSE(form->sbInstall->isEnabled());
    EXPECT_FALSE(form->slSumSize->isVisible());
}

TEST_F(UpdateFormTest, WithoutAutomaticChecksTheWindowStartsWithTheHints)
{
    updater.Options.AutoCheckUpdate = false;
    ASSERT_TRUE(updater.Options.Save());
    auto form = makeForm(false);
    form->Start();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible()) << "no notification area: the window stays open";
    EXPECT_EQ(form->Document.Items.size(), 2u);
    EXPECT_FALSE(form->sbInstall->isEnabled());
    EXPECT_EQ(server.requestCount("/upd/update.php"), 0);
}

TEST_F(UpdateFormTest, AWindowThatComesByItselfKeepsClearOfThePointerAndTheKeyboard)
{
    const QString main = path(QStringLiteral("mirvtl"));
    ASSERT_TRUE(startMainProgram(main));
    // The main program's window has the keyboard; the pointer rests where the
    // install button of a window in the middle of the screen would come.
    QWidget mainWindow;
    mainWindow.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QLineEdit typedInto(&mainWindow);
    typedInto.setGeometry(mainWindow.rect());
    int returns = 0;
    QObject::connect(&typedInto, &QLineEdit::returnPressed, [&returns] { ++returns; });
    mainWindow.show();
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    typedInto.setFocus();
    auto form = makeForm(false);
    form->layout()->activate();
    QCursor::setPos(form->sbInstall->mapToGlobal(form->sbInstall->rect().center()));
    const QByteArray package = "/files/" + tver.filename.toUtf8();
    // Started by the main program on its own, once its splash was passed with Return.
    form->StartedByUser = false;
    form->Start();
    ASSERT_TRUE(waitUntil([&] { return form->TimerUpd->isActive(); }));
    // The test steps the countdown itself.
    form->TimerUpd->setInterval(3600 * 1000);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "under the main program's windows";
    EXPECT_TRUE(form->testAttribute(Qt::WA_ShowWithoutActivating)) << "the keyboard stays with the main program";
    EXPECT_FALSE(form->frameGeometry().contains(QCursor::pos())) << "it came under the pointer";
    // The test's platform activates every window it shows, unlike a display.
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));

    // The user goes on clicking where the pointer rests and pressing Return, as
    // through the splash: the main program gets them all.
    for (const int ms : {500, 800}) {
        QTest::qWait(ms);
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        ASSERT_TRUE(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(QCursor::pos()));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_Return);
    }
    EXPECT_EQ(server.requestCount(package), 0) << "a click or Return meant for the main program installed";
    EXPECT_EQ(returns, 2) << "the Returns went elsewhere";
    EXPECT_TRUE(mainWindow.isActiveWindow());
    // Should a window manager give it the keyboard, Return presses only the
    // button with the focus, which is not the install button.
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(server.requestCount(package), 0) << "Return installed without the install button's focus";
    EXPECT_TRUE(form->TimerUpd->isActive());

    // The window's line says what the countdown does, in step with the button.
    const QString title = QStringLiteral("Доступны обновления для Мирв-ТЛ: ");
    const QString start = QStringLiteral("На сервере доступны обновления для компонентов справочника. Загрузка "
                                         "начнется автоматически через ");
    EXPECT_EQ(form->FStatus->text(), title + start + QStringLiteral("20 секунд."));
    QStringList lines;
    for (int i = 0; i < 19; ++i) {
        form->TimerUpdTimer();
        lines << form->FStatus->text().mid(title.size() + start.size());
    }
    EXPECT_EQ(lines.value(0), QStringLiteral("19 секунд."));
    EXPECT_EQ(lines.value(17), QStringLiteral("2 секунды."));
    EXPECT_EQ(lines.value(18), QStringLiteral("1 секунду."));
    EXPECT_EQ(form->sbInstall->text(), QStringLiteral("&Установить выбранные (1)"));
    // Stopped, it says so, and the window is one among the others again.
    form->sButton1->click();
    EXPECT_EQ(form->FStatus->text(), title + CountdownStoppedText());
    EXPECT_TRUE(form->FStatus->isVisible());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Brought forward again with nothing to happen by itself, it is raised, not kept above for good.
    for (const bool asked : {false, true}) {
        form->Activate(asked);
        EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << asked;
    }
    // Return on the install button installs.
    form->sbInstall->setFocus();
    QTest::keyClick(form->sbInstall, Qt::Key_Return);
    EXPECT_EQ(server.requestCount(package), 1);
}

TEST_F(UpdateFormTest, AWindowTheUserAskedForAnswersTheFirstClick)
{
    updater.Options.UpdateMode = 1;
    ASSERT_TRUE(updater.Options.Save());
    const QByteArray package = "/files/" + tver.filename.toUtf8();
    auto form = makeForm(false);
    // By hand, without a notification area: the window shows at once.
    form->Start();
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(waitUntil([&] { return form->sbInstall->isEnabled(); }));
    // Then from another copy (the main program's "Обновить") and from the tray's menu.
    const std::function<void()> ways[] = {[] {}, [&] { form->Activate(true); }, [&] { form->N3Click(); }};
    int installs = 0;
    for (const auto& show : ways) {
        SCOPED_TRACE(installs);
        if (installs > 0) {
            form->hide();
            show();
            EXPECT_TRUE(form->isVisible());
        }
        // A click on the install button 0.3 s after the window showed, the
        // pointer moved onto it.
        QTest::qWait(300);
        QTest::mouseMove(form->sbInstall);
        QTest::mouseClick(form->sbInstall, Qt::LeftButton);
        EXPECT_EQ(server.requestCount(package), ++installs);
    }
}

TEST_F(UpdateFormTest, TheKeyboardAloneGoesThroughTheRowsAndTheButtons)
{
    updater.Options.UpdateMode = 1;
    ASSERT_TRUE(updater.Options.Save());
    auto form = makeForm(false);
    form->Start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(waitUntil([&] { return box(*form, "town12") && box(*form, "town12")->isVisible(); }));
    const auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); };
    // The first row's box has the focus: Space unticks it, Return does nothing.
    ASSERT_EQ(QApplication::focusWidget(), box(*form, "town12"));
    key(Qt::Key_Space);
    EXPECT_FALSE(box(*form, "town12")->isChecked());
    key(Qt::Key_Return);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.list")))) << "Return on a row installed";
    // Tab goes through the rows in their order, then the buttons.
    QStringList stops;
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        stops << QApplication::focusWidget()->objectName() + u'|' +
                     qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text();
    }
    EXPECT_EQ(stops, (QStringList{"checkprog3|Компонент 3", "checktown41|Псков", "|&Проверить обновление",
                                  "|&Настройки", "|&Установить выбранные", "checktown12|Тверь"}));
    key(Qt::Key_Tab);
    key(Qt::Key_Space);
    EXPECT_FALSE(box(*form, "prog3")->isChecked());
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->sbInstall);
    key(Qt::Key_Return);
    EXPECT_EQ(listedNames(), (QStringList{"Новгород"}));
}

TEST_F(UpdateFormTest, StartedByTheUserBesideTheMainProgramTheWindowComesInFrontWithTheKeyboard)
{
    const QString main = path(QStringLiteral("mirvtl"));
    ASSERT_TRUE(startMainProgram(main));
    serveList({}, {});
    auto form = makeForm(false);
    form->Start();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(waitUntil([&] { return form->isActiveWindow(); }, 2000));
}

TEST_F(UpdateFormTest, WithoutATrayOrTheMainProgramTheWindowOpensAsAnyOther)
{
    auto form = makeForm(false);
    form->Start();
    ASSERT_TRUE(waitUntil([&] { return form->TimerUpd->isActive(); }));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(waitUntil([&] { return form->isActiveWindow(); }, 2000));
}

TEST_F(UpdateFormTest, TheSettingsDialogShowsAndKeepsTheOptions)
{
    updater.Options.ProxyMode = 2;
    updater.Options.UpdateMode = 5;
    updater.Options.ProxyPassword = QStringLiteral("секрет");
    ASSERT_TRUE(updater.Options.Save());
    auto form = makeForm();
    updater.Options.ProxyMode = 2; // as read from the file
    TfSettins& d = *form->fSettins;

    bool shown = false;
    QTimer::singleShot(0, &d, [&] {
        shown = true;
        EXPECT_TRUE(d.srbProxyAuto->isChecked()) << "mode 2 shows the system settings";
        EXPECT_EQ(d.FUpdateCheckAct->checkedId(), 0) << "an unknown mode shows the first choice";
        EXPECT_EQ(d.seProxyPass->text(), QStringLiteral("секрет"));
        EXPECT_EQ(d.seProxyPass->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.Buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        EXPECT_FALSE(d.seProxyServer->isEnabled());
        d.srbProxyManual->click();
        EXPECT_TRUE(d.seProxyServer->isEnabled());
        EXPECT_TRUE(d.scbProxyAuth->isEnabled());
        d.scbUpdateCheck->click();
        EXPECT_FALSE(d.srgUpdateCheckAct->isEnabled());
        d.seProxyServer->setText(QStringLiteral("proxy.local"));
        d.seProxyPort->setText(QStringLiteral("80a"));
        d.accept();
    });
    form->sBitBtn3Click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(updater.Options.ProxyMode, 3);
    EXPECT_EQ(updater.Options.ProxyPort, 8080);
    EXPECT_FALSE(updater.Options.AutoCheckUpdate);
    EXPECT_EQ(updater.Options.UpdateMode, 0);

    // Kept in the file at once; a Cancel changes nothing.
    TUpdaterOptions saved;
    saved.ProgramName = updater.Options.ProgramName;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.ProxyServer, QStringLiteral("proxy.local"));
    EXPECT_EQ(saved.ProxyPassword, QStringLiteral("секрет"));
    QTimer::singleShot(0, &d, [&] {
        d.srbProxyNo->setChecked(true);
        d.reject();
    });
    form->sBitBtn3Click();
    EXPECT_EQ(updater.Options.ProxyMode, 3);

    // Mode 2 turns into 1 on OK.
    updater.Options.ProxyMode = 2;
    QTimer::singleShot(0, &d, [&] { d.accept(); });
    form->sBitBtn3Click();
    EXPECT_EQ(updater.Options.ProxyMode, 1);
}

TEST_F(UpdateFormTest, TheSettingsDialogSaysThatAStoredPasswordCouldNotBeReadAndKeepsIt)
{
    updater.Options.ProxyMode = 3;
    updater.Options.ProxyPassword = QStringLiteral("секрет");
    ASSERT_TRUE(updater.Options.Save());
    const auto sealedPassword = [&] {
        const auto doc = platform::xml::Document::load(updater.Options.FileName());
        const platform::xml::Element* options = doc ? doc->root.child(u"Options") : nullptr;
        return options ? options->childText(u"ProxyPassword").value_or(QString()) : QString();
    };
    const QString sealed = sealedPassword();
    ASSERT_TRUE(sealed.startsWith(QStringLiteral("aes256gcm:")));
    // A key file others may read is not used: the password cannot be opened.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(updater.Options.KeyFile(), ownerOnly | QFile::ReadOther));
    updater.Options = TUpdaterOptions();
    updater.Options.ProgramName = QStringLiteral("Мирв-ТЛ");
    auto form = makeForm();
    TfSettins& d = *form->fSettins;

    QTimer::singleShot(0, &d, [&] {
        EXPECT_FALSE(d.slPasswordKept->isHidden());
        EXPECT_EQ(d.seProxyPass->text(), QString());
        d.accept();
    });
    form->sBitBtn3Click();
    EXPECT_EQ(sealedPassword(), sealed) << "kept as it was";

    // With the key mended, a new password takes its place, and the dialog no longer speaks of the old one.
    ASSERT_TRUE(QFile::setPermissions(updater.Options.KeyFile(), ownerOnly));
    QTimer::singleShot(0, &d, [&] {
        d.seProxyPass->setText(QStringLiteral("новый"));
        d.accept();
    });
    form->sBitBtn3Click();
    EXPECT_NE(sealedPassword(), sealed);
    QTimer::singleShot(0, &d, [&] {
        EXPECT_TRUE(d.slPasswordKept->isHidden());
        d.reject();
    });
    form->sBitBtn3Click();
}

TEST_F(UpdateFormTest, ClosingHidesToTheTrayAndTheMenuEndsTheProgram)
{
    auto form = makeForm();
    form->show();
    EXPECT_FALSE(form->close()) << "the close only hides the window";
    EXPECT_FALSE(form->isVisible());
    // The main program's own start (newer data on the server) leaves it in the tray.
    form->Activate(false);
    EXPECT_FALSE(form->isVisible());
    // Another start (the main program's "Обновить") brings the window out of the tray, active.
    form->Activate();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(waitUntil([&] { return form->isActiveWindow(); }, 2000));
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isVisible());
    form->N3->trigger();
    EXPECT_TRUE(form->isVisible());
    form->showMinimized();
    form->Activate();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->N1->text(), QStringLiteral("Запустить Мирв-ТЛ"));

    updater.Options.UpdateMode = 1;
    form->N4->trigger();
    EXPECT_FALSE(form->isVisible());
    TUpdaterOptions saved;
    saved.ProgramName = updater.Options.ProgramName;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.UpdateMode, 1) << "the options are saved as the window closes";
}

TEST_F(UpdateFormTest, ClosingDuringTheRunAsksThenStopsIt)
{
    LoopbackHttpServer::Route slow(200, signedTown(tver));
    slow.chunkSize = 512;
    slow.chunkDelayMs = 40;
    server.setRoute("/files/" + tver.filename.toUtf8(), slow);
    auto form = makeForm();
    form->show();
    form->sbbCheckClick();

    QStringList questions;
    bool answer = false;
    form->ConfirmClose = [&](const QString& q) {
        questions << q;
        return answer;
    };
    QTimer::singleShot(60, form.get(), [&] { form->N4Click(); });
    QTimer::singleShot(120, form.get(), [&] {
        answer = true;
        form->N4Click();
    });
    form->sbInstallClick();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], QStringLiteral("В данный момент выполняется загрузка обновлений Мирв-ТЛ.\r\n Вы "
                                           "действительно желаете прервать загрузку?"));
    // Stopped: the rows after it were not fetched and nothing went to the installer,
    // nor stays in the work folder.
    EXPECT_EQ(server.requestCount("/files/" + novgorod.filename.toUtf8()), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("installer.list"))));
    EXPECT_EQ(QDir(updater.PackageFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(updater.Busy);
}

TEST_F(UpdateFormTest, TheLineSaysWhenTheCountdownEndsAndWhenItWasStopped)
{
    auto form = makeForm(false);
    form->show();
    form->sbbCheckClick();
    const QString title = QStringLiteral("Доступны обновления для Мирв-ТЛ: ");
    for (int i = 0; i < 19; ++i)
        form->TimerUpdTimer();
    EXPECT_EQ(form->sbInstall->text(), QStringLiteral("&Установить выбранные (1)"));
    // At nought the install starts, and the line says so while it runs.
    QString during;
    QTimer::singleShot(0, form.get(), [&] { during = form->FStatus->text(); });
    form->TimerUpdTimer();
    EXPECT_EQ(during,
              title + QStringLiteral("На сервере доступны обновления для компонентов справочника. Загрузка начинается."));
    EXPECT_EQ(listedNames(), (QStringList{"Тверь", "Новгород", "Компонент 3"}));

    // A check that cannot reach the server says so once.
    server.setRoute("/upd/update.php", LoopbackHttpServer::Route(500, "down"));
    form->sbbCheckClick();
    EXPECT_EQ(form->FStatus->text(), ConnectionErrorText());
    serveList({tver, novgorod, pskov}, {mirvtl});

    // A countdown stopped says so until something else is to be said.
    form->sbbCheckClick();
    form->TimerUpdTimer();
    form->sButton1->click();
    EXPECT_TRUE(form->FStatus->isVisible());
    EXPECT_EQ(form->FStatus->text(), title + CountdownStoppedText());
    EXPECT_FALSE(form->TimerUpd->isActive());
    // Unchecking every row stops it as well: nothing would be installed.
    form->sbbCheckClick();
    ASSERT_TRUE(form->TimerUpd->isActive());
    click(box(*form, "town12"));
    click(box(*form, "prog3"));
    EXPECT_TRUE(form->TimerUpd->isActive()) << "the mandatory city is still selected";
    EXPECT_TRUE(form->sbInstall->isEnabled());
}

TEST_F(UpdateFormTest, AfterAnInstallTheInstalledRowsStandTogetherAndTheButtonNeedsASelection)
{
    updater.Options.UpdateMode = 1;
    ASSERT_TRUE(updater.Options.Save());
    // The installer brings the two cities it is given.
    const QString installer = path(QStringLiteral("installer"));
    writeFile(path(QStringLiteral("staged/tver/info.dat")),
              "first line\r\n" + ScrambledCityInfoLine(QStringLiteral("2010*6*Тверь*t*12*0*0")) + "\r\n");
    writeFile(path(QStringLiteral("staged/novgorod/info.dat")),
              "first line\r\n" + ScrambledCityInfoLine(QStringLiteral("2011*2*Новгород*n*40*0*0")) + "\r\n");
    writeFile(installer, "#!/bin/sh\nd=$(dirname \"$0\")\ncp -R \"$d/staged/.\" \"$d/\"\n");
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto form = makeForm();
    form->show();
    form->sbbCheckClick();
    click(box(*form, "prog3"));
    QTest::mouseClick(form->sbInstall, Qt::LeftButton);

    // The list: what is still offered in its sections, then what was installed.
    QStringList lines;
    for (const TUpdateItem& item : form->Document.Items) {
        if (const auto* p = std::get_if<TUpdateParagraph>(&item))
            lines << p->Text;
        else
            lines << std::get<TUpdateRow>(item).Caption + u'|' + std::get<TUpdateRow>(item).State;
    }
    EXPECT_EQ(lines, (QStringList{"Обновление компонентов программы:", "Компонент 3|",
                                  "Доступные на сервере для установки:", "Псков|", "Установлено:", "Тверь|Установлено",
                                  "Новгород|Установлено"}));
    EXPECT_EQ(progress(*form, "town40"), QStringLiteral("Установлено"));
    // Installed, the mandatory city is no longer said to be so.
    QStringList mandatoryRow;
    for (const QLabel* label : form->findChild<QFrame*>(QStringLiteral("tabletown40"))->findChildren<QLabel*>())
        mandatoryRow << label->text();
    EXPECT_FALSE(mandatoryRow.contains(QStringLiteral("Обязательное"))) << mandatoryRow.join(u'|').toStdString();
    EXPECT_EQ(progress(*form, "prog3"), QString());
    // Nothing is selected: nothing to install, and a size of nothing.
    EXPECT_FALSE(form->sbInstall->isEnabled());
    EXPECT_EQ(form->slSumSize->text(), FormatSize(0));
    click(box(*form, "town41"));
    EXPECT_TRUE(form->sbInstall->isEnabled());
    click(box(*form, "town41"));
    EXPECT_FALSE(form->sbInstall->isEnabled());
}

TEST_F(UpdateFormTest, OpeningTheSettingsStopsTheCountdown)
{
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray);
        auto form = makeForm(tray);
        form->show();
        form->sbbCheckClick();
        ASSERT_TRUE(form->TimerUpd->isActive());
        form->TimerUpdTimer();
        // The user opens the settings and leaves them open past the countdown's end.
        bool stoppedWhileOpen = false;
        QTimer::singleShot(0, form->fSettins, [&] {
            stoppedWhileOpen = !form->TimerUpd->isActive();
            QTimer::singleShot(form->TimerUpd->interval() + 300, form->fSettins, [&] { form->fSettins->reject(); });
        });
        form->CountdownLength = 2; // so that it would have ended meanwhile
        form->sBitBtn3Click();
        EXPECT_TRUE(stoppedWhileOpen);
        EXPECT_FALSE(form->TimerUpd->isActive());
        EXPECT_FALSE(form->sButton1->isVisible());
        EXPECT_EQ(form->sbInstall->text(), QStringLiteral("&Установить выбранные"));
        EXPECT_TRUE(form->FStatus->isVisible());
        EXPECT_EQ(form->FStatus->text(), QStringLiteral("Доступны обновления для Мирв-ТЛ: ") + CountdownStoppedText());
        // A new check says what it found, in a balloon beside a notification area.
        form->sbbCheckClick();
        EXPECT_EQ(form->FStatus->isVisible(), !tray);
        EXPECT_EQ(server.requestCount("/files/" + tver.filename.toUtf8()), 0) << "installed behind the settings";
    }
}

TEST_F(UpdateFormTest, TheTrayMenuStartsTheMainProgramOnlyWhenItDoesNotRun)
{
    const QString main = path(QStringLiteral("mirvtl"));
    ASSERT_TRUE(installStandInProgram(QStringLiteral(MIRVTL_STAND_IN_PROGRAM), main));
    auto form = makeForm();
    form->N1->trigger();
    ASSERT_TRUE(waitUntil([&] { return standInLog(main).size() == 1; }));
    // Running, it is brought forward (where the window system lets this
    // program reach its window), never started a second time.
    form->N1->trigger();
    QTest::qWait(300);
    EXPECT_EQ(standInLog(main).size(), 1) << standInLog(main).join(u' ').toStdString();
    EXPECT_EQ(balloons.value(0), QStringLiteral("Мирв-ТЛ|Программа Мирв-ТЛ уже запущена.|info"));
}

TEST_F(UpdateFormTest, ANotificationAreaThatComesLateIsUsed)
{
    bool tray = false;
    {
        // Started by hand before the desktop's tray: the window shows and checks
        // at once; the tray that comes takes the program, and the window the user
        // is in stays open until closed.
        auto form = makeForm(false);
        form->TrayProbe = [&] { return tray; };
        form->Start();
        EXPECT_TRUE(form->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_TRUE(waitUntil([&] { return server.requestCount("/upd/update.php") == 1; }));
        tray = true;
        ASSERT_TRUE(waitUntil([&] { return form->TrayInUse(); }, 5000));
        EXPECT_TRUE(form->TrayIcon->isVisible());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->close());
        EXPECT_FALSE(form->isVisible()) << "closed into the tray";
    }

    // One that comes while the user is in another window: the window goes into it.
    tray = false;
    auto form = makeForm(false);
    form->TrayProbe = [&] { return tray; };
    form->Start();
    ASSERT_TRUE(waitUntil([&] { return form->isVisible() && form->TimerUpd->isActive(); }));
    EXPECT_FALSE(form->TrayIcon->isVisible());
    EXPECT_TRUE(form->FStatus->isVisible());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    balloons.clear();
    tray = true;
    ASSERT_TRUE(waitUntil([&] { return form->TrayInUse(); }, 5000));
    EXPECT_TRUE(form->TrayIcon->isVisible());
    EXPECT_FALSE(form->isVisible());
    // The countdown goes on, told in a balloon.
    EXPECT_TRUE(form->TimerUpd->isActive());
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_TRUE(balloons[0].contains(QStringLiteral("Загрузка начнется автоматически через")));
    // Shown again and closed, it goes back into the tray.
    form->N3Click();
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isVisible());
}

} // namespace
