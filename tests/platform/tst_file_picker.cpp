/*
 * Checks DialogFilePicker, which opens a QFileDialog for one existing file without blocking, shows
 * it as the navigator's current route while it is open, and answers the callback once with the
 * chosen path or with nullopt on cancel. The answer is tied to a context object; once that object
 * is destroyed, closing the dialog produces no answer.
 */
#include "platform/file_picker.h"

#include "platform/navigator.h"

#include "support/test_main.h"

#include <QFile>
#include <QFileDialog>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// Returns the first visible file dialog among the top-level widgets, or nullptr while none is
// shown, so QTRY_VERIFY can poll until the picker's dialog appears.
QFileDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class tst_FilePicker : public QObject {
    Q_OBJECT

private slots:
    void dialogAnswersOnePathOrNothing_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void dialogAnswersOnePathOrNothing() {
        QFETCH(bool, accept);
        QTemporaryDir folder;
        const QString path = folder.filePath("log.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStackedWidget host;
        auto* root = new QWidget;
        Navigator navigator(&host, root);
        host.show();
        DialogFilePicker picker;
        QList<std::optional<QString>> answers;
        QObject context;
        picker.pickExistingFile({"Select JSON file to import", "*.json"}, root, &context,
                                [&](const std::optional<QString>& p) { answers << p; });
        QFileDialog* dialog = nullptr;
        // The double parentheses mark the assignment as intended; QTRY_VERIFY repeats it until a
        // dialog is found.
        QTRY_VERIFY((dialog = openDialog()));
        // A route of the navigator while it is open, one existing file, the filter.
        QCOMPARE(navigator.currentRoute(), dialog);
        QCOMPARE(dialog->windowTitle(), QString("Select JSON file to import"));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->nameFilters(), QStringList{"*.json"});
        if (accept) {
            dialog->setDirectory(folder.path());
            dialog->selectFile(path);
            // accept is invoked by name through the meta-object, the same way a user's
            // confirmation would end the dialog.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.first(), accept ? std::optional<QString>(path) : std::nullopt);
        // After answering, the dialog's route is closed and the navigator returns to the root
        // widget.
        QTRY_COMPARE(navigator.currentRoute(), root);
    }

    void noAnswerOnceTheAskerIsGone() {
        DialogFilePicker picker;
        int answers = 0;
        auto context = std::make_unique<QObject>();
        // No parent widget is given, so the dialog is opened on its own without a navigator host.
        picker.pickExistingFile({"Select JSON file to import", "*.json"}, nullptr, context.get(),
                                [&](const std::optional<QString>&) { ++answers; });
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        context.reset();
        dialog->reject();
        // The short wait lets any answer that was queued for later arrive before the count is
        // checked.
        QTest::qWait(20);
        QCOMPARE(answers, 0);
    }
};

SKELVOR_TEST_MAIN(tst_FilePicker)
#include "tst_file_picker.moc"
