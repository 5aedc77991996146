/*
 * Sets up the Many Sats tab around a ManySatsSearch. The constructor creates the search, attaches
 * it to the shared results view with its pass naming, and sends partial-failure warnings to the
 * page's snack bar. Settings and alert keys load on the next event-loop turn, and export files
 * matching this page's sweep pattern are cleaned up straight away. The other methods pass their
 * work directly to the search.
 */
#include "passes/many_sats_page.h"

#include "app/export/stale_file_sweep.h"
#include "passes/pass_search.h"
#include "passes/pass_timeline_page.h"

#include <QTimer>

PrepareFieldTripPage::PrepareFieldTripPage(QWidget* parent)
    : PassPage(PassResultsView::Variant::ManySats, parent) {
    setObjectName("PrepareFieldTripPage");
    m_manySats = new ManySatsSearch(_n2yoService, this, nullptr, this);
    PassResultsView::Source source;
    source.passName = [this](const PassRecord& record) { return m_manySats->passName(record); };
    attach(m_manySats, std::move(source));
    connect(m_manySats, &ManySatsSearch::partialFailureWarning, this, &PassPage::_showSnackBar);
    // The settings and the alert keys are read once the first frame is out.
    QTimer::singleShot(0, this, [this] {
        m_manySats->_loadSettings();
        m_manySats->_loadScheduledNotifications();
    });
    StaleFileSweep::_cleanupOldTempFiles(PassExports::sweepPattern(PassExports::Page::ManySats));
}

QString PrepareFieldTripPage::passName(const PassRecord& record) const {
    return m_manySats->passName(record);
}

PassExports::Context PrepareFieldTripPage::exportContext() const {
    return PassExports::of(*m_manySats);
}

QString PrepareFieldTripPage::loadingText() const {
    return m_manySats->loadingText();
}

void PrepareFieldTripPage::runSearch() {
    m_manySats->_fetchAllSatellitePasses();
}

void PrepareFieldTripPage::_openTimeline() {
    const ManySatsSearch::TimelineLaunch launch = m_manySats->_openTimeline();
    // A launch that is not ok shows its message and opens nothing; when there is no navigator,
    // nothing opens either.
    if (!launch.ok()) {
        _showSnackBar(launch.message);
        return;
    }
    if (Navigator* navigator = Navigator::instance())
        navigator->push(new PassTimelinePage(m_manySats->passes(), launch.location,
                                             launch.startTime, launch.endTime));
}
