#pragma once

#include "app/n2yo/n2yo_service.h"
#include "passes/pass_reading.h"

#include <QFrame>
#include <QIcon>
#include <QPointer>

class QLabel;
class QToolButton;
class AzimuthCompass;

// Small glyphs of the pass pages' buttons, drawn once per colour and kept in the icon cache.
namespace PassGlyphs {
enum class Glyph { Search, Bell, BellRinging, Calendar, Info, Picture, Share, Timeline, Close };
QIcon icon(Glyph glyph, const QColor& colour, int size = 20);
} // namespace PassGlyphs

// A rounded text chip (name, maximum, quality, time until the pass).
class PassChip : public QWidget {
    Q_OBJECT
public:
    PassChip(const QString& text, const QColor& background, const QColor& foreground,
             QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColors(const QColor& background, const QColor& foreground);
    QColor background() const { return m_background; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QColor m_background;
    QColor m_foreground;
};

// One pass card of a results list. It reads its record once when built: the list rebuilds the
// cards when the passes change, and only the time-until chip follows the clock
// (refreshCountdown). Its height follows from the record alone (heightFor), so the list knows
// its scroll range before any card exists.
class PassCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        PassReading::NameRule rule = PassReading::NameRule::OneSat;
        QString passName;       // the name the pass goes by on the page
        bool scheduled = false; // the pass has a stored alert
    };

    static constexpr int kBaseHeight = 108;
    static constexpr int kPresetHeight = 24;
    // Whether the card of `record` shows the radio-preset line.
    static bool hasPresetLine(const PassRecord& record, PassReading::NameRule rule);
    static int heightFor(const PassRecord& record, PassReading::NameRule rule);

    PassCard(const PassRecord& record, int index, const Options& options,
             QWidget* parent = nullptr);

    int index() const { return m_index; }
    const PassRecord& record() const { return m_record; }
    bool isScheduled() const { return m_scheduled; }
    void setScheduled(bool scheduled);
    void refreshCountdown();
    // Colours of the current scheme, in place.
    void applyTheme();

    // What the card shows, for a screen reader's description and for checks.
    QStringList chipTexts() const;
    QString aosText() const;
    QString losText() const;
    bool showsPresetLine() const { return m_presetRow != nullptr; }
    QToolButton* bellButton() const { return m_bell; }
    QToolButton* calendarButton() const { return m_calendar; }
    QToolButton* infoButton() const { return m_info; }
    QToolButton* compassButton() const { return m_compassButton; }
    PassChip* timeUntilChip() const { return m_timeUntil; }

signals:
    void notificationToggleRequested();
    void calendarRequested();
    void detailsRequested();
    void compassRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyBell();

    PassRecord m_record;
    int m_index;
    Options m_options;
    bool m_scheduled;
    QLabel* m_number = nullptr;
    QList<PassChip*> m_chips;
    PassChip* m_maxChip = nullptr;
    PassChip* m_timeUntil = nullptr;
    QToolButton* m_bell = nullptr;
    QToolButton* m_calendar = nullptr;
    QToolButton* m_info = nullptr;
    QToolButton* m_compassButton = nullptr;
    QList<QLabel*> m_labels; // small captions
    QList<QLabel*> m_values; // values
    QLabel* m_date = nullptr;
    QLabel* m_aos = nullptr;
    QLabel* m_los = nullptr;
    QWidget* m_presetRow = nullptr;
};
