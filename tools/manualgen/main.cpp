// Lays the user manual (one HTML source) out with QTextDocument and writes it as two PDF files,
// one in the light and one in the dark colour scheme, with Qt's own PDF writer.
//
// Usage: skelvor_manualgen <manual.html> <output folder> <assets folder> <version>
// Writes <output folder>/user_manual.pdf and <output folder>/user_manual_dark.pdf.

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextTable>

#include <cstdio>

namespace {

// One colour scheme per output file. page and muted are painted directly by render(); the other
// colours reach the text through styleSheet().
struct Scheme {
    const char* fileName;
    QColor page;    // page ground
    QColor text;    // running text
    QColor heading; // chapter and section titles
    QColor accent;  // rules, labels, table heads
    QColor panel;   // note boxes and table heads
    QColor border;  // table and box borders
    QColor muted;   // page footer
};

const Scheme kLight{"user_manual.pdf",  QColor(0xFFFFFFFF), QColor(0xFF1A2230), QColor(0xFF0D47A1),
                    QColor(0xFF1976D2), QColor(0xFFE3F2FD), QColor(0xFF90CAF9), QColor(0xFF607D8B)};
const Scheme kDark{"user_manual_dark.pdf", QColor(0xFF0F1E32), QColor(0xFFE3ECF5),
                   QColor(0xFF64B4FF),     QColor(0xFF81D4FA), QColor(0xFF1B3350),
                   QColor(0xFF3C5A78),     QColor(0xFF96AABE)};

QString styleSheet(const Scheme& s, const QString& family) {
    const auto c = [](const QColor& color) { return color.name(QColor::HexRgb); };
    return QStringLiteral(
               "body { font-family: '%1'; font-size: 10.5pt; color: %2; }"
               "p { margin-top: 0px; margin-bottom: 7px; }"
               "h1 { font-size: 20pt; color: %3; margin-top: 0px; margin-bottom: 10px; }"
               "h2 { font-size: 14pt; color: %3; margin-top: 16px; margin-bottom: 6px; }"
               "h3 { font-size: 11.5pt; color: %4; margin-top: 12px; margin-bottom: 4px; }"
               "li { margin-bottom: 3px; }"
               "a { color: %4; text-decoration: none; }"
               "code { font-family: 'DejaVu Sans Mono', monospace; color: %4; }"
               ".ui { font-weight: bold; color: %4; }"
               "table.grid { border-width: 1px; border-style: solid; border-color: %5; "
               "  border-collapse: collapse; margin-top: 4px; margin-bottom: 10px; }"
               "table.grid th { background-color: %6; color: %3; padding: 4px; "
               "  border-color: %5; }"
               "table.grid td { padding: 4px; border-color: %5; }"
               "table.note { background-color: %6; border-width: 1px; border-style: solid; "
               "  border-color: %5; margin-top: 6px; margin-bottom: 10px; }"
               "table.note td { padding: 8px; }"
               "p.title { font-size: 30pt; font-weight: bold; color: %3; }"
               "p.subtitle { font-size: 15pt; color: %4; }")
        .arg(family, c(s.text), c(s.heading), c(s.accent), c(s.border), c(s.panel));
}

// Page index of a layout y coordinate, for example y = 2.5 × pageHeight gives page 2.
int pageOf(qreal y, qreal pageHeight) {
    return int(y / pageHeight);
}

// Marks the block to start a new page; keepTogether() skips blocks that already carry this policy,
// so each block is moved at most once.
void breakBefore(QTextDocument& doc, const QTextBlock& block) {
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
    Q_UNUSED(doc);
}

// Keeps a heading with the text after it and a table's first rows together: a heading in the
// last part of a page, and a table whose head would stay behind alone, move to the next page
// (with the heading or the lead-in line just before the table).
void keepTogether(QTextDocument& doc, qreal pageHeight) {
    // With an A4 page at 300 dpi (about 3508 px high), this is about 491 px at the foot of each
    // page.
    const qreal footZone = pageHeight * 0.14;
    // Each pass lays the document out again and makes at most one move, because every move shifts
    // everything after it. The loop stops early once a pass moves nothing, and after 40 passes at
    // the latest.
    for (int pass = 0; pass < 40; ++pass) {
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        doc.pageCount(); // lays the document out
        bool moved = false;
        for (QTextBlock b = doc.begin(); b.isValid() && !moved; b = b.next()) {
            const QTextBlockFormat f = b.blockFormat();
            if (f.headingLevel() == 0 ||
                (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
                continue;
            const QRectF r = layout->blockBoundingRect(b);
            const qreal pageBottom = (pageOf(r.top(), pageHeight) + 1) * pageHeight;
            // Headings on the first page never move. Example: a heading on page 1 spans 6700 to
            // 6800; pageBottom is 7016, the gap of 216 is under 491, so the heading gets a break
            // before it.
            if (pageBottom - r.bottom() < footZone && pageOf(r.top(), pageHeight) > 0) {
                breakBefore(doc, b);
                moved = true;
            }
        }
        // Only tables directly in the root frame are checked, and only if no heading was moved in
        // this pass.
        const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
        for (QTextFrame* frame : frames) {
            if (moved)
                break;
            auto* table = qobject_cast<QTextTable*>(frame);
            if (!table || (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
                continue;
            const QRectF first =
                layout->blockBoundingRect(table->cellAt(0, 0).firstCursorPosition().block());
            // The check runs from the top of the first row to the second row's first block; a
            // one-row table uses the bottom of its single cell instead.
            const int lastRow = qMin(table->rows() - 1, 1);
            const QTextBlock endBlock =
                table->rows() > 1 ? table->cellAt(lastRow, 0).firstCursorPosition().block()
                                  : table->cellAt(0, 0).lastCursorPosition().block();
            const QRectF second = layout->blockBoundingRect(endBlock);
            if (pageOf(first.top(), pageHeight) == pageOf(second.bottom(), pageHeight))
                continue;
            // Move the lead-in with the table when it is a heading or ends in a colon.
            const QTextBlock before = doc.findBlock(table->firstPosition() - 1);
            const bool leadIn = before.isValid() && (before.blockFormat().headingLevel() > 0 ||
                                                     before.text().trimmed().endsWith(':'));
            if (leadIn) {
                breakBefore(doc, before);
            } else {
                QTextTableFormat format = table->format();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                table->setFormat(format);
            }
            moved = true;
        }
        if (!moved)
            return;
    }
}

bool render(const QString& html, const Scheme& scheme, const QString& family, const QImage& icon,
            const QString& outPath) {
    // QSaveFile only replaces outPath on commit(), so each early return false leaves any earlier
    // file in place.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&out);
        writer.setTitle("Skelvor User Manual");
        writer.setCreator("Skelvor");
        writer.setResolution(300);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

        QTextDocument doc;
        // Layout happens in the writer's device pixels, so the page size and the heights that
        // keepTogether() reads are in those pixels too.
        doc.documentLayout()->setPaintDevice(&writer);
        doc.setDefaultStyleSheet(styleSheet(scheme, family));
        QFont font(family);
        font.setPointSizeF(10.5);
        doc.setDefaultFont(font);
        doc.addResource(QTextDocument::ImageResource, QUrl("appicon"), icon);
        doc.setHtml(html);

        const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        // Device pixels per millimetre: 300 / 25.4, about 11.8, used for the band and the footer
        // drawn straight onto the page.
        const qreal mm = writer.resolution() / 25.4;
        // Frame margins are given at the screen's 96 dpi; the layout scales them to the writer.
        const qreal layoutMm = 96 / 25.4;
        QTextFrameFormat frame = doc.rootFrame()->frameFormat();
        frame.setLeftMargin(20 * layoutMm);
        frame.setRightMargin(20 * layoutMm);
        frame.setTopMargin(20 * layoutMm);
        frame.setBottomMargin(22 * layoutMm);
        doc.rootFrame()->setFrameFormat(frame);
        doc.setPageSize(page.size());
        // Must come after the page size is set, since the break decisions depend on where pages
        // end.
        keepTogether(doc, page.height());

        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        painter.setRenderHint(QPainter::Antialiasing);
        QFont footerFont(family);
        footerFont.setPointSizeF(8.5);
        const int pages = doc.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            // The page ground is painted first, then the document slice on top of it.
            painter.fillRect(page, scheme.page);
            // A thin band across the top in the scheme's accent colour.
            painter.fillRect(QRectF(0, 0, page.width(), 3 * mm), scheme.accent);

            painter.save();
            // Shifting by i page heights and clipping to that slice draws only the part of the
            // continuous layout that belongs to page i.
            painter.translate(0, -i * page.height());
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = QRectF(0, i * page.height(), page.width(), page.height());
            ctx.palette.setColor(QPalette::Text, scheme.text);
            ctx.palette.setColor(QPalette::Link, scheme.accent);
            painter.setClipRect(ctx.clip);
            doc.documentLayout()->draw(&painter, ctx);
            painter.restore();

            // The first page gets no footer; later ones read, for example, "Page 2 of 14" with a
            // 1-based number.
            if (i > 0) {
                painter.setFont(footerFont);
                painter.setPen(scheme.muted);
                // The footer box sits 15 mm above the bottom edge, is 8 mm tall, and is inset 20
                // mm on each side.
                const QRectF footer(20 * mm, page.height() - 15 * mm, page.width() - 40 * mm,
                                    8 * mm);
                painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, "Skelvor User Manual");
                painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
            }
        }
        if (!painter.end())
            return false;
    }
    return out.commit();
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name plus exactly four arguments. Exit code 2 means wrong usage; 1 means a file
    // or folder problem.
    if (args.size() != 5) {
        std::fprintf(stderr,
                     "usage: skelvor_manualgen <manual.html> <output folder> <assets folder> "
                     "<version>\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QString html = QString::fromUtf8(source.readAll());
    // Every occurrence of the placeholder is replaced with the fourth argument before layout.
    html.replace("@VERSION@", args[4]);

    const QDir assets(args[3]);
    QString family = "DejaVu Sans";
    // Each font that loads replaces the family with the name it registers under. If neither loads,
    // the fallback name is looked up among installed fonts.
    for (const char* name : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(assets.filePath(name));
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            family = QFontDatabase::applicationFontFamilies(id).first();
    }
    // The image is registered under the name appicon, which the HTML can reference as an image
    // source.
    const QImage icon(assets.filePath("appicon_2.png"));

    if (!QDir().mkpath(args[2])) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[2]));
        return 1;
    }
    // The light file is written first; the first failure stops the run, so the dark file may not
    // be written.
    for (const Scheme* scheme : {&kLight, &kDark}) {
        const QString path = QDir(args[2]).filePath(scheme->fileName);
        if (!render(html, *scheme, family, icon, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
