#pragma once
// The program's own viewer of compiled help files, for a desktop that has
// none: the file's contents beside its pages, which show with their links and
// pictures; back, forward and the home page as a help viewer has them.
#include "platform/Chm.h"

#include <QTextBrowser>
#include <QWidget>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QAction;

namespace platform {

// The pages of one help file: links inside it open here, web and mail links
// go to the desktop.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    void setFile(const ChmFile* file) { FFile = file; }
    // The address of a page inside the file: "chm:/index.html".
    static QUrl pageUrl(const QString& path);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    // The path inside the file a name of a page stands for; none for a name
    // outside it (another scheme, a local file).
    std::optional<QString> insideFile(const QUrl& name) const;
    void followLink(const QUrl& link);
    const ChmFile* FFile = nullptr;
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(ChmFile file, const QString& path);

    QString filePath() const { return FPath; }
    // Reads the file again (it may have been written anew) and shows its
    // home page; false, keeping what was shown, when it no longer reads.
    bool reload();
    // The page inside the file now shown: "/index.html".
    QString currentPage() const;

    HelpBrowser* Browser = nullptr;
    QTreeWidget* Contents = nullptr;
    QAction* BackAction = nullptr;
    QAction* ForwardAction = nullptr;
    QAction* HomeAction = nullptr;

private:
    void showFile();
    void fillContents(QTreeWidgetItem* parent, const std::vector<ChmTopic>& topics);
    void markCurrentTopic(const QUrl& shown);

    ChmFile FFile;
    QString FPath;
};

// Shows the compiled help file `path` in the program's own help window; a
// window that shows it already reads it again and comes to the front. None
// when the file is no readable compiled help file.
HelpWindow* showHelpFile(const QString& path);

} // namespace platform
