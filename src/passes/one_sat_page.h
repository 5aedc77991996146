#pragma once

// HomePage: the "One Sat" tab.
#include "passes/pass_page.h"

class OneSatSearch;
class SatelliteSelector;

// The "One Sat" tab: the passes of one enabled satellite, chosen in the selector, over the
// station in the form's window.
class HomePage : public PassPage {
    Q_OBJECT
public:
    static inline const QString buttonText = QStringLiteral("Get Passes for This Satellite ");

    explicit HomePage(QWidget* parent = nullptr);

    OneSatSearch* oneSatSearch() const { return m_oneSat; }
    SatelliteSelector* satelliteSelector() const { return m_selector; }
    QString passName(const PassRecord& record) const override;

protected:
    PassExports::Context exportContext() const override;
    QString searchButtonBaseText() const override { return buttonText; }
    QString loadingText() const override;
    void runSearch() override;
    void onFormTextsChanged() override;
    void applyPageTheme() override;
    QString searchedSatellite() const override;

private:
    OneSatSearch* m_oneSat;
    SatelliteSelector* m_selector;
};
