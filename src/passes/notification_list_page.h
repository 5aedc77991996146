#pragma once

#include "app/alerts/notification_model.h"
#include "app/shell/secondary_page_frame.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ApiHitCounterBar;
class AzimuthCompass;
class NotificationService;
class QAbstractButton;

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

// One alert of the list: its conflict bar, chips, countdown, delete button and the four columns
// of its pass. It holds a copy of the alert and never changes it.
class NotificationCard : public QWidget {
    Q_OBJECT
public:
    NotificationCard(const ScheduledNotification& alert, const ScheduledNotification* previous,
                     QWidget* parent = nullptr);

    const ScheduledNotification& alert() const { return m_alert; }
    QString conflictLevel() const { return m_level; }
    QLabel* dateChip() const { return m_date; }
    QLabel* countdownChip() const { return m_countdown; }
    QToolButton* deleteButton() const { return m_delete; }
    QAbstractButton* compassButton() const { return m_compassButton; }
    AzimuthCompass* compass() const { return m_compass; }
    // The texts under "AOS", "LOS" and "Duration", line by line.
    QStringList aosLines() const;
    QStringList losLines() const;
    QStringList durationLines() const;

    // Computes the countdown chip again (the one part of a card that changes with the clock).
    void updateCountdown();

signals:
    void deleteRequested();
    void compassRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ScheduledNotification m_alert;
    QString m_level;
    QLabel* m_date = nullptr;
    QLabel* m_countdown = nullptr;
    QToolButton* m_delete = nullptr;
    QAbstractButton* m_compassButton = nullptr;
    AzimuthCompass* m_compass = nullptr;
    QList<QLabel*> m_aos;
    QList<QLabel*> m_los;
    QList<QLabel*> m_duration;
};

// The list of scheduled pass alerts, pushed over the main page from the settings page: one card
// per alert still ahead, earliest first, each with its conflict level against the one before it
// and a countdown; alerts are cancelled one at a time after a confirmation, and the whole list is
// exported as an image, CSV, JSON or both text files together.
class NotificationListPage : public QWidget {
    Q_OBJECT
public:
    // `service` nullptr: the application's alert service.
    explicit NotificationListPage(NotificationService* service = nullptr,
                                  QWidget* parent = nullptr);
    ~NotificationListPage() override;

    const QList<ScheduledNotification>& notifications() const { return _notifications; }
    bool isLoading() const { return _isLoading; }
    bool isExporting() const { return _isExporting; }
    bool hasCountdownTimer() const { return _countdownTimer != nullptr; }

    PageTopBar* topBar() const { return m_frame.topBar; }
    ApiHitCounterBar* usageBar() const { return m_usageBar; }
    QToolButton* exportButton() const { return m_exportButton; }
    QMenu* exportMenu() const { return m_exportMenu; }
    QLabel* infoStrip() const { return m_strip; }
    QWidget* exportScrim() const { return m_scrim; }
    QLabel* exportingLabel() const { return m_exportingLabel; }
    QList<NotificationCard*> cards() const { return m_cards; }
    // The body's view: 0 loading, 1 empty, 2 the list.
    int bodyIndex() const;
    // The confirmation being asked, or nullptr.
    QDialog* confirmDialog() const { return m_confirm; }

    // (Re)loads the list on the next turn of the event loop; the body shows the progress
    // indicator until then. A failing load keeps the previous list.
    void _loadNotifications();
    void _startCountdownTimer();
    // Asks, cancels through the service, reloads and says how it went.
    void _deleteNotification(const ScheduledNotification& alert);
    // Yes or no; nothing when the dialog is closed by Esc or a click outside it. The answer is
    // dropped once the page is gone.
    void _showConfirmDialog(const QString& message,
                            std::function<void(std::optional<bool>)> answer);
    void _showSnackBar(const QString& text);
    // Opens the sky plot of the alert's pass, located at the stored default grid (empty when it
    // is absent or cannot be read).
    void _showCompassDialog(const ScheduledNotification& alert);

    void _exportNotificationsAsImage();
    void _shareAsCsv();
    void _shareAsJson();
    void _shareViaEmail();
    void _cleanupOldTempFiles();

    // The 1 s tick: every countdown chip computed again, nothing else.
    void refreshCountdowns();
    QTimer* countdownTimer() const { return _countdownTimer; }

    // The menu's values: "image", "csv", "json", "email".
    void onExportSelected(const QString& value);

public slots:
    // Re-applies texts and colours from the state.
    void rebuild();

private:
    void buildBody();
    QWidget* buildEmptyView();
    QWidget* buildListView();
    void buildScrim();
    void rebuildCards();
    void applyState();
    void applyExportButton();
    void setExporting(bool exporting);
    bool eventFilter(QObject* watched, QEvent* event) override;

    NotificationService* _notificationService;
    QList<ScheduledNotification> _notifications;
    bool _isLoading = true;
    bool _isExporting = false;
    QTimer* _countdownTimer = nullptr;

    SecondaryPageFrame m_frame;
    ApiHitCounterBar* m_usageBar = nullptr;
    QToolButton* m_exportButton = nullptr;
    QMenu* m_exportMenu = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    QLabel* m_stripIcon = nullptr;
    QLabel* m_strip = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_cardBox = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QList<NotificationCard*> m_cards;
    QWidget* m_scrim = nullptr;
    QWidget* m_scrimBox = nullptr;
    QLabel* m_exportingLabel = nullptr;
    QPointer<QDialog> m_confirm;
};
