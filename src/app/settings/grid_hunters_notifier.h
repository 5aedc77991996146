#pragma once

#include <QObject>

// A change notifier without data: listeners connect to changed(); notifyListeners() tells them.
class GridHuntersNotifier : public QObject {
    Q_OBJECT
public:
    static GridHuntersNotifier* _instance();
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    GridHuntersNotifier() = default;
};
