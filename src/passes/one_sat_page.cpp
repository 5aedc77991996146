/*
 * Builds the "One Sat" pass page on top of PassPage: a captioned satellite selector goes at the
 * front of the form's first row, and a OneSatSearch runs the queries. Picking a satellite in the
 * selector writes its name into the search and redraws. Each state change of the search refills
 * the selector with the enabled satellites. The results view gets callbacks for pass names and the
 * searched satellite, and most overrides here just forward to the search object.
 */
#include "passes/one_sat_page.h"

#include "app/export/stale_file_sweep.h"
#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"
#include "passes/pass_form_fields.h"
#include "passes/pass_search.h"

#include <QBoxLayout>
#include <QLabel>

HomePage::HomePage(QWidget* parent) : PassPage(PassResultsView::Variant::OneSat, parent) {
    setObjectName("HomePage");
    // The selector takes the first half of the first row, beside the grid field.
    auto* box = new QVBoxLayout;
    box->setSpacing(3);
    auto* caption = new QLabel(QStringLiteral("Satellite"), this);
    caption->setObjectName("selectorCaption");
    m_selector = new SatelliteSelector(this);
    caption->setBuddy(m_selector);
    box->addWidget(caption);
    box->addWidget(m_selector);
    box->addStretch(1);
    // Index 0 with stretch 1 puts the selector before the items already in the row.
    firstRow()->insertLayout(0, box, 1);

    m_oneSat = new OneSatSearch(_n2yoService, this, nullptr, this);
    // The name is written into the search before redraw(), so the redraw already shows it.
    connect(m_selector, &SatelliteSelector::satelliteChosen, m_oneSat, [this](const QString& name) {
        m_oneSat->setSatelliteText(name);
        redraw();
    });
    connect(m_oneSat, &PassSearch::stateChanged, this,
            [this] { m_selector->setSatellites(m_oneSat->enabledSatellites()); });
    // The first fill is done by hand because stateChanged has not fired yet at this point.
    m_selector->setSatellites(m_oneSat->enabledSatellites());
    m_selector->setCurrent(m_oneSat->satelliteText());

    PassResultsView::Source source;
    source.passName = [this](const PassRecord& record) { return m_oneSat->passName(record); };
    source.searchedSatellite = [this] { return m_oneSat->searchedSatellite(); };
    attach(m_oneSat, std::move(source));
    // Stale export files of this page are swept once, each time a page is built.
    StaleFileSweep::_cleanupOldTempFiles(PassExports::sweepPattern(PassExports::Page::OneSat));
}

QString HomePage::passName(const PassRecord& record) const {
    return m_oneSat->passName(record);
}

PassExports::Context HomePage::exportContext() const {
    return PassExports::of(*m_oneSat);
}

QString HomePage::searchedSatellite() const {
    return m_oneSat->searchedSatellite();
}

QString HomePage::loadingText() const {
    return m_oneSat->loadingText();
}

void HomePage::runSearch() {
    m_oneSat->_submitRequest();
}

void HomePage::onFormTextsChanged() {
    // The base runs first, then the selector is brought back in line with the form's satellite
    // text.
    PassPage::onFormTextsChanged();
    m_selector->setSatellites(m_oneSat->enabledSatellites());
    m_selector->setCurrent(m_oneSat->satelliteText());
}

void HomePage::applyPageTheme() {
    m_selector->applyTheme();
    // The caption is found again by the object name set in the constructor; if it is not there,
    // nothing is styled.
    if (auto* caption = findChild<QLabel*>("selectorCaption"))
        FontConstants::rez_GlobalFontStyle()
            .withSize(12)
            .withWeight(QFont::Normal)
            .withColor(ThemeColors::mutedTextColor())
            .applyTo(caption);
}
