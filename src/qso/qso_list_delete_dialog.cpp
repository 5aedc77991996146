/*
 * Builds a confirmation dialog on the SettingsDialog base: a bold title, a divider and the
 * question, then Cancel and Delete buttons from addQuestionButtons, wired to reject and accept.
 * What acceptance does is left to whoever opens it.
 */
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

// A plain-text, word-wrapped label in the global font at the given pixel size and weight, coloured
// with the current text colour.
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
    addDivider();
    auto* question =
        text(QStringLiteral("Are you sure you want to delete this QSO?"), 14, QFont::Normal);
    question->setObjectName("question");
    addText(question);
    body()->addWidget(question);
    body()->addSpacing(6);
    // A deletion is undone by nothing.
    const QuestionButtons answer =
        addQuestionButtons(QStringLiteral("Delete"), QStringLiteral("deleteButton"),
                           isDarkMode ? QColor(0xFF8B2E2E) : QColor(0xFFE53935));
    m_cancel = answer.cancel;
    m_delete = answer.action;
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);
    // The fixed width lets the wrapped question work out its own height.
    setFixedWidth(400);
}
