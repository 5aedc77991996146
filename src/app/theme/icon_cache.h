#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;

// Icons and pixmaps that depend only on the scheme, the language, a colour or the pixel ratio,
// made once per key and kept for the life of the process. A rebuild must not make them anew: every
// new QIcon leaves its scaled copy in QPixmapCache under a key that nothing asks for again, so the
// window's memory grew with each language or scheme switch.
namespace IconCache {

const QIcon& icon(const QString& key, const std::function<QIcon()>& make);
const QPixmap& pixmap(const QString& key, const std::function<QPixmap()>& make);

// Set only when it is another image, so an unchanged one costs nothing at a rebuild.
void setIcon(QAbstractButton* button, const QIcon& icon);
void setPixmap(QLabel* label, const QPixmap& pixmap);

} // namespace IconCache
