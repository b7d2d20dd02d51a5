// map-edit CITY-FOLDER
// Opens the map of a sample city (the Town row of its info.db) in a window
// with the pick instrument and editing on: a press selects, a drag moves,
// the handles resize, turn and reshape; "Отменить" gives back the last change
// through the map's undo records. The program itself keeps editing off.
#include "directory/MapBlob.h"
#include "directory/TownTable.h"
#include "map/control/Geovant.h"
#include "map/render/ZybIcon.h"
#include "platform/Db.h"
#include "tests/support/MapUndo.h"

#include <QApplication>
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
    layout->addWidget(map, 1);
    map->SetZybMapIcon(&icons);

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
