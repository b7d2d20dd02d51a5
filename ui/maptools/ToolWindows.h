#pragma once
// The two small tool windows of the map: the measurement result shown while
// the measuring tool is on, and the mini map that holds the preview of the
// current city's map. Both are made with the main window and live as long.
#include <QWidget>

#include <functional>

class QLabel;
class TSmallPreView;

class TfMeasureResult : public QWidget {
public:
    explicit TfMeasureResult(QWidget* owner);

    QLabel* lSumm = nullptr; // the whole length
    QLabel* lLast = nullptr; // the last segment

    // Asked when the user closes the window; the window closes afterwards.
    std::function<void()> OnCloseQuery;

protected:
    void closeEvent(QCloseEvent* e) override;
};

class TfMinimap : public QWidget {
public:
    explicit TfMinimap(QWidget* owner);

    TSmallPreView* SmallPreView = nullptr;

    // At the owner's top right.
    void FormCreate();
    // The window was closed by the user.
    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent* e) override;
};
