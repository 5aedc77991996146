#pragma once

#include "app/settings/settings_dialogs.h"

class QLabel;

// Tells the user where an unreadable QSO log went when a write had to start a new one, so the
// old contacts can still be found: the log's full path under the title "QSO log moved", and "OK".
class QsoLogMovedDialog : public SettingsDialog {
    Q_OBJECT
public:
    QsoLogMovedDialog(QWidget* parent, const QString& setAsidePath);

    static QString message(const QString& setAsidePath);
    QString text() const;
    QPushButton* okButton() const { return m_ok; }

    // Opens the dialog over the window of `context` through the navigator (or on its own when
    // the window has none) and answers it; it deletes itself when closed.
    static QsoLogMovedDialog* showFor(QWidget* context, const QString& setAsidePath);

    void rebuild() override;

private:
    QLabel* m_title;
    QLabel* m_text;
    QPushButton* m_ok;
};
