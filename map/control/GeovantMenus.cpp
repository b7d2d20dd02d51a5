// The popup menus of the map: the object menu, rebuilt for the object under
// the pointer with the application's own menu merged in, the vertex, local
// centre and graph menus, and MenuCommand, which runs the command of every
// item on the edit-buffer object.
#include "map/control/Geovant.h"

#include "map/tools/PickInstrument.h"
#include "platform/TextUtil.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

const QString userPrefix = QStringLiteral("_ZybMapPopUp");

// Both curve kinds share the rule that a curve holds 3k + 1 points, with its vertices at indices
// divisible by three.
bool isBezier(quint8 kind)
{
    return kind == cBezier || kind == cBezierFill;
}

// The buffer still names the listed object it was taken from.
bool bufferIsListed(const TGeovant& map)
{
    // The index must be in range and the listed object there must carry the buffer's ID; only then
    // do delete and z-order act on that entry.
    const TZybMapList& objects = map.Objects();
    return map.BufferActive && map.BufferIndex >= 0 && size_t(map.BufferIndex) < objects.size() &&
           objects[size_t(map.BufferIndex)].ID == map.Buffer.ID;
}

} // namespace

// ---- Building the menus ------------------------------------------------------------------

void TGeovant::ConnectMenu(QMenu* menu)
{
    // Every menu built here sends its triggered action to MenuCommand, which picks the command by
    // the action's object name; a null action is ignored.
    QObject::connect(menu, &QMenu::triggered, this, [this](QAction* item) {
        if (item)
            MenuCommand(*item);
    });
}

void TGeovant::BuildMenus()
{
    // Builds a menu with a single item whose object name is the command key that MenuCommand
    // compares.
    auto oneItem = [this](const QString& caption, const QString& name) {
        auto* menu = new QMenu(this);
        menu->addAction(caption)->setObjectName(name);
        ConnectMenu(menu);
        return menu;
    };
    FGraphVertexMenu = oneItem(QStringLiteral("Удалить узел графа"), QStringLiteral("DeleteVertex"));
    FGraphEdgeMenu = oneItem(QStringLiteral("Удалить ребро графа"), QStringLiteral("DeleteEdge"));
    FGraphEdgePointMenu = oneItem(QStringLiteral("Удалить точку ребра графа"), QStringLiteral("DeleteEdgePoint"));
    // The object menu's copy of this command is named "ReinitCentre1"; MenuCommand treats both
    // names alike.
    FCentreMenu = oneItem(QStringLiteral("Реинициализировать локальный центр объекта"), QStringLiteral("ReinitCentre"));

    FVertexMenu = new QMenu(this);
    for (const auto& [caption, name] : {std::pair{QStringLiteral("Добавить узловую точку"), QStringLiteral("InsertPixel")},
                                        std::pair{QStringLiteral("Удалить узловую точку"), QStringLiteral("DeletePixel")},
                                        std::pair{QStringLiteral("Сопоставить узловую точку"), QStringLiteral("AlignPixel")}})
        FVertexMenu->addAction(caption)->setObjectName(name);
    ConnectMenu(FVertexMenu);

    // Each entry is {Enabled, Caption, Name}, and a "-" caption becomes a separator.
    // PopupObjectMenu resets the flags from index 1 on before every popup, so the lock item must
    // stay first: the popup marks it checked only when it is the menu's first action.
    FMenuItems = {
        {true, QStringLiteral("Запрет редактирования"), QStringLiteral("zybMapMenuLock")},
        {true, QStringLiteral("-"), QStringLiteral("zybMapMenuLine1")},
        {false, QStringLiteral("Группировать"), QStringLiteral("Group")},
        {false, QStringLiteral("Разгруппировать"), QStringLiteral("UnGroup")},
        {true, QStringLiteral("Копировать объект"), QStringLiteral("CloneObject")},
        {true, QStringLiteral("Удалить объект"), QStringLiteral("DeleteObject")},
        {true, QStringLiteral("-"), QStringLiteral("zybMapMenuLine2")},
        {true, QStringLiteral("На передний план"), QStringLiteral("ToFront")},
        {true, QStringLiteral("На задний план"), QStringLiteral("ToBack")},
        {true, QStringLiteral("-"), QStringLiteral("zybMapMenuLine3")},
        {true, QStringLiteral("Реинициализировать локальный центр объекта"), QStringLiteral("ReinitCentre1")},
    };
    BuildObjectMenu();
}

// Sets the flag on every item whose name matches, not only on the first.
void TGeovant::SetMenuItemEnabled(const QString& Name, bool Value)
{
    for (TZybMenuItem& item : FMenuItems)
        if (platform::sameText(item.Name, Name))
            item.Enabled = Value;
}

// Rebuilds the menu from the current flags. Disabled items are left out rather than greyed, so the
// menu shrinks with the state.
void TGeovant::BuildObjectMenu()
{
    // The old menu may be the one whose item is running right now.
    if (FObjectMenu)
        FObjectMenu->deleteLater();
    FObjectMenu = new QMenu(this);
    ConnectMenu(FObjectMenu);
    // Entries from an earlier merge are dropped here; MergeUserMenu fills them again after this
    // call.
    FUserMenuEntries.clear();
    // With the system menu switched off, the object menu stays empty unless an application menu is
    // merged after it.
    if (!Options.SystemPopUpMenu())
        return;
    for (const TZybMenuItem& item : FMenuItems) {
        if (!item.Enabled)
            continue;
        QAction* a = item.Caption == QLatin1String("-") ? FObjectMenu->addSeparator() : FObjectMenu->addAction(item.Caption);
        a->setObjectName(item.Name);
    }
}

// The application's actions are not reused. Each gets a copy that mirrors its text and its
// enabled, visible, checkable and checked state at merge time. Triggering the copy reaches the
// original through RunUserEntries, which matches on the copy's name.
void TGeovant::MergeUserMenu()
{
    BuildObjectMenu();
    const QMenu* user = TMyImage::PopupMenu;
    if (!user)
        return;
    // This separator is not listed among the entries, so its name never matches a user entry.
    FObjectMenu->addSeparator()->setObjectName(userPrefix);
    const QList<QAction*> items = user->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* from = items[i];
        // Names follow the position in the application's menu: the third action becomes the prefix
        // followed by "2".
        const QString name = userPrefix + QString::number(i);
        QAction* a = from->isSeparator() ? FObjectMenu->addSeparator() : FObjectMenu->addAction(from->text());
        a->setObjectName(name);
        a->setEnabled(from->isEnabled());
        a->setVisible(from->isVisible());
        a->setCheckable(from->isCheckable());
        a->setChecked(from->isChecked());
        FUserMenuEntries.push_back({name, from});
    }
}

// The order matters: the flags are set first, the menu is rebuilt from them, and the lock item's
// check mark is set on the rebuilt action last.
void TGeovant::PopupObjectMenu(QPoint pixel)
{
    const bool locked = BufferActive && Buffer.Locked != 0;
    // The lock item stays; the rest only for an unlocked object.
    for (size_t i = 1; i < FMenuItems.size(); ++i)
        FMenuItems[i].Enabled = !locked;
    // A locked object is never grouped, even with others selected.
    const bool several = SelectedObjects.size() >= 2;
    SetMenuItemEnabled(QStringLiteral("Group"), several && !locked);
    // With three unlocked objects selected, Group is shown and UnGroup is not. With one unlocked
    // group in the buffer, only UnGroup is shown.
    SetMenuItemEnabled(QStringLiteral("UnGroup"), !several && !locked && BufferActive && Buffer.Kind == cGroup);
    if (TMyImage::PopupMenu)
        MergeUserMenu();
    else
        BuildObjectMenu();
    const QList<QAction*> items = FObjectMenu->actions();
    if (items.isEmpty())
        return;
    // When the system menu is off, the first action is the user separator, and no check mark is
    // set.
    if (items.first()->objectName() == QLatin1String("zybMapMenuLock")) {
        items.first()->setCheckable(true);
        items.first()->setChecked(locked);
    }
    ShowMenuAt(FObjectMenu, pixel);
}

// The menu opens without blocking; its command later arrives through the triggered signal. The
// pixel is in widget coordinates and is mapped to the screen.
void TGeovant::ShowMenuAt(QMenu* menu, QPoint pixel)
{
    if (!menu || menu->actions().isEmpty())
        return;
    // The open menu takes the release: a press left running would drag the
    // object at the next move.
    StateMouseDown = false;
    menu->popup(mapToGlobal(pixel));
}

void TGeovant::contextMenuEvent(QContextMenuEvent* e)
{
    // The right press that opened one of the map's own menus has answered it.
    for (const QMenu* menu : {FObjectMenu, FVertexMenu, FCentreMenu, FGraphVertexMenu, FGraphEdgeMenu,
                              FGraphEdgePointMenu})
        if (menu && menu->isVisible()) {
            e->accept();
            return;
        }
    TMyImage::contextMenuEvent(e);
}

// ---- The commands --------------------------------------------------------------------------

void TGeovant::MenuCommand(QAction& Sender)
{
    const QString name = Sender.objectName();
    // The object's pixels before the command: a deletion frees its blocks and
    // a change moves them.
    TRect before;
    // Without an active buffer, before stays a default rectangle.
    if (BufferActive)
        ObjectScreenRect(Buffer, before);
    // Redraws the area the object covered before the command together with the area it covers
    // after it.
    const auto repaint = [this, &before] {
        TRect after;
        if (BufferActive)
            ObjectScreenRect(Buffer, after);
        RedrawChange(before, after);
    };
    const auto reloadFrame = [this] {
        if (ReloadPropertyFrame)
            ReloadPropertyFrame();
    };

    if (name == QLatin1String("ReinitCentre") || name == QLatin1String("ReinitCentre1")) {
        if (!BufferActive || LockedForEdit(Buffer, Options.mpLocked()))
            return;
        ReinitCentre(Buffer);
        PostObject();
        repaint();
    } else if (name == QLatin1String("DeleteVertex") || name == QLatin1String("DeleteEdge") ||
               name == QLatin1String("DeleteEdgePoint")) {
        // The graph handler may destroy the map, so the map is only updated when it still exists.
        const QPointer<TGeovant> self(this);
        if (GraphMenuCommand)
            GraphMenuCommand(name);
        if (self)
            update();
    } else if (name == QLatin1String("Group")) {
        // Group receives its own copy of the selection, which is then cleared.
        const std::vector<int> selection = SelectedObjects;
        Group(selection);
        SelectedObjects.clear();
        NeedRedraw = true;
        Redraw();
        update();
    } else if (name == QLatin1String("UnGroup")) {
        UnGroup();
        Redraw();
        update();
    } else if (name == QLatin1String("DeletePixel")) {
        DeleteSelectedVertex();
    } else if (name == QLatin1String("InsertPixel")) {
        InsertSelectedVertex();
    } else if (name == QLatin1String("AlignPixel")) {
        AlignSelectedVertex();
    } else if (name == QLatin1String("zybMapMenuLock")) {
        if (!BufferActive)
            return;
        SwitchLock(Sender);
        reloadFrame();
        repaint();
    } else if (name == QLatin1String("DeleteObject")) {
        // The rectangle taken before the command is passed on, because the deleted object no
        // longer has one.
        DeleteBufferObject(before);
        reloadFrame();
    } else if (name == QLatin1String("CloneObject")) {
        // One undo record of the creation; an empty buffer only shows the message.
        UndoArmed = BufferActive;
        CloneObject(15, 15);
        SelectedObject = false;
        reloadFrame();
        NeedRedraw = true;
        Redraw();
        update();
    } else if (name == QLatin1String("ToFront") || name == QLatin1String("ToBack")) {
        MoveInOrder(name == QLatin1String("ToFront"));
        // What lay above or below it now shows the other way round.
        RedrawBufferRect(before);
    } else {
        // Any name not handled above is taken to be a merged application entry.
        RunUserEntries(name);
    }
}

// An empty rectangle, such as a default one when no buffer was active, draws nothing. Otherwise
// the back buffer is rebuilt there first and the window is then asked to repaint.
void TGeovant::RedrawBufferRect(const TRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    RedrawRect(rect);
    PaintRect(rect);
}

void TGeovant::DeleteBufferObject(const TRect& rect)
{
    if (!bufferIsListed(*this) || LockedForEdit(Objects()[size_t(BufferIndex)], Options.mpLocked()))
        return;
    UndoArmed = true;
    // The undo record is pushed while the object is still in the list.
    PushUndo(BufferIndex, TOperationUndo::Deleted);
    DeleteObject(BufferIndex, true);
    SelectedObject = false;
    NeedRedraw = true;
    RedrawBufferRect(rect);
}

void TGeovant::DeleteSelectedVertex()
{
    TPickInstrument& pick = static_cast<TPickInstrument&>(*FInstruments[iPick]);
    // A negative vertex means the pick instrument has none selected; the range check below returns
    // on it.
    const int v = pick.SelectedVertex();
    // The vertex gesture ends whatever happens.
    pick.Reset();
    StateMouseDown = false;
    if (!BufferActive || !Buffer.Points || v < 0 || size_t(v) >= Buffer.Points->size())
        return;
    TRect before;
    ObjectScreenRect(Buffer, before);
    const int n = int(Buffer.Points->size());
    const bool bezier = isBezier(Buffer.Kind);
    // Only vertices on the curve can be deleted: with points 0..6 these are 0, 3 and 6. A control
    // point is ignored.
    if (bezier && v % 3 != 0)
        return;
    // A line of two points, or a curve of four (one segment), cannot lose a vertex and still be an
    // object, so the whole object is deleted.
    if (n <= (bezier ? 6 : 2)) {
        // Nothing is left to post: the rectangle was taken before the blocks went.
        DeleteBufferObject(before);
        if (ReloadPropertyFrame)
            ReloadPropertyFrame();
        return;
    }
    if (bezier) {
        // A curve keeps 3k + 1 points: the end vertex goes with its two
        // control points (at the ends, the two on the curve's side).
        int start = v > 0 ? v - 1 : 0;
        if (start + 3 > n)
            start = n - 3;
        for (int k = 0; k < 3; ++k)
            DeleteBufferPoint(start);
    } else {
        DeleteBufferPoint(v);
    }
    PostObject();
    TRect after;
    ObjectScreenRect(Buffer, after);
    RedrawChange(before, after);
}

// Provides the frame shared by the vertex commands. Nothing happens when GetBufferPoint finds no
// point at the selected vertex. Otherwise the change runs and the object is posted. The old and
// new rectangles are then redrawn.
void TGeovant::ChangeSelectedVertex(const std::function<void(int vertex, float x, float y)>& change)
{
    const int v = static_cast<TPickInstrument&>(*FInstruments[iPick]).SelectedVertex();
    float x = 0, y = 0;
    if (!BufferActive || !GetBufferPoint(v, x, y))
        return;
    TRect before;
    ObjectScreenRect(Buffer, before);
    change(v, x, y);
    PostObject();
    TRect after;
    ObjectScreenRect(Buffer, after);
    RedrawChange(before, after);
}

void TGeovant::InsertSelectedVertex()
{
    ChangeSelectedVertex([this](int v, float x, float y) {
        // Ten pixels away, so that the new vertex can be taken apart from the old.
        const float d = float(1000.0 / SafeScale());
        if (isBezier(Buffer.Kind)) {
            // Three points are inserted so the curve keeps 3k + 1 points: 7 become 10.
            for (int k = 0; k < 3; ++k)
                InsertBufferPoint(v, x + d, y + d);
            return;
        }
        InsertBufferPoint(v, x, y);
        // Of the two coincident points, the one at index 0 is offset for vertex 0; for any other
        // vertex, the one at v + 1 is offset.
        const int moved = v == 0 ? 0 : v + 1;
        float mx = 0, my = 0;
        if (GetBufferPoint(moved, mx, my))
            SetBufferPoint(moved, mx + d, my + d);
    });
}

void TGeovant::AlignSelectedVertex()
{
    ChangeSelectedVertex([this](int v, float x, float y) {
        // The snapped coordinates are written back to the same vertex.
        SnapToVertex(x, y);
        SetBufferPoint(v, x, y);
    });
}

void TGeovant::SwitchLock(QAction& item)
{
    // With fewer than two objects selected, only the buffer is toggled, posted, and its check mark
    // updated.
    if (SelectedObjects.size() < 2) {
        Buffer.Locked = Buffer.Locked != 0 ? 0 : 1;
        item.setCheckable(true);
        item.setChecked(Buffer.Locked != 0);
        PostObject();
        return;
    }
    // With several objects selected, every one takes the opposite of the buffer's state. If the
    // buffer is locked, all of them are unlocked, even those that were unlocked already.
    const quint8 value = Buffer.Locked != 0 ? 0 : 1;
    TZybMapList& objects = Objects();
    for (const int i : SelectedObjects) {
        // Indices outside the list are skipped.
        if (i < 0 || size_t(i) >= objects.size())
            continue;
        objects[size_t(i)].Locked = value;
        if (i == BufferIndex)
            Buffer.Locked = value;
    }
    NeedRedraw = true;
}

void TGeovant::MoveInOrder(bool front)
{
    StateMouseDown = false;
    if (!bufferIsListed(*this) || LockedForEdit(Objects()[size_t(BufferIndex)], Options.mpLocked()))
        return;
    const int last = int(Objects().size()) - 1;
    // An object already at the requested end leaves no undo record: with 5 objects, ToFront on
    // index 4 returns here.
    if (BufferIndex == (front ? last : 0))
        return;
    // The record keeps the object where it was.
    UndoArmed = true;
    PushUndo(BufferIndex, front ? TOperationUndo::ToFront : TOperationUndo::ToBack);
    if (front)
        ToFront(BufferIndex);
    else
        ToBack(BufferIndex);
    NeedRedraw = true;
}

void TGeovant::RunUserEntries(const QString& name)
{
    // The map is redrawn before the handler runs.
    StateMouseDown = false;
    SelectedObject = false;
    NeedRedraw = true;
    Redraw();
    update();
    // A handler may close the map or rebuild its menu.
    const QPointer<TGeovant> self(this);
    // A copy is iterated, because a handler that rebuilds the menu clears FUserMenuEntries.
    const std::vector<TZybUserMenuEntry> entries = FUserMenuEntries;
    for (const TZybUserMenuEntry& entry : entries) {
        if (entry.Name != name || !entry.Action)
            continue;
        entry.Action->trigger();
        if (!self)
            return;
    }
}
