#pragma once

#include "app/n2yo/n2yo_service.h"
#include "passes/pass_exports.h"
#include "passes/pass_results_view.h"

#include "platform/navigator.h"

#include <QPointer>
#include <QWidget>

class DurationField;
class FieldFrame;
class PassSearch;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QStackedWidget;

// What the two pass pages share: the form (grid, date, time, duration, the search button), the
// loading view, the message, the results and the empty text; the alert toggle, the details
// dialog, the exports and the calendar file; and the page's life (alert keys reloaded whenever
// its surroundings change, the forced rebuild, the disposal). HomePage and
// PrepareFieldTripPage add their own search and first row.
class PassPage : public QWidget, public NavigatorObserver {
    Q_OBJECT
public:
    // Which of the four views the page shows.
    enum class View { Loading, Message, Results, Empty };

    static constexpr int kSnackBarMs = 3000;
    static inline const QString emptyText = QStringLiteral("No pass data available...");

    ~PassPage() override;

    PassSearch* search() const { return m_search; }
    N2YOService* n2yoService() const { return _n2yoService; }
    PassResultsView* resultsView() const { return m_results; }
    View currentView() const;
    QString messageText() const;
    QString loadingLabelText() const;
    QLineEdit* gridField() const { return m_grid; }
    QLineEdit* dateField() const { return m_date; }
    QLineEdit* timeField() const { return m_time; }
    DurationField* durationField() const { return m_duration; }
    QPushButton* searchButton() const { return m_searchButton; }
    QMovie* loadingMovie() const { return m_movie; }

    // The name a pass goes by on this page.
    virtual QString passName(const PassRecord& record) const = 0;
    // Presses the search button's action (validation and the search).
    void pressSearch();

    // The results' actions, by pass index.
    void _toggleNotification(const PassRecord& record);
    void _showPassInfoDialog(const PassRecord& record, int index);
    void _showCompassDialog(const PassRecord& record);
    void _addToCalendar(const PassRecord& record);
    void _exportPassPredictions();
    void _shareAsImage();
    void _showSnackBar(const QString& text);

    // NavigatorObserver: a route or dialog over the main page closed.
    void didPush(QWidget* route, QWidget* previousRoute) override;
    void didPop(QWidget* route, QWidget* previousRoute) override;

    void rebuild();

signals:
    // The card's path was tapped: the compass of the pass at `index`.
    void compassRequested(int index);

protected:
    PassPage(PassResultsView::Variant variant, QWidget* parent);
    // Finishes the page once the subclass has made its search: wires the form and the views.
    void attach(PassSearch* search, PassResultsView::Source source);
    QBoxLayout* firstRow() const { return m_firstRow; }
    FieldFrame* gridFrame() const { return m_gridFrame; }

    virtual PassExports::Context exportContext() const = 0;
    virtual QString searchButtonBaseText() const = 0;
    virtual QString loadingText() const = 0;
    virtual void runSearch() = 0;
    virtual void onFormTextsChanged();
    virtual void applyPageTheme() {}
    virtual void onTimelineRequested() {}
    // The satellite a nameless record goes by in the compass dialog (SAT on One Sat).
    virtual QString searchedSatellite() const { return QString(); }

    void showEvent(QShowEvent* event) override;

    // Queues the alert-key reload for when the current event has been handled.
    void queueAlertReload();
    void redraw();

    N2YOService* _n2yoService;

private:
    void watchNavigator();
    QLineEdit* addField(QBoxLayout* row, const QString& label, const QString& hint,
                        FieldFrame** frame = nullptr);
    void onImageExportRunning(class ExportRunner* runner);

    PassResultsView::Variant m_variant;
    PassSearch* m_search = nullptr;
    QBoxLayout* m_firstRow;
    QLineEdit* m_grid;
    FieldFrame* m_gridFrame = nullptr;
    QLineEdit* m_date;
    QLineEdit* m_time;
    DurationField* m_duration;
    QList<FieldFrame*> m_frames;
    QList<QLabel*> m_captions;
    QPushButton* m_searchButton;
    QStackedWidget* m_stack;
    QLabel* m_gif;
    QMovie* m_movie;
    QLabel* m_loadingText;
    QLabel* m_message;
    QLabel* m_empty;
    PassResultsView* m_results = nullptr;
    QPointer<Navigator> m_navigator;
    bool m_reloadQueued = false;
};
