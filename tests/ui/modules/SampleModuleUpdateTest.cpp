#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/sample/UpdateServerFolder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "tests/ui/modules/DialogUser.h"
#include "ui/modules/UpdateForm.h"

#include <QFile>

#include <cstdlib>

namespace {

class SampleModuleUpdateTest : public SampleWindowTest {};

TEST_F(SampleModuleUpdateTest, TheSampleServerUpdatesAnOpenCitysModules)
{
    QTemporaryDir serverFolder;
    QString error;
    ASSERT_TRUE(sample::writeUpdateServerFolder(*region, programs->path(), serverFolder.path(), &error))
        << error.toStdString();
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    ASSERT_GT(sample::serveUpdateServerFolder(server, serverFolder.path()), 0);
    // As scripts/run-sample.sh points the program at the sample's server.
    setenv("MIRVTL_MODULE_SERVERS", server.baseUrl().toUtf8().constData(), 1);
    TfUpdate dialog(window.get());
    unsetenv("MIRVTL_MODULE_SERVERS");

    const sample::SampleCity* city = nullptr;
    for (const sample::SampleCity& c : region->cities)
        if (!c.region) {
            city = &c;
            break;
        }
    ASSERT_NE(city, nullptr);
    TTown& town = openCity(city->name);
    ASSERT_TRUE(town.Options);
    const int installedGuide = town.Options->VerAfs;

    MessageRecorder messages;
    for (const TModuleKind kind : {TModuleKind::Nedv, TModuleKind::Afisha}) {
        const DialogUser user(dialog, [&dialog] { dialog.sBitBtn2->click(); });
        EXPECT_EQ(RunModuleUpdate(town, kind,
                                  {[this] { dm.DisconnectNedv(); }, [this, &town] { dm.ConnectNedv(town); }}),
                  TModuleUpdateResult::Installed);
    }
    EXPECT_EQ(messages.texts(), (std::vector<QString>{QStringLiteral("Обновление успешно завершено"),
                                                      QStringLiteral("Обновление успешно завершено")}));
    EXPECT_EQ(town.Options->VerNdv, 40);
    EXPECT_EQ(town.Options->VerAfs, 50);
    EXPECT_LT(installedGuide, 50);
    QFile note(town.Folder + "/module.txt");
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(note.readAll()).startsWith(QStringLiteral("Модуль Afisha города %1, версия 50.").arg(city->name)));
    // The TV programme shares the guide's version: nothing newer now.
    EXPECT_EQ(RunModuleUpdate(town, TModuleKind::AfishaTV), TModuleUpdateResult::NoUpdate);
}

} // namespace
