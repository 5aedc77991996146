/*
 * Shows a card offering the bundled user manual in the PDF variant of the current colour scheme,
 * either opened in the desktop's viewer or saved to the Downloads folder. Opening needs a local
 * file, so the constructor schedules copyToTemporaryFolder() on the event loop. _localPdfPath
 * stays empty until the copy is committed, and applyView() shows the loading indicator until then.
 * rebuild() detects a scheme change through _isDarkSnapshot, drops the path and starts a new copy,
 * and the destructor deletes only the file the path then names. Failures and finished downloads
 * are reported as coloured snack bar messages.
 */
#include "app/help/user_manual_page.h"
#include "app/log_categories.h"

#include "app/shell/secondary_page_frame.h"
#include "app/theme/background.h"
#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/section_panel.h"
#include "platform/app_paths.h"
#include "platform/busy_indicator.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"
#include "platform/uri_launcher.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

// Snack bar colours that showMessage() picks for failure and success.
const QColor kFailure(0xFFF44336);
const QColor kSuccess(0xFF4CAF50);

// Throws when the resource can't be opened or is empty, so an empty PDF is never written.
QByteArray readAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw std::runtime_error("the manual is empty");
    return bytes;
}

// Written beside the target and renamed over it, so a reader never sees half a file.
void writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // A short write or a failed commit throws; an uncommitted QSaveFile discards its temporary
    // file, leaving any earlier file at the path untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// A document with a folded corner and "PDF" across it.
QPixmap pdfSymbol(qreal ratio) {
    const QSize size(64, 80);
    QPixmap pix(size * ratio);
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // With a 64 × 80 page and a fold of 18, the top edge stops at x 42 and the right edge starts
    // at y 20, leaving the cut corner. The corner path then redraws that triangle in a paler fill.
    const qreal fold = 18;
    QPainterPath page;
    page.moveTo(4, 2);
    page.lineTo(size.width() - 4 - fold, 2);
    page.lineTo(size.width() - 4, 2 + fold);
    page.lineTo(size.width() - 4, size.height() - 2);
    page.lineTo(4, size.height() - 2);
    page.closeSubpath();
    p.setPen(QPen(QColor(0xFFB71C1C), 2));
    p.setBrush(QColor(0xFFFFFFFF));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(size.width() - 4 - fold, 2);
    corner.lineTo(size.width() - 4 - fold, 2 + fold);
    corner.lineTo(size.width() - 4, 2 + fold);
    p.setBrush(QColor(0xFFFFCDD2));
    p.drawPath(corner);
    // The band starts at 48 % of the height, y 38.4, and is 22 units tall across the full width.
    const QRectF band(0, size.height() * 0.48, size.width(), 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFD32F2F));
    p.drawRoundedRect(band, 4, 4);
    QFont f = FontConstants::rez_GlobalFontStyle().font;
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, "PDF");
    return pix;
}

} // namespace

QString UserManualPage::assetPath(bool dark) {
    return dark ? QStringLiteral(":/assets/user_manual_dark.pdf")
                : QStringLiteral(":/assets/user_manual.pdf");
}

QString UserManualPage::fileName(bool dark) {
    return dark ? QStringLiteral("user_manual_dark.pdf") : QStringLiteral("user_manual.pdf");
}

// The scheme at construction decides which copy is made first, and rebuild() compares against it.
UserManualPage::UserManualPage(QWidget* parent) : QWidget(parent), _isDarkSnapshot(isDarkMode) {
    setObjectName("UserManualPage");
    const SecondaryPageFrame frame = SecondaryPageFrame::build(this);
    m_topBar = frame.topBar;
    m_body = frame.body;
    m_loading = frame.loading;
    // The card view becomes body page 1; page 0 is the frame's indicator, shown until the copy
    // exists.
    m_body->addWidget(_buildDesktopView());

    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &UserManualPage::rebuild);
    loadPdfFromAssets();
    // The first look at the surroundings, as after every later change.
    rebuild();
}

UserManualPage::~UserManualPage() {
    // Only the copy named at destruction is removed; nothing happens when no copy was made.
    if (_localPdfPath && QFile::exists(*_localPdfPath))
        QFile::remove(*_localPdfPath);
}

QWidget* UserManualPage::_buildDesktopView() {
    auto* view = new QWidget(m_body);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->addStretch(1);

    m_card = new SectionPanel(&ThemeColors::cardBackgroundColor, &ThemeColors::dialogBorderColor,
                              12, view);
    m_card->setObjectName("manualCard");
    m_card->setMaximumWidth(500);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(16);
    m_symbol = new QLabel(m_card);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_symbol->setAccessibleName("PDF document");
    cardLayout->addWidget(m_symbol);
    m_title = new QLabel("User Manual (PDF)", m_card);
    m_title->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_title);
    m_open = new QPushButton("Open in System Viewer", m_card);
    m_open->setAccessibleName("Open in System Viewer");
    m_download = new QPushButton("Download PDF", m_card);
    m_download->setAccessibleName("Download PDF");
    for (QPushButton* b : {m_open, m_download}) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cardLayout->addWidget(b);
    }
    connect(m_open, &QPushButton::clicked, this, &UserManualPage::openPdfInSystemViewer);
    connect(m_download, &QPushButton::clicked, this, &UserManualPage::downloadPdfToDownloads);

    // Centred, as wide as the page allows up to its 500 px.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // A stretch of 10 against 1 on each side gives the card most of the row, within its 500-pixel
    // maximum.
    row->addWidget(m_card, 10);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(2);
    return view;
}

bool UserManualPage::isShowingIndicator() const {
    return m_body->currentIndex() == 0;
}

void UserManualPage::loadPdfFromAssets() {
    // Deferred so that construction, including the first rebuild() with the indicator, finishes
    // before the resource is read.
    QTimer::singleShot(0, this, &UserManualPage::copyToTemporaryFolder);
}

void UserManualPage::copyToTemporaryFolder() {
    try {
        // The scheme is read once so that the resource and the file name agree.
        const bool dark = isDarkMode;
        const QByteArray bytes = readAsset(assetPath(dark));
        const QString folder = AppPaths::tempFolder();
        if (folder.isEmpty())
            throw std::runtime_error("no temporary folder");
        const QString path = folder + "/" + fileName(dark);
        writeAtomically(path, bytes);
        // The path is set only after the commit, so openPdfInSystemViewer() is never given a
        // partial file.
        _localPdfPath = path;
        applyView();
    } catch (const std::exception& e) {
        // The copy is only a convenience for the viewer: without it the indicator stays.
        qCWarning(lcHelp) << "The manual could not be copied for the viewer:" << e.what();
    }
}

void UserManualPage::openPdfInSystemViewer() {
    // Before the copy exists the click does nothing, and the indicator is showing then.
    if (!_localPdfPath)
        return;
    const QUrl url = QUrl::fromLocalFile(*_localPdfPath);
    // The desktop is asked without waiting on it; a page closed meanwhile gets no answer.
    UriLauncher::instance()->canLaunchAsync(url, this, [this, url](bool canOpen) {
        try {
            // A viewer that refuses the file is a failure too, not a silent success.
            if (!canOpen || !UriLauncher::instance()->launch(url))
                showMessage("Unable to open PDF", false);
        } catch (const std::exception& e) {
            showMessage("Error opening PDF: " + QString::fromUtf8(e.what()), false);
        }
    });
}

void UserManualPage::downloadPdfToDownloads() {
    try {
        // Read afresh from the resources rather than from the temporary copy, so a download works
        // even when the copy failed; an existing file of that name in Downloads is replaced.
        const QByteArray bytes = readAsset(assetPath(isDarkMode));
        const QString folder = AppPaths::downloadsFolder();
        if (folder.isEmpty()) {
            showMessage("Unable to access Downloads folder", false);
            return;
        }
        writeAtomically(folder + "/" + fileName(isDarkMode), bytes);
        showMessage("PDF downloaded to Downloads folder", true);
    } catch (const std::exception& e) {
        showMessage("Error downloading PDF: " + QString::fromUtf8(e.what()), false);
    }
}

void UserManualPage::showMessage(const QString& text, bool success) {
    SnackBar::showMessage(this, text, SnackBarOptions::kDefaultDurationMs,
                          success ? kSuccess : kFailure);
}

void UserManualPage::rebuild() {
    // Only a change of scheme starts a new copy; a language change just re-applies the view.
    if (isDarkMode != _isDarkSnapshot) {
        // The other scheme's copy stays where it is; a new one is made for this scheme.
        _isDarkSnapshot = isDarkMode;
        // Clearing the path first brings the indicator back until the new copy is done.
        _localPdfPath.reset();
        loadPdfFromAssets();
    }
    applyView();
}

void UserManualPage::applyView() {
    SecondaryPageFrame{m_topBar, m_body, m_loading}.applyTheme(
        isEnglish ? QStringLiteral("User Manual") : QStringLiteral("دليل المستخدم"));

    // The symbol is redrawn at each view update for the current pixel ratio.
    m_symbol->setPixmap(pdfSymbol(devicePixelRatioF()));
    FontConstants::rez_GlobalFontStyle()
        .withSize(20)
        .withColor(ThemeColors::textColor())
        .applyTo(m_title);
    m_open->setStyleSheet(StyleSheets::pageButton("#1976D2", "10px 16px", "pressed", "#0D47A1"));
    m_download->setStyleSheet(
        StyleSheets::pageButton("#388E3C", "10px 16px", "pressed", "#1B5E20"));
    m_card->update();

    // The indicator shows while no copy exists, and the card once one does.
    m_body->setCurrentIndex(_localPdfPath ? 1 : 0);
    // The ground's gradient follows the scheme as well.
    update();
}
