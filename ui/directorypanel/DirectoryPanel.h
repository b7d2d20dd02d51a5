#pragma once
// The directory panel at the left of the window: the banner and the side
// buttons on top, the module menu, the result pages (organisations, real
// estate, transport) and the button row under them, whose "Скрыть" shrinks the
// panel to its top and "Показать" brings it back. The features put their
// controls into its places.
#include <QIcon>
#include <QList>
#include <QObject>

class QAction;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TForm1;
class TWorld;
struct TCityModules;

class TDirectoryPanel : public QObject {
public:
    TDirectoryPanel(TForm1& window, TWorld& world);

    static constexpr int Width = 320;

    QWidget* sBannerPanel = nullptr;
    QToolButton* sbMenu = nullptr;
    QMenu* DDaddition = nullptr;
    QAction* N12 = nullptr;
    QAction* N13 = nullptr;
    QAction* nDiscont = nullptr;
    QAction* nTV = nullptr;
    QTabWidget* spcNavigate = nullptr;
    QWidget* stsSprav = nullptr;
    QWidget* stsNedv = nullptr;
    QWidget* stsTransp = nullptr;
    QWidget* sSpravBtnPanel = nullptr;
    QPushButton* sSpeedButton5 = nullptr; // "Показать"
    QPushButton* sSpeedButton6 = nullptr; // "Скрыть"
    QTimer* MenuTimer = nullptr;
    // Every module's picture (ModulePictures), and those of the city's
    // modules that sbMenu cycles through.
    QList<QIcon> sAlphaImageList6;
    QList<QIcon> sAlphaImageList4;

    // ---- places for the controls of the features ----
    // The banner goes on top of the panel.
    void AddBanner(QWidget* banner);
    // The side buttons under the banner, added in the order they stand when
    // the panel is on the right.
    void AddSideButton(QToolButton* button);
    // The side buttons and sbMenu in the order they stand from the left: the
    // module menu first for the panel on the left, last (the row reversed)
    // for the panel on the right.
    QList<QToolButton*> SideButtonRow() const;
    void SetSideButtonsReversed(bool reversed);
    bool SideButtonsReversed() const { return reversedRow_; }
    // The shown side buttons placed in their row, 3 pixels apart.
    void ArrangeSideButtons();
    // Buttons of the row under the result pages, from the left.
    void AddRowButton(QWidget* button);
    // "Показать" and "Скрыть" close the row at the right.
    void AddPanelButtons();

    // Whether "Скрыть" has shrunk the panel.
    bool Hidden() const { return hidden_; }
    // The panel's height in a window of that height.
    int PanelHeight(int windowHeight) const;

    void sSpeedButton6Click();
    void sSpeedButton5Click();
    // The real-estate and transport pages with the tab width for them.
    void ShowModuleTabs(const TCityModules& modules);
    // The width the result pages' tabs share; a longer caption widens its tab.
    int NavigateTabWidth() const;
    // The module menu's entries, the button that opens it and the pictures
    // it cycles through: those of the city's modules.
    void ShowModuleMenu(const TCityModules& modules);
    void MenuTimerTimer();

private:
    int collapsedHeight() const;

    TForm1& window_;
    TWorld& world_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* sideRow_ = nullptr;
    QList<QToolButton*> sideButtons_;
    bool reversedRow_ = false;
    QHBoxLayout* row_ = nullptr;
    bool hidden_ = false;        // sBannerPanel's Tag
    int rememberedHeight_ = 0;   // the Tag of "Скрыть"
    int menuImage_ = 0;
};
