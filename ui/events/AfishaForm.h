#pragma once
// The events guide window "Афиша города" of the current city: a calendar and
// period buttons choose the days, type tabs filter, the document lists the
// events, and their links open an event's or a venue's details; back and
// forward step through what was shown. It also writes and opens the city's
// TV programme for the main window without showing itself.
#include "directory/events/AfishaCalendar.h"
#include "directory/events/AfishaDb.h"
#include "directory/events/AfishaHistory.h"
#include "directory/modules/ModuleUpdate.h"

#include <QDateTime>
#include <QDialog>
#include <QLocale>

#include <functional>
#include <memory>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;
class TAfishaTypeTabs;
class TTown;
class TWorld;

namespace platform {
class RichStyleSheet;
class RichView;
struct RichHit;
}

// The module update of the current city: looks for a newer module of `kind`
// (0 the events guide, 2 the TV programme and guide) and, when there is one,
// runs `beforeDialog` (the caller lets go of the module's database) and shows
// the update dialog modally.
using TModuleUpdateCall = std::function<TModuleUpdateResult(int kind, const std::function<void()>& beforeDialog)>;

class TfAfisha : public QDialog {
    Q_OBJECT
public:
    TfAfisha(TWorld& world, QWidget* parent = nullptr);
    ~TfAfisha() override;

    // ---- controls ----
    QCalendarWidget* sMonthCalendar1 = nullptr;
    QToolButton* sbToday = nullptr; // the calendar's button for today
    QToolButton* sSpeedButton6 = nullptr; // "Все"
    QToolButton* sSpeedButton5 = nullptr; // "На Месяц"
    QToolButton* sSpeedButton4 = nullptr; // "На Неделю"
    QToolButton* sSpeedButton3 = nullptr; // "На Выходные"
    QToolButton* sSpeedButton2 = nullptr; // "На Завтра"
    QToolButton* sSpeedButton1 = nullptr; // "На Cегодня"
    QPushButton* sBitBtn4 = nullptr;      // "Проверить обновление Афиши"
    QPushButton* sBitBtn1 = nullptr;      // "&Закрыть"
    TAfishaTypeTabs* sTabControl1 = nullptr;
    platform::RichView* rvAfisha = nullptr;
    QLabel* lblDate = nullptr;
    QPushButton* sBitBtn3 = nullptr; // "Назад"
    QPushButton* sBitBtn2 = nullptr; // "Вперед"

    std::shared_ptr<platform::RichStyleSheet> RVStAfisha;
    TAfishaDb Db;
    TAfisha Afisha;
    TAfishaHist AfishaHist;

    // The clock, the locale of times and dates, and the module update; the
    // main window sets them, tests put their own.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    QLocale Locale = QLocale::system();
    TModuleUpdateCall ModuleUpdate;

    // Shows the window modally for the current city; its first load runs
    // once the window is up. The dialog's result.
    int Execute();
    // The first load of a showing; false when the guide's database cannot be
    // opened (its message shown), and the window is to close.
    bool FormShow();

    // (Re)connects the current city's afisha.db once its verdict is whole
    // (waited for); on failure its message (`failure` and why, for a file
    // that is there), once a showing, and false.
    bool LoadDB(const QString& failure = QStringLiteral("Афиша не читается: "));
    // Reads the events of the period into Afisha.Measures; false when they
    // could not be read (the list then stays as it was).
    bool LoadFilms(double periodStart, double periodEnd);
    void LoadTypesMeasure();
    int GetCurrVersion();
    // Writes the TV programme and opens it; a failure is told.
    void ShowTV();
    void CreateDoc(int mode);
    void ShowFilmInfo(int id);
    void ShowPlaceInfo(int id);
    // The history: store what is shown, step back or forward, show a snapshot.
    void Push();
    void Show(const TAfishaSnapshot& snapshot);
    void sBitBtn3Click();
    void sBitBtn2Click();

    // The period buttons and the calendar.
    void sSpeedButton1Click();
    void sSpeedButton2Click();
    void sSpeedButton3Click();
    void sSpeedButton4Click();
    void sSpeedButton5Click();
    void sSpeedButton6Click();
    void sMonthCalendar1Click(const QDate& day);
    void sTabControl1Change(int index);
    void rvAfishaJump(const platform::RichHit& hit);

    // The update button and the "обновить афишу." link.
    void sBitBtn4Click();
    // The update before the TV programme (kind 2).
    void CheckUpdateTV();
    // The main window's "Телепрограмма": the version, the update, the programme.
    void TVProgramme();

    // The Russian plural form: one for 1, 21, ...; few for 2-4, 22-24, ...;
    // many for the rest and for 11-19.
    static QString Plural(int n, const QString& one, const QString& many, const QString& few);

private:
    void FormCreate();
    void buildControls();
    TTown* town() const;
    void setVerAfs(int version);
    void setVerAfs(const QString& version);
    TModuleUpdateResult runUpdate(int kind);
    void showPeriod(TAfishaPeriodKind kind, const QDate& chosen = {});
    void setCalendar(const QDate& day);
    QImage background() const;
    // Closes the window: the guide could not be read.
    void giveUp();
    // A database message, shown once in one action of the user: one damage
    // may fail every query of it.
    void tellOnce(const QString& text);
    // Damage SQLite reported in the guide's file counts against its version.
    void noteFailure(const platform::DbError& e);

    TWorld& world_;
    QString shownCity_;      // the city folder of the last showing
    bool messageShown_ = false; // in the current action of the user
    bool showing_ = false;   // inside Execute
};
