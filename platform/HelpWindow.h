#pragma once
// The program's own viewer of compiled help files, for a desktop that has
// none: the file's contents beside its pages, which show with their links and
// pictures; back, forward and the home page as a help viewer has them.
#include "platform/Chm.h"
#include "platform/HtmlCost.h"

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTextBrowser>
#include <QWidget>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QAction;

namespace platform {

// The pages of one help file: links inside it open here, web and mail links
// go to the desktop. A page shows only what its own file holds, and what one
// page reads and decodes is bounded whatever the file claims.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    void setFile(const ChmFile* file);
    // The address of a page inside the file: "chm:/index.html".
    static QUrl pageUrl(const QString& path);

    QVariant loadResource(int type, const QUrl& name) override;
    // The picture a page names, as it shows: decoded from the file's own
    // bytes (or a "data:" address) once a page however it is named; none
    // when it is not served: named outside the file, of a kind help files do
    // not carry, damaged, or past what one page may decode.
    std::optional<QPixmap> picture(const QUrl& name);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The path inside the file a name of a page stands for; none for a name
    // outside it (another scheme, a local file).
    std::optional<QString> insideFile(const QUrl& name) const;
    void followLink(const QUrl& link);
    // A page is read: what the one before decoded and spent is let go.
    void startPage();
    std::optional<QPixmap> decodePicture(const QByteArray& bytes);
    // The page as it is given to Qt: itself, or a message in its place when
    // it would keep the window busy longer than a page may.
    QString measuredPage(const QString& path, QString html);
    // A style sheet of the page, or none when it would take the page's
    // parsing past what it may cost.
    QString affordedStyleSheet(const QString& path, QString sheet);
    QFont unzoomedFont() const;
    // The largest the text may be zoomed to on the page shown.
    double maxPointSize() const;

    const ChmFile* FFile = nullptr;
    // The page's pictures, by where their bytes lie (or by their "data:" address).
    QHash<QString, std::optional<QPixmap>> FPictures;
    // The page's style sheets as Qt is given them, by where they lie, and
    // those it took in the parse going on.
    QHash<ChmSpan, QString> FStyleSheets;
    QSet<ChmSpan> FStyleSheetsGiven;
    // The page shown, or being measured: relative names are its neighbours.
    QString FPagePath;
    qint64 FPixels = 0;
    ChmReadBudget FBudget;
    HtmlCost FPageCost;
    double FParseMicrosLeft = 0;
    // The size of the text before the user zoomed, and what the page shown
    // takes of its height with its lines, which grow with the text, and
    // with the rest.
    double FStartingPointSize = 0;
    double FPageTextHeight = 0;
    double FPageOtherHeight = 0;
    bool FSlowPage = false;        // laid out slowly
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `name` says what the file is to the user ("Справка «Заречный»"):
    // the caption when the file gives no title.
    HelpWindow(ChmFile file, const QString& path, const QString& name);
    ~HelpWindow() override;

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
    QString FName;
};

// Shows the compiled help file `path` (what `name` says to the user) in the
// program's own help window; a window that shows it already reads it again
// and comes to the front. None when the file is no readable compiled help file.
HelpWindow* showHelpFile(const QString& path, const QString& name);

} // namespace platform
