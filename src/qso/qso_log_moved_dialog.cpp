/*
 * Builds the notice shown after an unreadable QSO log was set aside: a bold title, a divider, the
 * wrapped message naming the set-aside path, and a right-aligned OK button that accepts the
 * dialog. The constructor lays out the widgets once and then calls rebuild, which applies the
 * theme's fonts and colours. showFor creates the dialog over a window and hands it to the
 * navigator when there is one.
 */
#include "qso/qso_log_moved_dialog.h"

#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"

#include "platform/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("QSO log moved");

} // namespace

QsoLogMovedDialog::QsoLogMovedDialog(QWidget* parent, const QString& setAsidePath)
    : SettingsDialog(parent, kTitle), m_title(new QLabel(kTitle)),
      m_text(new QLabel(message(setAsidePath))), m_ok(new QPushButton(QStringLiteral("OK"))) {
    setObjectName("QsoLogMovedDialog");
    // The accessible description carries the whole message, path included, so a screen reader
    // announces where the log went.
    setAccessibleDescription(m_text->text());
    m_title->setTextFormat(Qt::PlainText);
    body()->addWidget(m_title);
    addDivider();
    // A path is the user's own text: never read as markup. It may be long and unbroken.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // Mouse selection lets the user copy the path.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(m_text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setCursor(Qt::PointingHandCursor);
    m_ok->setMinimumWidth(90);
    row->addWidget(m_ok);
    body()->addLayout(row);
    setDefaultButton(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(380);
    rebuild();
}

QString QsoLogMovedDialog::message(const QString& setAsidePath) {
    return QStringLiteral("The QSO log could not be read. It was kept unchanged as:\n") +
           setAsidePath + QStringLiteral("\nA new log was started.");
}

QString QsoLogMovedDialog::text() const {
    return m_text->text();
}

void QsoLogMovedDialog::rebuild() {
    SettingsDialog::rebuild();
    const TextStyle base = FontConstants::rez_GlobalFontStyle().withColor(ThemeColors::textColor());
    base.withSize(18).withWeight(QFont::Bold).applyTo(m_title);
    base.withSize(14).withWeight(QFont::Normal).applyTo(m_text);
    // QColor::darker with a factor below 100 lightens, so in dark mode the button's accent is
    // lifted slightly, and in light mode it is deepened by 20%.
    m_ok->setStyleSheet(
        StyleSheets::button(isDarkMode ? QColor(0xFF2C4A6B) : QColor(Qt::white),
                            ThemeColors::accentColor().darker(isDarkMode ? 90 : 120)));
}

QsoLogMovedDialog* QsoLogMovedDialog::showFor(QWidget* context, const QString& setAsidePath) {
    QWidget* parent = context ? context->window() : nullptr;
    auto* dialog = new QsoLogMovedDialog(parent, setAsidePath);
    if (auto* nav = Navigator::instance()) {
        nav->openDialog(dialog);
    } else {
        // Without a navigator the dialog deletes itself when closed. open() shows it window-modal
        // and returns at once.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    return dialog;
}
