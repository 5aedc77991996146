/*
 * Works out what a pass page's result area shows from a list of pass records: the name each pass
 * goes by, the key that ties a pass to a stored alert, and the One-Sat and Many-Sats summary
 * figures. Every function is static and keeps no state. mostActive and manySats name each pass
 * through passName with the Many Sats rule. The record overload of the alert key takes its name
 * from the caller and reads only the AOS from the record.
 */
#include "passes/pass_summary.h"

#include "app/catalogue/satellite_defaults.h"

#include <QHash>
#include <QStringList>

QString PassSummary::passName(const PassRecord& record, PassReading::NameRule rule,
                              const QString& searched) {
    // The fallback to `searched` applies only on One Sat. On Many Sats an empty own name stays
    // empty, and mostActive and manySats skip such passes.
    const QString own = PassReading::_getSatelliteName(record, rule);
    if (own.isEmpty() && rule == PassReading::NameRule::OneSat)
        return searched;
    return own;
}

QString PassSummary::_passAlertKey(const QString& satelliteName, const QDateTime& aos) {
    // An invalid AOS gives an empty key, which no real key equals. For example, the name "ISS"
    // with an AOS 1000 ms after the epoch gives "ISS_1000".
    if (!aos.isValid())
        return QString();
    return satelliteName + QLatin1Char('_') + QString::number(aos.toMSecsSinceEpoch());
}

QString PassSummary::_passAlertKey(const PassRecord& record, const QString& passName) {
    const auto aos = PassReading::_getPassStartTime(record);
    if (!aos)
        return QString();
    return _passAlertKey(passName, *aos);
}

QString PassSummary::_passAlertKey(const ScheduledNotification& alert) {
    return _passAlertKey(alert.satelliteName, alert.aosTime);
}

std::optional<double> PassSummary::bestElevation(const PassRecordList& passes) {
    std::optional<double> best;
    for (const PassRecord& record : passes) {
        const auto e = PassReading::_getMaxElevation(record);
        // Records without a readable maximum elevation are skipped. The strict comparison keeps
        // the first of equal maxima, which gives the same value either way.
        if (e && (!best || *e > *best))
            best = e;
    }
    return best;
}

QString PassSummary::mostActive(const PassRecordList& passes) {
    QStringList order;
    QHash<QString, int> counts;
    for (const PassRecord& record : passes) {
        const QString name = passName(record, PassReading::NameRule::ManySats);
        if (name.isEmpty())
            continue;
        // `order` holds names in order of first appearance, so the tie rule below does not depend
        // on QHash ordering.
        if (!counts.contains(name))
            order << name;
        ++counts[name];
    }
    QString best;
    int bestCount = 0;
    for (const QString& name : order) {
        // With `>=` a later name in `order` replaces an earlier one of the same count. Passes A,
        // B, A, B give A=2 and B=2; A is taken at 2>=0, then B at 2>=2, so B is returned.
        if (counts.value(name) >= bestCount) {
            best = name;
            bestCount = counts.value(name);
        }
    }
    return best;
}

PassSummary::Figures PassSummary::oneSat(const PassRecordList& passes, const QString& searched) {
    Figures figures;
    figures.title = QStringLiteral("<<<  ") + searched + QStringLiteral(" Pass Summary  >>>");
    figures.totalPasses = int(passes.size());
    if (const auto best = bestElevation(passes))
        figures.bestElevation = PassReading::_formatElevation(*best);
    return figures;
}

PassSummary::Figures PassSummary::manySats(const PassRecordList& passes, int enabledCount) {
    Figures figures;
    figures.title = QStringLiteral("<<<  Summary  >>>");
    figures.totalPasses = int(passes.size());
    QSet<QString> names;
    for (const PassRecord& record : passes) {
        const QString name = passName(record, PassReading::NameRule::ManySats);
        if (!name.isEmpty())
            names.insert(name);
    }
    figures.uniqueSatellites = int(names.size());
    // With 9 enabled, for example, this gives "9/" followed by the catalogue's size. At 10 or more
    // it stays empty and the box leaves the line out.
    if (enabledCount < kEnabledShownBelow)
        figures.enabledSatellites = QString::number(enabledCount) + QLatin1Char('/') +
                                    QString::number(supportedSatellites.size());
    figures.mostActive = mostActive(passes);
    return figures;
}
