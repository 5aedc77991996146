#include "app/widgets/field_frame.h"

#include "app/theme/theme_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

FieldFrame::FieldFrame(QLineEdit* field, QWidget* parent) : QWidget(parent), m_field(field) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(field);
    field->setFrame(false);
    field->installEventFilter(this);
    setMinimumHeight(40);
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(ThemeColors::inputBackgroundColor());
    p.setPen(QPen(focused ? ThemeColors::accentColor() : ThemeColors::dialogBorderColor(),
                  focused ? 2 : 1));
    p.drawRoundedRect(box, 8, 8);
}
