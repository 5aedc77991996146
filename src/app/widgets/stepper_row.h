#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// A value row of a form: a circular "-" button, the value's text over a slider, a circular "+"
// button and an optional trailing widget. "-" and "+" move the value by one and stop at the
// ends; the slider moves in whole steps. The wheel is left to the page around it.
class StepperRow : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        double minimum = 0;
        double maximum = 100;
        int pageStep = 10;
        QString prefix;     // before the value in the text: "Minimum Pass Angle: "
        QString suffix;     // after the value, in the text and the slider's tooltip: "°"
        QString sliderName; // accessible names
        QString minusName;
        QString plusName;
    };

    explicit StepperRow(const Spec& spec, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Shows `value` without announcing it as an edit.
    void setValue(double value);
    // Colours and fonts of the current scheme.
    void applyTheme();

    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    QSlider* slider() const { return m_slider; }
    QLabel* label() const { return m_label; }

signals:
    // The user moved the value ("-", "+" or the slider).
    void edited(double value);

private:
    void refresh();
    void step(double by);

    Spec m_spec;
    double m_value;
    QToolButton* m_minus;
    QToolButton* m_plus;
    QSlider* m_slider;
    QLabel* m_label;
};
