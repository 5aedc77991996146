#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class BusyIndicator;
class PageTopBar;
class QLabel;
class QPushButton;
class QStackedWidget;

// The user-manual page: the manual (a PDF among the application's resources, one for each colour
// scheme) is copied into the application's private temporary folder, from where it can be opened
// in the system viewer or copied to the downloads folder.
class UserManualPage : public QWidget {
    Q_OBJECT
public:
    explicit UserManualPage(QWidget* parent = nullptr);
    // Deletes the copy in the temporary folder; copies in the downloads folder stay.
    ~UserManualPage() override;

    // The resource and the file name of the manual for a colour scheme.
    static QString assetPath(bool dark);
    static QString fileName(bool dark);

    // Copies the manual of the present scheme into the temporary folder, on the next turn of the
    // event loop; the progress indicator shows until the copy is there.
    void loadPdfFromAssets();
    void openPdfInSystemViewer();
    void downloadPdfToDownloads();

    std::optional<QString> localPdfPath() const { return _localPdfPath; }
    bool isDarkSnapshot() const { return _isDarkSnapshot; }
    // True while the progress indicator is shown in place of the card.
    bool isShowingIndicator() const;
    PageTopBar* topBar() const { return m_topBar; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* downloadButton() const { return m_download; }

public slots:
    // Re-applies texts and colours, and makes a new copy when the scheme has changed.
    void rebuild();

private:
    QWidget* _buildDesktopView();
    void copyToTemporaryFolder();
    void applyView();
    void showMessage(const QString& text, bool success);

    std::optional<QString> _localPdfPath;
    bool _isDarkSnapshot;

    PageTopBar* m_topBar;
    QStackedWidget* m_body;
    BusyIndicator* m_loading;
    QWidget* m_card = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_download = nullptr;
};
