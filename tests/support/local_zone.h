#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Runs a test in another local zone and puts the machine's one back afterwards.
struct LocalZone {
    explicit LocalZone(const char* zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

    QByteArray m_old;
    bool m_had;
};
