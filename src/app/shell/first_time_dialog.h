#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QFrame;
class QScrollArea;

// The welcome dialog of the first start. Modal, and closed only by its button.
class FirstTimeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kN2yoAddress = "https://www.n2yo.com";

    // Opens the dialog over the window of `context`; answers it (it deletes itself when closed).
    static FirstTimeDialog* show(QWidget* context);
    // The stored "first_time_launch", true when absent. Raises PreferencesError when unreadable.
    static bool isFirstTime();
    // Stores "first_time_launch" = false. Raises PreferencesError when it cannot be written.
    static void setNotFirstTime();
    static void _launchURL();

    QPushButton* gotItButton() const { return m_button; }
    QLabel* linkLabel() const { return m_link; }

public slots:
    void showEvent(QShowEvent* event) override;
    void reject() override; // Esc and the window's close do nothing: only the button closes it
    void rebuild();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    explicit FirstTimeDialog(QWidget* parent);
    QWidget* _buildStepItem(const QString& title, const QString& detail, bool isLink = false);
    void onGotIt();

    QPushButton* m_button = nullptr;
    QLabel* m_link = nullptr;
    QList<QLabel*> m_texts;        // drawn near-white in the dark scheme, black in the light
    QList<QWidget*> m_inputPanels; // ThemeColors.inputBackgroundColor
    QScrollArea* m_scroll = nullptr;
    bool m_closingByButton = false;
};
