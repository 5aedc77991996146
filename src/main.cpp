#include "app/globaldata.h"

#include "build_config.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(SKELVOR_APP_ID);
    QApplication::setApplicationDisplayName("Skelvor");
    QApplication::setDesktopFileName(SKELVOR_APP_ID);
    FontConstants::registerFonts();

    Background window;
    auto* label = new QLabel("Skelvor");
    label->setAlignment(Qt::AlignCenter);
    FontConstants::rez_GlobalFontStyle().withSize(21).applyTo(label);
    window.setChild(label);
    window.setWindowTitle("Skelvor");
    window.resize(1100, 750);
    window.show();
    return app.exec();
}
