#include "updater/ui/UpdateForm.h"

#include "platform/Dialogs.h"
#include "platform/InputGuard.h"
#include "platform/RichStyles.h"
#include "platform/TextUtil.h"
#include "platform/WindowSystem.h"
#include "updater/ui/SettingsDialog.h"
#include "updater/ui/UpdateStyles.h"
#include "updater/ui/UpdaterPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString InstallCaption = QStringLiteral("&Установить выбранные");

// How often a notification area that was not there at start is looked for.
constexpr int TrayWatchPollMs = 2000;

// How long a window that came by itself holds back what reaches it unmeant.
constexpr int InputHoldMs = 1000;

// Room for the frame and title bar a window manager puts around a window that
// has not been shown yet.
constexpr QSize FrameAllowance(10, 36);

QString countdownText(int seconds)
{
    const QString offered = QStringLiteral("На сервере доступны обновления для компонентов справочника. ");
    if (seconds <= 0)
        return offered + QStringLiteral("Загрузка начинается.");
    return offered + QStringLiteral("Загрузка начнется автоматически через ") + QString::number(seconds)
        + platform::pluralText(seconds, QStringLiteral(" секунду."), QStringLiteral(" секунды."),
                               QStringLiteral(" секунд."));
}

QLabel* styledLabel(const QString& text, int textStyle, int paraStyle, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    ApplyUpdateStyle(label, textStyle, paraStyle);
    return label;
}

} // namespace

Tupdateform::Tupdateform(TUpdater& Updater, bool TrayAvailable, QWidget* parent)
    : QWidget(parent), FUpdater(Updater), FTrayAvailable(TrayAvailable),
      FInputGuard(std::make_unique<platform::InputGuard>(*this, InputHoldMs))
{
    setObjectName(QStringLiteral("updateform"));
    setWindowTitle(QStringLiteral("Центр обновления"));
    setWindowIcon(TrayImage(0));
    // Nothing is held back until the window comes by itself.
    FInputGuard->setHolding(false);

    rvUpdate = new QScrollArea;
    rvUpdate->setObjectName(QStringLiteral("rvUpdate"));
    rvUpdate->setWidgetResizable(true);
    rvUpdate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard goes through the rows' boxes, which the list scrolls to.
    rvUpdate->setFocusPolicy(Qt::NoFocus);
    FList = new QWidget;
    FList->setAutoFillBackground(true);
    FList->setBackgroundRole(QPalette::Base);
    FListLayout = new QVBoxLayout(FList);
    FListLayout->setContentsMargins(6, 0, 6, 6);
    FListLayout->setSpacing(0);
    FListLayout->addStretch();
    rvUpdate->setWidget(FList);

    sLabel1 = new QLabel(QStringLiteral("Размер выбранных обновлений:"));
    slSumSize = new QLabel;
    QFont bold = slSumSize->font();
    bold.setBold(true);
    slSumSize->setFont(bold);
    sLabel1->hide();
    slSumSize->hide();
    FStatus = new QLabel;
    FStatus->setWordWrap(true);
    FStatus->hide();

    sbbCheck = new QPushButton(QStringLiteral("&Проверить обновление"));
    sBitBtn3 = new QPushButton(QStringLiteral("&Настройки"));
    sButton1 = new QPushButton(QStringLiteral("Стоп"));
    sButton1->hide();
    sbInstall = new QPushButton(InstallCaption);
    sbInstall->setIcon(MenuImage(MenuImageIndex(FUpdater.Options.ProgramName)));
    sbInstall->setEnabled(false);
    // No default button: Return presses the button that has the focus, so it
    // installs only from the install button itself.
    for (QPushButton* b : {sbbCheck, sBitBtn3, sButton1, sbInstall})
        b->setAutoDefault(true);
    connect(sbbCheck, &QPushButton::clicked, this, &Tupdateform::sbbCheckClick);
    connect(sBitBtn3, &QPushButton::clicked, this, &Tupdateform::sBitBtn3Click);
    connect(sButton1, &QPushButton::clicked, this, &Tupdateform::sButton1Click);
    connect(sbInstall, &QPushButton::clicked, this, &Tupdateform::sbInstallClick);

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(sLabel1);
    sizes->addWidget(slSumSize);
    sizes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbbCheck);
    buttons->addWidget(sBitBtn3);
    buttons->addStretch();
    buttons->addWidget(sButton1);
    buttons->addWidget(sbInstall);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rvUpdate, 1);
    layout->addWidget(FStatus);
    layout->addLayout(sizes);
    layout->addLayout(buttons);
    // A fixed single border, centred on the screen.
    setFixedSize(560, 420);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    TimerUpd = new QTimer(this);
    TimerUpd->setInterval(1000);
    connect(TimerUpd, &QTimer::timeout, this, &Tupdateform::TimerUpdTimer);
    FTrayWatch = new QTimer(this);
    connect(FTrayWatch, &QTimer::timeout, this, &Tupdateform::TrayWatchTimer);
    FTrayTimer = new QTimer(this);
    FTrayTimer->setInterval(300);
    connect(FTrayTimer, &QTimer::timeout, this, [this] {
        FTrayFrame = (FTrayFrame + 1) % TrayFrameCount;
        TrayIcon->setIcon(TrayImage(FTrayFrame));
    });

    TrayPopup = new QMenu(this);
    N1 = TrayPopup->addAction(QStringLiteral("Запустить ") + FUpdater.Options.ProgramName, this, &Tupdateform::N1Click);
    TrayPopup->addSeparator();
    N3 = TrayPopup->addAction(QStringLiteral("Показать центр обновления"), this, &Tupdateform::N3Click);
    N4 = TrayPopup->addAction(QStringLiteral("Закрыть центр обновления"), this, &Tupdateform::N4Click);
    TrayIcon = new QSystemTrayIcon(TrayImage(0), this);
    TrayIcon->setToolTip(windowTitle());
    TrayIcon->setContextMenu(TrayPopup);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            N3Click();
    });
    connect(TrayIcon, &QSystemTrayIcon::messageClicked, this, &Tupdateform::N3Click);

    fSettins = new TfSettins(this);
    // The main program may be running, a splash of it kept on top: what the user
    // is asked comes in front and takes no key typed for that program.
    ConfirmClose = [this](const QString& question) {
        return platform::confirmInFront(FUpdater.Options.ProgramName, question);
    };
    FUpdater.Options.Load();
}

Tupdateform::~Tupdateform() = default;

void Tupdateform::TrayWatchTimer()
{
    if (!TrayProbe || !TrayProbe())
        return;
    FTrayWatch->stop();
    FTrayAvailable = true;
    MoveToTray();
}

void Tupdateform::MoveToTray()
{
    TrayIcon->show();
    // Balloons say from now on what the line said.
    FStatus->hide();
    if (TimerUpd->isActive())
        ShowBalloon(UpdatesTitle(), countdownText(CountdownLength - CountdownTicks), false, 10);
    // Closing hides it from now on; a window the user is not working in goes at once.
    if (isVisible() && !isActiveWindow())
        hide();
}

void Tupdateform::Start()
{
    if (FTrayAvailable) {
        TrayIcon->show();
    } else {
        // At once: a desktop may have no notification area at all. One that
        // comes later (a desktop's autostart starts it beside the updater) is
        // moved into.
        ShowWindow(StartedByUser);
        if (TrayProbe)
            FTrayWatch->start(TrayWatchPollMs);
    }
    // After the event loop runs, so that the icon is there before the first request.
    QTimer::singleShot(0, this, [this] {
        if (FUpdater.Options.AutoCheckUpdate)
            sbbCheckClick();
        else
            CreateDocUpdate(TDocType::Hints);
    });
}

void Tupdateform::ShowBalloon(const QString& Title, const QString& Text, bool Error, int Seconds)
{
    if (OnBalloon)
        OnBalloon({Title, Text, Error, Seconds});
    if (FTrayAvailable)
        TrayIcon->showMessage(Title, Text, Error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                              Seconds * 1000);
    else if (Text.startsWith(Title))
        ShowLine(Text);
    else
        ShowLine(Title + QStringLiteral(": ") + Text);
}

void Tupdateform::ShowLine(const QString& Text)
{
    if (FTrayAvailable)
        return;
    FStatus->setText(Text);
    FStatus->show();
}

void Tupdateform::ShowWindow(bool Asked)
{
    // A window that came by itself may still meet the pointer (a window manager
    // may place it so, or raise it under a pointer at rest) or get the keyboard
    // unasked; one the user asked for is theirs from the start.
    FInputGuard->setHolding(!Asked);
    // Beside the main program the window stands over it, whose windows may come
    // later, while something is to happen by itself (the first check, a countdown).
    const bool besideMain = FUpdater.MainProgramRunning();
    platform::setStaysOnTop(*this, besideMain && (!FChecked || TimerUpd->isActive()));
    setAttribute(Qt::WA_ShowWithoutActivating, !Asked);
    if (!Asked && !isVisible())
        PlaceAside();
    showNormal();
    raise();
    if (Asked)
        activateWindow();
}

void Tupdateform::PlaceAside()
{
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is known once the window has been shown.
    QSize frame = frameGeometry().size();
    if (frame == size() && platform::windowManagerRunning())
        frame += FrameAllowance;
    move(platform::cornerAside(screen->availableGeometry(), frame, pointer, platform::keyboardWindowFrame()));
}

void Tupdateform::FocusFirstRow()
{
    // A new list is where the keyboard goes next, unless the user took it to
    // another button. Tab goes on from the last row to the buttons: the rows are
    // made after them.
    if (focusWidget() && focusWidget() != sbbCheck)
        return;
    for (QCheckBox* box : FList->findChildren<QCheckBox*>())
        if (box->isEnabled()) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    sbbCheck->setFocus(Qt::OtherFocusReason);
}

void Tupdateform::SetTrayAnimation(bool On)
{
    if (On) {
        FTrayTimer->start();
        return;
    }
    FTrayTimer->stop();
    FTrayFrame = 0;
    TrayIcon->setIcon(TrayImage(0));
}

void Tupdateform::StopCountdown()
{
    // The window no longer says that the install starts by itself.
    if (TimerUpd->isActive() && !FTrayAvailable)
        FStatus->hide();
    TimerUpd->stop();
    // Its neighbour keeps the focus: the next in line would be the install button.
    if (sButton1->hasFocus())
        sBitBtn3->setFocus(Qt::OtherFocusReason);
    sButton1->hide();
    sbInstall->setText(InstallCaption);
}

QString Tupdateform::UpdatesTitle() const
{
    return QStringLiteral("Доступны обновления для ") + FUpdater.Options.ProgramName;
}

void Tupdateform::sbbCheckClick()
{
    if (FUpdater.Busy)
        return;
    // A countdown of an earlier check never outlives a new one, nor does what
    // the line said of it; beside a notification area balloons say the rest.
    StopCountdown();
    if (FTrayAvailable)
        FStatus->hide();
    SetTrayAnimation(true);
    const auto stopAnimation = qScopeGuard([this] {
        FChecked = true;
        SetTrayAnimation(false);
        // Nothing more happens by itself: the window may go under others again.
        if (!TimerUpd->isActive())
            platform::setStaysOnTop(*this, false);
    });
    const TCheckResult result = FUpdater.Check();
    if (result == TCheckResult::Busy)
        return;
    if (result == TCheckResult::Failed) {
        ShowBalloon(QStringLiteral("Ошибка"), ConnectionErrorText(), true, 10);
        CreateDocUpdate(TDocType::ConnectionError);
        ShowOffered(0);
        return;
    }
    const int rows = CreateDocUpdate(TDocType::Offers);
    ShowOffered(rows);
    if (rows == 0)
        return;
    const QString title = UpdatesTitle();
    // Nothing selected, nothing would be installed: no countdown, the choice is the user's.
    if (FUpdater.Options.UpdateMode == 0 && !Document.CheckedRows().empty()) {
        ShowBalloon(title, countdownText(CountdownLength), false, 10);
        CountdownTicks = 0;
        TimerUpd->start();
        sButton1->show();
    } else if (FUpdater.Options.UpdateMode <= 1) {
        // The window's line is no balloon to be clicked.
        ShowBalloon(title,
                    FTrayAvailable ? QStringLiteral("На сервере доступны обновления для компонентов справочника. "
                                                    "Нажмите на это сообщение, чтобы выбрать компоненты для обновления.")
                                   : QStringLiteral("На сервере доступны обновления для компонентов справочника. "
                                                    "Отметьте нужные и нажмите кнопку \"Установить выбранные\"."),
                    false, 10);
    }
}

void Tupdateform::ShowOffered(int Rows)
{
    UpdateInstallButton();
    if (Rows > 0) {
        ShowSelectedSize();
    } else {
        sLabel1->hide();
        slSumSize->hide();
    }
}

int Tupdateform::CreateDocUpdate(TDocType DocType)
{
    Document = BuildUpdateDocument(FUpdater, DocType);
    ShowDocument();
    return DocType == TDocType::Offers ? Document.RowCount() : 1;
}

void Tupdateform::ShowDocument()
{
    FProgressLabels.clear();
    while (FListLayout->count() > 1) {
        QLayoutItem* item = FListLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const TUpdateItem& item : Document.Items) {
        QWidget* w = nullptr;
        if (const auto* p = std::get_if<TUpdateParagraph>(&item))
            w = styledLabel(p->Text, p->TextStyle, p->ParaStyle);
        else
            w = MakeRow(std::get<TUpdateRow>(item));
        FListLayout->insertWidget(at++, w);
    }
    FocusFirstRow();
    // The list shows its end, as it did while the items were added.
    QTimer::singleShot(0, rvUpdate, [view = QPointer<QScrollArea>(rvUpdate)] {
        if (view)
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    });
}

QWidget* Tupdateform::MakeRow(const TUpdateRow& Row)
{
    const QString tag = Row.Ref.Tag();
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("table") + tag);
    // As high as its lines: the list's end takes the room left.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Window);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, platform::colorFromBgr(Row.Colour));
    frame->setPalette(palette);

    auto* first = new QVBoxLayout;
    first->setContentsMargins(4, 2, 0, 2);
    first->setSpacing(0);
    if (Row.BoxVisible) {
        auto* box = new QCheckBox(Row.Caption);
        box->setObjectName(QStringLiteral("check") + tag);
        box->setChecked(Row.Checked);
        box->setEnabled(Row.Enabled);
        connect(box, &QCheckBox::toggled, this, [this, ref = Row.Ref](bool on) { RowChecked(ref, on); });
        first->addWidget(box);
    } else {
        // The box of a mandatory item is not offered; its name still tells what comes.
        first->addWidget(new QLabel(Row.Caption));
    }
    QLabel* progress = styledLabel(Row.State, TUpdateStyle::Progress, TUpdateStyle::Left);
    progress->setObjectName(QStringLiteral("progress") + tag);
    FProgressLabels.emplace(tag, progress);
    first->addWidget(progress);
    first->addStretch();

    auto* second = new QVBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(0);
    for (const QString& line : Row.Details)
        second->addWidget(styledLabel(line, TUpdateStyle::Descr, TUpdateStyle::Right));
    if (Row.Mandatory)
        second->addWidget(styledLabel(QStringLiteral("Обязательное"), TUpdateStyle::DefaultUpdate, TUpdateStyle::Right));

    auto* cells = new QHBoxLayout(frame);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    cells->addLayout(first, 60);
    cells->addLayout(second, 40);
    return frame;
}

void Tupdateform::RowChecked(const TItemRef& Row, bool Checked)
{
    // An item listed twice is one choice: its other rows follow.
    for (TUpdateRow* row : Document.Rows(Row))
        row->Checked = Checked;
    for (QCheckBox* box : FList->findChildren<QCheckBox*>(QStringLiteral("check") + Row.Tag()))
        if (box->isChecked() != Checked) {
            const QSignalBlocker block(box);
            box->setChecked(Checked);
        }
    ShowSelectedSize();
    UpdateInstallButton();
    // With nothing selected the countdown would install nothing.
    if (TimerUpd->isActive() && Document.CheckedRows().empty())
        sButton1Click();
}

void Tupdateform::UpdateInstallButton()
{
    sbInstall->setEnabled(!FUpdater.Busy && !Document.CheckedRows().empty());
}

void Tupdateform::ShowSelectedSize()
{
    sLabel1->show();
    slSumSize->show();
    slSumSize->setText(FormatSize(GetSelectedSize()));
}

void Tupdateform::SetRowText(const TItemRef& Row, const QString& Text)
{
    for (TUpdateRow* row : Document.Rows(Row))
        row->State = Text;
    const auto [from, to] = FProgressLabels.equal_range(Row.Tag());
    for (auto it = from; it != to; ++it)
        if (it->second)
            it->second->setText(Text);
}

void Tupdateform::SetControlsEnabled(bool Enabled)
{
    rvUpdate->setEnabled(Enabled);
    sbbCheck->setEnabled(Enabled);
    if (Enabled)
        UpdateInstallButton();
    else
        sbInstall->setEnabled(false);
}

void Tupdateform::sbInstallClick()
{
    if (FUpdater.Busy)
        return;
    SetControlsEnabled(false);
    StopCountdown();
    platform::setStaysOnTop(*this, false);
    SetTrayAnimation(true);

    TInstallView view;
    view.SetRowText = [this](const TItemRef& row, const QString& text) { SetRowText(row, text); };
    view.ShowBalloon = [this](const QString& title, const QString& text, bool error, int seconds) {
        ShowBalloon(title, text, error, seconds);
    };
    // Modal and in front: the program is ended only after the user has seen and read it.
    view.AskClose = [](const QString& message) {
        platform::showMessageInFront(message, platform::MessageIcon::Information);
    };
    view.ShowError = [](const QString& message) {
        platform::showMessageInFront(QStringLiteral("Программа установки не запускается.\n") + message,
                                     platform::MessageIcon::Error);
    };
    view.EndProgram = [this] { FSelfEnd = true; };
    FUpdater.InstallSelected(Document.CheckedRows(), view);

    SetControlsEnabled(true);
    SetTrayAnimation(false);
    // Closing only now: the run's own event loops have all returned.
    if (FSelfEnd || FCloseWhenIdle) {
        FinalClose();
        return;
    }
    // What got installed is shown so and no longer offered.
    FUpdater.RefreshInstalled();
    ShowOffered(MarkInstalledRows(Document, FUpdater));
    ShowDocument();
}

void Tupdateform::TimerUpdTimer()
{
    ++CountdownTicks;
    const int left = CountdownLength - CountdownTicks;
    // The window's own line counts down with the button.
    ShowLine(UpdatesTitle() + QStringLiteral(": ") + countdownText(left));
    if (left > 0) {
        sbInstall->setText(InstallCaption + QStringLiteral(" (") + QString::number(left) + u')');
        return;
    }
    // At nought the install starts: no second waits under a caption of nothing.
    TimerUpd->stop();
    sbInstallClick();
}

void Tupdateform::sButton1Click()
{
    StopCountdown();
    // Said in the window the user stopped it from, beside a notification area too.
    FStatus->setText(UpdatesTitle() + QStringLiteral(": ") + CountdownStoppedText());
    FStatus->show();
    platform::setStaysOnTop(*this, false);
}

void Tupdateform::sBitBtn3Click()
{
    // Nothing installs while the settings are open, where the user may be
    // turning the automatic install off: the countdown stops as "Стоп" stops it.
    if (TimerUpd->isActive())
        sButton1Click();
    fSettins->Fill(FUpdater.Options);
    if (fSettins->exec() != QDialog::Accepted)
        return;
    fSettins->Apply(FUpdater.Options);
    // A session may end without telling: what was chosen is kept at once.
    FUpdater.Options.Save();
}

void Tupdateform::N1Click()
{
    // One main program: a running one comes forward instead of a second starting.
    const std::vector<pid_t> running = FUpdater.MainProgramProcesses();
    if (running.empty())
        FUpdater.StartMainProgram();
    else if (!platform::bringForward(running))
        ShowBalloon(FUpdater.Options.ProgramName,
                    QStringLiteral("Программа ") + FUpdater.Options.ProgramName + QStringLiteral(" уже запущена."), false,
                    5);
}

void Tupdateform::N3Click() { ShowWindow(true); }

void Tupdateform::N4Click() { RequestClose(true); }

void Tupdateform::RequestClose(bool Ask)
{
    // The session ends: a message box the run waits on must not keep it.
    for (QWidget* modal = QApplication::activeModalWidget(); !Ask && modal; modal = QApplication::activeModalWidget())
        if (!modal->close())
            break;
    if (FUpdater.Busy) {
        if (Ask
            && !ConfirmClose(QStringLiteral("В данный момент выполняется загрузка обновлений ")
                             + FUpdater.Options.ProgramName
                             + QStringLiteral(".\r\n Вы действительно желаете прервать загрузку?")))
            return;
        FCloseWhenIdle = true;
        FUpdater.StopRun();
        hide();
        return;
    }
    FinalClose();
}

void Tupdateform::FinalClose()
{
    FMinimizeToTray = false;
    FClosing = true;
    close();
    TrayIcon->hide();
    FUpdater.Options.Save();
    QCoreApplication::quit();
}

void Tupdateform::Activate(bool Asked)
{
    // Asked for by the user (the main program's "Обновить"): the window comes
    // forward, also from the tray, or the start would show nothing at all.
    if (Asked)
        ShowWindow(true);
    else if (isVisible())
        ShowWindow(false);
}

void Tupdateform::closeEvent(QCloseEvent* e)
{
    if (FClosing) {
        e->accept();
        return;
    }
    e->ignore();
    if (FTrayAvailable && FMinimizeToTray) {
        hide();
        TrayIcon->show();
        return;
    }
    RequestClose(true);
}

void Tupdateform::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Minimised to the tray, where there is one.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && FTrayAvailable && FMinimizeToTray)
        QTimer::singleShot(0, this, &QWidget::hide);
}

