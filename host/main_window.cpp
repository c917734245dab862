#include "main_window.h"

#include "generated_plugin_registrant.h"
#include "keychain_credential_store.h"
#include "vantrel_core/snack_bar.h"
#include "vantrel_pantrix/app.h"
#include "vantrel_pantrix/main.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>

MainWindow::MainWindow(QWindow* parent) : QQuickView(parent)
{
    setTitle(QStringLiteral("Vantrel Pantrix"));
    // The size and place are the ones it had when it last closed (main).
    // Quit from the app's menus ends the program's loop.
    connect(engine(), &QQmlEngine::quit, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    registerGeneratedPlugins(registry, [this] {
        // Told in the window, as the app's notice, when there is one to show it.
        if (QQuickItem* root = rootObject())
            if (auto* app = root->property("app").value<VantrelPantrixApp*>())
                app->snackBars()->show(QString::fromUtf8(KeychainCredentialStore::memoryNotice), std::chrono::seconds(8));
    });
    runVantrelPantrix(this, registry);
}

MainWindow::~MainWindow()
{
    // Views go before the app objects they show.
    setSource({});
}
