#pragma once

#include "platform/share/share_service.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class QPushButton;
class QLabel;

// The share facility as a small dialog: "Save a copy…", "Open", "Send by e-mail" and "Cancel".
// "Open" and e-mail hand over copies in the private temporary folder's "handover" folder, since
// the receiving program may read its files after the export has deleted its own. E-mail goes
// through the desktop portal's Email interface when it answers, else through xdg-email.
class ShareDialogService : public ShareService {
public:
    void share(const Request& request, QObject* context, Done done) override;

    // Test seams: the bus name the portal is asked under, and the file dialogs.
    static inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static void setPortalService(const QString& name);
    static QString portalService();

    struct FileDialogs {
        // The path to save one file under (proposing `proposed`); empty when the user declines.
        std::function<QString(QWidget* parent, const QString& proposed)> saveFile;
        // The folder to copy several files into; empty when the user declines.
        std::function<QString(QWidget* parent, const QString& start)> folder;
    };
    // Empty members put the desktop's dialogs back.
    static void setFileDialogs(FileDialogs dialogs);

    // A copy of `source` in `folder` that never replaces a file there: "name.csv", else
    // "name (2).csv", "name (3).csv"… Answers the copy's path, or empty with `error` set.
    static QString copyWithoutReplacing(const QString& source, const QString& folder,
                                        QString* error);
    // `source` copied over `target` (the user agreed to replace it); false with `error` set.
    static bool copyReplacing(const QString& source, const QString& target, QString* error);
    // Removes entries of `folder` modified a day or more before `now`.
    static void removeOldHandover(const QString& folder, const QDateTime& now);
};

// The dialog itself (shown by ShareDialogService).
class ShareDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mail { None, Portal, XdgEmail };

    ShareDialog(const ShareService::Request& request, Mail mail, QWidget* parent);

    QPushButton* saveButton() const { return m_save; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* mailButton() const { return m_mailButton; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // Once: the outcome, or an error text.
    void answered(ShareService::Outcome outcome, const QString& error);

protected:
    void reject() override;

private slots:
    // The portal request's Response: 0 sent, 1 cancelled, anything else failed.
    void onPortalResponse(uint response, const QVariantMap& results);

private:
    void answer(ShareService::Outcome outcome, const QString& error = QString());
    void saveCopy();
    void openFile();
    void sendMail();
    void sendByPortal(const QStringList& copies);
    void sendByXdgEmail(const QStringList& copies);
    QStringList handoverCopies(QString* error) const;
    void setBusy(bool busy);

    ShareService::Request m_request;
    Mail m_mail;
    bool m_answered = false;
    QLabel* m_files = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_mailButton = nullptr;
    QPushButton* m_cancel = nullptr;
};
