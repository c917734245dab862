#include "main_window.h"

#include "generated_plugin_registrant.h"
#include "vantrel_pantrix/main.h"

MainWindow::MainWindow(QWindow* parent) : QQuickView(parent)
{
    setTitle(QStringLiteral("Vantrel Pantrix"));
    const QRect frame(0, 0, 960, 720);
    setGeometry(frame);
    setMinimumSize(QSize(360, 480));
    registerGeneratedPlugins(registry);
    runVantrelPantrix(this, registry);
}

MainWindow::~MainWindow()
{
    // Views go before the app objects they show.
    setSource({});
}
