#include "app_delegate.h"
#include "main_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A QApplication (not only a QGuiApplication): the print preview and the
    // print dialog are widgets. The window itself stays Qt Quick.
    QApplication app(argc, argv);
    AppDelegate::apply(app);
    MainWindow window;
    window.show();
    return app.exec();
}
