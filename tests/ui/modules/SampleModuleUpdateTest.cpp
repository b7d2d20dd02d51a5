#include "tests/support/MessageRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "tests/ui/modules/DialogUser.h"
#include "tests/ui/modules/SampleModuleServer.h"
#include "ui/events/AfishaForm.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

class SampleModuleUpdateTest : public SampleWindowTest {};

TEST_F(SampleModuleUpdateTest, TheSampleServerUpdatesTheModulesOfAnOpenCity)
{
    SampleModuleServer modules;
    QString error;
    ASSERT_TRUE(modules.start(*region, programs->path(), &error)) << error.toStdString();
    TfUpdate& dialog = *modules.dialog;

    const sample::SampleCity* city = nullptr;
    for (const sample::SampleCity& c : region->cities)
        if (!c.region) {
            city = &c;
            break;
        }
    ASSERT_NE(city, nullptr);
    TTown& town = openCity(city->name);
    ASSERT_TRUE(town.Options);
    const int installedEstate = town.Options->VerNdv;
    ASSERT_LT(town.Options->VerAfs, 50);

    const QDateTime before = QFileInfo(town.Folder + "/ndv.db").lastModified();
    MessageRecorder messages;
    const QString done = QStringLiteral("Обновление успешно завершено");
    // Real estate, as its update button will run it.
    {
        const DialogUser user(dialog, [&dialog] { dialog.sBitBtn2->click(); });
        const TModuleUpdateResult r =
            RunModuleUpdate(town, TModuleKind::Nedv, {[this] { dm.DisconnectNedv(); }, [this, &town] { dm.ConnectNedv(town); }});
        EXPECT_EQ(r.outcome, TModuleUpdateResult::Installed);
        EXPECT_EQ(r.NewVersion, "40");
    }
    // The new base is in place, and the archive and the description are gone.
    EXPECT_GT(QFileInfo(town.Folder + "/ndv.db").lastModified(), before);
    for (const char* name : {"temp.upd", "upd.rar", "module.txt"})
        EXPECT_FALSE(QFile::exists(town.Folder + u'/' + QLatin1String(name))) << name;

    // The events guide offers its update on showing and takes the new guide.
    TfAfisha& guide = *window->Events->fAfisha;
    {
        const DialogUser user(dialog, [&dialog] { dialog.sBitBtn2->click(); });
        ASSERT_TRUE(guide.FormShow());
    }
    EXPECT_EQ(messages.texts(), (std::vector<QString>{done, done}));
    // Each archive was asked for once.
    int archives = 0;
    for (const LoopbackHttpServer::Request& r : modules.server.requests())
        archives += r.path.endsWith(".rar");
    EXPECT_EQ(archives, 2);
    EXPECT_EQ(town.Options->VerAfs, 50);
    EXPECT_EQ(guide.GetCurrVersion(), 50) << "the guide reads the installed afisha.db";
    // Nothing newer now, for the guide and for the TV programme.
    guide.sBitBtn4Click();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Вы имеете последнюю версию Афиши. \n\rОбновление не требуется. "));
    EXPECT_EQ(RunModuleUpdate(town, TModuleKind::AfishaTV).outcome, TModuleUpdateResult::NothingNewer);
    EXPECT_EQ(town.Options->VerNdv, installedEstate) << "the real-estate caller keeps the version itself";
}

} // namespace
