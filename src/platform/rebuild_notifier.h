#pragma once

#include <QObject>

// Views are built once and re-applied from state on a rebuild: texts, colours and lists change,
// input widgets stay, so what the user typed survives.
class RebuildNotifier : public QObject {
    Q_OBJECT
public:
    static RebuildNotifier* instance();

    // A forced rebuild of the whole window (a scheme change): the root, then every page.
    void forceRebuildWindow() {
        emit rootRebuild();
        emit pagesRebuild();
    }
    // A rebuild of the main page and every page below it (the language flag).
    void rebuildPages() { emit pagesRebuild(); }

signals:
    void rootRebuild();
    void pagesRebuild();

private:
    RebuildNotifier() = default;
};
