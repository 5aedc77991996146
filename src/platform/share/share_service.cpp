/*
 * Holds the process-wide share service: a test-installed one when set, otherwise a dialog service
 * built on first use and kept until exit.
 */
#include "platform/share/share_service.h"

#include "platform/share/share_dialog.h"

namespace {

ShareService* installed = nullptr;

} // namespace

ShareService* ShareService::instance() {
    if (installed)
        return installed;
    static ShareDialogService dialog;
    return &dialog;
}

void ShareService::setInstance(ShareService* service) {
    installed = service;
}
