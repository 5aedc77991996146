#pragma once

#include "app/settings/settings_dialogs.h"

class QPushButton;

// "Delete QSO": a divider, the question, "Cancel" and "Delete". Esc and a click outside answer
// "Cancel". What "Delete" does is the list page's.
class QsoDeleteDialog : public SettingsDialog {
    Q_OBJECT
public:
    explicit QsoDeleteDialog(QWidget* parent);
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    QPushButton* m_cancel;
    QPushButton* m_delete;
};
