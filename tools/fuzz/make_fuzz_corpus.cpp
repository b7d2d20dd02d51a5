// Writes the seed corpora of the fuzz targets into sub-folders of the folder
// given, one per target: sample inputs of every kind the readers meet, and a
// few damaged ones.
#include "directory/UserDatabase.h"
#include "directory/descriptor/CityInfo.h"
#include "platform/Db.h"
#include "tests/support/ChmWriter.h"
#include "tests/support/IconLibraryWriter.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/PngBytes.h"
#include "tests/support/OptionsXmlFixture.h"
#include "tests/support/RarWriter.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/AdvertsUnit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Writes bytes to name inside dir, replacing any file already there. A file that cannot be opened
// is skipped without a message, so a seed missing from the corpus is the only sign of it.
void put(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Creates the sub-folder under root, with any missing parents, and returns a QDir on it; mkpath's
// result is not checked, so a failure shows up only as put failing to open each file.
QDir folder(const QDir& root, const QString& name)
{
    root.mkpath(name);
    return QDir(root.filePath(name));
}

// For each stream version from 1 to 14, a 40-object sample town seeded with its version number,
// written whole and cut; then one stream of many group records.
void mapStreams(const QDir& dir)
{
    const QByteArray noLimit(1, '\0'); // the target's first byte: no object limit
    for (int v = 1; v <= 14; ++v) {
        const QByteArray s = WriteMapStream(MakeSampleMap({.Objects = 40, .Seed = quint32(v), .Version = v}), v);
        put(dir, QStringLiteral("town-v%1").arg(v), noLimit + s);
        // Integer division keeps two thirds: a 301-byte stream keeps its first 200 bytes.
        put(dir, QStringLiteral("cut-v%1").arg(v), noLimit + s.left(s.size() * 2 / 3));
    }
    // Both this call and AppendMapObject pass 14 where the loop above passes its version v for its
    // last stream.
    QByteArray deep = WriteMapHeader({}, 14, 1, 0, 0);
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.Size = 1;
    QByteArray record;
    AppendMapObject(record, group, 14);
    // Each copy keeps only the first 56 bytes of the written record, and the 80 copies follow the
    // header back to back.
    for (int i = 0; i < 80; ++i)
        deep += record.left(56);
    put(dir, QStringLiteral("deep-groups"), noLimit + deep);
}

// One library of three solid squares, written whole and in three damaged forms that each change
// one thing.
void iconLibraries(const QDir& dir)
{
    IconLibraryWriter lib;
    lib.label = QStringLiteral("Библиотека значков");
    lib.libraryName = QStringLiteral("mirv-tl");
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
    const char* names[] = {"Аптека", "Кафе", "Остановка"};
    for (int i = 0; i < 3; ++i) {
        // Sides of 8, 12 and 16 pixels for i = 0, 1 and 2.
        QImage image(8 + 4 * i, 8 + 4 * i, QImage::Format_RGB32);
        image.fill(colours[i]);
        // The last argument is false only for the second image, so the library holds both settings
        // of it.
        lib.addImage(QString::fromUtf8(names[i]), image, 0x00FFFF00, i != 1);
    }
    const QByteArray bytes = lib.toBytes();
    put(dir, QStringLiteral("library"), bytes);
    // Drops the last 100 bytes of the library.
    put(dir, QStringLiteral("cut"), bytes.left(bytes.size() - 100));
    lib.countOverride = 1000000;
    put(dir, QStringLiteral("count-too-large"), lib.toBytes());
    // Cleared so the next seed keeps the true count and differs from the whole library only in
    // flag.
    lib.countOverride.reset();
    lib.flag = 2;
    put(dir, QStringLiteral("not-a-library"), lib.toBytes());
}

// Settings files for the XML reader: one from the options fixture, a town file, an install list,
// and hand-written documents that vary encoding, node kinds and the declaration.
void settingsFiles(const QDir& dir)
{
    OptionsFixture options;
    options.userId = QStringLiteral("-1234567890");
    options.skinName = QStringLiteral("Синий");
    options.saveLastLoad = QStringLiteral("True");
    // A decimal comma, like p1 in the town file below, so numbers in this form are among the
    // seeds.
    options.lastUpdate = QStringLiteral("45000,5");
    options.tabs = {{QStringLiteral("Озёрская область"), QStringLiteral("False")},
                    {QStringLiteral("Каменск"), QStringLiteral("True")}};
    put(dir, QStringLiteral("options"), optionsXml(options));
    put(dir, QStringLiteral("town"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options>\n  <sprposition>0</sprposition>\n"
                                     "  <p1>-139,96</p1>\n  <m1>38.1</m1>\n  <3d>True</3d>\n  <LastSynk>45000</LastSynk>\n"
                                     "</Options>\n");
    put(dir, QStringLiteral("install-list"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<InstallList>\n"
        "  <package index=\"12\" name=\"Каменск\" path=\"/home/u/.config/mirv-tl/updater/packages/town12.rar\" "
        "params=\"-q &quot;x y&quot;\" action=\"0\" wait=\"0\" selfclose=\"False\" kind=\"town\"/>\n"
        "</InstallList>\n");
    // Mixes text with nested elements, a single-quoted attribute, a character reference, an
    // entity, a CDATA section holding markup, and a comment.
    put(dir, QStringLiteral("mixed"), "<r>текст <b>жирный</b> и <i a='1'>&#x44F;&amp;<![CDATA[<x>]]></i><!-- c --></r>");
    // Declares windows-1251 and holds non-ASCII single bytes in an attribute and in the text.
    put(dir, QStringLiteral("cp1251"), "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r t=\"\xCC\xE8\xF0\">\xCC\xE8\xF0</r>");
    // Starts with a UTF-8 byte order mark and uses CRLF and a &#13; reference; its version holds
    // an entity, so it does not match 1.digits, which the xml target expects to come back as 1.0
    // after a save.
    put(dir, QStringLiteral("odd-version"), "\xEF\xBB\xBF<?xml version=\"1&amp;0\"?>\r\n<r>a\r\nb&#13;</r>");
}

// A full list of two towns and one program, the same list cut in half, a windows-1251 list, and
// one with a lower-case root.
void updateLists(const QDir& dir)
{
    const QByteArray list =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MIRVTL>\n<UPDATE_TOWN>\n"
        "<town index=\"12\" tname=\"Каменск\" mnem=\"km\" year=\"2023\" month=\"10\" day=\"1\" hour=\"0\" minute=\"0\" "
        "file=\"http://upd.example/files/town12.rar\" filename=\"town12.rar\" filesize=\"1048576\" isDefault=\"False\" "
        "text=\"\" action=\"0\" params=\"town 12\"/>\n"
        "<town index=\"40\" tname=\"Заречный\" mnem=\"zr\" year=\"2023\" month=\"9\" day=\"15\" hour=\"12\" minute=\"30\" "
        "file=\"http://upd.example/files/town40.rar\" filename=\"town40.rar\" filesize=\"2000\" isDefault=\"1\" "
        "text=\"новый город\" action=\"0\" params=\"\"/>\n"
        "</UPDATE_TOWN>\n<UPDATE_PROGRAMM>\n"
        "<prog index=\"3\" tname=\"Мирв-ТЛ\" mnem=\"p\" major=\"1\" minor=\"0\" release=\"0\" build=\"2\" "
        "file=\"http://upd.example/files/mirvtl.rar\" filename=\"mirvtl.rar\" filesize=\"5000000\" isDefault=\"True\" "
        "text=\"\" action=\"1\" params=\"-q\" localFile=\"mirvtl.exe\"/>\n"
        "</UPDATE_PROGRAMM>\n</MIRVTL>\n";
    // isDefault appears here as False, 1 and True, and as 0 in the cp1251 seed, so each spelling
    // is covered.
    put(dir, QStringLiteral("list"), list);
    put(dir, QStringLiteral("cut"), list.left(list.size() / 2));
    // Its single entry is named t rather than town, has empty strings in most fields, and has an
    // action of 300.
    put(dir, QStringLiteral("cp1251"), "<?xml version=\"1.0\" encoding=\"windows-1251\"?><MIRVTL><UPDATE_TOWN>"
                                       "<t index=\"1\" tname=\"\xCC\xE8\xF0\" mnem=\"\" year=\"1\" month=\"1\" day=\"1\" "
                                       "hour=\"1\" minute=\"1\" file=\"\" filename=\"\" filesize=\"0\" isDefault=\"0\" "
                                       "text=\"\" action=\"300\" params=\"\"/></UPDATE_TOWN></MIRVTL>");
    // Same element names as the full list except the root, which is lower case.
    put(dir, QStringLiteral("wrong-root"), "<mirvtl><UPDATE_TOWN/></mirvtl>");
}

// Four star-separated lines, from seven fields down to two, the last with letters where the first
// holds numbers.
void cityDescriptors(const QDir& dir)
{
    const QString lines[] = {
        QStringLiteral("2023*10*Каменск*Каменский район*12*56,1*60,5"),
        QStringLiteral("2009*3*Заречный*"),
        QStringLiteral("2009*3"),
        QStringLiteral("2010*5*Озёрская область*t*x*0*0"),
    };
    int n = 0;
    for (const QString& line : lines) {
        // Each line goes through ScrambledCityInfoLine as the second line of a CRLF file after a
        // filler first line; plain-n holds the same line as plain UTF-8, and ++n numbers both
        // seeds of a pair alike from 1.
        put(dir, QStringLiteral("info-%1").arg(++n), "first line\r\n" + ScrambledCityInfoLine(line) + "\r\n");
        put(dir, QStringLiteral("plain-%1").arg(n), line.toUtf8());
    }
}

// Module descriptions in INI-like sections: a well-formed pair, one of odd spellings, and one in a
// single-byte encoding.
void moduleDescriptions(const QDir& dir)
{
    // Nedv's Size uses a decimal comma, and it has no FileNew line, unlike Afisha.
    put(dir, QStringLiteral("both"), "[Afisha]\r\nVer=50\r\nSize=9647\r\nFile=modules/a.rar\r\nFileNew=modules/a.rar\r\n"
                                     "[Nedv]\r\nVer=40\r\nSize=1048576,5\r\nFile=modules/n.rar\r\n");
    // A byte order mark, a ; comment line, an unclosed section header, an upper-case section name,
    // padded key and value, an exponent size followed by a second size line, and a quoted version.
    put(dir, QStringLiteral("odd"), "\xEF\xBB\xBF; note\n[nedv\n[NEDV]\n ver = 7 \nsize=1.5e3\nsize=2\n[Afisha]\nVer=\"9\"\n");
    // Non-ASCII bytes in the file name, and a negative size.
    put(dir, QStringLiteral("cp1251"), "[Afisha]\nFile=\xE0\xF4\xE8\xF8\xE0.rar\nSize=-1\n");
}

// Archives from writeStoredRar: three files, among them a 3000-byte one and a non-ASCII name in a
// sub-folder, whole and halved, plus one archive of unusual entries.
void rarArchives(const QDir& dir)
{
    const QByteArray files = writeStoredRar({{QStringLiteral("ndv.db"), QByteArray(3000, 'n')},
                                             {QStringLiteral("afisha/Фон.jpg"), QByteArray("jpeg")},
                                             {QStringLiteral("module.txt"), QByteArray("версия 40")}});
    put(dir, QStringLiteral("files"), files);
    put(dir, QStringLiteral("cut"), files.left(files.size() / 2));
    put(dir, QStringLiteral("odd-entries"),
        writeStoredRar({{QStringLiteral("d"), {}, {}, RarEntry::Kind::Directory},
                        {QStringLiteral("d/x"), QByteArray("x")},
                        {QStringLiteral("..\\up"), QByteArray("u")},
                        {QStringLiteral("/abs"), QByteArray("a")},
                        {QStringLiteral("lnk"), QByteArray("/etc/passwd"), {}, RarEntry::Kind::Symlink},
                        {QStringLiteral("dev"), {}, {}, RarEntry::Kind::Device},
                        {QStringLiteral("enc"), QByteArray("e"), {}, RarEntry::Kind::File, true}}));
}

// A small help file of two linked pages, a stylesheet and a PNG, written stored, compressed, and
// with writer options varied one or two at a time.
void helpFiles(const QDir& dir)
{
    const QByteArray picture = pngBytes(24, 16, Qt::darkCyan);
    const auto page = [](const char* body) {
        return QByteArray("<html><head><meta charset=utf-8><link rel=stylesheet href=\"s.css\"></head><body>") + body +
               "</body></html>";
    };
    // References reach other entries in relative, parent-relative, absolute, fragment, ms-its and
    // CSS url forms, from img, a, table background and link.
    const std::vector<ChmFile> files = {
        {QStringLiteral("/index.html"),
         page("<h1>\xD0\xA1\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0</h1><img src=\"img/p.png\">"
              "<a href=\"b/two.htm#x\">two</a> <a href=\"ms-its:h.chm::/index.html\">home</a>"
              "<table background=\"img/p.png\"><tr><td>t</td></tr></table>"),
         QStringLiteral("Справка")},
        {QStringLiteral("/b/two.htm"), page("<p id=x style=\"background-image: url(../img/p.png)\">2</p><img src=\"/img/p.png\">"),
         QStringLiteral("Вторая")},
        {QStringLiteral("/s.css"), QByteArray("p { color: #336; } @import url(t.css);")},
        {QStringLiteral("/img/p.png"), picture},
    };
    const QString title = QStringLiteral("Справка");
    const QString home = QStringLiteral("/index.html");
    put(dir, QStringLiteral("stored"), writeChm(files, title, home));
    const QByteArray compressed = writeChm(files, title, home, {.compressed = true});
    put(dir, QStringLiteral("compressed"), compressed);
    // The first half of the compressed file.
    put(dir, QStringLiteral("compressed-cut"), compressed.left(compressed.size() / 2));
    put(dir, QStringLiteral("no-system-loop"), writeChm(files, title, home, {.withSystem = false, .listingLoops = true}));
    put(dir, QStringLiteral("block-length-0"), writeChm(files, title, home, {.compressed = true, .resetBlockLength = 0}));
    put(dir, QStringLiteral("window-2-22"), writeChm(files, title, home, {.compressed = true, .windowFrames = 128}));
    put(dir, QStringLiteral("reset-0"), writeChm(files, title, home, {.compressed = true, .resetFrames = 0}));
    put(dir, QStringLiteral("outside-names"),
        writeChm({{home, page("<img src=\"file:///dev/zero\"><img src=\"/dev/zero\"><table background=\"file:///dev/zero\">"
                              "<tr><td>x</td></tr></table><p>\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82</p>"
                              "<img src=\"data:image/png;base64,AAAA\"><link rel=stylesheet href=\"file:///dev/zero\">")}},
                 title, home, {.compressed = true}));
    put(dir, QStringLiteral("city-help"), sample::cityHelpFile(QStringLiteral("Каменск")));
    // A page of the structures that cost the window most, each short of its bound.
    QByteArray costly = "<style>.h { display: none } p.i { display: inline } * { color: navy } x * { color: red }</style>";
    // Nine tables opened inside each other and never closed.
    for (int i = 0; i < 9; ++i)
        costly += "<table border=1 cellpadding=3><tr><td colspan=20>";
    // One paragraph of 2000 characters with no break, at triple line height.
    costly += "<p style=\"line-height: 300%; margin-top: 50px\">" + QByteArray(2000, 'x') + "</p>";
    // Twenty paragraphs, each with a left-aligned and an inline image around a div hidden by its
    // class.
    for (int i = 0; i < 20; ++i)
        costly += "<p class=i><img align=left width=10 height=10 src=\"img/p.png\">a<div class=h>b</div><img src=\"img/p.png\">";
    costly += "<ul><li>a<li>b<li><ol><li>c</ol></ul><pre>a\nb\nc</pre><b><i><u>d</u></i></b>";
    put(dir, QStringLiteral("costly"),
        writeChm({{home, page(costly.constData())}, {QStringLiteral("/img/p.png"), picture}}, title, home, {.compressed = true}));
}

// A new user.db, and a table of many pages with an index, whole and damaged.
void cityDatabases(const QDir& dir)
{
    // EnsureUserDatabase makes user.db in the folder, and the rename keeps it under another name;
    // QFile::rename does not overwrite, so it fails if user-new is left from an earlier run.
    if (EnsureUserDatabase(dir.path()))
        QFile::rename(dir.filePath(QStringLiteral("user.db")), dir.filePath(QStringLiteral("user-new")));
    const QString many = dir.filePath(QStringLiteral("offers"));
    {
        // The block ends the connection's lifetime before the file is opened and read below.
        platform::DbConnection db;
        db.open(many, platform::DbMode::Create);
        // The transaction begun here is committed after the loop, so the 120 inserts go in one
        // transaction.
        db.execScript(QStringLiteral("BEGIN; CREATE TABLE nedv (id INTEGER PRIMARY KEY, text TEXT, price REAL);"
                                     "CREATE INDEX nedv_price ON nedv (price);"));
        for (int i = 1; i <= 120; ++i)
            db.exec(QStringLiteral("INSERT INTO nedv VALUES (?, ?, ?)"),
                    {i, QStringLiteral("Квартира, ул. Садовая, %1").arg(i), 1000.0 + i});
        db.execScript(QStringLiteral("COMMIT"));
    }
    QFile f(many);
    // Without a readable file no damaged seeds are written.
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    // A page of its cells zeroed, and the file cut short.
    if (bytes.size() > 3 * 4096) {
        QByteArray zeroed = bytes;
        // From offset 2·4096 + 512 = 8704, 3584 bytes are zeroed, ending at 12288 = 3·4096; the
        // size check above keeps that range inside the file.
        zeroed.replace(2 * 4096 + 512, 4096 - 512, QByteArray(4096 - 512, '\0'));
        put(dir, QStringLiteral("offers-zeroed"), zeroed);
        // Drops the last 4096 bytes.
        put(dir, QStringLiteral("offers-cut"), bytes.left(bytes.size() - 4096));
    }
}

} // namespace

// Without a folder argument, prints usage and exits with 2; otherwise creates the folder and gives
// each writer its own sub-folder, named after its target.
int main(int argc, char** argv)
{
    // Set before the application object is built, since Qt picks the platform plugin then;
    // offscreen lets the tool run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the root folder itself along with any missing parents.
    root.mkpath(".");
    mapStreams(folder(root, QStringLiteral("map_stream")));
    iconLibraries(folder(root, QStringLiteral("icon_library")));
    settingsFiles(folder(root, QStringLiteral("xml")));
    updateLists(folder(root, QStringLiteral("update_list")));
    cityDescriptors(folder(root, QStringLiteral("city_info")));
    moduleDescriptions(folder(root, QStringLiteral("module_description")));
    rarArchives(folder(root, QStringLiteral("rar_archive")));
    helpFiles(folder(root, QStringLiteral("help_file")));
    cityDatabases(folder(root, QStringLiteral("city_database")));
    return 0;
}
