#include "main_window.h"

#include "generated_plugin_registrant.h"
#include "vantrel_pantrix/main.h"

#include <QCoreApplication>
#include <QQmlEngine>

MainWindow::MainWindow(QWindow* parent) : QQuickView(parent)
{
    setTitle(QStringLiteral("Vantrel Pantrix"));
    // The size and place are the ones it had when it last closed (main).
    // Quit from the app's menus ends the program's loop.
    connect(engine(), &QQmlEngine::quit, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    registerGeneratedPlugins(registry);
    runVantrelPantrix(this, registry);
}

MainWindow::~MainWindow()
{
    // Views go before the app objects they show.
    setSource({});
}
