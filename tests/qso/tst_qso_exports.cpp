/*
 * Checks the QSO export helpers with the clock fixed to kNow and the local zone set to
 * Europe/Berlin for the class's lifetime. The tests cover CSV text and its quoting, the summary,
 * subject and file-name texts, and the image failure messages. They also read a JSON export back
 * through import and through the log, check the sheet painter's layout and its painting in both
 * schemes, and check the sweep of old export files. The helpers are called directly without
 * widgets; only the sheet tests paint into images.
 */
#include "qso/qso_exports.h"

#include "app/export/stale_file_sweep.h"
#include "app/theme/global_flags.h"
#include "platform/clock.h"
#include "qso/qso_json_import.h"
#include "qso/qso_sheet_painter.h"
#include "qso/qso_storage_manager.h"

#include "qso_fixtures.h"
#include "support/local_zone.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// 12:00 UTC is 13:00 local on 1 March at UTC+1, the hour every expected stamp and file name below
// shows.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// The defaults give a compact date 20240315 and time 143000, and the timestamp is fixed, so
// contacts differ only in the fields given.
QsoRecord contact(const QString& callsign, const QString& satellite,
                  const QString& date = "20240315", const QString& time = "143000",
                  const QString& grid = "JN45", const QString& mode = "FM") {
    return QsoRecord(callsign, satellite, date, time, mode, grid, "2M", "145.990", "70CM",
                     "437.800", "QX7ZRV", "JN46", QsoTimestamp(2024, 3, 15, 14, 31, 0));
}

} // namespace

class tst_QsoExports : public QObject {
    Q_OBJECT
    LocalZone m_zone{"Europe/Berlin"};

private slots:
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::reset(); }

    void csvOfTwoRecords() {
        // The first record's 20240315 and 143000 come out as 15/03/2024 and 14:30:00, while the
        // second record's 2024-03-15 and 14:30 are written as given. The grid JN 45 keeps its
        // blank without quotes.
        const QString csv = QsoExports::_generateCsvContent(
            {contact("AB1CD", "ISS"), contact("XY9Z", "AO-91", "2024-03-15", "14:30", "JN 45")});
        QCOMPARE(csv, QString("Callsign,Grid,Date,Time,Satellite,Mode,TX_Band,TX_Freq,RX_Band,"
                              "RX_Freq,My_Callsign,My_Grid\n"
                              "AB1CD,JN45,15/03/2024,14:30:00,ISS,FM,2M,145.990,70CM,437.800,"
                              "QX7ZRV,JN46\n"
                              "XY9Z,JN 45,2024-03-15,14:30,AO-91,FM,2M,145.990,70CM,437.800,"
                              "QX7ZRV,JN46\n"));
        // An empty list still yields the header line and its newline.
        QCOMPARE(QsoExports::_generateCsvContent({}), QsoExports::csvHeader + "\n");
    }

    void csvQuotesOnlyWhatWouldBreakTheColumns_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // Quoting is triggered only by a comma, a double quote, a line feed or a carriage return,
        // and an inner quote is doubled, so a"b becomes "a""b". Blanks and semicolons pass through
        // bare.
        QTest::newRow("blank") << "JN 45"
                               << "JN 45";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quote") << "a\"b"
                               << "\"a\"\"b\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("semicolon") << "a;b"
                                   << "a;b";
        QTest::newRow("empty") << ""
                               << "";
    }
    void csvQuotesOnlyWhatWouldBreakTheColumns() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(QsoExports::csvValue(value), written);
        // The value goes into the grid column of a full row. That row must still start with AB1CD
        // and end with the own callsign and grid, even when the quoted value holds a line break.
        const QString csv =
            QsoExports::_generateCsvContent({contact("AB1CD", "ISS", "20240315", "143000", value)});
        QCOMPARE(csv.section('\n', 1).section(',', 0, 0), "AB1CD");
        QVERIFY(csv.contains(",15/03/2024,"));
        QVERIFY(csv.contains("AB1CD," + written + ",15/03/2024,14:30:00,ISS,"));
        QVERIFY(csv.endsWith("QX7ZRV,JN46\n"));
    }

    void summaryAndShareTexts() {
        const QList<QsoRecord> three{contact("A1", "ISS"), contact("B2", "AO-91"),
                                     contact("C3", "ISS")};
        // Satellites are counted per name, and the plural QSOs appears even for a count of one,
        // unlike countText below.
        const QString summary = "QSOs by Satellite:\n- ISS: 2 QSOs\n- AO-91: 1 QSOs\n";
        QCOMPARE(QsoExports::_generateSummary(three), summary);
        QCOMPARE(QsoExports::_generateSummary({}), QString("No QSOs found"));
        // An empty satellite name is still listed, with nothing between the dash and the colon.
        QCOMPARE(QsoExports::_generateSummary({contact("A1", "")}),
                 QString("QSOs by Satellite:\n- : 1 QSOs\n"));
        QCOMPARE(QsoExports::emailShareText(three),
                 "Ham Radio QSO Log\n\nTotal QSOs: 3\n\n" + summary +
                     "\n\nAttached files:\n- CSV format for spreadsheet applications\n"
                     "- JSON format for data processing");
        QCOMPARE(QsoExports::imageSubject(3), QString("QSO Log - 3 QSOs"));
        QCOMPARE(QsoExports::csvSubject(3), QString("QSO Log CSV - 3 QSOs"));
        QCOMPARE(QsoExports::jsonSubject(3), QString("QSO Log JSON - 3 QSOs"));
        // Stamps and file names use local time, so kNow's 12:00 UTC reads as 13:00.
        QCOMPARE(QsoExports::baseShareText(1, Clock::now()),
                 QString("Ham Radio QSO Log\n\nTotal QSOs: 1\nExport Date: 2025-03-01 13:00:00"));
        QCOMPARE(QsoExports::csvFileName(Clock::now()), QString("qso_log_20250301_130000.csv"));
        QCOMPARE(QsoExports::imageFileName(Clock::now()), QString("qso_log_20250301_130000.png"));
        QCOMPARE(QsoExports::sheetExportDate(Clock::now()), QString("Mar 01, 2025 13:00"));
        QCOMPARE(QsoExports::countText(1), QString("1 QSO"));
        QCOMPARE(QsoExports::countText(2), QString("2 QSOs"));
    }

    void imageFailureMessages_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("render") << "render_context"
                                << "Unable to generate image. Please try again";
        QTest::newRow("conversion") << "image_conversion"
                                    << "Failed to create image. Please try again";
        // Any code other than the two exact ones falls back to the general message, even when it
        // starts with a known word.
        QTest::newRow("other") << "file_creation (disk)"
                               << "Failed to share image";
    }
    void imageFailureMessages() {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QCOMPARE(QsoExports::imageFailureMessage(error), message);
    }

    // Three contacts differing only in callsign, date or time, written as the JSON export
    // writes them and imported again into a log that holds them.
    void exportedJsonImportsAsDuplicates() {
        QTemporaryDir folder;
        QsoStorageManager storage(folder.path());
        // Times as the form stores them (HH:MM:SS).
        const QList<QsoRecord> three{contact("A1", "ISS", "20240315", "14:30:00"),
                                     contact("A2", "ISS", "20240315", "14:30:00"),
                                     contact("A1", "ISS", "20240316", "14:30:00"),
                                     contact("A1", "ISS", "20240315", "15:00:00")};
        // All four records are added, so the duplicate check tells apart records that differ only
        // in callsign, date or time. That is why each exported record below matches only its own
        // stored copy.
        QVERIFY(storage.importQsos(three).added == 4);
        const QString exported = folder.filePath("export.json");
        QVERIFY(QsoFixtures::writeBytes(exported, QsoExports::jsonText(three.mid(1))));
        const auto result = QsoJsonImport::importFile(exported, storage);
        QCOMPARE(result.message, QString("No new QSOs imported (3 duplicates)"));
        QVERIFY(!result.added);
        // The layout is the log's own: the log reads it back record for record.
        QVERIFY(
            QsoFixtures::writeBytes(folder.filePath("qso_log.json"), QsoExports::jsonText(three)));
        // Overwriting qso_log.json with the export text makes the log read the exported layout
        // directly; equal encoded sizes back the record-for-record match.
        const QList<QsoRecord> back = storage.loadQsos();
        QCOMPARE(back.size(), 4);
        QCOMPARE(QsoStorageManager::encode(back).size(), QsoExports::jsonText(three).size());
    }

    void sheetLayout() {
        // One card gives the base height; the three-card sheet adds two cards and two gaps to it.
        const QList<QsoRecord> one{contact("AB1CD", "ISS")};
        const QsoSheetPainter sheet(one, Clock::now());
        QCOMPARE(sheet.countText(), QString("1 QSO"));
        QCOMPARE(sheet.size().width(), 600);
        QCOMPARE(sheet.exportDate(), QString("Mar 01, 2025 13:00"));
        const QsoSheetPainter three({contact("A", "ISS"), contact("B", "ISS"), contact("C", "ISS")},
                                    Clock::now());
        QCOMPARE(three.countText(), QString("3 QSOs"));
        for (int i = 0; i < 3; ++i) {
            const QRectF card = three.cardRect(i);
            // Cards sit 16 units in and are 568 wide, leaving 16 units on each side of the
            // 600-unit sheet, with 6 units between each card and the next card or the footer.
            QCOMPARE(card.left(), 16.0);
            QCOMPARE(card.width(), 568.0);
            const qreal below = i < 2 ? three.cardRect(i + 1).top() : three.footerRect().top();
            QCOMPARE(below - card.bottom(), 6.0);
        }
        QVERIFY(three.cardRect(0).top() > three.headerRect().bottom());
        QCOMPARE(three.size().height() - sheet.size().height(),
                 2 * int(QsoCardPainter::kHeight + QsoSheetPainter::kCardGap));
    }

    // Both schemes: the sheet's fill at a margin, and any band painted alone equals the same
    // rows of the whole sheet.
    void sheetBandsAndSchemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void sheetBandsAndSchemes() {
        QFETCH(bool, dark);
        // The scheme is read when the sheet is built: the flag is reset right after, yet
        // darkScheme() still reports the row's value.
        isDarkMode = dark;
        const QsoSheetPainter sheet({contact("AB1CD", "ISS"), contact("XY9Z", "SO-50")},
                                    Clock::now());
        isDarkMode = false;
        QCOMPARE(sheet.darkScheme(), dark);
        const QSize size = sheet.size();
        // Painted at a device pixel ratio of 2, so pixel coordinates are twice the sheet's units.
        QImage whole(size * 2, QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(2);
        whole.fill(Qt::transparent);
        {
            QPainter p(&whole);
            sheet.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // Pixel (16, height) lies 8 units in from the left and halfway down the sheet.
        const QColor margin = whole.pixelColor(8 * 2, size.height());
        if (dark)
            QCOMPARE(margin.rgb(), QColor(0xFF1E2D3C).rgb());
        else
            QVERIFY(margin.blue() > 200 && margin.red() < 150);
        // The rounded corner stays clear.
        QCOMPARE(whole.pixelColor(0, 0).alpha(), 0);
        // Pixel rows 150 to 329 of the whole image cover units 75 up to 165. The band painter is
        // scaled by 2, shifted up 75 units and clipped to those units, so its pixels line up with
        // the same rows of the whole image.
        const int top = 150, rows = 180;
        QImage band(QSize(size.width() * 2, rows), QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        {
            QPainter p(&band);
            p.scale(2, 2);
            p.translate(0, -top / 2.0);
            p.setClipRect(QRectF(0, top / 2.0, size.width(), rows / 2.0));
            sheet.paint(p, QRectF(0, top / 2.0, size.width(), rows / 2.0));
        }
        int differing = 0;
        // Two rows are skipped at each edge and a channel difference of up to 2 is allowed, which
        // leaves room for antialiasing at the clip edges.
        for (int y = 2; y < rows - 2; ++y)
            for (int x = 0; x < band.width(); ++x) {
                const QColor a = band.pixelColor(x, y), b = whole.pixelColor(x, top + y);
                if (qAbs(a.red() - b.red()) > 2 || qAbs(a.green() - b.green()) > 2 ||
                    qAbs(a.blue() - b.blue()) > 2)
                    ++differing;
            }
        QCOMPARE(differing, 0);
    }

    void sweepTakesOldCsvAndPngOnly() {
        QTemporaryDir folder;
        const auto make = [&](const QString& name, int minutesAgo) {
            // Opening the file ReadWrite without writing lets setFileTime set its age with nothing
            // left to flush afterwards.
            const QString path = folder.filePath(name);
            QVERIFY(QsoFixtures::writeBytes(path, "x"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(Clock::now().addSecs(-60 * minutesAgo),
                                     QFileDevice::FileModificationTime));
        };
        make("qso_log_20250301_110000.csv", 60);
        make("qso_log_20250301_110000.png", 60);
        make("qso_log_20250301_120100.csv", 59);
        make("qso_log_20250301_120100.png", 59);
        make("qso_log.json", 120);
        make("QSO_Statistics_20250301_100000.png", 120);
        // Only the 60-minute-old csv and png are deleted. 59 minutes is inside the limit, and
        // qso_log.json and the statistics image do not match the pattern however old they are.
        QCOMPARE(StaleFileSweep::sweep(folder.path(), QsoExports::sweepPattern(), Clock::now()), 2);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"QSO_Statistics_20250301_100000.png", "qso_log.json",
                              "qso_log_20250301_120100.csv", "qso_log_20250301_120100.png"}));
    }
};

SKELVOR_TEST_MAIN(tst_QsoExports)
#include "tst_qso_exports.moc"
