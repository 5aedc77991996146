// usage: shell_shot out.png [--arabic] [--dark] [--tab N] [--page support|manual] [--wait MS]
//                         [--clock ISO-UTC] [--size WxH]
// Starts the window as the application does, applies the choices as a user would (the flag
// button, the tab), waits, and saves what the window shows, dialogs included.
#include "app/help/support_page.h"
#include "app/help/user_manual_page.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/shell/startup.h"
#include "app/theme/global_flags.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    Startup::_initializeServices();
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    if (args.contains("--dark"))
        isDarkMode = true;
    // A standing clock makes shots of pages that show the time comparable between runs.
    if (int i = args.indexOf("--clock"); i > 0 && i + 1 < args.size())
        Clock::setFixed(QDateTime::fromString(args[i + 1], Qt::ISODate));
    int wait = 1200;
    if (int i = args.indexOf("--wait"); i > 0 && i + 1 < args.size())
        wait = args[i + 1].toInt();
    MyApp root;
    // Without --size the window takes the size the application gives it on this screen.
    if (int i = args.indexOf("--size"); i > 0 && i + 1 < args.size()) {
        const QStringList wh = args[i + 1].split('x');
        if (wh.size() == 2)
            root.resize(QSize(wh[0].toInt(), wh[1].toInt()));
    }
    root.show();
    if (args.contains("--arabic"))
        root.masterPage()->languageButton()->click();
    if (int i = args.indexOf("--tab"); i > 0 && i + 1 < args.size())
        root.masterPage()->selectTab(args[i + 1].toInt());
    if (int i = args.indexOf("--page"); i > 0 && i + 1 < args.size()) {
        // The secondary pages, pushed as the About page's links push them.
        if (args[i + 1] == "support")
            root.navigator()->push(new SupportPage);
        else if (args[i + 1] == "manual")
            root.navigator()->push(new UserManualPage);
    }
    QTimer::singleShot(wait, [&] {
        QImage image(root.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        root.render(&p);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != &root && w->isVisible() && qobject_cast<QDialog*>(w)) {
                const QPoint at = (root.rect().center() - w->rect().center());
                w->render(&p, at);
            }
        }
        p.end();
        image.save(args[1]);
        app.exit(0);
    });
    return app.exec();
}
