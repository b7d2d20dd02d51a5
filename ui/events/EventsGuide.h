#pragma once
// The main window's events guide: the guide window of the current city, made
// with the main window, and the two items of the module menu that use it.
#include <memory>

class QWidget;
class TDirectoryPanel;
class TfAfisha;
class TWorld;

class TEventsGuide {
public:
    TEventsGuide(QWidget& window, TWorld& world, TDirectoryPanel& panel);
    ~TEventsGuide();

    // A form of its own, as every dialog of the program: not a child of the
    // main window, whose controls share some of its control names.
    std::unique_ptr<TfAfisha> fAfisha;

    // "Афиша города": the guide of the current city, modally, over the window.
    void N12Click();
    // "Телепрограмма": the current city's TV programme.
    void nTVClick();

private:
    QWidget& window_;
};
