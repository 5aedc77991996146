/*
 * Lets the user write a support request and hands it to the desktop's e-mail program as a mailto
 * link. The constructor builds the framed page and defers _loadUserData() to the event loop. Until
 * the stored e-mail and callsign are read, _isLoadingData keeps the loading view up and makes
 * _sendSupportRequest() ignore clicks. Sending goes from _sendSupportRequest() to handOver(),
 * which builds the body and link and asks the UriLauncher asynchronously; _isSending disables both
 * buttons from the click until the answer, and applySendingState() turns that flag into the
 * buttons' look. rebuild() restyles everything and makes the detail rows again from the present
 * values.
 */
#include "app/help/support_page.h"
#include "app/log_categories.h"

#include "app/settings/preference_keys.h"
#include "app/shell/secondary_page_frame.h"
#include "app/theme/background.h"
#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/section_panel.h"
#include "build_config.h"
#include "platform/busy_indicator.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"
#include "platform/uri_launcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

// With the characters !*'() excluded from encoding, everything else outside the unreserved set is
// escaped. For example, "a&b=c" becomes "a%26b%3Dc" and a space becomes %20, so the request cannot
// end the body field or start another one.
QString encodeComponent(const QString& text) {
    // Encodes everything but the unreserved characters of a URI component.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

// Pads to two digits: 7 gives "07" and 12 stays "12"; a three-digit value is left whole.
QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

SupportPage::SupportPage(QWidget* parent) : QWidget(parent) {
    setObjectName("SupportPage");
    // The frame supplies the top bar, the stacked body and its loading indicator. The content
    // added below becomes body page 1, and rebuild() shows page 0 while _isLoadingData holds.
    const SecondaryPageFrame frame = SecondaryPageFrame::build(this);
    m_topBar = frame.topBar;
    m_body = frame.body;
    m_loading = frame.loading;

    auto* content = new QWidget(m_body);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->setSpacing(16);

    m_details = new SectionPanel(&ThemeColors::panelBackgroundColor,
                                 &ThemeColors::dialogBorderColor, 10, content);
    m_details->setObjectName("detailsPanel");
    auto* detailsLayout = new QVBoxLayout(m_details);
    detailsLayout->setContentsMargins(16, 12, 16, 12);
    detailsLayout->setSpacing(6);
    m_detailsTitle = new QLabel("Your Details", m_details);
    detailsLayout->addWidget(m_detailsTitle);
    m_detailRows = new QVBoxLayout;
    m_detailRows->setSpacing(4);
    detailsLayout->addLayout(m_detailRows);
    contentLayout->addWidget(m_details);

    // No border getter is passed, so the input panel has only its background.
    auto* fieldPanel = new SectionPanel(&ThemeColors::inputBackgroundColor, {}, 10, content);
    fieldPanel->setObjectName("requestPanel");
    auto* fieldLayout = new QVBoxLayout(fieldPanel);
    fieldLayout->setContentsMargins(12, 8, 12, 8);
    _messageController = new QPlainTextEdit(fieldPanel);
    _messageController->setObjectName("supportRequestField");
    _messageController->setFrameShape(QFrame::NoFrame);
    _messageController->setPlaceholderText("Please describe your ISSUE or INQUIRY here...");
    _messageController->setAccessibleName("Support request");
    // Tab moves the focus out of the field instead of typing a tab character.
    _messageController->setTabChangesFocus(true);
    // Neither the field nor its viewport paints a background, so the panel's colour shows;
    // rebuild() also makes the palette's base transparent.
    _messageController->viewport()->setAutoFillBackground(false);
    _messageController->setAutoFillBackground(false);
    fieldLayout->addWidget(_messageController);
    contentLayout->addWidget(fieldPanel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    m_cancel = new QPushButton("Cancel", content);
    m_cancel->setAccessibleName("Cancel");
    m_send = new QPushButton("Send", content);
    m_send->setAccessibleName("Send");
    m_send->setDefault(true);
    for (QPushButton* b : {m_cancel, m_send}) {
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
    }
    // The spinner lives inside the Send button's own layout, centred over it, and
    // applySendingState() shows it in place of the label.
    auto* sendLayout = new QHBoxLayout(m_send);
    sendLayout->setContentsMargins(0, 0, 0, 0);
    m_sendBusy = new BusyIndicator(18, m_send);
    m_sendBusy->setColor(Qt::white);
    m_sendBusy->hide();
    sendLayout->addWidget(m_sendBusy, 0, Qt::AlignCenter);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_send, 1);
    // Its messages ("Opening email app...") must not hide the buttons they are about.
    SnackBar::keepClear(m_cancel);
    SnackBar::keepClear(m_send);
    contentLayout->addLayout(buttons);
    m_body->addWidget(content);

    connect(m_cancel, &QPushButton::clicked, this, &SupportPage::closePage);
    connect(m_send, &QPushButton::clicked, this, &SupportPage::_sendSupportRequest);
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &SupportPage::rebuild);

    rebuild();
    // Deferred so the constructor returns before the preferences are read; the rebuild() just
    // above has already shown the loading page and the "Not provided" values.
    QTimer::singleShot(0, this, &SupportPage::_loadUserData);
}

SupportPage::~SupportPage() = default;

void SupportPage::_loadUserData() {
    try {
        Preferences* prefs = Preferences::instance();
        // A missing store is handled as a read failure, through the catch below.
        if (!prefs)
            throw std::runtime_error("no preferences store");
        // Both values change together, or neither does.
        const QString email = prefs->getString(PrefKeys::defaultEmail).value_or(kNotProvided);
        const QString callsign = prefs->getString(PrefKeys::defaultCallsign).value_or(kNotProvided);
        _userEmail = email;
        _userCallsign = callsign;
    } catch (const std::exception& e) {
        // A store that cannot be read leaves "Not provided" in both rows.
        qCWarning(lcHelp) << "The user's details could not be read:" << e.what();
    }
    // Loading ends whether or not the read worked, so the form becomes usable in both cases.
    _isLoadingData = false;
    rebuild();
}

QString SupportPage::_getCurrentUTCDateTime() {
    const QDateTime now = Clock::nowUtc();
    const QDate d = now.date();
    const QTime t = now.time();
    // The year is not padded but every other field is: month 3 becomes "03" and second 2 becomes
    // "02".
    return QString::number(d.year()) + "-" + twoDigits(d.month()) + "-" + twoDigits(d.day()) + " " +
           twoDigits(t.hour()) + ":" + twoDigits(t.minute()) + ":" + twoDigits(t.second()) + " UTC";
}

QString SupportPage::buildRequestBody(const QString& request, const QString& email,
                                      const QString& callsign, const QString& utcTime) {
    // The subject is repeated as the body's first line. It is followed by a blank line, the user
    // block, another blank line and the request, which ends the body without a newline.
    QString body;
    body += kSubject + "\n";
    body += "\n";
    body += "User Information:\n";
    body += "Email: " + email + "\n";
    body += "Callsign: " + callsign + "\n";
    body += "Date and Time: " + utcTime + "\n";
    body += "\n";
    body += "Support Request Details:\n";
    body += request;
    return body;
}

// The address goes in unencoded; only the subject and the body pass through encodeComponent.
QString SupportPage::buildMailtoLink(const QString& address, const QString& body) {
    return "mailto:" + address + "?subject=" + encodeComponent(kSubject) +
           "&body=" + encodeComponent(body);
}

void SupportPage::_sendSupportRequest() {
    // A click during loading, or while a hand-over is pending, is dropped, so one request makes
    // one mail.
    if (_isSending || _isLoadingData)
        return;
    // A request of only whitespace counts as empty.
    const QString request = _messageController->toPlainText().trimmed();
    if (request.isEmpty()) {
        _showSnackBar("Please enter your support request details");
        return;
    }
    _messageController->clearFocus();
    // Set before handOver() so that a second click arriving meanwhile is caught by the guard
    // above.
    _isSending = true;
    applySendingState();
    handOver(request);
}

void SupportPage::handOver(const QString& request) {
    // Each failure path through this lambda restores the buttons and reports the exception's text.
    const auto fail = [this](const std::exception& e) {
        _isSending = false;
        applySendingState();
        _showSnackBar("Error: " + QString::fromUtf8(e.what()));
    };
    QUrl link;
    try {
        const QString body =
            buildRequestBody(request, _userEmail, _userCallsign, _getCurrentUTCDateTime());
        // StrictMode takes the string as already encoded and rejects characters not allowed in an
        // encoded URL; that makes the link invalid, and the check below turns it into an error for
        // the catch.
        link =
            QUrl::fromEncoded(buildMailtoLink(QStringLiteral(SKELVOR_SUPPORT_EMAIL), body).toUtf8(),
                              QUrl::StrictMode);
        if (!link.isValid())
            throw std::runtime_error(link.errorString().toStdString());
    } catch (const std::exception& e) {
        fail(e);
        return;
    }
    // The desktop is asked without waiting on it; "Send" stays disabled until it answers, and a
    // page closed meanwhile gets no answer.
    UriLauncher::instance()->canLaunchAsync(link, this, [this, link, fail](bool canOpen) {
        try {
            // Only an e-mail program that really took the link counts as a success.
            const bool opened = canOpen && UriLauncher::instance()->launch(link);
            // The flag is cleared before either message, so both outcomes leave the buttons
            // enabled again.
            _isSending = false;
            applySendingState();
            if (!opened) {
                _showSnackBar("Could not open email app");
                return;
            }
            _showSnackBar("Opening email app...");
            // The page closes one second after the message; with this page as context, the timer
            // does nothing if the page is destroyed first.
            QTimer::singleShot(1000, this, &SupportPage::closePage);
        } catch (const std::exception& e) {
            fail(e);
        }
    });
}

void SupportPage::closePage() {
    Navigator* nav = Navigator::instance();
    // Pops only when this page is the top route, so a timer firing after the user moved elsewhere
    // doesn't close another page.
    if (nav && nav->currentRoute() == this)
        nav->pop();
}

void SupportPage::_showSnackBar(const QString& text) {
    SnackBar::showMessage(this, text, kMessageDurationMs);
}

QWidget* SupportPage::_buildInfoRow(const QString& label, const QString& value) {
    // Each row is a child of the details panel; its value label, named "value", is what
    // detailValues() finds.
    auto* row = new QWidget(m_details);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name = new QLabel(label, row);
    auto* text = new QLabel(value, row);
    text->setObjectName("value");
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const TextStyle base =
        FontConstants::rez_GlobalFontStyle().withSize(14).withColor(ThemeColors::textColor());
    base.applyTo(name);
    base.withWeight(QFont::Normal).applyTo(text);
    layout->addWidget(name);
    layout->addWidget(text, 1);
    // Label and value are read as one name by assistive tools.
    row->setAccessibleName(label + " " + value);
    return row;
}

QStringList SupportPage::detailValues() const {
    QStringList values;
    // Walks the rows in layout order, skipping any item without a widget or without a "value"
    // label.
    for (int i = 0; i < m_detailRows->count(); ++i)
        if (QWidget* row = m_detailRows->itemAt(i)->widget())
            if (auto* value = row->findChild<QLabel*>("value"))
                values << value->text();
    return values;
}

void SupportPage::refreshDetails() {
    // The rows hold no input, so they are simply made again with the present values.
    while (QLayoutItem* item = m_detailRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_detailRows->addWidget(_buildInfoRow("Email:", _userEmail));
    m_detailRows->addWidget(_buildInfoRow("Callsign:", _userCallsign));
    // The time shown is that of the last rebuild and is not updated afterwards; the mail takes a
    // fresh time when it is sent.
    m_detailRows->addWidget(_buildInfoRow("UTC Time:", _getCurrentUTCDateTime()));
}

void SupportPage::applySendingState() {
    m_cancel->setEnabled(!_isSending);
    m_send->setEnabled(!_isSending);
    // While sending, the text is cleared so the spinner shows alone.
    m_send->setText(_isSending ? QString() : QStringLiteral("Send"));
    m_sendBusy->setVisible(_isSending);
}

void SupportPage::rebuild() {
    SecondaryPageFrame{m_topBar, m_body, m_loading}.applyTheme(
        isEnglish ? QStringLiteral("Support Page") : QStringLiteral("الدعم الفني"));
    FontConstants::rez_GlobalFontStyle()
        .withSize(16)
        .withColor(ThemeColors::textColor())
        .applyTo(m_detailsTitle);

    QFont fieldFont = FontConstants::rez_GlobalFontStyle().font;
    fieldFont.setPixelSize(15);
    fieldFont.setWeight(QFont::Normal);
    _messageController->setFont(fieldFont);
    // Text and placeholder follow the scheme; a transparent base keeps the panel's colour behind
    // the text.
    QPalette p = _messageController->palette();
    p.setColor(QPalette::Text, ThemeColors::textColor());
    p.setColor(QPalette::PlaceholderText, ThemeColors::hintColor());
    p.setColor(QPalette::Base, Qt::transparent);
    _messageController->setPalette(p);

    m_cancel->setStyleSheet(StyleSheets::pageButton("#757575", "8px 16px", "disabled", "#9E9E9E"));
    m_send->setStyleSheet(StyleSheets::pageButton(isDarkMode ? "#1976D2" : "#1565C0", "8px 16px",
                                                  "disabled", "#90A4AE"));

    // The rows are made again on every rebuild, which is how the values loaded by _loadUserData()
    // appear.
    refreshDetails();
    applySendingState();
    // Page 0 shows while loading, and page 1, the form, afterwards.
    m_body->setCurrentIndex(_isLoadingData ? 0 : 1);
    // The ground's gradient, too, follows the scheme: repaint all of it, not only the restyled
    // widgets' strips.
    update();
}
