/*
 * Builds one tile's URL by replacing {s}, {z}, {x} and {y} in the layer's template.
 */
#include "map_layers.h"

QString tileUrl(const TileLayerOptions& options, int z, int x, int y) {
    QString url = options.urlTemplate;
    if (!options.subdomains.isEmpty()) {
        const qsizetype n = options.subdomains.size();
        // Stays in range for a negative x + y: x -3, y 0 and two sub-domains give (-1 + 2) % 2 =
        // 1.
        const qsizetype index = ((static_cast<qsizetype>(x) + y) % n + n) % n;
        url.replace(QLatin1String("{s}"), options.subdomains.at(index));
    }
    url.replace(QLatin1String("{z}"), QString::number(z));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    return url;
}
