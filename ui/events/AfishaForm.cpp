/*
 * Runs the city events guide dialog. buildControls lays out the calendar, period buttons, type
 * tabs and the rich view, and wires each one to a handler; FormCreate then styles the document.
 * Execute queues FormShow for the first load. Each later choice of period goes through showPeriod,
 * which computes the period, reads the events into Afisha.Measures, rebuilds the document with
 * CreateDoc and pushes a snapshot onto AfishaHist; Back and Forward replay those snapshots through
 * Show. Every database access connects through LoadDB or GetCurrVersion, and errors reach the user
 * through tellOnce, whose flag each user action resets. TVProgramme uses the same connection and
 * update path without showing the window.
 */
#include "ui/events/AfishaForm.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/World.h"
#include "platform/DateUtil.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/RichView.h"
#include "platform/Shell.h"
#include "ui/events/AfishaDocument.h"
#include "ui/events/AfishaTypeTabs.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using platform::toDayNumber;

namespace {

constexpr std::uint32_t kBorderColor = 2433209;
constexpr int kLeftPanelWidth = 200;
const QString TvFailure = QStringLiteral("Телепрограмма не открылась: ");

// Makes a checkable, text-only button that stretches across the panel and joins the given group,
// so checking one period button unchecks the one checked before.
QToolButton* periodButton(QWidget* parent, const char* name, const QString& text, QButtonGroup* group)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(24);
    group->addButton(b);
    return b;
}

// autoDefault is off so that Enter in the dialog does not press this button; an empty hint leaves
// the button without a tooltip.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// buildControls must run before FormCreate, which reaches rvAfisha's model and viewport.
TfAfisha::TfAfisha(TWorld& world, QWidget* parent) : QDialog(parent), world_(world)
{
    setObjectName(QStringLiteral("fAfisha"));
    setWindowTitle(QStringLiteral("Афиша города"));
    buildControls();
    FormCreate();
}

TfAfisha::~TfAfisha() = default;

void TfAfisha::buildControls()
{
    resize(1000, 740);
    auto* root = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    sMonthCalendar1 = new QCalendarWidget(this);
    sMonthCalendar1->setObjectName(QStringLiteral("sMonthCalendar1"));
    sMonthCalendar1->setToolTip(QStringLiteral("Выберите день для просмотра мероприятий"));
    sMonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month and day names in Russian, the week from Monday, whatever the system's locale.
    sMonthCalendar1->setLocale(platform::russianLocale());
    sMonthCalendar1->setFirstDayOfWeek(Qt::Monday);
    sMonthCalendar1->setFixedWidth(kLeftPanelWidth + 20);
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    sMonthCalendar1->setWeekdayTextFormat(Qt::Saturday, weekend);
    sMonthCalendar1->setWeekdayTextFormat(Qt::Sunday, weekend);
    left->addWidget(sMonthCalendar1);
    sbToday = new QToolButton(this);
    sbToday->setObjectName(QStringLiteral("sbToday"));
    sbToday->setAutoRaise(true);
    left->addWidget(sbToday);

    auto* show = new QLabel(QStringLiteral("Показать события:"), this);
    left->addWidget(show);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    sSpeedButton6 = periodButton(this, "sSpeedButton6", QStringLiteral("Все"), group);
    sSpeedButton5 = periodButton(this, "sSpeedButton5", QStringLiteral("На Месяц"), group);
    sSpeedButton4 = periodButton(this, "sSpeedButton4", QStringLiteral("На Неделю"), group);
    sSpeedButton3 = periodButton(this, "sSpeedButton3", QStringLiteral("На Выходные"), group);
    sSpeedButton2 = periodButton(this, "sSpeedButton2", QStringLiteral("На Завтра"), group);
    // The caption begins with a Latin "C", as it always has.
    sSpeedButton1 = periodButton(this, "sSpeedButton1", QStringLiteral("На Cегодня"), group);
    for (QToolButton* b : {sSpeedButton6, sSpeedButton5, sSpeedButton4, sSpeedButton3, sSpeedButton2, sSpeedButton1})
        left->addWidget(b);
    sSpeedButton6->setChecked(true);
    left->addStretch(1);
    sBitBtn4 = button(this, "sBitBtn4", QStringLiteral("Проверить обновление Афиши"),
                      QStringLiteral("<b>Обновление</b><br>Проверить наличие более новой версии афиши на сервере"));
    sBitBtn1 = button(this, "sBitBtn1", QStringLiteral("&Закрыть"));
    left->addWidget(sBitBtn4);
    left->addWidget(sBitBtn1);
    root->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    auto* on = new QLabel(QStringLiteral("Афиша на:"), this);
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    QFont bold = lblDate->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblDate->setFont(bold);
    sBitBtn3 = button(this, "sBitBtn3", QStringLiteral("Назад"),
                      QStringLiteral("<b>Назад</b><br>История навигации по афише"));
    sBitBtn2 = button(this, "sBitBtn2", QStringLiteral("Вперед"),
                      QStringLiteral("<b>Вперед</b><br>История навигации по афише"));
    top->addWidget(on);
    top->addWidget(lblDate);
    top->addStretch(1);
    top->addWidget(sBitBtn3);
    top->addWidget(sBitBtn2);
    right->addLayout(top);
    sTabControl1 = new TAfishaTypeTabs(this);
    sTabControl1->setObjectName(QStringLiteral("sTabControl1"));
    right->addWidget(sTabControl1);
    rvAfisha = new platform::RichView(this);
    rvAfisha->setObjectName(QStringLiteral("rvAfisha"));
    right->addWidget(rvAfisha, 1);
    root->addLayout(right, 1);

    connect(sMonthCalendar1, &QCalendarWidget::clicked, this, &TfAfisha::sMonthCalendar1Click);
    // The today button takes the same Day path as a calendar click, with the date taken from Clock
    // so that a clock set from outside applies here too.
    connect(sbToday, &QToolButton::clicked, this, [this] { sMonthCalendar1Click(Clock().date()); });
    connect(sSpeedButton1, &QToolButton::clicked, this, &TfAfisha::sSpeedButton1Click);
    connect(sSpeedButton2, &QToolButton::clicked, this, &TfAfisha::sSpeedButton2Click);
    connect(sSpeedButton3, &QToolButton::clicked, this, &TfAfisha::sSpeedButton3Click);
    connect(sSpeedButton4, &QToolButton::clicked, this, &TfAfisha::sSpeedButton4Click);
    connect(sSpeedButton5, &QToolButton::clicked, this, &TfAfisha::sSpeedButton5Click);
    connect(sSpeedButton6, &QToolButton::clicked, this, &TfAfisha::sSpeedButton6Click);
    connect(sBitBtn4, &QPushButton::clicked, this, &TfAfisha::sBitBtn4Click);
    // Close accepts the dialog, and Execute returns that result.
    connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(sBitBtn3, &QPushButton::clicked, this, &TfAfisha::sBitBtn3Click);
    connect(sBitBtn2, &QPushButton::clicked, this, &TfAfisha::sBitBtn2Click);
    connect(sTabControl1, &TAfishaTypeTabs::currentChanged, this, &TfAfisha::sTabControl1Change);
    connect(rvAfisha, &platform::RichView::jump, this, &TfAfisha::rvAfishaJump);
}

void TfAfisha::FormCreate()
{
    // The style sheet is kept in RVStAfisha and shared with the view's model, which builds the
    // document from it.
    RVStAfisha = MakeRVStAfisha();
    rvAfisha->model().setStyles(RVStAfisha);
    QPalette p = rvAfisha->viewport()->palette();
    p.setColor(QPalette::Base, AfishaDocColor());
    rvAfisha->viewport()->setPalette(p);
    Afisha.BorderColor = platform::colorFromBgr(kBorderColor);
    // The cell colour is a default-constructed QColor, which is invalid.
    Afisha.CellColor = QColor();
    Afisha.BorderWidth = 3;
}

TTown* TfAfisha::town() const
{
    return world_.CurrentTown();
}

int TfAfisha::Execute()
{
    // showing_ stays true for the whole of exec; the scope guard clears it on every way out,
    // including an exception.
    showing_ = true;
    const auto done = qScopeGuard([this] { showing_ = false; });
    // The first load runs inside the window's own loop: the update dialog it
    // may show and the closing after a missing database need it.
    QTimer::singleShot(0, this, [this] {
        if (!FormShow())
            giveUp();
    });
    return exec();
}

void TfAfisha::giveUp()
{
    // On the TV programme path the dialog is hidden, so a failed load changes nothing here.
    if (isVisible())
        reject();
}

void TfAfisha::tellOnce(const QString& text)
{
    // The flag is reset at the start of each user action (FormShow, showPeriod, sBitBtn4Click,
    // TVProgramme), so each action shows at most one error.
    if (messageShown_)
        return;
    messageShown_ = true;
    platform::showMessage(text, platform::MessageIcon::Error);
}

bool TfAfisha::FormShow()
{
    messageShown_ = false;
    const TTown* city = town();
    const QString folder = city ? city->Folder : QString();
    // A missing town gives an empty folder, so moving between no town and a town also clears the
    // history.
    if (folder != shownCity_) {
        // The history belongs to the city it was made in.
        AfishaHist.Clear();
        shownCity_ = folder;
    }
    // The clock is read once so that the period, the label and the calendar all use the same
    // moment.
    const QDateTime now = Clock();
    const TAfishaPeriod period = AfishaPeriod(TAfishaPeriodKind::Showing, now);
    Afisha.PeriodStart = period.StoredStart;
    Afisha.PeriodEnd = period.StoredEnd;
    setCalendar(period.Calendar);
    lblDate->setText(AfishaPeriodLabel(period.LabelFrom, period.LabelTo));
    // setChecked does not emit clicked, so checking "Все" here starts no second load.
    sSpeedButton6->setChecked(true);

    if (const int version = GetCurrVersion(); version != -1)
        setVerAfs(version);
    // runUpdate closes Db before the update dialog appears; LoadFilms reconnects through LoadDB.
    if (const TModuleUpdateResult r = runUpdate(0); r.outcome == TModuleUpdateResult::Installed)
        setVerAfs(r.NewVersion);

    // Only a lost connection ends the showing. If the read fails while the connection stays open,
    // the window stays up with the events it already had.
    if (!LoadFilms(period.QueryStart, period.QueryEnd) && !Db.IsConnected())
        return false;
    LoadTypesMeasure();
    // Mode 0 is the event list. The Push that follows makes this first view the start of the
    // history.
    CreateDoc(0);
    Push();
    return true;
}

bool TfAfisha::LoadDB(const QString& failure)
{
    const TTown* city = town();
    try {
        // With no current town the throw lands in the catch below, which shows the reinstall
        // message.
        if (!city)
            throw platform::DbError(0, QStringLiteral("no current city"));
        // Nothing is listed from a file that is not whole: a short guide says nothing.
        if (const QString file = TAfishaDb::DatabasePath(city->Folder); DataModule1 && platform::isRegularFile(file)) {
            const TDbVerdict verdict = DataModule1->Checks.Verdict(file);
            // A stopped verdict returns false with no message.
            if (verdict.Verdict == TDbVerdict::Kind::Stopped)
                return false;
            if (!verdict.Whole()) {
                // The connection is closed so that no later query reads the damaged file. The
                // message joins the caller's prefix and the verdict's own words.
                Db.Close();
                tellOnce(failure + verdict.Words(QStringLiteral("afisha.db")));
                return false;
            }
        }
        // When the file is not a regular file the checks are skipped and Connect is tried anyway;
        // if it throws, the user gets the reinstall message. Without DataModule1 the password is
        // empty.
        Db.Connect(city->Folder, DataModule1 ? DataModule1->DatabasePassword : QString());
        return true;
    } catch (const platform::DbError& e) {
        qCWarning(lcUi) << "the events guide cannot be opened:" << e.what();
        tellOnce(QStringLiteral("Не обнаружена база данных Афиши. Переустановите программу."));
        return false;
    }
}

bool TfAfisha::LoadFilms(double periodStart, double periodEnd)
{
    // Outside a showing giveUp does nothing, so TV callers just get false.
    if (!LoadDB()) {
        giveUp();
        return false;
    }
    try {
        // The list is assigned only after the read returns, so a throw leaves Afisha.Measures as
        // it was.
        Afisha.Measures = Db.LoadFilms(periodStart, periodEnd, Locale);
        return true;
    } catch (const platform::DbError& e) {
        noteFailure(e);
        tellOnce(QStringLiteral("Афиша не читается: ") + DatabaseFailureText(e, QStringLiteral("afisha.db")));
        return false;
    }
}

void TfAfisha::LoadTypesMeasure()
{
    // Db.LoadTypes receives report for the failures it handles itself. A failure it throws leaves
    // a single "Все" tab.
    const auto report = [this](const platform::DbError& e) {
        noteFailure(e);
        tellOnce(QStringLiteral("Афиша не читается: ") + DatabaseFailureText(e, QStringLiteral("afisha.db")));
    };
    try {
        Afisha.Types = Db.LoadTypes(report);
    } catch (const platform::DbError& e) {
        report(e);
        Afisha.Types = {{kAllTypesId, QStringLiteral("Все"), true}};
    }
    std::vector<std::pair<QString, int>> tabs;
    // Only shown types become tabs; each tab carries its type id, which sTabControl1Change reads
    // back from the tab's index.
    for (const TTypeMeasure& t : Afisha.Types)
        if (t.Shown)
            tabs.emplace_back(t.name, t.id);
    sTabControl1->setTabs(tabs);
}

// -1 means there is no version to record, and callers then leave VerAfs alone.
int TfAfisha::GetCurrVersion()
{
    const TTown* city = town();
    if (!city)
        return -1;
    // A guide that is not whole has no version to trust: any update is newer.
    if (const QString file = TAfishaDb::DatabasePath(city->Folder);
        DataModule1 && platform::isRegularFile(file) && !DataModule1->Checks.Verdict(file).Whole()) {
        Db.Close();
        return -1;
    }
    // Connects when the connection is closed or belongs to another city's folder. A failed connect
    // gives -1 and no message.
    if (!Db.IsConnected() || Db.CityFolder() != city->Folder) {
        try {
            Db.Connect(city->Folder, DataModule1 ? DataModule1->DatabasePassword : QString());
        } catch (const platform::DbError&) {
            return -1;
        }
    }
    return Db.CurrentVersion();
}

void TfAfisha::ShowTV()
{
    // Each of the three failures below (a thrown error, an empty programme, a failed write)
    // produces one message, prefixed with TvFailure.
    QByteArray programme;
    try {
        programme = Db.TvProgramme();
    } catch (const platform::DbError& e) {
        noteFailure(e);
        tellOnce(TvFailure + DatabaseFailureText(e, QStringLiteral("afisha.db")));
        return;
    }
    if (programme.isEmpty()) {
        tellOnce(TvFailure + QStringLiteral("в файле afisha.db её нет."));
        return;
    }
    // An empty path means the programme could not be written.
    const QString path = WriteTvProgramme(programme);
    if (path.isEmpty()) {
        tellOnce(TvFailure + QStringLiteral("её не удалось записать во временную папку."));
        return;
    }
    platform::openDocument(path, QStringLiteral("Телепрограмма"));
}

void TfAfisha::noteFailure(const platform::DbError& e)
{
    // Records the failure only when there is a connection and DataModule1 exists, using the path
    // of the open file.
    if (DataModule1 && Db.IsConnected())
        DataModule1->Checks.NoteFailure(Db.ADOAfishaConnect.path(), e);
}

void TfAfisha::CreateDoc(int mode)
{
    TAfishaDocContext context;
    // floor drops the fraction of the day number, so, for example, 45000.75 becomes 45000.
    context.Today = std::floor(toDayNumber(Clock()));
    context.Calendar = sMonthCalendar1->selectedDate();
    context.Background = background();
    context.Locale = Locale;
    // The mode is stored in Afisha so that the Push after this call records it.
    Afisha.Mode = quint8(mode);
    BuildAfishaDocument(rvAfisha->model(), Afisha, mode, context);
    rvAfisha->format(platform::RichView::Scroll::Top);
}

void TfAfisha::ShowFilmInfo(int id)
{
    // The choice is marked inside Measures itself, where Push picks it up with ChosenMeasure.
    ChooseMeasure(Afisha.Measures, id);
    CreateDoc(1);
}

void TfAfisha::ShowPlaceInfo(int id)
{
    ChoosePlace(Afisha.Measures, id);
    CreateDoc(2);
}

void TfAfisha::Push()
{
    // Call this after CreateDoc, so that Afisha.Mode is the mode that was just shown.
    AfishaHist.Push({Afisha.Measures, Afisha.Mode, Afisha.PeriodStart, Afisha.PeriodEnd,
                     ChosenMeasure(Afisha.Measures), ChosenPlace(Afisha.Measures)});
}

void TfAfisha::Show(const TAfishaSnapshot& snapshot)
{
    // No database read happens: the snapshot's events are shown as they were stored, and nothing
    // is pushed.
    Afisha.Measures = snapshot.Measures;
    Afisha.PeriodStart = snapshot.PeriodStart;
    Afisha.PeriodEnd = snapshot.PeriodEnd;
    // Later views chose others on the same events: the snapshot's choice comes back.
    ChooseMeasure(Afisha.Measures, snapshot.ChosenMeasure);
    ChoosePlace(Afisha.Measures, snapshot.ChosenPlace);
    const QDate today = Clock().date();
    // A stored start whose floor is zero or less carries no day, so the calendar shows today; for
    // example, 0.4 floors to 0 and gives today.
    setCalendar(std::floor(snapshot.PeriodStart) <= 0 ? today : platform::dateFromDayNumber(snapshot.PeriodStart));
    lblDate->setText(AfishaStoredLabel(snapshot.PeriodStart, snapshot.PeriodEnd, today));
    CreateDoc(snapshot.Mode);
}

void TfAfisha::sBitBtn3Click()
{
    // At either end of the history Back and Next return null, and nothing changes.
    if (const TAfishaSnapshot* s = AfishaHist.Back())
        Show(*s);
}

void TfAfisha::sBitBtn2Click()
{
    if (const TAfishaSnapshot* s = AfishaHist.Next())
        Show(*s);
}

void TfAfisha::setCalendar(const QDate& day)
{
    // An invalid date leaves the calendar's selection as it is. The today caption is refreshed on
    // every call, so it follows a change of date while the window is open.
    if (day.isValid())
        sMonthCalendar1->setSelectedDate(day);
    const QDate today = Clock().date();
    sbToday->setText(QStringLiteral("Сегодня: ") + today.toString(QStringLiteral("dd.MM.yyyy")));
}

void TfAfisha::showPeriod(TAfishaPeriodKind kind, const QDate& chosen)
{
    messageShown_ = false;
    const TAfishaPeriod p = AfishaPeriod(kind, Clock(), chosen);
    setCalendar(p.Calendar);
    lblDate->setText(AfishaPeriodLabel(p.LabelFrom, p.LabelTo));
    // The stored bounds, used by the history and the labels, are kept apart from the query bounds
    // sent to the database, and the two may differ.
    Afisha.PeriodStart = p.StoredStart;
    Afisha.PeriodEnd = p.StoredEnd;
    // As in FormShow, only a lost connection stops here. A failed read still rebuilds and pushes
    // from the events already held.
    if (!LoadFilms(p.QueryStart, p.QueryEnd) && !Db.IsConnected())
        return;
    CreateDoc(0);
    Push();
}

// Each period button maps to one period kind; the calendar click passes the clicked day.
void TfAfisha::sSpeedButton1Click() { showPeriod(TAfishaPeriodKind::Today); }
void TfAfisha::sSpeedButton2Click() { showPeriod(TAfishaPeriodKind::Tomorrow); }
void TfAfisha::sSpeedButton3Click() { showPeriod(TAfishaPeriodKind::Weekend); }
void TfAfisha::sSpeedButton4Click() { showPeriod(TAfishaPeriodKind::Week); }
void TfAfisha::sSpeedButton5Click() { showPeriod(TAfishaPeriodKind::Month); }
void TfAfisha::sSpeedButton6Click() { showPeriod(TAfishaPeriodKind::All); }
void TfAfisha::sMonthCalendar1Click(const QDate& day) { showPeriod(TAfishaPeriodKind::Day, day); }

void TfAfisha::sTabControl1Change(int index)
{
    // tabType returns 0 for an index out of range. kAllTypesId marks every type as shown.
    const int type = sTabControl1->tabType(index);
    // These Shown flags steer only the document. LoadTypesMeasure replaces Afisha.Types from the
    // database, so the flags do not thin out the next row of tabs.
    for (TTypeMeasure& t : Afisha.Types)
        t.Shown = type == kAllTypesId || t.id == type;
    rvAfisha->scrollToTop();
    CreateDoc(0);
}

void TfAfisha::rvAfishaJump(const platform::RichHit& hit)
{
    // hit.tag carries the id of the event or the venue. Each details view opened is pushed, so
    // Back returns to it.
    switch (hit.textStyle) {
    case atsMeasure:
    case atsMeasureStrike:
        ShowFilmInfo(hit.tag);
        Push();
        break;
    case atsPlace:
        ShowPlaceInfo(hit.tag);
        Push();
        break;
    case atsUpdate:
        // The update link is not pushed here, because sBitBtn4Click pushes by itself after a
        // successful load.
        sBitBtn4Click();
        break;
    default:
        break;
    }
}

TModuleUpdateResult TfAfisha::runUpdate(int kind)
{
    // With no ModuleUpdate set, the result is a default TModuleUpdateResult.
    if (!ModuleUpdate)
        return {};
    // The archive replaces afisha.db: the guide lets go of it first.
    return ModuleUpdate(kind, [this] { Db.Close(); });
}

void TfAfisha::sBitBtn4Click()
{
    messageShown_ = false;
    const TModuleUpdateResult r = runUpdate(0);
    if (r.outcome == TModuleUpdateResult::NothingNewer) {
        platform::showMessage(QStringLiteral("Вы имеете последнюю версию Афиши. \n\rОбновление не требуется. "));
        return;
    }
    // Outcomes other than NothingNewer and Installed end silently.
    if (r.outcome != TModuleUpdateResult::Installed)
        return;
    // The new guide from today a month ahead, kept and labelled as shown.
    const TAfishaPeriod p = AfishaPeriod(TAfishaPeriodKind::Month, Clock());
    setCalendar(p.Calendar);
    lblDate->setText(AfishaPeriodLabel(p.LabelFrom, p.LabelTo));
    // Unlike showPeriod, the query bounds are stored as the shown bounds.
    Afisha.PeriodStart = p.QueryStart;
    Afisha.PeriodEnd = p.QueryEnd;
    if (LoadFilms(p.QueryStart, p.QueryEnd)) {
        LoadTypesMeasure();
        CreateDoc(0);
        Push();
    }
    // The new version is recorded even when the events could not be loaded.
    setVerAfs(r.NewVersion);
}

void TfAfisha::CheckUpdateTV()
{
    // Kind 2 is the TV programme and guide update.
    if (const TModuleUpdateResult r = runUpdate(2); r.outcome == TModuleUpdateResult::Installed)
        setVerAfs(r.NewVersion);
}

void TfAfisha::TVProgramme()
{
    messageShown_ = false;
    // The order matters: the installed version is recorded first, the update may then close Db,
    // and LoadDB reconnects before the programme is read.
    if (const int version = GetCurrVersion(); version != -1)
        setVerAfs(version);
    CheckUpdateTV();
    // Without a window to close, a missing guide costs only the programme.
    if (LoadDB(TvFailure))
        ShowTV();
}

void TfAfisha::setVerAfs(int version)
{
    // With no town or no options the version is dropped.
    if (TTown* city = town(); city && city->Options)
        city->Options->VerAfs = version;
}

void TfAfisha::setVerAfs(const QString& version)
{
    bool ok = false;
    // Surrounding whitespace is trimmed, so " 42\n" gives 42; text that is not a number leaves
    // VerAfs unchanged.
    const int v = version.trimmed().toInt(&ok);
    if (ok)
        setVerAfs(v);
}

QImage TfAfisha::background() const
{
    // Both the folder and the file are found regardless of case. If either is missing, or the
    // image cannot be read, the result is a null QImage.
    const QString folder = platform::findEntryIgnoringCase(platform::programFolder(), QStringLiteral("afisha"));
    if (folder.isEmpty())
        return {};
    QFile file;
    if (!platform::openRegularFile(file, platform::findEntryIgnoringCase(folder, QStringLiteral("124.jpg"))))
        return {};
    return QImageReader(&file).read();
}

QString TfAfisha::Plural(int n, const QString& one, const QString& many, const QString& few)
{
    // The parameters reach TDataModule1::Plural in the order one, few, many.
    return TDataModule1::Plural(n, one, few, many);
}
