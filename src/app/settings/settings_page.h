#pragma once

#include "app/settings/satellite_check_box.h"
#include "app/settings/settings_dialogs.h"
#include "app/settings/settings_values.h"
#include "app/widgets/stepper_row.h"
#include "app/widgets/themed_check_box.h"

#include "platform/secret_service_probe.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class BusyIndicator;
class FieldFrame;
class NotificationSettingsManager;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The "My Settings" tab: station defaults, followed satellites, minimum elevation, scheme,
// alerts and grid-hunter options. It loads every setting when it is created and writes them
// only on "Save Settings"; the dark-mode box alone acts at once. The page lays out and binds the
// controls; what is stored, and in which order, is SettingsValues'.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMessageDurationMs = 3000;
    // How long the page waits for the credential store before it gives up on it. The real
    // store has a shorter deadline of its own; this one also covers a store without one.
    static constexpr int kDefaultCredentialTimeoutMs = 20000;
    static void setCredentialTimeoutMs(int ms); // test seam; 0 or less restores the default
    // How long a key job may wait on the desktop's unlock or new-keyring prompt: a person has
    // to notice it and type a password.
    static constexpr int kDefaultUnlockTimeoutMs = 5 * 60 * 1000;
    static void setUnlockTimeoutMs(int ms); // test seam; 0 or less restores the default
    static QString noKeyringText();
    static QString waitingForUnlockText();
    static QString keyNotReadText();
    static QString notUnlockedInTimeText();
    // What follows "Error saving settings: " when the key alone could not be stored.
    static QString keyNotSavedText(const QString& reason);
    // The most the API key field holds; a key that reaches it is refused (see SettingsValues).
    static constexpr int kApiKeyFieldLimit = SettingsValues::kApiKeyFieldLimit;

    explicit SettingsPage(QWidget* parent = nullptr);
    ~SettingsPage() override;

    // Validators: a message, or nothing when the text is acceptable.
    static std::optional<QString> _validateEmail(const QString& text) {
        return SettingsValues::validateEmail(text);
    }
    static std::optional<QString> _validateApiKey(const QString& text) {
        return SettingsValues::validateApiKey(text);
    }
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
    // The line under the key field that tells how the keyring stands (empty when all is well).
    QLabel* apiKeyStatus() const { return m_apiKeyStatus; }
    // A key job is waiting on the desktop's prompt.
    bool isWaitingForKeyring() const { return m_keyReadWaiting || m_waitingWrite.has_value(); }
    QToolButton* gridInfoButton() const { return m_gridInfo; }
    QToolButton* apiInfoButton() const { return m_apiInfo; }
    QToolButton* minAngleInfoButton() const { return m_minAngleInfo; }
    QToolButton* minutesInfoButton() const { return m_minutesInfo; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* selectNoneButton() const { return m_selectNone; }
    SatelliteCheckBox* satelliteCheckBox(const QString& name) const {
        return m_satellites->box(name);
    }
    // The boxes of one column (0 left, 1 right), top to bottom, as laid out.
    QList<SatelliteCheckBox*> satelliteColumn(int column) const {
        return m_satellites->column(column);
    }
    QToolButton* minAngleMinus() const { return m_angleRow->minusButton(); }
    QToolButton* minAnglePlus() const { return m_angleRow->plusButton(); }
    QSlider* minAngleSlider() const { return m_angleRow->slider(); }
    QLabel* minAngleLabel() const { return m_angleRow->label(); }
    QCheckBox* darkModeBox() const { return m_darkModeBox; }
    QCheckBox* notificationsBox() const { return m_notificationsBox; }
    QWidget* notificationDetails() const { return m_notificationDetails; }
    QToolButton* minutesMinus() const { return m_minutesRow->minusButton(); }
    QToolButton* minutesPlus() const { return m_minutesRow->plusButton(); }
    QSlider* minutesSlider() const { return m_minutesRow->slider(); }
    QLabel* minutesLabel() const { return m_minutesRow->label(); }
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
    using Row = SettingsValues::Row;

    QWidget* _buildSection(const QString& title, const QList<QWidget*>& children);
    QWidget* _buildTextFormField(QLineEdit* field, const QString& label, const QString& hint,
                                 Qt::InputMethodHints keyboard, QLabel** errorLabel,
                                 QWidget* trailing = nullptr, QLabel** statusLabel = nullptr);
    QWidget* _buildQuickActions();
    QWidget* _buildSatelliteCheckboxes();
    QWidget* _buildNotificationSettings();
    QWidget* _buildGridHuntersSettings();
    QWidget* buildLegend();
    StepperRow* buildStepper(bool angle); // the angle row, or the minutes row
    QWidget* buildButtonRow();
    QToolButton* makeInfoButton(const QString& tooltip, void (SettingsPage::*open)());
    ThemedCheckBox* makeCheckBox(const QString& text, bool SettingsPage::*member);

    void _showConfirmDialog(ConfirmCallback done);
    void showDialog(SettingsDialog* dialog);
    void applyTheme(); // colours and fonts of the current scheme
    void applyState(); // members onto the controls
    void showMessage(const QString& text);
    void setLoading(bool loading);
    bool validateForm();
    // Shows `message` under `field` (none when empty) and gives it to the field's description.
    void showFieldMessage(QLineEdit* field, QLabel* label, const QString& message);
    void pushNotificationList();
    void onDarkModeToggled(bool checked);

    // The members as they stand (`forStore`: the texts as save writes them, trimmed, the
    // callsign upper-cased), and back.
    SettingsValues values(bool forStore) const;
    void setValues(const SettingsValues& v, bool texts);

    // The credential store answers later, or never: each call ends exactly once, with the
    // store's answer or, after `timeoutMs`, with `timeoutText`.
    void readApiKey(int timeoutMs, const QString& timeoutText,
                    std::function<void(std::optional<QString> key, QString error)> done);
    void writeApiKey(const QString& key, int timeoutMs, const QString& timeoutText,
                     std::function<void(QString error)> done);
    // Asks the Secret Service how it stands before a key job.
    void checkKeyring(std::function<void(SecretServiceProbe::State)> done);
    void readStoredKey(const QString& failure, const QString& notice);
    // The key read after the keyring was unlocked (empty: none stored).
    void storedKeyRead(const QString& key, int writesBefore);

    enum class KeyPurpose { Save, Reset };
    struct KeyWrite {
        QString key;
        KeyPurpose purpose;
    };
    // Called once: with the key's error text (empty when it was stored) when the job ended or
    // could not start, or with `waiting` once the job waits on the desktop's prompt; the page
    // then tells the job's outcome itself when it ends.
    using KeyStep = std::function<void(const QString& keyError, bool waiting)>;
    void writeKeyChecked(const KeyWrite& write, KeyStep step);
    void writeWaitingKey(const KeyWrite& write);
    void keyWritten(const KeyWrite& write, const QString& error);
    void finishWaitingWrite(const KeyWrite& write, const QString& error);
    void reportOutcome(KeyPurpose purpose, const QString& keyError);
    void updateKeyStatus();
    QString keyStatusText() const;

    // `error`: the first failure of the load, if any; `keyRead`: the credential store answered.
    void finishLoad(std::optional<QString> key, const QString& error, bool keyRead,
                    const QString& notice);
    void resetUnreadable(const SettingsValues& v,
                         const QList<SettingsValues::Unreadable>& unreadable);
    // Save and reset alike: rows 1 to 4, the key (unless `writeKey` is false), rows 6 to 15.
    void storeRows(const SettingsValues& v, bool writeKey, KeyPurpose purpose,
                   SettingsValues::StoreDone done);
    void finishSave(const QString& error, const QString& keyError);
    void finishReset(const QString& error, const QString& keyError);
    void fail(const QString& prefix, const QString& error);
    void fireNotifiers();

    // State, under the names the rest of the system knows it by.
    QLineEdit* _callsignController;
    QLineEdit* _gridController;
    QLineEdit* _emailController;
    QLineEdit* _apiKeyController;
    NotificationSettingsManager& _notificationSettings;
    QList<std::pair<QString, bool>> _satelliteEnabled; // catalogue order, fixed keys
    double _minPassAngle = SettingsDefaults::minPassAngle;
    bool _darkMode = SettingsDefaults::darkMode;
    bool _notificationsEnabled = SettingsDefaults::notificationsEnabled;
    double _minutesBefore = SettingsDefaults::minutesBefore;
    bool _soundEnabled = SettingsDefaults::soundEnabled;
    bool _vibrationEnabled = SettingsDefaults::vibrationEnabled;
    bool _gridHuntingEnabled = SettingsDefaults::gridHuntingEnabled;
    bool _placeWorkedGrids = SettingsDefaults::placeWorkedGrids;
    bool _placeCoverageCircles = SettingsDefaults::placeCoverageCircles;
    bool _placeGridLines = SettingsDefaults::placeGridLines;
    bool _isLoading = false;

    // False while the stored key could not be read: a save then leaves the stored key alone
    // unless the user typed a new one, so a locked keyring never costs the user the key.
    bool m_apiKeyKnown = false;
    bool m_constructing = false;
    // How the keyring stands, for the line under the key field.
    bool m_keyringMissing = false;          // the last look found no Secret Service
    bool m_keyReadWaiting = false;          // the load's read waits on the unlock prompt
    bool m_keyNotReadLocked = false;        // that read ended without the key
    std::optional<KeyWrite> m_waitingWrite; // a write waiting on the desktop's prompt
    std::optional<KeyWrite> m_queuedWrite;  // the next write, once that one has ended
    bool m_reportWaiting = false;           // the save or reset under way left a write waiting
    int m_keyWritesStarted = 0;             // so that a late read never covers a newer key

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QLabel* m_loadingText = nullptr;
    BusyIndicator* m_loadingIndicator = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<QLabel*> m_texts;       // body texts in the scheme's text colour
    QList<QLabel*> m_headers;     // panel titles
    QList<QLabel*> m_fieldLabels; // labels above the fields
    QList<FieldFrame*> m_fieldFrames;
    QList<QWidget*> m_panels;
    QLabel* m_emailError = nullptr;
    QLabel* m_apiKeyError = nullptr;
    QLabel* m_apiKeyStatus = nullptr;
    QToolButton* m_gridInfo = nullptr;
    QToolButton* m_apiInfo = nullptr;
    QToolButton* m_minAngleInfo = nullptr;
    QToolButton* m_minutesInfo = nullptr;
    QList<QToolButton*> m_infoButtons;
    QList<QPushButton*> m_actionButtons;
    SatelliteLegend* m_legend = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    SatelliteColumns* m_satellites = nullptr;
    StepperRow* m_angleRow = nullptr;
    StepperRow* m_minutesRow = nullptr;
    QList<std::pair<ThemedCheckBox*, bool SettingsPage::*>> m_boxes;
    ThemedCheckBox* m_darkModeBox = nullptr;
    ThemedCheckBox* m_notificationsBox = nullptr;
    QWidget* m_notificationDetails = nullptr;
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
