#include "qso/qso_list_delete_dialog.h"

#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* text(const QString& content, int pixels, QFont::Weight weight) {
    auto* label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    FontConstants::rez_GlobalFontStyle()
        .withSize(pixels)
        .withWeight(weight)
        .withColor(ThemeColors::textColor())
        .applyTo(label);
    return label;
}

} // namespace

QsoDeleteDialog::QsoDeleteDialog(QWidget* parent)
    : SettingsDialog(parent, QStringLiteral("Delete QSO")) {
    setObjectName("QsoDeleteDialog");
    auto* title = text(QStringLiteral("Delete QSO"), 18, QFont::Bold);
    addText(title);
    body()->addWidget(title);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(StyleSheets::divider());
    body()->addWidget(divider);
    auto* question =
        text(QStringLiteral("Are you sure you want to delete this QSO?"), 14, QFont::Normal);
    question->setObjectName("question");
    addText(question);
    body()->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_delete = new QPushButton(QStringLiteral("Delete"));
    m_cancel->setObjectName("cancelButton");
    m_delete->setObjectName("deleteButton");
    for (auto* b : {m_cancel, m_delete}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    m_cancel->setStyleSheet(
        StyleSheets::button(isDarkMode ? QColor(0xFF2C4A6B) : QColor(Qt::white),
                            isDarkMode ? QColor(0xFFE3F2FD) : QColor(0xFF0D47A1)));
    m_delete->setStyleSheet(
        StyleSheets::button(isDarkMode ? QColor(0xFF8B2E2E) : QColor(0xFFE53935), Qt::white));
    // Enter and the first focus answer with the harmless choice: a deletion is undone by nothing.
    setDefaultButton(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);
    body()->addSpacing(6);
    body()->addLayout(buttons);
    setFixedWidth(400);
}
