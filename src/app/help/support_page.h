#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class BusyIndicator;
class PageTopBar;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The support page: the user writes a request, which is handed to the desktop's e-mail program
// as a mailto link with a prepared subject and body. Nothing is stored: the text is lost when the
// page closes.
class SupportPage : public QWidget {
    Q_OBJECT
public:
    explicit SupportPage(QWidget* parent = nullptr);
    ~SupportPage() override;

    static constexpr int kMessageDurationMs = 2000;
    static inline const QString kSubject = QStringLiteral("Support Request from Skelvor App");
    static inline const QString kNotProvided = QStringLiteral("Not provided");

    // Reads the stored default e-mail and callsign; started when the page is created.
    void _loadUserData();
    // Checks the request, builds the mail and hands it to the e-mail program.
    void _sendSupportRequest();
    // The present moment in UTC, as "2025-03-07 09:05:02 UTC".
    static QString _getCurrentUTCDateTime();
    // The mail body for a request text (already trimmed) and the user's details.
    static QString buildRequestBody(const QString& request, const QString& email,
                                    const QString& callsign, const QString& utcTime);
    // "mailto:" + address + "?subject=" + subject + "&body=" + body, both encoded as URI
    // components, so nothing the user typed can add fields to the link.
    static QString buildMailtoLink(const QString& address, const QString& body);

    QString userEmail() const { return _userEmail; }
    QString userCallsign() const { return _userCallsign; }
    bool isLoadingData() const { return _isLoadingData; }
    bool isSending() const { return _isSending; }
    QPlainTextEdit* messageField() const { return _messageController; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }
    PageTopBar* topBar() const { return m_topBar; }
    // The details panel's value texts, in the order e-mail, callsign, UTC time.
    QStringList detailValues() const;

public slots:
    void rebuild();

private:
    QWidget* _buildInfoRow(const QString& label, const QString& value);
    void _showSnackBar(const QString& text);
    void handOver(const QString& request);
    void applySendingState();
    void refreshDetails();
    void closePage();

    QPlainTextEdit* _messageController;
    QString _userEmail = kNotProvided;
    QString _userCallsign = kNotProvided;
    bool _isLoadingData = true;
    bool _isSending = false;

    PageTopBar* m_topBar;
    QStackedWidget* m_body;
    BusyIndicator* m_loading;
    QWidget* m_details;
    QLabel* m_detailsTitle;
    QVBoxLayout* m_detailRows;
    QPushButton* m_cancel;
    QPushButton* m_send;
    BusyIndicator* m_sendBusy;
};
