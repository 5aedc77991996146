#pragma once

#include <QObject>

// A change notifier without data: listeners connect to changed(); notifyListeners() tells them.
class LocationSettingsNotifier : public QObject {
    Q_OBJECT
public:
    static LocationSettingsNotifier* _instance();
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    LocationSettingsNotifier() = default;
};
