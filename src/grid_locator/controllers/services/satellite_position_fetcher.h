#pragma once

#include "grid_locator/controllers/models/ground_track.h"
#include "grid_locator/controllers/models/satellite_position.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkReply;

// The map's client of the N2YO "positions" request: where each followed satellite is now, and
// where the selected one will pass over the next 90 minutes. Static operations over state that
// lives for the whole process (dispose() ends it).
//
// One request gives 60 positions a second apart; they are buffered per satellite, so the page's
// two polls a second are answered from memory and a tracked satellite costs about one request a
// minute. A satellite whose attempt ends without a position is not requested again for 30 s,
// doubling with each further failure up to 5 minutes, so that an offline machine or a failing
// satellite does not spend the daily request allowance on every poll.
//
// Nothing here fails towards the caller: every failure is an empty answer, logged under
// skelvor.map without the key or the URL.
class SatellitePositionFetcher {
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kPositionSeconds = 60;
    static constexpr int kGroundTrackSeconds = 5400;
    static constexpr qint64 kFirstBackOffMs = 30000;
    static constexpr qint64 kLongestBackOffMs = 300000;

    struct CurrentPositions {
        // For how many satellites of the call a network request was attempted.
        int apiCallCount = 0;
        // The satellites that got a position, in the order of the names asked for.
        QList<SatellitePositionEntry> positions;

        const SatellitePosition* find(const QString& name) const;
        QStringList names() const;
    };
    struct SingleResult {
        bool apiCalled = false;
        std::optional<SatellitePositionEntry> entry;
    };

    using PositionsCallback = std::function<void(CurrentPositions result)>;
    using GroundTrackCallback = std::function<void(std::optional<GroundTrack> track)>;

    // The current positions of `satelliteNames`, requested for the observer that
    // `observerLocationText` names (a locator or "lat, lon"; (0, 0) when it is absent or does not
    // read). `forceRefresh` re-reads the key and skips the buffers. `done` runs later on the
    // event loop, exactly once, unless `context` is destroyed first.
    static void fetchCurrentPositions(const QStringList& satelliteNames,
                                      const std::optional<QString>& observerLocationText,
                                      bool forceRefresh, QObject* context, PositionsCallback done);
    // The next 90 minutes of `satelliteName`'s path, thinned to every tenth point; kept for
    // 300 s. A failed request answers the last track fetched, however old.
    static void fetchGroundTrack(const QString& satelliteName, const std::optional<QString>& apiKey,
                                 double latitude, double longitude, QObject* context,
                                 GroundTrackCallback done);

    // Forgets the key and the buffers, takes the key as valid again and lifts every back-off:
    // switching tracking on is a fresh start.
    static void clearApiKeyCache();
    // Closes the HTTP client (requests in flight are aborted and answer nothing) and forgets all
    // state. Later requests fail until resetForTesting().
    static void dispose();

    // What the service holds for one satellite (for the page's diagnostics and the tests).
    static QList<SatellitePosition> bufferedPositions(const QString& satelliteName);
    static std::optional<double> lastLongitude(const QString& satelliteName);
    static bool isApiKeyValid() { return _isApiKeyValid; }

    // Test seams: an API base in place of N2YOService::configuredBaseUrl() (empty: the configured
    // one), a shorter whole-answer deadline, and a reset to a fresh process (state forgotten,
    // client reopened, seams back to their defaults).
    static void setBaseUrlForTesting(const QString& baseUrl);
    static void setTimeoutMsForTesting(int ms);
    static void resetForTesting();

private:
    struct HttpAnswer {
        bool answered = false;   // an HTTP status arrived (with the whole body for a 200)
        bool superseded = false; // dispose() ran while it was in flight
        int status = 0;
        QByteArray body;
        QString failure; // why there is no answer, in words without the URL
    };
    using AnswerCallback = std::function<void(HttpAnswer answer)>;
    using PositionCallback = std::function<void(std::optional<SatellitePosition> position)>;

    static void _getApiKey(bool forceRefresh, std::function<void(std::optional<QString>)> done);
    static void _fetchSingleSatellite(const QString& name, const std::optional<QString>& apiKey,
                                      bool forceRefresh, double latitude, double longitude,
                                      std::function<void(SingleResult)> done);
    static bool _isBufferValid(const QString& name);
    static std::optional<SatellitePosition> _getPositionFromBuffer(const QString& name);
    static void _fetchSatellitePosition(const QString& name, const QString& apiKey, double latitude,
                                        double longitude, PositionCallback done);
    static void _fetchN2YOPosition(const QString& name, int noradId, const QString& apiKey,
                                   double latitude, double longitude, PositionCallback done);
    static void _cleanCache(const QStringList& satelliteNames);
    // Completes with a track, with nothing (a refused request), or with `failed` set.
    static void
    _fetchN2YOGroundTrack(int noradId, const QString& apiKey, double latitude, double longitude,
                          std::function<void(std::optional<GroundTrack> track, bool failed)> done);

    static void _send(const QByteArray& path, const QString& apiKey, AnswerCallback done);
    static QObject* _anchor();
    static bool _isBarred(const QString& name);
    static void _recordFailure(const QString& name);

    // Parented to the application object, so it can never outlive it.
    static inline QPointer<QNetworkAccessManager> _client;
    static inline std::optional<QString> _cachedApiKey;
    static inline std::optional<QDateTime> _apiKeyCachedAt;
    static inline std::optional<QString> _lastApiKey;
    static inline bool _isApiKeyValid = true;
    static inline QHash<QString, QList<SatellitePosition>> _positionBuffer;
    static inline QHash<QString, QDateTime> _bufferFetchTimes;
    static inline QHash<QString, double> _lastLongitudes;
    static inline QHash<QString, SatellitePosition> _cachedPositions;
    static inline QHash<QString, GroundTrack> _groundTrackCache;
    static inline QHash<QString, QDateTime> _groundTrackFetchTimes;

    // Back-off per satellite: when its network step may run again, and how many attempts in a
    // row have ended without a position.
    static inline QHash<QString, QDateTime> m_barredUntil;
    static inline QHash<QString, int> m_failureStreak;

    static inline bool m_closed = false;
    static inline quint64 m_generation = 0; // bumped by dispose(): late answers store nothing
    static inline QSet<QNetworkReply*> m_inFlight;
    static inline QPointer<QObject> m_anchorObject;
    static inline QString m_baseUrlOverride;
    static inline int m_timeoutMs = kTimeoutMs;
};
