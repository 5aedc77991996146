#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The picture gallery of the desktop: the user's Pictures folder. An image handed over is
// written under its given name, made safe for a file name, with ".png"; an existing picture is
// never replaced (" (2)", " (3)"… are tried instead).
class GallerySaver {
public:
    // Writes `pngBytes` as safeFileComponent(name) + ".png" into `folder` (the Pictures folder
    // when empty). The bytes are PNG already, which is lossless: `quality` does not change them.
    // Answers {"isSuccess": true, "filePath": …} or {"isSuccess": false}; a failure is logged.
    static QVariantMap saveImage(const QByteArray& pngBytes, const QString& name, int quality = 100,
                                 const QString& folder = QString());
};
