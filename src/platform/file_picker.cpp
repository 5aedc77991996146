/*
 * Chooses the active file picker and implements the dialog one, whose finished signal hands the
 * first selected path, or nothing, to the caller.
 */
#include "platform/file_picker.h"

#include "platform/navigator.h"

#include <QFileDialog>
#include <QPointer>

namespace {

FilePicker* installed = nullptr;

} // namespace

// An installed picker wins; otherwise one static DialogFilePicker serves, so setInstance(nullptr)
// brings it back.
FilePicker* FilePicker::instance() {
    if (installed)
        return installed;
    static DialogFilePicker dialog;
    return &dialog;
}

void FilePicker::setInstance(FilePicker* picker) {
    installed = picker;
}

void DialogFilePicker::pickExistingFile(const Request& request, QWidget* parent, QObject* context,
                                        Done done) {
    // The dialog opens over the parent's top-level window; without a parent it has none.
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, request.title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.nameFilter.isEmpty())
        dialog->setNameFilter(request.nameFilter);
    QPointer<QObject> guard(context);
    // Answered once, whichever way the dialog closes; nothing once the asker is gone.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, guard, done](int result) {
        if (!guard)
            return;
        std::optional<QString> path;
        // A cancelled dialog answers nothing, and so does an accepted one whose first selection is
        // missing or empty.
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty() &&
            !dialog->selectedFiles().constFirst().isEmpty())
            path = dialog->selectedFiles().constFirst();
        done(path);
    });
    // Delete-on-close is set here only on the path without a Navigator.
    if (Navigator* navigator = Navigator::instance()) {
        navigator->openDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}
