#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;

struct SnackBarOptions {
    // The toolkit's usual display time, for messages that name none of their own.
    static constexpr int kDefaultDurationMs = 4000;

    int durationMs = kDefaultDurationMs;
    QColor background = QColor(0xFF323232); // invalid colour: the default dark grey
    bool floating = false; // floating: inset by `margin` with rounded corners, else full width
    int margin = 16;
    int radius = 8;
    int textSize = 14; // pixels
};

// A short message at the foot of the window. One is shown at a time per window: a new message
// replaces the one on screen at once.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    // Shows `text` in the window of `context`; nothing when there is no context. Answers the bar.
    static SnackBar* showMessage(QWidget* context, const QString& text,
                                 const SnackBarOptions& options = {});
    static SnackBar* showMessage(QWidget* context, const QString& text, int durationMs,
                                 const QColor& background = QColor());
    // The bar currently shown in the window of `context`, or nullptr.
    static SnackBar* current(QWidget* context);
    // Marks `widget` (a bottom bar, a page's own buttons) as something the bars of its window
    // never cover: while it is visible, they sit above it.
    static void keepClear(QWidget* widget);

    QString text() const;
    const SnackBarOptions& options() const { return m_options; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    SnackBar(QWidget* window, const QString& text, const SnackBarOptions& options);
    void place();

    QLabel* m_label;
    SnackBarOptions m_options;
    QTimer m_timer;
};
