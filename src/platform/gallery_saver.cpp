/*
 * Saves PNG bytes into a pictures folder under a free name. claimName reserves "name.png", "name
 * (2).png" and so on by creating an empty file exclusively, and a QSaveFile then writes the bytes
 * onto that reserved path. Every outcome is a map whose isSuccess tells which, and it carries
 * filePath on success.
 */
#include "platform/gallery_saver.h"

#include "platform/app_paths.h"
#include "platform/safe_file_name.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(lcGallery, "skelvor.gallery")

// Enough for any burst of saves within one second; past it the save fails rather than loop.
constexpr int kMaxNumber = 1000;

QVariantMap failure() {
    return QVariantMap{{QStringLiteral("isSuccess"), false}};
}

// Claims the first free name: creating the file exclusively means a picture that appears
// between the check and the write is never overwritten.
QString claimName(const QString& folder, const QString& base, QString* error) {
    // For the base "card", n=1 tries "card.png", n=2 tries "card (2).png", and so on up to "card
    // (1000).png".
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString fileName =
            n == 1 ? base + QStringLiteral(".png")
                   : base + QStringLiteral(" (") + QString::number(n) + QStringLiteral(").png");
        const QString path = SafeFileName::pathInFolder(folder, fileName);
        // An empty path from pathInFolder ends the search and leaves error as it was.
        if (path.isEmpty())
            return {};
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // The open failed, yet no file stands there, so this is not a name clash (for example a
        // missing folder or no permission); higher numbers would fail the same way.
        if (!file.exists()) {
            *error = file.errorString();
            return {};
        }
    }
    *error = QStringLiteral("no free name");
    return {};
}

} // namespace

QVariantMap GallerySaver::saveImage(const QByteArray& pngBytes, const QString& name, int quality,
                                    const QString& folder) {
    // The quality is ignored because the bytes arrive already encoded as PNG.
    Q_UNUSED(quality)
    if (pngBytes.isEmpty()) {
        qCWarning(lcGallery) << "no image to save";
        return failure();
    }
    const QString target = folder.isEmpty() ? AppPaths::picturesFolder() : folder;
    if (target.isEmpty()) {
        qCWarning(lcGallery) << "no pictures folder";
        return failure();
    }
    const QString base = safeFileComponent(name);
    if (base.isEmpty()) {
        qCWarning(lcGallery) << "empty picture name";
        return failure();
    }
    QString error;
    const QString path = claimName(target, base, &error);
    if (path.isEmpty()) {
        qCWarning(lcGallery) << "cannot create a picture in" << target << error;
        return failure();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pngBytes) != pngBytes.size() ||
        !file.commit()) {
        qCWarning(lcGallery) << "cannot write" << path << file.errorString();
        // The file claimName reserved is removed here, so a failed save leaves no empty picture
        // behind.
        QFile::remove(path);
        return failure();
    }
    return QVariantMap{{QStringLiteral("isSuccess"), true}, {QStringLiteral("filePath"), path}};
}
