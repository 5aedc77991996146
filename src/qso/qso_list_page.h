#pragma once

// MyQsoListPage: the QSO list, pushed from the "New QSO" page.
#include "app/shell/secondary_page_frame.h"
#include "qso/qso_record.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class FieldFrame;
class QsoDeleteDialog;
class QsoListDelegate;
class QsoListModel;
class QsoStorageManager;

// The whole QSO log as cards, newest first, with the callsign and satellite filters; from a card
// the user edits or deletes a contact, and the header's menu imports a JSON file and exports the
// shown contacts. Edits and deletions address the card's own record: its position in the log
// as loaded and the record itself, which the storage checks before it changes anything.
class MyQsoListPage : public QWidget {
    Q_OBJECT
public:
    explicit MyQsoListPage(QWidget* parent = nullptr);
    ~MyQsoListPage() override;

    // Test seam: what `_editQso` pushes for the card's record and its position in the log;
    // empty (the default) pushes HomePage2 in edit mode.
    using EditPageFactory = std::function<QWidget*(const QsoRecord& record, int editIndex)>;
    static void setEditPageFactory(EditPageFactory factory);

    // The records the list shows, counts and exports, in order.
    QList<QsoRecord> filteredQsos() const;
    const QList<QsoRecord>& allQsos() const { return m_allQsos; }
    bool isLoading() const { return m_isLoading; }
    bool isExporting() const { return m_isExporting; }
    QString title() const;

    // Operations of the page.
    void _loadQsos();
    void _applyFilters();
    void _clearFilters();
    void _editQso(int row);
    void _showDeleteConfirmation(int row);
    void _deleteQso(int row);
    void _importFromJson();
    void _shareAsImage();
    void _shareAsCsv();
    void _shareAsJson();
    void _shareViaEmail();
    // The menu's choice: "import", "image", "csv", "json" or "email".
    void _onMenuSelected(const QString& value);

    // For tests and screenshots.
    QLineEdit* callsignFilter() const { return m_callsignFilterController; }
    QLineEdit* satelliteFilter() const { return m_satelliteFilterController; }
    QToolButton* clearFiltersButton() const { return m_clearButton; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QListView* listView() const { return m_listView; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    QProgressBar* exportProgress() const { return m_progress; }
    QWidget* currentBodyView() const;
    QsoDeleteDialog* shownDialog() const;
    // Fills the menu for the list as it stands (done each time it is about to show).
    void populateMenu();

    static constexpr int kMessageDurationMs = 2000;
    static inline const QString noQsosText =
        QStringLiteral("No QSOs yet.\nStart logging your contacts!");
    static inline const QString noMatchText = QStringLiteral("No QSOs match your filters");
    static inline const QString unreadableText =
        QStringLiteral("The QSO log could not be read.\nIt is left untouched and will be kept "
                       "aside when contacts are saved or imported.");

public slots:
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readLog();
    void deleteRecord(int position, const QsoRecord& record);
    void showRows(QList<int> positions);
    void updateView();
    void showMessage(const QString& text);
    void setExporting(bool exporting);
    void startExport(const QString& value);

    SecondaryPageFrame m_frame;
    QsoStorageManager* m_storage;
    QList<QsoRecord> m_allQsos;
    QStringList m_lowerCallsigns;
    QStringList m_lowerSatellites;
    bool m_logUnreadable = false;
    bool m_isLoading = true;
    bool m_isExporting = false;
    int m_pendingLoads = 0;

    QLineEdit* m_callsignFilterController;
    QLineEdit* m_satelliteFilterController;
    FieldFrame* m_callsignFrame;
    FieldFrame* m_satelliteFrame;
    QLabel* m_callsignLabel;
    QLabel* m_satelliteLabel;
    QToolButton* m_clearButton;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QProgressBar* m_progress;
    QStackedWidget* m_body;
    QWidget* m_loadingView;
    QWidget* m_emptyView;
    QLabel* m_emptyIcon;
    QLabel* m_emptyLabel;
    QListView* m_listView;
    QsoListModel* m_model;
    QsoListDelegate* m_delegate;
    QPointer<QsoDeleteDialog> m_dialog;
    class BusyIndicator* m_loadingIndicator;
};
