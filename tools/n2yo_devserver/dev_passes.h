#pragma once

#include "support/fake_n2yo_server.h"

#include <QSet>
#include <QString>

// The development server's answers: for a catalogue satellite a pass about every 95 minutes
// from a few minutes after `nowSecs`, offset per satellite, 5 to 14 minutes long, the maximum
// elevations cycling through every quality class and the azimuths spread round the compass;
// only passes starting within `days` and reaching `minElevation`.
namespace DevPasses {

QList<FakeN2YOServer::Pass> passesFor(int catalogueIndex, qint64 nowSecs, int days,
                                      int minElevation);

// The reply to one request target: the passes of a catalogue satellite, 500 for a name in
// `failing`, the service's refusal for an unknown NORAD number.
FakeN2YOServer::Reply replyFor(const QByteArray& target, qint64 nowSecs,
                               const QSet<QString>& failing);

// Installs replyFor (with the real present moment) on the server's radio-passes requests, each
// answered `delayMs` late.
void serve(FakeN2YOServer& server, const QSet<QString>& failing, int delayMs = 0);

} // namespace DevPasses
