// The local N2YO stand-in that the client tests and the map's position tests rely on.
#include "support/fake_n2yo_server.h"
#include "support/test_main.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

using Reply = FakeN2YOServer::Reply;

// Checks three rules of the fake server: a queued reply is served once before any handler, the
// longest matching path prefix picks the handler, and every request is counted and recorded,
// including ones that end in 404.
class tst_FakeN2YOServer : public QObject {
    Q_OBJECT
private slots:
    void routesByPrefixQueueFirst();

private:
    // One reply as Qt reports it: HTTP status code, reason phrase and body bytes.
    struct Answer {
        int status = 0;
        QByteArray reason;
        QByteArray body;
    };
    Answer get(const QString& url);
    QNetworkAccessManager m_client;
};

// Sends a GET with no proxy, so a system proxy cannot take the loopback request, and waits up to 5
// s for it to finish. On timeout it only warns and still reads whatever the unfinished reply
// holds, so the comparisons that follow fail.
tst_FakeN2YOServer::Answer tst_FakeN2YOServer::get(const QString& url) {
    m_client.setProxy(QNetworkProxy::NoProxy);
    // fromEncoded takes the text as already encoded, so the path, including "&apiKey=K", goes out
    // as written.
    QNetworkReply* reply = m_client.get(QNetworkRequest(QUrl::fromEncoded(url.toUtf8())));
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
        qWarning("no answer");
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                  reply->readAll()};
    // deleteLater frees the reply once control returns to the event loop; everything needed has
    // already been copied into answer.
    reply->deleteLater();
    return answer;
}

void tst_FakeN2YOServer::routesByPrefixQueueFirst() {
    FakeN2YOServer server;
    QVERIFY(server.start());
    QVERIFY(server.port() != 0);
    const QByteArray positions = FakeN2YOServer::fixture("positions_iss.json");
    // General positions handler: it returns the fixture only when the target holds "/60/" and
    // answers 400 otherwise, so a mangled path shows up as a wrong status.
    server.setHandler(FakeN2YOServer::kPositionsPrefix, [&](const FakeN2YOServer::Request& r) {
        return r.target.contains("/60/") ? Reply::json(positions)
                                         : Reply::withStatus(400, "Bad Request");
    });
    // More specific prefix for satellite 25544; the third request checks that it wins over the
    // general positions handler.
    server.setHandler("/rest/v1/satellite/positions/25544/", [](const FakeN2YOServer::Request&) {
        return Reply::serviceError("longest prefix");
    });
    // The queued 429 is used up by the first positions request, so the identical second request
    // falls through to the handler and gets 200.
    server.enqueue(FakeN2YOServer::kPositionsPrefix, Reply::withStatus(429, "Too Many Requests"));

    const QString base = server.baseUrl();
    const Answer queued = get(base + "/positions/40069/1.0/2.0/0/60/&apiKey=K");
    QCOMPARE(queued.status, 429);
    QCOMPARE(queued.reason, QByteArray("Too Many Requests"));
    const Answer handled = get(base + "/positions/40069/1.0/2.0/0/60/&apiKey=K");
    QCOMPARE(handled.status, 200);
    QCOMPARE(handled.body, positions);
    QCOMPARE(get(base + "/positions/25544/1.0/2.0/0/60/&apiKey=K").body,
             QByteArray(R"({"error":"longest prefix"})"));
    // No handler or queue covers radiopasses, so the server answers 404.
    QCOMPARE(get(base + "/radiopasses/25544/1.0/2.0/0/1/0/&apiKey=K").status, 404);

    // Four requests in all, counting the 404; three fall under the positions prefix: the queued
    // one, the handled one and the 25544 one.
    QCOMPARE(server.requestCount(), 4);
    QCOMPARE(server.requestCount(FakeN2YOServer::kPositionsPrefix), 3);
    QCOMPARE(server.requestPaths().last(),
             QByteArray("/rest/v1/satellite/radiopasses/25544/1.0/2.0/0/1/0/&apiKey=K"));
    // With an empty pass list the body carries "passescount":0 and no "passes" member at all.
    const auto radio = FakeN2YOServer::radioPassesBody(25544, "SPACE STATION", {});
    QVERIFY(!radio.contains("passes\""));
    QVERIFY(radio.contains(R"("passescount":0)"));
}

SKELVOR_TEST_MAIN(tst_FakeN2YOServer)
#include "tst_fake_n2yo_server.moc"
