#pragma once
// The rich-text view: shows a document model rendered into a fresh
// QTextDocument on every format(), reports clicks on links (style number,
// text, tags) and on table cells (the chain of tables around the click),
// shows link styles' hover looks and cursors, and keeps the scroll position
// across a rebuild when asked.
#include "platform/RichDocument.h"
#include "platform/RichRender.h"

#include <QList>
#include <QTextEdit>

namespace platform {

struct RichCellHit {
    int tableTag = 0;
    int row = 0;
    int column = 0;
    int firstItemTag = 0; // tag of the cell's first item, 0 for an empty cell
    QString hint;
};

struct RichHit {
    int serial = -1; // rendered item under the point, -1 for none
    RichItemKind kind = RichItemKind::Text;
    int textStyle = -1;
    int tag = 0;
    QString text;
    QString tagText;
    QString name;
    QString hint;
    bool jump = false;
    QList<RichCellHit> cells; // the cell under the point first, then the cells around it

    bool onItem() const { return serial >= 0; }
    // The innermost cell of a table with that tag, or null.
    const RichCellHit* cellOfTable(int tableTag) const;
};

class RichView : public QTextEdit {
    Q_OBJECT
public:
    enum class Scroll { Top, Keep };

    explicit RichView(QWidget* parent = nullptr);
    ~RichView() override;

    // The model the next format() shows; callers clear and refill it.
    RichDocument& model() { return model_; }
    const RichDocument& model() const { return model_; }
    void setModel(RichDocument doc) { model_ = std::move(doc); }

    // Renders a copy of the model into a new document and shows it: one layout
    // per rebuild. The shown copy stays until the next format().
    void format(Scroll scroll = Scroll::Top);
    const RichDocument& shownModel() const { return shown_; }
    const RichRendering& rendering() const { return rendering_; }
    // Counts the rebuilds; a handler can tell whether a click rebuilt the view.
    int generation() const { return generation_; }

    void scrollToTop();
    // The text is laid out to the view's width, but never narrower than this.
    void setMinTextWidth(int pixels);
    int minTextWidth() const { return minTextWidth_; }
    // Tiled behind the text.
    void setBackgroundImage(const QImage& image);

    RichHit hitAt(const QPoint& viewportPos) const;
    // Viewport rectangle of the rendered item's first character; empty when none.
    QRect itemRect(int serial) const;
    // Serial of the first rendered item with this text, or -1.
    int findItem(const QString& text) const;
    int hoveredItem() const { return hovered_; }

signals:
    // A link item was clicked (pressed and released on it with the left button).
    void jump(const platform::RichHit& hit);
    // Any button released over the view, after the jump; not sent when the
    // jump rebuilt the view, since the point then lies on other content.
    void mouseUp(const platform::RichHit& hit, Qt::MouseButton button, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    // The document keeps the style sheet's default font when the widget's
    // font changes (a skin comes or goes).
    void changeEvent(QEvent* e) override;

private:
    int charUnder(const QPoint& viewportPos) const;
    void setHovered(int serial);
    void applyTextWidth();

    RichDocument model_;
    RichDocument shown_;
    RichRendering rendering_;
    int generation_ = 0;
    int minTextWidth_ = 280;
    int hovered_ = -1;
    int pressed_ = -1;
};

} // namespace platform
