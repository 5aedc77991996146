#pragma once

#include <QObject>

// A change notifier without data: listeners connect to changed(); notifyListeners() tells them.
class SatelliteSettingsNotifier : public QObject {
    Q_OBJECT
public:
    static SatelliteSettingsNotifier* _instance();
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    SatelliteSettingsNotifier() = default;
};
