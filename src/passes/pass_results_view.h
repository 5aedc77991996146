#pragma once

#include "app/n2yo/n2yo_service.h"
#include "passes/pass_reading.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class PassCard;
class PassSearch;
class QLabel;
class QProgressBar;
class QToolButton;

// The results of a pass page: the summary box over a list of pass cards. One implementation
// serves both pages; Variant carries what differs between them (title, buttons, figures, chip
// colours). The view reads the page's search at every refresh and keeps nothing of its own but
// the cards it has built.
//
// The list builds a card only when it comes into view (and one screen ahead) and drops cards
// far out of view; each card's height follows from its record, so the scroll range is right
// before any card exists.
class PassResultsView : public QWidget {
    Q_OBJECT
public:
    enum class Variant { OneSat, ManySats };

    struct Source {
        PassSearch* search = nullptr;
        // The name a pass goes by on the page.
        std::function<QString(const PassRecord&)> passName;
        // SAT: the satellite of the One-Sat search (unused on Many Sats).
        std::function<QString()> searchedSatellite;
    };

    static constexpr int kCardSpacing = 8;

    PassResultsView(Variant variant, Source source, QWidget* parent = nullptr);

    Variant variant() const { return m_variant; }
    PassReading::NameRule rule() const;

    // Re-reads the search: a new pass list rebuilds the list (scrolled to the top), otherwise
    // the summary and the bells follow the state in place.
    void refresh();
    // The 1 s tick: only the time-until chips of the cards that exist change.
    void refreshCountdowns();
    // Colours of the current scheme, in place; the scroll position stays.
    void applyTheme();

    // The thin bar under the summary's buttons while image exports run.
    void imageExportStarted();
    void imageExportProgress(double fraction);
    void imageExportFinished();
    QProgressBar* progressBar() const { return m_progress; }

    // What the summary shows.
    QString summaryTitle() const;
    QStringList summaryTexts() const;
    QToolButton* timelineButton() const { return m_timeline; }
    QToolButton* screenshotButton() const { return m_screenshot; }
    QToolButton* exportCsvButton() const { return m_exportCsv; }

    QScrollArea* list() const { return m_scroll; }
    int contentHeight() const;
    // The card of a pass index, or nullptr while it is not built.
    PassCard* card(int index) const { return m_cards.value(index); }
    int builtCardCount() const { return int(m_cards.size()); }
    // Scrolls so that card `index` is in view and builds it.
    PassCard* showCard(int index);

signals:
    void exportCsvRequested();
    void screenshotRequested();
    void timelineRequested();
    void notificationToggleRequested(int index);
    void calendarRequested(int index);
    void detailsRequested(int index);
    void compassRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    void updateSummary();
    void ensureCards();
    void placeCards();
    QString alertKey(const PassRecord& record) const;

    Variant m_variant;
    Source m_source;
    PassRecordList m_shown; // shares the search's list while it is the one shown
    QList<int> m_tops;      // top of each card in the list, and the end
    QHash<int, PassCard*> m_cards;

    QWidget* m_summary;
    QLabel* m_title;
    QToolButton* m_timeline = nullptr;
    QToolButton* m_screenshot;
    QToolButton* m_exportCsv;
    QList<QLabel*> m_figures; // in order of the lines
    QLabel* m_total;
    QLabel* m_best = nullptr;
    QLabel* m_unique = nullptr;
    QLabel* m_enabled = nullptr;
    QLabel* m_mostActive = nullptr;
    QProgressBar* m_progress;
    int m_imageExports = 0;
    QScrollArea* m_scroll;
    QWidget* m_content;
};
