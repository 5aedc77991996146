#pragma once

#include <QWidget>

class QLineEdit;

// The frame of a one-line text field: rounded, on the input colour, with an accent border while
// the field has the focus. The field itself draws no frame of its own.
class FieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FieldFrame(QLineEdit* field, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    // The field's text, hint and selection colours and its font in the current scheme.
    void applyTheme();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QLineEdit* m_field;
};
