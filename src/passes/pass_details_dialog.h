#pragma once

#include "app/n2yo/n2yo_service.h"
#include "passes/pass_reading.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QToolButton;
class QFrame;

// The details of one pass: date, maximum, duration, AOS and LOS with their directions, and the
// radio preset of the pass's satellite. The values are read once when it opens. It covers its
// window with a dimmed picture of what lies under it, so that a click beside the card closes it
// (a window-modal dialog never sees a click on its parent) and no compositor is needed.
class PassDetailsDialog : public QDialog {
    Q_OBJECT
public:
    enum class Variant { OneSat, ManySats };

    struct Row {
        QString label;
        QString value;
    };

    PassDetailsDialog(const PassRecord& record, int index, const QString& passName, Variant variant,
                      QWidget* parent);

    // The rows, as the dialog shows them.
    static QList<Row> rowsFor(const PassRecord& record, const QString& passName);
    static QString titleFor(int index, const QString& passName);

    QString title() const;
    QList<Row> rows() const { return m_rows; }
    QToolButton* closeButton() const { return m_close; }
    QWidget* card() const { return m_card; }

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverParent();
    void applyTheme();

    Variant m_variant;
    QList<Row> m_rows;
    QWidget* m_card;
    QLabel* m_title;
    QToolButton* m_close;
    QFrame* m_divider;
    QList<QLabel*> m_labels;
    QList<QLabel*> m_values;
    QPointer<QWidget> m_covered;
    QPixmap m_under;
};
