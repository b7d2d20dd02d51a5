// map-edit CITY-FOLDER [INSTRUMENT]
// Opens the map of a sample city (the Town row of its info.db) in a window
// with editing on and an instrument chooser (the pick instrument, or the
// INSTRUMENT given by its number): the pick selects, drags, resizes, turns and
// reshapes; the creation tools draw polygons, lines, boxes, curves, texts,
// rasters and notes; the lens, the measure and the regions report in the
// status line. "Отменить" gives back the last change through the map's undo
// records. The program itself keeps editing off and offers only the hand,
// the lens and the measure. The text and note dialogs are plain input boxes
// here.
#include "directory/MapBlob.h"
#include "directory/TownTable.h"
#include "map/control/Geovant.h"
#include "map/render/ZybIcon.h"
#include "platform/Db.h"
#include "tests/support/MapUndo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    auto* tools = new QComboBox;
    tools->setObjectName(QStringLiteral("instrument"));
    const std::pair<TInstrument, const char*> choices[] = {
        {iPick, "Выбор"},           {iDragMap, "Рука"},         {iLinza, "Лупа"},
        {iMeasure, "Измерение"},    {iPolygon, "Многоугольник"}, {iLine, "Линия"},
        {iRectangle, "Прямоугольник"}, {iEllipse, "Эллипс"},   {iBezier, "Кривая Безье"},
        {iBezierFill, "Закрашенная кривая"}, {iText, "Текст"}, {iBitmap, "Растр"},
        {iZametka, "Заметка"},      {iRegion, "Область"},       {iRegionRect, "Прямоугольная область"},
    };
    for (const auto& [instrument, name] : choices)
        tools->addItem(QString::fromUtf8(name), int(instrument));
    bar->addWidget(tools);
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
    QObject::connect(tools, &QComboBox::currentIndexChanged, map, [map, tools](int) {
        map->SetInstrument(TInstrument(tools->currentData().toInt()));
    });
    if (argc > 2) {
        const int chosen = tools->findData(QString::fromLocal8Bit(argv[2]).toInt());
        if (chosen >= 0)
            tools->setCurrentIndex(chosen);
    }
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
    map->OnAfterCreateObject = [status, map](TZYBMapObjectMem& o) {
        status->setText(QStringLiteral("Создан объект вида %1, объектов: %2").arg(o.Kind).arg(map->Objects().size()));
    };
    map->OnMeasure = [status](TGeovant&, double total, double last, QString&) {
        status->setText(QStringLiteral("Всего %1 м, последний отрезок %2 м").arg(total, 0, 'f', 1).arg(last, 0, 'f', 1));
    };
    map->OnAfterRegion = [status](TGeovant&, const std::vector<int>& objects) {
        status->setText(QStringLiteral("В области объектов: %1").arg(objects.size()));
    };
    map->ExecuteTextDialog = [&window](TGeovant& m) {
        TZYBMapText text;
        if (!m.GetBufferText(text))
            return;
        bool ok = false;
        text.Text = QInputDialog::getText(&window, QStringLiteral("Текст"), QStringLiteral("Надпись:"),
                                          QLineEdit::Normal, text.Text, &ok);
        if (!ok)
            return;
        m.SetBufferText(text);
        m.PostObject();
    };
    map->ExecuteNoteDialog = [&window](TGeovant& m) {
        TZYBMapZametka note;
        if (!m.GetObjectZametka(m.Buffer, note))
            return TGeovantEvents::DialogCancelled;
        bool ok = false;
        note.Text = QInputDialog::getText(&window, QStringLiteral("Заметка"), QStringLiteral("Текст заметки:"),
                                          QLineEdit::Normal, note.Text, &ok);
        if (!ok)
            return TGeovantEvents::DialogCancelled;
        m.SetObjectZametka(m.Buffer, note);
        m.PostObject();
        return TGeovantEvents::DialogRecorded;
    };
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
