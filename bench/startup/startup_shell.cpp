// The application's own start, as main() does it, stopped at the first painted frame.
#include "first_paint_probe.h"

#include "app/shell/startup.h"
#include "app/shell/my_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    Startup::_initializeServices();
    MyApp root;
    FirstPaintProbe probe(&root);
    root.show();
    return app.exec();
}
