#pragma once

// HomePage2: the "New QSO" tab, and the page on which one logged contact is edited.

#include "app/export/stale_file_sweep.h"
#include "app/shell/secondary_page_frame.h"
#include "qso/new_qso_form_rules.h"
#include "qso/qso_record.h"
#include "qso/qso_statistics.h"

#include <QList>
#include <QWidget>

#include <optional>

class ExportRunner;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStringListModel;
class QToolButton;
class FieldFrame;
class QsoStatisticsCard;

// The QSO entry form with its satellite autocomplete and the radio-preset, date-and-time and
// clear buttons, the yearly statistics card under it and the statistics image. As the tab it
// enters new contacts; given a record and its place in the log it edits that record (the QSO
// list pushes it so) and closes itself after a successful update.
class HomePage2 : public QWidget {
    Q_OBJECT
public:
    // The ten fields in the order of the form's rows.
    enum Field { Callsign, Grid, Date, Time, Satellite, Mode, TxBand, TxFreq, RxBand, RxFreq };
    static constexpr int kFieldCount = 10;

    static constexpr int kMessageDurationMs = 2000;
    static constexpr int kCloseAfterUpdateMs = 1000;
    static constexpr int kExportSettleDelayMs = 100;
    static constexpr qreal kExportPixelRatio = 3;
    static constexpr int kSuggestionsMaxWidth = 300;
    static constexpr int kSuggestionsMaxHeight = 200;

    // The tab: a new contact.
    explicit HomePage2(QWidget* parent = nullptr);
    // The edit page: `existingRecord` stood at `editIndex` of the log as the list loaded it.
    HomePage2(const QsoRecord& existingRecord, int editIndex, QWidget* parent = nullptr);
    ~HomePage2() override;

    bool isEditMode() const { return m_existingRecord.has_value(); }
    const std::optional<QsoRecord>& existingRecord() const { return m_existingRecord; }
    int editIndex() const { return m_editIndex; }

    static QString fieldLabel(int field);
    static QString fieldHint(int field);
    static const StaleFileSweep::Pattern& sweepPattern();
    static QString exportFileName(const QDateTime& now);

    QLineEdit* field(int which) const { return m_fields.value(which); }
    // The "Required" message under a field; shown only after Add/Update found it empty.
    QLabel* requiredLabel(int which) const { return m_required.value(which); }
    QsoFormTexts texts() const;
    QPushButton* addButton() const { return m_add; }
    QPushButton* viewListButton() const { return m_viewList; }
    QPushButton* clearButton() const { return m_clear; }
    QToolButton* clearCallsignAndGridButton() const { return m_clearCallsignAndGrid; }
    QToolButton* fillDateTimeButton() const { return m_fillDateTime; }
    QToolButton* fillDefaultsButton() const { return m_fillDefaults; }
    QCompleter* satelliteCompleter() const { return m_completer; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QsoStatisticsCard* statisticsCard() const { return m_card; }
    QsoStatisticsCard* exportCard() const { return m_exportCard; }
    const QsoStatistics& statistics() const { return m_statistics; }
    bool isSaved() const { return _isSaved; }
    bool allFieldsFilled() const { return _allFieldsFilled; }
    bool isExporting() const { return _isExporting; }

    void _addToQsoList();
    void _fillSatelliteDefaults();
    void _fillCurrentDateTime();
    void _clearData();
    void _clearCallsignAndGrid();
    void _viewQsoList();
    void _checkAllFieldsFilled();
    void _showSnackBar(const QString& text);
    // Recomputes the statistics from the log for `year` (or the year shown) and redraws the card.
    void _loadStatistics(std::optional<int> year = std::nullopt);
    ExportRunner* _exportStatisticsAsImage();

public slots:
    void rebuild();

signals:
    // After each load of the statistics, with the card redrawn.
    void statisticsLoaded();
    // An image export has ended, however it ended.
    void exportFinished();

private:
    void build();
    QWidget* buildForm();
    QWidget* _buildTextField(int which);
    QToolButton* makeIconButton(const QString& tooltip, const QString& accessibleName);
    QWidget* row(const QList<QWidget*>& cells, const QList<int>& stretches);
    void _buildSatelliteAutocomplete();
    void updateSuggestions(const QString& typed);
    QWidget* _buildStatisticsCard();
    QWidget* _buildHiddenExportStatisticsCard();
    bool validateForm();
    void setTexts(const QsoFormTexts& texts);
    void applyButtonState();
    void showStatistics();
    void startWork();

    std::optional<QsoRecord> m_existingRecord;
    int m_editIndex = -1;

    // Ten controllers: the fields themselves hold the texts.
    QLineEdit* _callsignController = nullptr;
    QLineEdit* _gridController = nullptr;
    QLineEdit* _dateController = nullptr;
    QLineEdit* _timeController = nullptr;
    QLineEdit* _satelliteController = nullptr;
    QLineEdit* _modeController = nullptr;
    QLineEdit* _txBandController = nullptr;
    QLineEdit* _txFreqController = nullptr;
    QLineEdit* _rxBandController = nullptr;
    QLineEdit* _rxFreqController = nullptr;
    bool _allFieldsFilled = false;
    bool _isSaved = false;
    QStringList _satelliteNames;
    bool _isExporting = false;

    QsoStatistics m_statistics;

    QList<QLineEdit*> m_fields;
    QList<QLabel*> m_required;
    QList<QLabel*> m_captions;
    QList<FieldFrame*> m_frames;
    QList<QToolButton*> m_iconButtons;
    QLabel* m_title = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_viewList = nullptr;
    QPushButton* m_clear = nullptr;
    QToolButton* m_clearCallsignAndGrid = nullptr;
    QToolButton* m_fillDateTime = nullptr;
    QToolButton* m_fillDefaults = nullptr;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_suggestions = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_formPanel = nullptr;
    QsoStatisticsCard* m_card = nullptr;
    QsoStatisticsCard* m_exportCard = nullptr;
    std::optional<SecondaryPageFrame> m_frame; // the edit page's bar
};
