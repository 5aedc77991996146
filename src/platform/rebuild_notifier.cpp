/*
 * Creates the single notifier on first use and keeps it alive.
 */
#include "rebuild_notifier.h"

RebuildNotifier* RebuildNotifier::instance() {
    static auto* notifier = new RebuildNotifier();
    return notifier;
}
