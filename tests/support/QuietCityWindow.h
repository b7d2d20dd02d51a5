/*
 * Implements the city window's hooks as doing nothing. It reports no pages, returns null where a
 * widget is asked for and -1 as a page index, and says the tool panel is hidden.
 */
#pragma once
// A window for the city model that shows nothing: for the opening steps run
// without the main window.
#include "directory/CityWindow.h"

class TQuietWindow : public TCityWindow {
public:
    int PageCount() const override { return 0; }
    int PageIndex(const QWidget*) const override { return -1; }
    // Callers get null from Page, AddPage and CurrentPage, because this window never creates a
    // widget.
    QWidget* Page(int) const override { return nullptr; }
    QString PageCaption(int) const override { return {}; }
    QWidget* AddPage(const QString&, bool) override { return nullptr; }
    void SetPageCaption(QWidget*, const QString&) override {}
    QWidget* CurrentPage() const override { return nullptr; }
    void SetCurrentPage(QWidget*) override {}
    void LayoutTabs(int) override {}
    void SetTownsEnabled(bool) override {}
    void SetBannerTimer(bool) override {}
    void SetCaption(const QString&) override {}
    void ShowTownPanel(bool) override {}
    // Map events are not bound, so nothing the map signals reaches this window.
    void BindMapEvents(TGeovant&) override {}
    void ShowModuleTabs(const TCityModules&) override {}
    void ShowModuleMenu(const TCityModules&) override {}
    void SetZoomButtons(bool, bool) override {}
    void PlaceDirectoryPanel(int) override {}
    void HideToolPanel() override {}
    void OpenSearchPanel() override {}
    bool ToolPanelShown() const override { return false; }
    // The splash hooks ignore the town and the progress value, so loading runs with no progress
    // shown.
    void ShowSplash(TTown&, const TSplashTexts&) override {}
    void SplashProgress(TTown&, int) override {}
    void SplashLoaded(TTown&) override {}
    void ShowTownResults(int) override {}
    void ReopenNedvBase(TTown&) override {}
    void TownMadeCurrent(TTown&) override {}
    void TownMapReady(TTown&) override {}
};
