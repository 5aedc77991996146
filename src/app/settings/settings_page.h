#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class NotificationSettingsManager;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// A check-box drawn in the page's own colours in both schemes: the toolkit's indicator follows
// the light palette only. The whole row, label included, takes the click.
class ThemedCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ThemedCheckBox(const QString& text, QWidget* parent = nullptr);

    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    static constexpr int kIndicator = 18;
    static constexpr int kGap = 8;

    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Draws the label into `box`; the satellite boxes elide theirs and add a dot.
    virtual void paintLabel(QPainter& painter, const QRect& box);
    void paintIndicator(QPainter& painter, const QRect& box);

    QColor m_textColor;
};

// One satellite of the selection: the name on one line, cut with an ellipsis when it does not
// fit, coloured and weighted by the images the satellite sends, with a green dot for SSDV.
class SatelliteCheckBox : public ThemedCheckBox {
    Q_OBJECT
public:
    explicit SatelliteCheckBox(const QString& name, QWidget* parent = nullptr);

    QString satelliteName() const { return text(); }
    bool showsSsdvDot() const { return m_ssdvDot; }
    // Re-applies colour, weight and size from the current scheme.
    void restyle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintLabel(QPainter& painter, const QRect& box) override;

private:
    bool m_ssdvDot;
};

// The page's dialogs: a frame on the dialog gradient that closes when the user clicks outside
// it, as a tap outside a dialog does. It follows the scheme while it is open.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent);

    QVBoxLayout* body() const { return m_body; }
    // Texts that take the scheme's text colour.
    void addText(QLabel* label) { m_texts << label; }

public slots:
    virtual void rebuild();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QVBoxLayout* m_body;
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

private:
    QString m_title;
    QList<std::pair<Icon, QPointer<QLabel>>> m_icons;
    QList<QPointer<QLabel>> m_rows;
    QPushButton* m_gotIt;
};

// The "My Settings" tab: station defaults, followed satellites, minimum elevation, scheme,
// alerts and grid-hunter options. It loads every setting when it is created and writes them
// only on "Save Settings"; the dark-mode box alone acts at once.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMessageDurationMs = 3000;
    // How long the page waits for the credential store before it gives up on it. The real
    // store has a shorter deadline of its own; this one also covers a store without one.
    static constexpr int kDefaultCredentialTimeoutMs = 20000;
    static void setCredentialTimeoutMs(int ms); // test seam; 0 or less restores the default
    // The most the API key field holds (a text field's own limit). A pasted text longer than this
    // is cut by the field, so a key that reaches it is refused rather than stored cut.
    static constexpr int kApiKeyFieldLimit = 32767;

    explicit SettingsPage(QWidget* parent = nullptr);
    ~SettingsPage() override;

    // Validators: a message, or nothing when the text is acceptable.
    static std::optional<QString> _validateEmail(const QString& text);
    static std::optional<QString> _validateApiKey(const QString& text);
    static QColor _getSatelliteLabelColor(const QString& name);

    bool isLoading() const { return _isLoading; }
    double minPassAngle() const { return _minPassAngle; }
    double minutesBefore() const { return _minutesBefore; }
    bool satelliteEnabled(const QString& name) const;

    // The controls, for assistive tools and tests.
    QWidget* loadingView() const { return m_loadingView; }
    QWidget* form() const { return m_scroll; }
    // The loading view or the form, whichever is shown.
    QWidget* currentView() const;
    QLineEdit* callsignField() const { return _callsignController; }
    QLineEdit* gridField() const { return _gridController; }
    QLineEdit* emailField() const { return _emailController; }
    QLineEdit* apiKeyField() const { return _apiKeyController; }
    QLabel* emailError() const { return m_emailError; }
    QLabel* apiKeyError() const { return m_apiKeyError; }
    QToolButton* gridInfoButton() const { return m_gridInfo; }
    QToolButton* apiInfoButton() const { return m_apiInfo; }
    QToolButton* minAngleInfoButton() const { return m_minAngleInfo; }
    QToolButton* minutesInfoButton() const { return m_minutesInfo; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* selectNoneButton() const { return m_selectNone; }
    SatelliteCheckBox* satelliteCheckBox(const QString& name) const;
    // The boxes of one column (0 left, 1 right), top to bottom, as laid out.
    QList<SatelliteCheckBox*> satelliteColumn(int column) const;
    QToolButton* minAngleMinus() const { return m_angleMinus; }
    QToolButton* minAnglePlus() const { return m_anglePlus; }
    QSlider* minAngleSlider() const { return m_angleSlider; }
    QLabel* minAngleLabel() const { return m_angleLabel; }
    QCheckBox* darkModeBox() const { return m_darkModeBox; }
    QCheckBox* notificationsBox() const { return m_notificationsBox; }
    QWidget* notificationDetails() const { return m_notificationDetails; }
    QToolButton* minutesMinus() const { return m_minutesMinus; }
    QToolButton* minutesPlus() const { return m_minutesPlus; }
    QSlider* minutesSlider() const { return m_minutesSlider; }
    QLabel* minutesLabel() const { return m_minutesLabel; }
    QCheckBox* soundBox() const { return m_soundBox; }
    QCheckBox* vibrationBox() const { return m_vibrationBox; }
    QPushButton* viewNotificationsButton() const { return m_viewNotifications; }
    QCheckBox* gridHuntingBox() const { return m_gridHuntingBox; }
    QWidget* gridHunterOptions() const { return m_gridHunterOptions; }
    QCheckBox* workedGridsBox() const { return m_workedGridsBox; }
    QCheckBox* coverageCirclesBox() const { return m_coverageCirclesBox; }
    QCheckBox* gridLinesBox() const { return m_gridLinesBox; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* resetButton() const { return m_reset; }
    // The dialog the page has open, if any (information or reset confirmation).
    SettingsDialog* shownDialog() const { return m_dialog; }

public slots:
    void rebuild();
    void _loadSettings();
    void _saveSettings();
    void _resetToDefaults();
    void _showGridLocationInfoDialog();
    void _showApiInfoDialog();
    void _showMinAngleInfoDialog();
    void _showMinutesBeforeInfoDialog();

private:
    // Answer of the reset confirmation: yes, no, or nothing (closed from outside). `error` is
    // set when "Confirm" could not empty the store or cancel the alerts.
    using ConfirmCallback = std::function<void(std::optional<bool> answer, QString error)>;

    QWidget* _buildSection(const QString& title, const QList<QWidget*>& children);
    QWidget* _buildTextFormField(QLineEdit* field, const QString& label, const QString& hint,
                                 Qt::InputMethodHints keyboard, QLabel** errorLabel,
                                 QWidget* trailing = nullptr);
    QWidget* _buildQuickActions();
    QWidget* _buildSatelliteCheckboxes();
    QWidget* _buildNotificationSettings();
    QWidget* _buildGridHuntersSettings();
    QWidget* buildLegend();
    QWidget* buildMinAngleRow();
    QWidget* buildMinutesRow();
    QWidget* buildButtonRow();
    QToolButton* makeInfoButton(const QString& tooltip, void (SettingsPage::*open)());
    QToolButton* makeRoundButton(const QString& text, const QString& accessibleName);
    ThemedCheckBox* makeCheckBox(const QString& text, bool SettingsPage::*member);

    void _showConfirmDialog(ConfirmCallback done);
    void openInfoDialog(InfoDialog::Icon icon, const QString& title,
                        const QList<InfoDialog::Row>& rows);
    void showDialog(SettingsDialog* dialog);
    void applyTheme(); // colours and fonts of the current scheme
    void applyState(); // members onto the controls
    void showMessage(const QString& text);
    void setLoading(bool loading);
    bool validateForm();
    void pushNotificationList();
    void onDarkModeToggled(bool checked);

    // The credential store answers later, or never: each call ends exactly once, with the
    // store's answer or with a time-out after the page's deadline.
    void readApiKey(std::function<void(std::optional<QString> key, QString error)> done);
    void writeApiKey(const QString& key, std::function<void(QString error)> done);

    // `error`: the first failure of the load, if any; `keyRead`: the credential store answered.
    void finishLoad(std::optional<QString> key, const QString& error, bool keyRead);
    void writeRowsAfterKey();     // save rows 6 to 15
    void writeDefaultsAfterKey(); // reset rows 6 to 15
    void failSave(const QString& error);
    void failReset(const QString& error);
    void fireNotifiers();

    // State, under the names the rest of the system knows it by.
    QLineEdit* _callsignController;
    QLineEdit* _gridController;
    QLineEdit* _emailController;
    QLineEdit* _apiKeyController;
    NotificationSettingsManager& _notificationSettings;
    QList<std::pair<QString, bool>> _satelliteEnabled; // catalogue order, fixed keys
    double _minPassAngle = 0.0;
    bool _darkMode = false;
    bool _notificationsEnabled = false;
    double _minutesBefore = 5.0;
    bool _soundEnabled = true;
    bool _vibrationEnabled = true;
    bool _gridHuntingEnabled = false;
    bool _placeWorkedGrids = false;
    bool _placeCoverageCircles = false;
    bool _placeGridLines = false;
    bool _isLoading = false;

    // False while the stored key could not be read: a save then leaves the stored key alone
    // unless the user typed a new one, so a locked keyring never costs the user the key.
    bool m_apiKeyKnown = false;
    bool m_constructing = false;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QLabel* m_loadingText = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<QLabel*> m_texts;       // body texts in the scheme's text colour
    QList<QLabel*> m_headers;     // panel titles
    QList<QLabel*> m_fieldLabels; // labels above the fields
    QList<QLineEdit*> m_fields;
    QList<QWidget*> m_panels;
    QLabel* m_emailError = nullptr;
    QLabel* m_apiKeyError = nullptr;
    QToolButton* m_gridInfo = nullptr;
    QToolButton* m_apiInfo = nullptr;
    QToolButton* m_minAngleInfo = nullptr;
    QToolButton* m_minutesInfo = nullptr;
    QList<QToolButton*> m_infoButtons;
    QList<QToolButton*> m_roundButtons;
    QList<QPushButton*> m_actionButtons;
    QList<QLabel*> m_legendDots;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    QList<SatelliteCheckBox*> m_satelliteBoxes;
    QVBoxLayout* m_columns[2] = {nullptr, nullptr};
    QToolButton* m_angleMinus = nullptr;
    QToolButton* m_anglePlus = nullptr;
    QSlider* m_angleSlider = nullptr;
    QLabel* m_angleLabel = nullptr;
    QList<std::pair<ThemedCheckBox*, bool SettingsPage::*>> m_boxes;
    ThemedCheckBox* m_darkModeBox = nullptr;
    ThemedCheckBox* m_notificationsBox = nullptr;
    QWidget* m_notificationDetails = nullptr;
    QToolButton* m_minutesMinus = nullptr;
    QToolButton* m_minutesPlus = nullptr;
    QSlider* m_minutesSlider = nullptr;
    QLabel* m_minutesLabel = nullptr;
    ThemedCheckBox* m_soundBox = nullptr;
    ThemedCheckBox* m_vibrationBox = nullptr;
    QPushButton* m_viewNotifications = nullptr;
    ThemedCheckBox* m_gridHuntingBox = nullptr;
    QWidget* m_gridHunterOptions = nullptr;
    ThemedCheckBox* m_workedGridsBox = nullptr;
    ThemedCheckBox* m_coverageCirclesBox = nullptr;
    ThemedCheckBox* m_gridLinesBox = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_reset = nullptr;
    QPointer<SettingsDialog> m_dialog;
    QPointer<QWidget> m_focusBeforeLoading;
};
