#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The settings page's dialogs: a titled dialog window on the dialog gradient, with the focus on
// its default button when it opens, closed by Esc, and closed with no answer when the user clicks
// outside it, as a tap outside a dialog does. It follows the scheme while it is open.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(QWidget* parent, const QString& title);

    // The button that has the focus when the dialog opens and that Enter presses.
    QPushButton* defaultButton() const { return m_default; }
    void setVisible(bool visible) override;

    QVBoxLayout* body() const { return m_body; }
    // Texts that take the scheme's text colour.
    void addText(QLabel* label) { m_texts << label; }

public slots:
    virtual void rebuild();

protected:
    void setDefaultButton(QPushButton* button);
    // The hairline under a dialog's title.
    void addDivider();
    // The foot of a yes-or-no question: "Cancel" (outlined, object name "cancelButton") and
    // `action` (filled with `actionFill`, object name `actionName`) on the right, Cancel the
    // default button: the harmless answer is the one Enter and the first focus give.
    struct QuestionButtons {
        QPushButton* cancel;
        QPushButton* action;
    };
    QuestionButtons addQuestionButtons(const QString& action, const QString& actionName,
                                       const QColor& actionFill);
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_body;
    QPushButton* m_default = nullptr;
    bool m_swallowRelease = false;
    QList<QPointer<QLabel>> m_texts;
};

// One information dialog: a title row, rows of an icon and a text, and "Got it".
class InfoDialog : public SettingsDialog {
    Q_OBJECT
public:
    enum class Icon { Info, Check, Grid, Location, Key, Link, Speed, Bar, Clock, Angle, Tools };
    struct Row {
        Icon icon;
        QString text;
    };

    InfoDialog(QWidget* parent, Icon titleIcon, const QString& title, const QList<Row>& rows);

    QString title() const { return m_title; }
    QStringList rowTexts() const;
    QPushButton* gotItButton() const { return m_gotIt; }

    void rebuild() override;

    // The settings page's four information dialogs.
    static InfoDialog* gridLocationFormat(QWidget* parent);
    static InfoDialog* apiKeyInformation(QWidget* parent);
    static InfoDialog* minPassAngle(QWidget* parent);
    static InfoDialog* alertTiming(QWidget* parent);

    // One of the line icons, `size` pixels square, drawn for a screen of pixel ratio `dpr`.
    static QPixmap iconPixmap(Icon icon, int size, const QColor& colour, qreal dpr);

private:
    QString m_title;
    QList<std::pair<Icon, QPointer<QLabel>>> m_icons;
    QList<QPointer<QLabel>> m_rows;
    QPushButton* m_gotIt;
};

// "Reset Settings": a divider, the question, "Cancel" and "Confirm". What the answers do is the
// page's.
class ResetConfirmDialog : public SettingsDialog {
    Q_OBJECT
public:
    explicit ResetConfirmDialog(QWidget* parent);
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};
