// usage: n2yo_devserver [--port N] [--fail NAME,NAME...] [--delay MS]
//        n2yo_devserver --configure KEY URL [GRID]
// Serves the N2YO radio-passes request on 127.0.0.1 with passes computed from the present
// moment, and prints its base URL. --configure instead writes KEY as the application's API key
// (through its credential store) and URL as its N2YO base, under the application's own id, so
// that the next start of the application reads both (GRID, when given, as the default grid
// locator, so the pass pages can search at once); then it exits.
#include "dev_passes.h"

#include "app/settings/api_key_store.h"
#include "app/settings/preference_keys.h"
#include "build_config.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(SKELVOR_APP_ID);
    const QStringList args = app.arguments();

    if (int i = args.indexOf("--configure"); i > 0) {
        if (i + 2 >= args.size()) {
            std::fprintf(stderr, "--configure needs KEY and URL\n");
            return 2;
        }
        const QString key = args[i + 1];
        const QString url = args[i + 2];
        try {
            Preferences::instance()->setString(PrefKeys::devN2yoBaseUrl, url);
            Preferences::instance()->setBool(PrefKeys::firstTimeLaunch, false);
            if (i + 3 < args.size() && !args[i + 3].startsWith("--"))
                Preferences::instance()->setString(PrefKeys::defaultGridLocation, args[i + 3]);
        } catch (const PreferencesError& e) {
            std::fprintf(stderr, "could not write the preferences: %s\n", e.what());
            return 1;
        }
        int status = 0;
        ApiKeyStore::write(key, &app, [&status](const QString& error) {
            if (!error.isEmpty()) {
                // The error text of the store never holds the key.
                std::fprintf(stderr, "could not store the key: %s\n", qPrintable(error));
                status = 1;
            }
            QCoreApplication::exit(status);
        });
        return app.exec();
    }

    quint16 port = 0;
    if (int i = args.indexOf("--port"); i > 0 && i + 1 < args.size())
        port = quint16(args[i + 1].toUInt());
    QSet<QString> failing;
    if (int i = args.indexOf("--fail"); i > 0 && i + 1 < args.size())
        for (const QString& name : args[i + 1].split(',', Qt::SkipEmptyParts))
            failing.insert(name.trimmed());

    int delayMs = 0;
    if (int i = args.indexOf("--delay"); i > 0 && i + 1 < args.size())
        delayMs = qMax(0, args[i + 1].toInt());

    FakeN2YOServer server;
    if (!server.start(port)) {
        std::fprintf(stderr, "could not listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    DevPasses::serve(server, failing, delayMs);
    std::printf("%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
