#pragma once

#include <QObject>

// A change notifier without data: listeners connect to changed(); notifyListeners() tells them.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    static ThemeNotifier* _instance();
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    ThemeNotifier() = default;
};
