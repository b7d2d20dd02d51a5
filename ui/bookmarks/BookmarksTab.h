#pragma once
// The bookmark tab of the tool panel: the list of the city's map bookmarks
// with the buttons that add, rename and delete one, and the click that takes
// the map to a bookmark.
#include <QDate>
#include <QLocale>

#include <QString>

#include <functional>

class QListWidget;
class QToolButton;
class QWidget;
class TBase;
class TWorld;

class TBookmarksTab {
public:
    TBookmarksTab(QWidget& page, TWorld& world);

    QListWidget* lbMapBookmark = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QToolButton* sSpeedButton2 = nullptr;
    QToolButton* sSpeedButton17 = nullptr;
    // Today and the user's date format, for the default name; tests set their own.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    QLocale Locale = QLocale::system();

    // The list shows the city's bookmarks anew, in their order, each line
    // carrying the bookmark's id.
    void ShowBookmarks(const TBase& base);
    // Stores the current city's view under a name the user gives.
    void AddBookmark();
    // Renames or deletes the bookmark of the selected line: the line's own
    // bookmark, also when another one has the same name. A write that user.db
    // refuses (after the wait for another copy of the program that holds it)
    // is shown, and the name box opens again on the name given.
    void RenameBookmark();
    void DeleteBookmark();
    // The map takes the scale and place of the selected line's bookmark.
    void lbMapBookmarkClick();

private:
    // The bookmark id of the selected line; 0 when none is selected.
    int selectedId() const;
    // Reads the table again, which shows the list again.
    void reload();
    // The name box titled `title`, starting from `start`, until `store` takes
    // the name or the user cancels.
    void askAndStore(const QString& title, const QString& start, const std::function<void(const QString&)>& store);

    TWorld& world_;
};
