#pragma once
// The measuring result: a small tool window over the main window that shows
// the whole length measured on the map and its last segment while the
// measuring tool is on.
#include <QWidget>

#include <functional>

class QLabel;

class TfMeasureResult : public QWidget {
public:
    explicit TfMeasureResult(QWidget* owner);

    QLabel* lSumm = nullptr; // the whole length
    QLabel* lLast = nullptr; // the last segment
    // Closing the window asks the owner to end measuring; the window closes.
    std::function<void()> OnCloseQuery;

protected:
    void closeEvent(QCloseEvent* e) override;
};
