/*
 * Creates one shared notifier on first use and hands it to every caller.
 */
#include "app/settings/grid_hunters_notifier.h"

// Made on the first call and kept for the rest of the run; every later call returns the same
// object.
GridHuntersNotifier* GridHuntersNotifier::_instance() {
    static auto* instance = new GridHuntersNotifier();
    return instance;
}
