/*
 * Shows one pass's details in a frameless dialog that covers the parent's whole window with a
 * dimmed snapshot of it. rowsFor turns the record into label/value rows, adding preset rows when
 * defaults exist for the pass name, and the constructor lays these into a two-column grid on a
 * painted card. applyTheme colours everything at construction and again whenever RebuildNotifier
 * emits pagesRebuild. When shown, coverParent grabs the parent window, fits the dialog over it and
 * installs an event filter that keeps it covering through moves and resizes. The close button and
 * clicks outside the card both reject.
 */
#include "passes/pass_details_dialog.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/theme/font_constants.h"
#include "app/theme/global_flags.h"
#include "app/theme/icon_cache.h"
#include "passes/pass_card.h"

#include "platform/rebuild_notifier.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each label gets a fixed width, so all values start at the same x whatever the label text.
constexpr int kLabelColumnWidth = 93;
constexpr int kCardWidth = 340;

// For example, "<AOS time> | <azimuth>° <direction>", with "N/A" in place of a missing azimuth.
QString direction(const PassRecord* value, std::optional<double> azimuth) {
    return PassReading::_formatTime(value) + QStringLiteral(" | ") +
           (azimuth ? PassReading::oneDecimal(*azimuth) : QStringLiteral("N/A")) +
           QStringLiteral("° ") + PassReading::_azimuthToDirection(azimuth);
}

// Takes the colour by value, so the caller's colour is left as it was.
QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

// The dialog's painted card: the frame and fill of the scheme.
class DetailsCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 1 px so the 2-px border is not clipped at the widget edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isDarkMode) {
            p.setBrush(QColor(0xFF1E2D3C));
        } else {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, QColor(0xFF2196F3));
            g.setColorAt(1, QColor(0xFFC4F1ED));
            p.setBrush(g);
        }
        p.setPen(QPen(isDarkMode ? QColor(0xFF3C5A78) : QColor(Qt::white), 2));
        p.drawRoundedRect(box, 14, 14);
    }
};

} // namespace

QString PassDetailsDialog::titleFor(int index, const QString& passName) {
    // The index is zero-based but shown one-based: index 0 with "ISS" gives "Pass #1 - ISS".
    return QStringLiteral("Pass #") + QString::number(index + 1) + QStringLiteral(" - ") + passName;
}

QList<PassDetailsDialog::Row> PassDetailsDialog::rowsFor(const PassRecord& record,
                                                         const QString& passName) {
    const PassRecord* aos = PassReading::_getPassValue(record, PassReading::aosKeys);
    const PassRecord* los = PassReading::_getPassValue(record, PassReading::losKeys);
    const std::optional<double> maxEl = PassReading::_getMaxElevation(record);
    const PassReading::AzimuthPair az = PassReading::_getAosLosAzimuth(record);
    QList<Row> rows = {
        {"Date", PassReading::_formatDate(aos)},
        {"Max Elev", maxEl ? PassReading::_formatElevation(*maxEl) : QStringLiteral("N/A")},
        {"Duration", PassReading::_getPassDuration(record)},
        {"AOS", direction(aos, az.aos)},
        {"LOS", direction(los, az.los)},
    };
    // Defaults are looked up by the page's pass name. A hit adds four rows (nine rows in all); a
    // miss adds one "Frequency" row (six rows).
    if (const auto preset = SatelliteDefaultsData::getDefaults(passName)) {
        rows << Row{"Mode", preset->mode} << Row{"Tone", preset->tone}
             << Row{"TX", preset->txFreq + " MHz (" + preset->txBand + ")"}
             << Row{"RX", preset->rxFreq + " MHz (" + preset->rxBand + ")"};
    } else {
        rows << Row{"Frequency", "No data available"};
    }
    return rows;
}

PassDetailsDialog::PassDetailsDialog(const PassRecord& record, int index, const QString& passName,
                                     Variant variant, QWidget* parent)
    : QDialog(parent), m_variant(variant), m_rows(rowsFor(record, passName)) {
    // Without a window frame, the dialog's own paintEvent supplies everything visible around the
    // card.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName("passDetailsDialog");
    const QString title = titleFor(index, passName);
    setWindowTitle(title);
    setAccessibleName(title);

    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    m_card = new DetailsCard(this);
    m_card->setFixedWidth(kCardWidth);
    outer->addWidget(m_card, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(18, 14, 14, 16);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    m_title = new QLabel(title, m_card);
    m_title->setWordWrap(true);
    head->addWidget(m_title, 1);
    m_close = new QToolButton(m_card);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(18, 18));
    m_close->setFocusPolicy(Qt::StrongFocus);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(head);
    m_divider = new QFrame(m_card);
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, kLabelColumnWidth);
    for (int i = 0; i < m_rows.size(); ++i) {
        // The colon is added here, so Row labels stay bare, and the bare label becomes the value's
        // accessible name.
        auto* label = new QLabel(m_rows[i].label + ':', m_card);
        label->setFixedWidth(kLabelColumnWidth);
        auto* value = new QLabel(m_rows[i].value, m_card);
        value->setWordWrap(true);
        value->setAccessibleName(m_rows[i].label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_labels << label;
        m_values << value;
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(value, i, 1);
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // Keeps an open dialog in step when the pages are rebuilt, for example after a scheme change.
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &PassDetailsDialog::applyTheme);
    applyTheme();
}

QString PassDetailsDialog::title() const {
    return m_title->text();
}

void PassDetailsDialog::applyTheme() {
    const QColor titleColour = isDarkMode ? QColor(Qt::white) : QColor(0xFF0A235A);
    auto font = [](int size, QFont::Weight weight, const QColor& c) {
        return FontConstants::rez_GlobalFontStyle().withSize(size).withWeight(weight).withColor(c);
    };
    font(16, QFont::Bold, titleColour).applyTo(m_title);
    IconCache::setIcon(m_close, PassGlyphs::icon(PassGlyphs::Glyph::Close, titleColour, 18));
    // One Sat follows the scheme; Many Sats keeps white on its card in both.
    const bool themed = m_variant == Variant::OneSat;
    // On One Sat in light mode, labels are navy and values blue. Every other case uses white
    // labels with 70% white values on the card.
    const QColor labelColour = themed && !isDarkMode ? QColor(0xFF0A235A) : QColor(Qt::white);
    const QColor valueColour =
        themed && !isDarkMode ? QColor(0xFF1E4696) : withAlpha(Qt::white, 0.7);
    const QColor dividerColour =
        themed && isDarkMode ? QColor(0xFF3C5A78) : withAlpha(Qt::white, 0.7);
    for (QLabel* l : std::as_const(m_labels))
        font(13, QFont::Bold, labelColour).applyTo(l);
    for (QLabel* l : std::as_const(m_values))
        font(13, QFont::Normal, valueColour).applyTo(l);
    m_divider->setStyleSheet(
        QString("background: %1; border: none;").arg(dividerColour.name(QColor::HexArgb)));
    m_card->update();
    update();
}

void PassDetailsDialog::setVisible(bool visible) {
    // The window is covered before the base class shows it, so the first frame already has the
    // snapshot and the right geometry. Focus moves to the close button only once the dialog is
    // visible.
    if (visible)
        coverParent();
    QDialog::setVisible(visible);
    if (visible)
        m_close->setFocus(Qt::OtherFocusReason);
}

void PassDetailsDialog::coverParent() {
    // With no parent window, nothing is covered: the geometry stays as it is and paintEvent uses
    // its plain fill.
    QWidget* under = parentWidget() ? parentWidget()->window() : nullptr;
    if (!under)
        return;
    // The filter is moved only when the window changes, so showing the dialog again never installs
    // it twice.
    if (m_covered != under) {
        if (m_covered)
            m_covered->removeEventFilter(this);
        m_covered = under;
        under->installEventFilter(this);
    }
    // The snapshot is taken on every show. Later moves and resizes only change the geometry, and
    // paintEvent stretches this pixmap to fit.
    m_under = under->grab();
    setGeometry(QRect(under->mapToGlobal(QPoint(0, 0)), under->size()));
}

bool PassDetailsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Moves and resizes of the covered window are followed only while the dialog is visible;
    // coverParent catches up on the next show.
    if (watched == m_covered && isVisible() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        setGeometry(QRect(m_covered->mapToGlobal(QPoint(0, 0)), m_covered->size()));
    }
    return QDialog::eventFilter(watched, event);
}

void PassDetailsDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_under.isNull())
        p.drawPixmap(rect(), m_under);
    else
        p.fillRect(rect(), isDarkMode ? QColor(0xFF0A192F) : QColor(0xFFE3F2FD));
    // A black wash of alpha 138 (about 54%) dims either backdrop.
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void PassDetailsDialog::mousePressEvent(QMouseEvent* event) {
    // A click beside the card closes the dialog, as a tap outside a dialog does.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        event->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}
