/*
 * Builds the grid-entry dialog: a title, a labelled line edit and Cancel/Go buttons over a
 * gradient it paints itself. Go and Enter both end in go(), which accepts the dialog and then
 * emits submitted() with the field's text, while Cancel calls reject(). showEvent() gives the
 * field the focus whenever the dialog is shown, and paintEvent() fills the whole widget with the
 * gradient and draws the rounded border on top, so the child widgets' style sheets only style the
 * field and buttons.
 */
#include "grid_locator/grid_input_dialog.h"

#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The light dialog gradient, blue to light teal, whatever the scheme: its texts are white.
constexpr QRgb kTop = 0xFF2196F3;
constexpr QRgb kBottom = 0xFFC4F1ED;
constexpr QRgb kBorder = 0xFF64B5F6;

} // namespace

GridInputDialog::GridInputDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("GridInputDialog");
    setWindowTitle(QStringLiteral("Enter Grid Location"));
    setModal(true);
    setMinimumWidth(340);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    m_title = new QLabel(QStringLiteral("Enter Grid Location"), this);
    FontConstants::rez_GlobalFontStyle().withSize(18).withWeight(QFont::Bold).applyTo(m_title);
    column->addWidget(m_title);

    m_label = new QLabel(QStringLiteral("grid or (lat/lon)"), this);
    FontConstants::rez_GlobalFontStyle().withSize(12).applyTo(m_label);
    column->addWidget(m_label);
    m_field = new QLineEdit(this);
    m_field->setObjectName("grid_input");
    m_field->setPlaceholderText(QStringLiteral("e.g. LL93eo33 or 40.7128,-74.0060"));
    m_field->setAccessibleName(QStringLiteral("grid or (lat/lon)"));
    m_label->setBuddy(m_field);
    m_field->setMinimumHeight(34);
    m_field->setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: rgba(255, 255, 255, 0.92); color: black;"
            " border: 1px solid %1; border-radius: 8px; padding: 4px 8px; font-size: 14px; }"
            "QLineEdit:focus { border: 2px solid %2; }")
            .arg(QColor(kBorder).name(), QColor(0xFF1976D2).name()));
    column->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_go = new QPushButton(QStringLiteral("Go"), this);
    // Go is the default button, so Enter presses it; Cancel is kept from becoming the auto-default
    // when it has the focus, which would let Enter cancel instead.
    m_cancel->setAutoDefault(false);
    m_go->setDefault(true);
    for (QPushButton* b : {m_cancel, m_go}) {
        b->setMinimumSize(84, 32);
        FontConstants::rez_GlobalFontStyle().withSize(14).withWeight(QFont::Bold).applyTo(b);
        buttons->addWidget(b);
    }
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,0.25); color: white; border: 1px solid white;"
        " border-radius: 8px; } QPushButton:focus { border: 2px solid #0D47A1; }"));
    m_go->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1976D2; color: white; border: none; border-radius: 8px; }"
        " QPushButton:focus { border: 2px solid #0D47A1; }"));
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_go, &QPushButton::clicked, this, &GridInputDialog::go);
    connect(m_field, &QLineEdit::returnPressed, this, &GridInputDialog::go);
}

void GridInputDialog::go() {
    // Enter in the field presses the default button as well: the text is reported once.
    if (m_done)
        return;
    // m_done is never cleared, so one dialog object reports at most one submission over its
    // lifetime.
    m_done = true;
    // The text is read before accept(), and submitted() is emitted after it, so receivers see a
    // dialog whose result is already Accepted.
    const QString text = m_field->text();
    accept();
    emit submitted(text);
}

void GridInputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base show handling so that typing goes to the field rather than to a
    // button.
    m_field->setFocus(Qt::OtherFocusReason);
}

void GridInputDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomLeft());
    g.setColorAt(0, QColor::fromRgba(kTop));
    g.setColorAt(1, QColor::fromRgba(kBottom));
    // The border rectangle is inset by one pixel so that the outer half of the 2-pixel pen stays
    // inside the widget instead of being clipped.
    p.fillRect(rect(), g);
    p.setPen(QPen(QColor::fromRgba(kBorder), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}
