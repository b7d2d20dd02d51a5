// map-edit CITY-FOLDER
// Opens the map of a sample city (the Town row of its info.db) in a window
// with the pick instrument and editing on: a press selects, a drag moves,
// the handles resize, turn and reshape; "Отменить" gives back the last change
// through the map's undo records. The tool buttons choose the note and text
// tools (with their dialogs) and the graph's vertex and edge tools; the
// property frame beside the map shows and edits the selected object. The
// program itself keeps editing off.
#include "directory/MapBlob.h"
#include "directory/TownTable.h"
#include "map/control/Geovant.h"
#include "map/overlays/Graph.h"
#include "map/property/GeovantProperty.h"
#include "map/render/ZybIcon.h"
#include "platform/Db.h"
#include "tests/support/MapUndo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace {

std::optional<QByteArray> cityMapBlob(const QString& folder)
{
    platform::DbConnection db;
    try {
        db.open(QDir(folder).filePath(QStringLiteral("info.db")), platform::DbMode::Read);
        const platform::DbValue rowid = db.scalar(QStringLiteral("SELECT rowid FROM Town LIMIT 1"));
        if (rowid.type() != platform::DbValue::Type::Integer)
            return std::nullopt;
        return ReadTownMapBlob(db, std::get<qint64>(rowid.data()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "map-edit: %s\n", e.what());
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: map-edit CITY-FOLDER\n");
        return 2;
    }
    std::optional<QByteArray> blob = cityMapBlob(QString::fromLocal8Bit(argv[1]));
    if (!blob) {
        std::fprintf(stderr, "map-edit: no map in %s\n", argv[1]);
        return 1;
    }

    // The city's icons for its notes, as the program takes them.
    TZybIcon icons;
    icons.AddLibrary(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("pict.lib")));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Правка карты"));
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QHBoxLayout;
    auto* undo = new QPushButton(QStringLiteral("Отменить"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setEnabled(false);
    auto* status = new QLabel;
    bar->addWidget(undo);
    bar->addWidget(status, 1);
    layout->addLayout(bar);
    auto* map = new TGeovant;
    auto* body = new QHBoxLayout;
    body->addWidget(map, 1);
    auto* frame = new TGeovantProperty;
    frame->setFixedWidth(318);
    body->addWidget(frame);
    layout->addLayout(body, 1);
    map->SetZybMapIcon(&icons);
    map->SetGeovantProperty(frame);
    map->Graph().SetVisibleVertex(true);
    map->Graph().SetVisibleEdge(true);
    TPen edgePen = map->Graph().EdgePen();
    edgePen.Width = 2;
    map->Graph().SetEdgePen(edgePen);

    auto* tools = new QButtonGroup(&window);
    for (const auto& [caption, instrument] : {std::pair{"Выбор", iPick}, std::pair{"Заметка", iZametka},
                                              std::pair{"Текст", iText}, std::pair{"Узел графа", iGraphVertex},
                                              std::pair{"Ребро графа", iGraphEdge}}) {
        auto* button = new QPushButton(QString::fromUtf8(caption));
        button->setObjectName(QStringLiteral("tool%1").arg(int(instrument)));
        button->setCheckable(true);
        button->setChecked(instrument == iPick);
        tools->addButton(button, int(instrument));
        bar->insertWidget(bar->count() - 1, button);
    }
    QObject::connect(tools, &QButtonGroup::idClicked, map, [map](int id) { map->SetInstrument(TInstrument(id)); });

    map->SetBackgroundColor(14548974);
    map->SetUseIndex(true);
    map->Options.SetUseGDIPlus(true);
    map->Options.SetmpEdit(true);
    map->SetInstrument(iPick);
    if (!LoadMapFromBlob(std::move(*blob), [map](QByteArrayView s) { return map->LoadFromStream(s, false, 0); })) {
        std::fprintf(stderr, "map-edit: the map cannot be read\n");
        return 1;
    }
    const auto showState = [map, status] {
        QString text = QStringLiteral("Записей отмены: %1").arg(map->UndoRecords().size());
        if (map->SelectedObject && map->BufferActive)
            text += QStringLiteral("   Выбран объект %1 (%2 %3)")
                        .arg(map->BufferIndex)
                        .arg(map->BufferStreet, map->BufferHouse);
        status->setText(text);
    };
    map->OnUndoAction = [undo, showState](bool active) {
        undo->setEnabled(active);
        showState();
    };
    map->OnAfterLocate = [showState](TGeovant&, bool) { showState(); };
    map->OnEndDragObject = [showState](TGeovant&) { showState(); };
    QObject::connect(undo, &QPushButton::clicked, map, [map, showState] {
        UndoLast(*map);
        showState();
    });

    window.resize(1100, 800);
    window.show();
    // Street level in the middle of the town.
    map->SetScale(250);
    map->CenterAt(float((map->MapMinX() + map->MapMaxX()) / 2), float((map->MapMinY() + map->MapMaxY()) / 2), 250);
    showState();
    return app.exec();
}
