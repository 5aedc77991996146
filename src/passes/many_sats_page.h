#pragma once

// PrepareFieldTripPage: the "Many Sats " tab.
#include "passes/pass_page.h"

class ManySatsSearch;

// The "Many Sats " tab: the passes of every enabled satellite over the station in the form's
// window, merged and sorted by AOS, with the timeline of the same passes.
class PrepareFieldTripPage : public PassPage {
    Q_OBJECT
public:
    static inline const QString buttonText =
        QStringLiteral("Get Bundle Passes for enabled Satellites ");

    explicit PrepareFieldTripPage(QWidget* parent = nullptr);

    ManySatsSearch* manySatsSearch() const { return m_manySats; }
    QString passName(const PassRecord& record) const override;

    // The summary's "Timeline" action.
    void _openTimeline();

protected:
    PassExports::Context exportContext() const override;
    QString searchButtonBaseText() const override { return buttonText; }
    QString loadingText() const override;
    void runSearch() override;
    void onTimelineRequested() override { _openTimeline(); }

private:
    ManySatsSearch* m_manySats;
};
