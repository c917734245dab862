#include "app_delegate.h"
#include "main_window.h"
#include "window_placement.h"
#include "vantrel_pantrix/desktop/desktop_commands.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A QApplication (not only a QGuiApplication): the print preview and the
    // print dialog are widgets. The window itself stays Qt Quick.
    QApplication app(argc, argv);
    AppDelegate::apply(app);
    // The window carries the menus and their shortcuts.
    DesktopCommands::setMenusShown(true);
    const QString placeFile = window_placement::defaultFilePath();
    MainWindow window;
    window_placement::restore(window, placeFile);
    window.show();
    const int result = app.exec();
    window_placement::remember(window, placeFile);
    return result;
}
