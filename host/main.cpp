#include "app_delegate.h"
#include "main_window.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    AppDelegate::apply(app);
    MainWindow window;
    window.show();
    return app.exec();
}
