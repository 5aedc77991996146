/*
 * Checks that StepperRow keeps its value, label, slider and edited signal in step. The minus and
 * plus buttons move the value by one and stop at the ends of the range, 1 and 240. setValue
 * changes what is shown without emitting edited, while moving the slider directly emits it with
 * the new value.
 */
#include "support/test_main.h"

#include "app/widgets/stepper_row.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

namespace {
StepperRow::Spec minutesSpec() {
    return {1,       240,   15, "Alert Minutes Before Pass: ", " min", "Alert Minutes Before Pass",
            "Fewer", "More"};
}
} // namespace

class tst_StepperRow : public QObject {
    Q_OBJECT
private slots:
    void buttonsMoveByOneAndStopAtTheEnds_data();
    void buttonsMoveByOneAndStopAtTheEnds();
    void sliderEditsAndSetValueDoesNotAnnounce();
};

// Traced cases: from 5, minus gives 4 and one edit; from 1, minus stays at 1 with no edit; the
// plus rows do the same at 239 and 240.
void tst_StepperRow::buttonsMoveByOneAndStopAtTheEnds_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("edits");
    QTest::newRow("minus inside") << 5.0 << false << 4.0 << 1;
    QTest::newRow("minus at the lower end") << 1.0 << false << 1.0 << 0;
    QTest::newRow("plus inside") << 239.0 << true << 240.0 << 1;
    QTest::newRow("plus at the upper end") << 240.0 << true << 240.0 << 0;
}

void tst_StepperRow::buttonsMoveByOneAndStopAtTheEnds() {
    QFETCH(double, start);
    QFETCH(bool, plus);
    QFETCH(double, expected);
    QFETCH(int, edits);
    StepperRow row(minutesSpec());
    row.setValue(start);
    // The spy is attached after setValue, so it counts only the edit made by the click.
    QSignalSpy edited(&row, &StepperRow::edited);
    (plus ? row.plusButton() : row.minusButton())->click();
    QCOMPARE(row.value(), expected);
    QCOMPARE(edited.count(), edits);
    // At the upper end, for example, the expected text is "Alert Minutes Before Pass: 240 min";
    // the format 'f' with 0 decimals prints the whole number.
    QCOMPARE(row.label()->text(),
             "Alert Minutes Before Pass: " + QString::number(expected, 'f', 0) + " min");
    QCOMPARE(row.slider()->value(), int(expected));
}

void tst_StepperRow::sliderEditsAndSetValueDoesNotAnnounce() {
    StepperRow row(minutesSpec());
    QSignalSpy edited(&row, &StepperRow::edited);
    // A value set by the program emits nothing, yet the slider's tooltip still follows it.
    row.setValue(30);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(row.slider()->toolTip(), QString("30 min"));
    // Moving the slider counts as a user edit, and the signal carries the new value 45 as a
    // double.
    row.slider()->setValue(45);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toDouble(), 45.0);
    QCOMPARE(row.value(), 45.0);
    QCOMPARE(row.slider()->accessibleDescription(), QString("45 min"));
}

SKELVOR_TEST_MAIN(tst_StepperRow)
#include "tst_stepper_row.moc"
