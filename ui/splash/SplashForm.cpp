#include "ui/splash/SplashForm.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/Startup.h"
#include "directory/Town.h"
#include "directory/articles/Articles.h"
#include "directory/splash/Tips.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/TextUtil.h"
#include "ui/cards/ResultCards.h"
#include "ui/splash/EffectLabel.h"
#include "ui/splash/SplashArt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

constexpr int kWidth = 561;
constexpr int kHeight = 475;
constexpr int kHeightWithoutTips = 453;
constexpr int kPictureWidth = 260;
constexpr int kPictureHeight = 120;
constexpr int kMaxTipLines = 5;

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QFrame* line(QWidget* parent, const char* name, const QRect& where)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(where);
    return f;
}

// A label that reacts to clicks like a link.
class TClickLabel : public QLabel {
public:
    TClickLabel(QWidget* parent, const char* name, std::function<void()> click)
        : QLabel(parent), FClick(std::move(click))
    {
        setObjectName(QString::fromLatin1(name));
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 192));
        setPalette(p);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && FClick)
            FClick();
    }

private:
    std::function<void()> FClick;
};

} // namespace

// One advertising picture in its frame: pressing moves it a pixel right and
// down, releasing moves it back, and a click opens its organisation's help file.
class TSplashPicture : public QLabel {
public:
    TSplashPicture(QWidget* frame, const char* name, std::function<void()> click)
        : QLabel(frame), FClick(std::move(click))
    {
        setObjectName(QString::fromLatin1(name));
        setGeometry(2, 2, kPictureWidth, kPictureHeight);
        setAlignment(Qt::AlignCenter);
    }
    int Tag = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && !FPressed) {
            FPressed = true;
            move(pos() + QPoint(1, 1));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !FPressed)
            return;
        FPressed = false;
        move(pos() - QPoint(1, 1));
        if (rect().contains(e->position().toPoint()) && FClick)
            FClick();
    }

private:
    std::function<void()> FClick;
    bool FPressed = false;
};

TSplash::TSplash(TTown& town, const TSplashTexts& texts, platform::DbDataset* pictures, platform::DbDataset* tips,
                 QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FTown(town),
      FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Splash"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // The logo, in colour although the button is disabled.
    const QSize logoSize(250, 50);
    {
        const QPixmap logo = DrawSplashLogo(ProgramName, logoSize);
        QIcon icon;
        icon.addPixmap(logo, QIcon::Normal);
        icon.addPixmap(logo, QIcon::Disabled);
        sAlphaImageList1 << icon;
    }
    sSpeedButton1 = new QToolButton(this);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setText(ProgramName);
    sSpeedButton1->setIcon(sAlphaImageList1.at(0));
    sSpeedButton1->setIconSize(logoSize);
    sSpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    sSpeedButton1->setEnabled(false);
    sSpeedButton1->setAutoRaise(true);
    sSpeedButton1->setGeometry(12, 10, logoSize.width(), logoSize.height());
    sLabelFX1 = line(this, "sLabelFX1", QRect(12, 62, 250, 3));

    const QFont effect(QStringLiteral("Arial"), 16, QFont::Normal, true);
    const auto effectLabel = [&](const char* name, int top) {
        auto* l = new TEffectLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(effect);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0x1F, 0x4E, 0x8C));
        l->setPalette(p);
        l->setGeometry(276, top, 272, 28);
        return l;
    };
    LVersion = effectLabel("LVersion", 8);
    lCity = effectLabel("lCity", 36);

    sLabelFX2 = line(this, "sLabelFX2", QRect(12, 72, 536, 3));
    lPhoneKode = label(this, "lPhoneKode");
    lPhoneKode->setGeometry(12, 78, 536, 16);

    const char* names[] = {"Start1", "Start2", "Start3", "Start4"};
    const QPoint places[] = {{12, 100}, {286, 100}, {12, 228}, {286, 228}};
    for (int i = 0; i < 4; ++i) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setGeometry(QRect(places[i], QSize(kPictureWidth + 4, kPictureHeight + 4)));
        Start[std::size_t(i)] = new TSplashPicture(frame, names[i], [this, i] { BannerClick(i); });
    }

    Label3 = label(this, "Label3", QStringLiteral("Тел."));
    Label3->setGeometry(12, 362, 30, 16);
    lPhoneS = label(this, "lPhoneS");
    lPhoneS->setGeometry(44, 362, 200, 16);
    lPhoneM = label(this, "lPhoneM");
    lPhoneM->setGeometry(44, 378, 200, 16);
    Label1 = label(this, "Label1", QStringLiteral("e-mail:"));
    Label1->setGeometry(286, 362, 60, 16);
    lEmail = new TClickLabel(this, "lEmail", [this] { lEmailClick(); });
    lEmail->setGeometry(348, 362, 200, 16);
    Label2 = label(this, "Label2", QStringLiteral("Наш сайт:"));
    Label2->setGeometry(286, 378, 60, 16);
    lWWW = new TClickLabel(this, "lWWW", [this] { lWWWClick(); });
    lWWW->setGeometry(348, 378, 200, 16);
    for (QLabel* l : {Label1, lEmail, Label2, lWWW})
        l->hide();

    sProgressBar1 = new QProgressBar(this);
    sProgressBar1->setObjectName(QStringLiteral("sProgressBar1"));
    sProgressBar1->setTextVisible(false);
    sProgressBar1->setGeometry(12, 414, 420, 18);
    sProgressBar1->hide();

    sbNext = new QPushButton(QStringLiteral("Далее  ") + QChar(0x25B8), this);
    sbNext->setObjectName(QStringLiteral("sbNext"));
    sbNext->setDefault(true);
    sbNext->setEnabled(false);
    sbNext->setGeometry(448, 408, 100, 30);
    connect(sbNext, &QPushButton::clicked, this, &TSplash::sbNextClick);

    pnlTips = new QFrame(this);
    pnlTips->setObjectName(QStringLiteral("pnlTips"));
    static_cast<QFrame*>(pnlTips)->setFrameShape(QFrame::StyledPanel);
    // Below the height of a splash without tips, so that it is cut off there
    // (placed by layoutTips).
    lbl_DidYouKnow = label(pnlTips, "lbl_DidYouKnow", QStringLiteral("Знаете ли вы..."));
    {
        QFont f = lbl_DidYouKnow->font();
        f.setBold(true);
        lbl_DidYouKnow->setFont(f);
    }
    lbl_tiptext = label(pnlTips, "lbl_tiptext");
    lbl_tiptext->setWordWrap(true);
    lbl_tiptext->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_NextTip = new TClickLabel(pnlTips, "lbl_NextTip", [this] { lbl_NextTipClick(); });
    lbl_NextTip->setText(QStringLiteral("Следующий совет.."));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TSplash::Timer1Timer);

    FormCreate(texts, pictures, tips);
    if (mainWindow)
        mainWindow->installEventFilter(this);
}

TSplash::~TSplash()
{
    releaseHelp();
}

void TSplash::FormCreate(const TSplashTexts& texts, platform::DbDataset* pictures, platform::DbDataset* tipsQuery)
{
    Timer1->stop();
    pnlTips->hide();
    LVersion->setText(texts.DataDate);
    lCity->setText(texts.TownName);
    const bool code = !texts.PhoneCode.isEmpty();
    if (code)
        lPhoneKode->setText(QStringLiteral("Телефонный код города: ") + texts.PhoneCode);
    lPhoneKode->setVisible(code);
    sLabelFX2->setVisible(code);

    lPhoneS->setText(texts.PhoneS);
    lPhoneM->setText(texts.PhoneM);
    lWWW->setText(texts.WWW);
    lEmail->setText(texts.Email);
    if (!texts.WWW.isEmpty()) {
        lWWW->show();
        Label2->show();
    }
    if (!texts.Email.isEmpty()) {
        lEmail->show();
        Label1->show();
    }

    // The table's rows in their order fill the places top left, top right,
    // bottom left, bottom right; a row that fails leaves its place empty.
    bool rows = false;
    if (pictures) {
        try {
            pictures->open();
            rows = true;
        } catch (const platform::DbError& e) {
            qCWarning(lcUi) << "the splash pictures cannot be read:" << e.what();
        }
    }
    for (TSplashPicture* picture : Start) {
        if (!rows || pictures->eof())
            break;
        try {
            const QByteArray file = pictures->field(QStringLiteral("File")).toBlob().value_or(QByteArray());
            const int id = pictures->field(QStringLiteral("id_main")).asInt();
            QPixmap pixmap;
            if (!file.isEmpty() && pixmap.loadFromData(file, "PNG"))
                picture->setPixmap(pixmap.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation));
            picture->Tag = id;
            picture->setCursor(id >= 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } catch (const platform::DbError& e) {
            qCWarning(lcUi) << "a splash picture cannot be read:" << e.what();
        }
        pictures->next();
    }

    if (tipsQuery) {
        try {
            LoadTips(FTown, *tipsQuery, ProgramName, texts.TownName);
        } catch (const platform::DbError& e) {
            qCWarning(lcUi) << "the tips cannot be read:" << e.what();
        }
    }
    const bool tips = !FTown.Tips.isEmpty();
    setFixedSize(kWidth, tips ? kHeightWithoutTips + layoutTips() + 2 : kHeightWithoutTips);
    shapeToFrame();
    if (tips)
        ShowRandomTip(FTown, *lbl_tiptext);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

int TSplash::layoutTips()
{
    // Both captions whole in the running system's fonts; the tip between them
    // wraps at word ends, and the area is as high as the longest of the city's tips.
    constexpr int margin = 4;
    constexpr int gap = 6;
    const int lineHeight = std::max(16, fontMetrics().height());
    const auto captionWidth = [](const QLabel* l) { return l->fontMetrics().horizontalAdvance(l->text()) + 2; };
    // Clear of the window's rounded lower corners.
    constexpr int inset = 9;
    const int areaWidth = kWidth - 2 * inset;
    const int known = captionWidth(lbl_DidYouKnow);
    const int next = captionWidth(lbl_NextTip);
    const int tipLeft = margin + known + gap;
    const int tipWidth = std::max(40, areaWidth - tipLeft - gap - next - margin);
    int tipHeight = lineHeight;
    const QString shown = lbl_tiptext->text();
    for (const QString& tip : FTown.Tips) {
        lbl_tiptext->setText(tip);
        tipHeight = std::max(tipHeight, lbl_tiptext->heightForWidth(tipWidth));
    }
    lbl_tiptext->setText(shown);
    // A tip of a damaged table does not stretch the window down the screen.
    tipHeight = std::min(tipHeight, kMaxTipLines * lineHeight);
    lbl_DidYouKnow->setGeometry(margin, 2, known, lineHeight);
    lbl_tiptext->setGeometry(tipLeft, 2, tipWidth, tipHeight);
    lbl_NextTip->setGeometry(areaWidth - margin - next, 2, next, lineHeight);
    const int height = std::max(kHeight - kHeightWithoutTips - 2, tipHeight + 4);
    pnlTips->setGeometry(inset, kHeightWithoutTips, areaWidth, height);
    return height;
}

void TSplash::shapeToFrame()
{
    // What the frame leaves in the key colour is not the window: the desktop
    // shows through the rounded corners.
    const QImage frame = DrawSplashFrame(size());
    FFrame = QPixmap::fromImage(frame);
    setMask(ShapeOutsideKeyColour(frame));
}

void TSplash::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, FFrame);
}

int TSplash::PictureId(int place) const
{
    return place >= 0 && place < 4 ? Start[std::size_t(place)]->Tag : 0;
}

bool TSplash::HasPicture(int place) const
{
    return place >= 0 && place < 4 && !Start[std::size_t(place)]->pixmap().isNull();
}

void TSplash::LoadingDone()
{
    sProgressBar1->hide();
    sbNext->setEnabled(true);
    Timer1->start();
    // The tips area is there only for a city with tips: without them the
    // window ends above it.
    if (!FTown.Tips.isEmpty()) {
        pnlTips->show();
        for (QWidget* w : {static_cast<QWidget*>(lbl_DidYouKnow), static_cast<QWidget*>(lbl_tiptext),
                           static_cast<QWidget*>(lbl_NextTip)})
            w->show();
    }
    // The keyboard goes to the splash itself: a window manager need not give
    // it to a borderless window, and without one nothing would.
    raise();
    activateWindow();
    sbNext->setFocus();
}

void TSplash::BannerClick(int place)
{
    const int id = PictureId(place);
    // The organisation is looked up in this city's own directory.
    if (id < 1 || !DataModule1 || DataModule1->InfoTown() != &FTown)
        return;
    // The splash stays on top until "Далее"; the help it opens is read in front of it.
    TArticleFiles files = TArticleFiles::Disk();
    files.Open = [this, open = files.Open](const QString& path, const QString& name) {
        const bool opened = open(path, name);
        if (opened)
            keepHelpInFront(path);
        return opened;
    };
    try {
        // Help read from a file that is not whole may be another's, or garbage.
        DataModule1->RequireWholeInfo();
        const QString title = OrganisationTitle(DataModule1->QAdr, id);
        OpenHelpFile(FTown, id, DataModule1->QAdr, files,
                     title.isEmpty() ? QStringLiteral("Справка") : QStringLiteral("Справка ") + platform::quotedName(title));
    } catch (const platform::DbError& e) {
        DataModule1->NoteInfoFailure(e);
        // Over the splash, which stays on top until "Далее".
        platform::showMessageInFront(QStringLiteral("Справка не открылась: ") +
                                         DatabaseFailureText(e, QStringLiteral("info.db")),
                                     platform::MessageIcon::Error);
    } catch (const platform::Error& e) {
        qCWarning(lcUi) << "the help file of organisation" << id << "cannot be opened:" << e.what();
    }
}

void TSplash::keepHelpInFront(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* help = qobject_cast<platform::HelpWindow*>(w);
        if (!help || !help->isVisible() || help->filePath() != file)
            continue;
        platform::setStaysOnTop(*help, true);
        help->raise();
        help->activateWindow();
        if (!FHelpInFront.contains(help))
            FHelpInFront.append(help);
    }
}

void TSplash::releaseHelp()
{
    for (const QPointer<QWidget>& help : std::exchange(FHelpInFront, {}))
        if (help)
            platform::setStaysOnTop(*help, false);
}

void TSplash::Timer1Timer()
{
    // Lit and dark in turn, as if the mouse came and went. The look is the
    // palette's and the font's, so the button's real hover state stays true.
    FLit = !FLit;
    QPalette p = palette();
    if (FLit)
        p.setColor(QPalette::Button, p.color(QPalette::Button).lighter(112));
    sbNext->setPalette(p);
    QFont f = sbNext->font();
    f.setBold(FLit);
    sbNext->setFont(f);
}

void TSplash::sbNextClick()
{
    FTown.Opened = true;
    if (FMainWindow)
        FMainWindow->setEnabled(true);
    close();
}

void TSplash::closeEvent(QCloseEvent* e)
{
    Timer1->stop();
    if (FMainWindow) {
        FMainWindow->setEnabled(true);
        // The keyboard goes to the main window: a window manager may give it
        // to any other window (the updater's, say), and without one nothing
        // would take it, leaving the keys to whatever lies under the mouse.
        if (FMainWindow->isVisible())
            FMainWindow->activateWindow();
    }
    QWidget::closeEvent(e);
    emit Closed();
}

void TSplash::hideEvent(QHideEvent* e)
{
    releaseHelp();
    QWidget::hideEvent(e);
}

bool TSplash::eventFilter(QObject* watched, QEvent* e)
{
    // The main window closed (by the user or on SIGTERM): the splash goes with
    // it, so that the program can end.
    if (watched == FMainWindow && e->type() == QEvent::Hide && !e->spontaneous())
        close();
    return QWidget::eventFilter(watched, e);
}

void TSplash::keyPressEvent(QKeyEvent* e)
{
    // Enter presses "Далее" wherever the focus is; a disabled button takes
    // no press, so before loading is over Enter does nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        sbNext->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TSplash::lbl_NextTipClick()
{
    if (!FTown.Tips.isEmpty())
        ShowRandomTip(FTown, *lbl_tiptext);
}

void TSplash::lWWWClick()
{
    // The publisher's page as a card's web link opens one.
    if (const QUrl url = WebSiteUrl(lWWW->text()); url.isValid())
        platform::openLink(url);
}

void TSplash::lEmailClick()
{
    if (const QUrl url = MailtoUrl(lEmail->text()); url.isValid())
        platform::openLink(url);
}

void ShowRandomTip(const TTown& town, QLabel& label)
{
    label.setTextFormat(Qt::PlainText);
    label.setText(RandomTip(town, label.text()));
}
