#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Enter Grid Location": one field for a locator or a "latitude,longitude" pair, "Cancel" and
// "Go". The field has the focus when the dialog opens; Enter does what "Go" does. "Go" closes
// the dialog and reports the text; "Cancel" and Esc close it with nothing.
class GridInputDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridInputDialog(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* goButton() const { return m_go; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void submitted(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void go();

    QLabel* m_title;
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_go;
    bool m_done = false;
};
