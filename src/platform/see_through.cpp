/*
 * Clears the Window colour and background filling of the area, its viewport and its content,
 * skipping any of them that is null.
 */
#include "see_through.h"

#include <QScrollArea>

void makeSeeThrough(QScrollArea* area) {
    for (QWidget* w : {static_cast<QWidget*>(area), area->viewport(), area->widget()}) {
        if (!w)
            continue;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Qt::transparent);
        w->setPalette(pal);
        w->setAutoFillBackground(false);
    }
}
