/*
 * Wraps a frameless QLineEdit in a widget that paints the rounded box behind it. The constructor
 * takes the field into its layout and watches its focus. paintEvent picks the border from that
 * focus state. applyTheme sets the field's own colours and font and has to be called again after a
 * scheme change.
 */
#include "app/widgets/field_frame.h"

#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

// The field is put into this widget's layout, and its own frame is turned off. It is watched so
// that focus changes repaint the border, because the border colour and width depend on hasFocus().
FieldFrame::FieldFrame(QLineEdit* field, QWidget* parent) : QWidget(parent), m_field(field) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(field);
    field->setFrame(false);
    field->installEventFilter(this);
    setMinimumHeight(40);
}

void FieldFrame::applyTheme() {
    QPalette p = m_field->palette();
    // A transparent base lets the box painted by paintEvent show through the field.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, ThemeColors::textColor());
    // The hint colour is chosen from isDarkMode when this runs, so it keeps that value until
    // applyTheme is called again.
    p.setColor(QPalette::PlaceholderText, isDarkMode ? QColor(0xFF7F97AF) : QColor(0xFF757575));
    p.setColor(QPalette::Highlight, QColor(MaterialColors::blue));
    p.setColor(QPalette::HighlightedText, Qt::white);
    m_field->setPalette(p);
    QFont font = FontConstants::rez_GlobalFontStyle().font;
    font.setPixelSize(15);
    font.setWeight(QFont::Normal);
    m_field->setFont(font);
    update();
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is only observed and then passed on; the field still handles its focus change
    // itself.
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    // The 1-pixel inset keeps the focused 2-pixel border from being cut off at the widget's edges.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(ThemeColors::inputBackgroundColor());
    p.setPen(QPen(focused ? ThemeColors::accentColor() : ThemeColors::dialogBorderColor(),
                  focused ? 2 : 1));
    p.drawRoundedRect(box, 8, 8);
}
