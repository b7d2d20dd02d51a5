#pragma once
// The sample's update server on the loopback address, serving the module
// descriptions and archives of a sample program folder, and the module update
// dialog pointed at it as scripts/run-sample.sh points the program.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/sample/UpdateServerFolder.h"
#include "ui/modules/UpdateForm.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

struct SampleModuleServer {
    QTemporaryDir folder;
    LoopbackHttpServer server;
    std::unique_ptr<TfUpdate> dialog;

    // False, with what went wrong, when the server does not stand.
    bool start(const sample::SampleRegion& region, const QString& programFolder, QString* error)
    {
        if (!sample::writeUpdateServerFolder(region, programFolder, folder.path(), error))
            return false;
        if (!server.start() || sample::serveUpdateServerFolder(server, folder.path()) <= 0) {
            *error = QStringLiteral("the sample server does not serve");
            return false;
        }
        setenv("MIRVTL_MODULE_SERVERS", server.baseUrl().toUtf8().constData(), 1);
        dialog = std::make_unique<TfUpdate>();
        unsetenv("MIRVTL_MODULE_SERVERS");
        return true;
    }
};
