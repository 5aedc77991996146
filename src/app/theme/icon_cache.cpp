/*
 * Two process-lifetime maps keyed by string, one for icons and one for pixmaps. A key's `make`
 * runs only on its first request, and its entry is never replaced or removed.
 */
#include "icon_cache.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>

namespace IconCache {

const QIcon& icon(const QString& key, const std::function<QIcon()>& make) {
    static QHash<QString, QIcon> icons;
    auto found = icons.find(key);
    // When the key is already present, `make` is not called, even if a later caller passes a
    // different maker.
    if (found == icons.end())
        found = icons.insert(key, make());
    return *found;
}

const QPixmap& pixmap(const QString& key, const std::function<QPixmap()>& make) {
    static QHash<QString, QPixmap> pixmaps;
    auto found = pixmaps.find(key);
    if (found == pixmaps.end())
        found = pixmaps.insert(key, make());
    return *found;
}

void setIcon(QAbstractButton* button, const QIcon& icon) {
    // Copies of one QIcon share a cache key, so handing back the cached icon leaves the button
    // untouched.
    if (button->icon().cacheKey() != icon.cacheKey())
        button->setIcon(icon);
}

void setPixmap(QLabel* label, const QPixmap& pixmap) {
    if (label->pixmap().cacheKey() != pixmap.cacheKey())
        label->setPixmap(pixmap);
}

} // namespace IconCache
