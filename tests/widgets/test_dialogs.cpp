/*
 * Qt Test suite for the dialog helpers in widgets: the full-stop rule for error text, the window
 * title, error boxes from guarded handlers, yes/no, text and file prompts, any other modal dialog,
 * style lookup and Chinese Qt texts. Each test that opens a dialog first creates a ModalAnswerer,
 * queues the reply it should give, and then checks what it recorded (boxes seen, their texts, file
 * dialogs), so no test waits for a person. Each data-driven test pairs a _data function that adds
 * rows with a test function that fetches that row's columns. The moc include at the end is needed
 * because Q_OBJECT is declared in this .cpp file.
 */
#include "modalanswerer.h"
#include "widgets/appstyle.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"
#include "widgets/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <stdexcept>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data();
    void fullStopRule();
    void titleIsExecutableName();
    void errorBoxLooksAsStandard();
    void guardShowsErrorAndKeepsWorkDone();
    void guardCatchesAnyThrow();
    void confirmationAnswers_data();
    void confirmationAnswers();
    void seamAnswersEveryKindOfDialog();
    void styleLookupIgnoresCase_data();
    void styleLookupIgnoresCase();
    void unknownStyleShowsCloseBox();
    void qtTextsAreChinese();
};

// The rows bracket the rule around the code of '.': '/' sits just above it and gets a full stop,
// while '-' just below it, and ',', '!', the quote and the blank further below, get none. A text
// already ending in '.' is left as is, and an empty text stays empty.
void TestDialogs::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("digit") << "code 7"
                           << "code 7.";
    QTest::newRow("apostrophe after") << "'''' is not a valid integer value"
                                      << "'''' is not a valid integer value.";
    QTest::newRow("chinese") << "自动编号失败"
                             << "自动编号失败.";
    QTest::newRow("slash, just above") << "a/"
                                       << "a/.";
    QTest::newRow("full stop itself") << "done."
                                      << "done.";
    QTest::newRow("hyphen, just below") << "a-"
                                        << "a-";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("exclamation") << "stop!"
                                 << "stop!";
    QTest::newRow("closing quote, below") << "'x'"
                                          << "'x'";
    QTest::newRow("trailing blank") << "abc "
                                    << "abc ";
    QTest::newRow("empty") << ""
                           << "";
}

// Passes each row's message through errorBoxText and expects exactly the shown column, so no other
// change to the text is allowed.
void TestDialogs::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(widgets::errorBoxText(message), shown);
}

// The title is the executable's base name, so the second check ties it to this test binary's name.
void TestDialogs::titleIsExecutableName() {
    QCOMPARE(widgets::applicationTitle(),
             QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    QCOMPARE(widgets::applicationTitle(), QStringLiteral("test_dialogs"));
}

// One call must yield exactly one box, with the executable name as title, the full stop added, a
// Critical icon and Ok as the only button.
void TestDialogs::errorBoxLooksAsStandard() {
    ModalAnswerer answerer;
    widgets::showStandardErrorBox(QStringLiteral("Disk full"));
    QCOMPARE(answerer.seen().size(), 1);
    const auto& box = answerer.seen().first();
    QCOMPARE(box.title, QStringLiteral("test_dialogs"));
    QCOMPARE(box.text, QStringLiteral("Disk full."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The throw stops the lambda after done = 1, so done = 2 never runs. guarded catches the exception
// and shows its message with the full stop added, without undoing the work done before the throw.
void TestDialogs::guardShowsErrorAndKeepsWorkDone() {
    ModalAnswerer answerer;
    int done = 0;
    widgets::guarded([&] {
        done = 1;
        throw std::runtime_error("'x' is not a valid floating point value");
        done = 2;
    });
    QCOMPARE(done, 1);
    QCOMPARE(answerer.texts(), QStringList{"'x' is not a valid floating point value."});

    // The next handler runs as usual.
    widgets::guarded([&] { done = 3; });
    // A handler that does not throw shows no box, so the count stays at one.
    QCOMPARE(done, 3);
    QCOMPARE(answerer.seen().size(), 1);
}

// A thrown int, which is not a std::exception, is still caught and shown as a critical box.
void TestDialogs::guardCatchesAnyThrow() {
    ModalAnswerer answerer;
    widgets::guarded([] { throw 42; });
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().icon, QMessageBox::Critical);
}

// Each row gives the button pressed and the answer askYesNo must return; the Escape row expects No
// although Yes is the default.
void TestDialogs::confirmationAnswers_data() {
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("expected");
    QTest::newRow("yes") << int(QMessageBox::Yes) << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No) << int(QMessageBox::No);
    // Escape and the close button press the escape button.
    QTest::newRow("escape") << int(QMessageBox::Escape) << int(QMessageBox::No);
}

void TestDialogs::confirmationAnswers() {
    QFETCH(int, pressed);
    QFETCH(int, expected);
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::StandardButton(pressed));
    // For Escape the queued press is replaced by a handler that sends a real Escape key to the
    // box, so the box's own escape button decides the answer.
    if (pressed == QMessageBox::Escape)
        // The box itself gets the key, as the cashier's Escape would reach it.
        widgets::setModalAnswerer([](QDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    const auto answer = widgets::askYesNo(QStringLiteral("确定要打印吗?"), QMessageBox::Yes);
    QCOMPARE(int(answer), expected);
}

// The seam hands each dialog over as built; what the answerer leaves in it is the answer, and
// an answerer that stops early (a failing check) leaves it rejected instead of waiting.
void TestDialogs::seamAnswersEveryKindOfDialog() {
    ModalAnswerer answerer;
    // Leading and trailing blanks survive, so askText returns the entered text untrimmed.
    answerer.enterText(QStringLiteral("  打错了 "));
    QCOMPARE(widgets::askText(QStringLiteral("作废"), QStringLiteral("原因：")),
             std::optional<QString>(QStringLiteral("  打错了 ")));
    // std::nullopt acts as a cancel, and askText then returns std::nullopt.
    answerer.enterText(std::nullopt);
    QCOMPARE(widgets::askText(QStringLiteral("作废"), QStringLiteral("原因：")), std::nullopt);
    // The answerer records the prompt label of each text dialog, not its title.
    QCOMPARE(answerer.texts(), (QStringList{"原因：", "原因："}));

    const QString chosen = QDir::temp().filePath(QStringLiteral("chosen.csv"));
    answerer.chooseFile(chosen);
    QString filter;
    QCOMPARE(widgets::chooseFileToSave(nullptr, QStringLiteral("导出"),
                                       QDir::temp().filePath(QStringLiteral("proposed.xlsx")),
                                       QStringLiteral("A (*.xlsx);;B (*.csv)"), &filter),
             chosen);
    // Each file dialog is recorded as its title and proposed path joined by '|'.
    QCOMPARE(answerer.fileDialogs(),
             QStringList{"导出|" + QDir::temp().filePath(QStringLiteral("proposed.xlsx"))});
    // An empty choice comes back as an empty QString from chooseFileToOpen.
    answerer.chooseFile(QString());
    QCOMPARE(widgets::chooseFileToOpen(nullptr, QStringLiteral("恢复数据"), QDir::tempPath(),
                                       QStringLiteral("A (*.db)")),
             QString());

    // Any other dialog: the queued handler; one that gives up early leaves it rejected.
    QDialog plain;
    answerer.handleDialog([](QDialog& dialog) { dialog.accept(); });
    QCOMPARE(widgets::runModal(plain), int(QDialog::Accepted));
    // The plain dialog has no object name "expected", so this handler returns without accepting
    // and runModal reports Rejected rather than blocking.
    answerer.handleDialog([](QDialog& dialog) {
        if (dialog.objectName() != QLatin1String("expected"))
            return; // as a failing QVERIFY returns
        dialog.accept();
    });
    QCOMPARE(widgets::runModal(plain), int(QDialog::Rejected));
    QCOMPARE(widgets::runModal(plain), int(QDialog::Rejected)); // nothing queued
}

// Matching ignores letter case but not the blank, so "AmethystKamri" is not found.
void TestDialogs::styleLookupIgnoresCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("as named") << "Amethyst Kamri" << true;
    QTest::newRow("lower case") << "amethyst kamri" << true;
    QTest::newRow("upper case") << "AMETHYST KAMRI" << true;
    QTest::newRow("unknown") << "Emerald" << false;
    QTest::newRow("without blank") << "AmethystKamri" << false;
}

void TestDialogs::styleLookupIgnoresCase() {
    QFETCH(QString, name);
    QFETCH(bool, found);
    QCOMPARE(widgets::isCarriedStyle(name), found);
}

// An unknown name makes applyStyle return false, show one box whose only button is Close, and
// leave the style unchanged. A known name in lower case then installs the style and its Window
// palette colour without opening another box.
void TestDialogs::unknownStyleShowsCloseBox() {
    ModalAnswerer answerer;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(!widgets::applyStyle(*application, QStringLiteral("Emerald")));
    QCOMPARE(answerer.texts(), QStringList{"Style 'Emerald' not found"});
    QCOMPARE(answerer.seen().first().buttons, QMessageBox::StandardButtons(QMessageBox::Close));
    QVERIFY(application->style()->objectName() != QStringLiteral("amethyst-kamri"));

    QVERIFY(widgets::applyStyle(*application, QStringLiteral("amethyst kamri")));
    QCOMPARE(application->style()->objectName(), QStringLiteral("amethyst-kamri"));
    QCOMPARE(application->palette().color(QPalette::Window), QColor(0xef, 0xe8, 0xf6));
    // No style sheet: Qt's style-sheet style would take over every widget.
    QVERIFY(application->styleSheet().isEmpty());
    QCOMPARE(answerer.seen().size(), 1);
}

// Qt's own buttons and calendars speak Chinese whatever the system's locale.
void TestDialogs::qtTextsAreChinese() {
    // Once useChineseDialogs returns true, message boxes built afterwards carry Chinese button
    // texts and the default QLocale gives Chinese month names. QVERIFY2 prints the actual button
    // text if the check fails.
    QVERIFY(widgets::useChineseDialogs(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")),
             qPrintable(box.button(QMessageBox::Yes)->text()));
    QVERIFY(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    QMessageBox ok(QMessageBox::NoIcon, "t", "m", QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY(ok.button(QMessageBox::Ok)->text().startsWith(QStringLiteral("确定")));
    QVERIFY(ok.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));
    QCOMPARE(QLocale().monthName(12), QStringLiteral("十二月"));
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
