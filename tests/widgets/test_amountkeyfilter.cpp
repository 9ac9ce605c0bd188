/*
 * Tests widgets::AmountKeyFilter on a real window holding three stacked line edits, with the
 * filter watching the middle one. init() runs before each test function and builds the window, and
 * cleanup() deletes it, which also deletes its child edits and the filter. Each _data function
 * fills a table whose rows the test of the same name fetches one at a time. The tests cover how
 * focus selects the amount, which typed characters are kept, which Ctrl combinations have no
 * effect, which editing keys still work, Shift+Insert pasting, Enter moving focus on, and what an
 * input method can commit.
 */
#include "widgets/amountkeyfilter.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using widgets::AmountKeyFilter;

namespace {

// Types each character as a key press carrying it, as a keyboard layout would; characters
// beyond ASCII arrive with no key code of their own.
void typeText(QWidget* field, const QString& text) {
    // ASCII characters go through keyClick with their own key code. Any other character, such as
    // the full-width '１', is sent as a hand-built press and release with Key_unknown that carry
    // only the text.
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
}

} // namespace

// The filter on real line edits: an amount field between two others.
class TestAmountKeyFilter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void focusSelectsTheWholeAmount_data();
    void focusSelectsTheWholeAmount();

    void typedCharacters_data();
    void typedCharacters();
    void ctrlCombinationsDoNothing_data();
    void ctrlCombinationsDoNothing();
    void editingKeysKeepWorking();
    void shiftInsertPastesUnfiltered();
    void enterMovesFocusOn();
    void inputMethodCannotCommitOtherText();

private:
    // m_before and m_after give focus a place to come from and a place to go, so tests can check
    // focus entering and leaving the amount field.
    QWidget* m_window = nullptr;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_field = nullptr;
    QLineEdit* m_after = nullptr;
    AmountKeyFilter* m_filter = nullptr;
};

void TestAmountKeyFilter::init() {
    m_window = new QWidget;
    m_before = new QLineEdit(m_window);
    m_field = new QLineEdit(m_window);
    m_after = new QLineEdit(m_window);
    // The edits are placed 40 pixels apart so they do not overlap, so a click aimed at m_field
    // lands on it.
    m_before->move(0, 0);
    m_field->move(0, 40);
    m_after->move(0, 80);
    // The filter is a child of the window, so deleting the window in cleanup() also deletes the
    // filter.
    m_filter = new AmountKeyFilter(m_window);
    m_filter->watch(m_field);
    m_window->show();
    m_window->activateWindow();
    // A failure here fails the current test function before it runs.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_field->setFocus();
}

void TestAmountKeyFilter::cleanup() {
    delete m_window;
}

void TestAmountKeyFilter::focusSelectsTheWholeAmount_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a click into the middle") << "click";
    QTest::newRow("a click at its end") << "click end";
    QTest::newRow("Tab") << "tab";
    QTest::newRow("Ctrl+A in the field") << "ctrl+a";
}

// Today's fault: a click into "0.00" and typing 8 gave "80.00"; at its end, 35 gave "0.0035".
void TestAmountKeyFilter::focusSelectsTheWholeAmount() {
    QFETCH(QString, how);
    m_field->setText("0.00");
    // Focus starts in another field so each row makes a real focus entry; QTRY_VERIFY waits until
    // the focus event has been delivered.
    m_before->setFocus();
    QTRY_VERIFY(m_before->hasFocus());
    if (how.startsWith("click")) {
        // "click end" aims 3 pixels from the right edge, past the text, where a plain line edit
        // would put the cursor after "0.00".
        const QPoint at = how == "click" ? m_field->rect().center()
                                         : QPoint(m_field->width() - 3, m_field->height() / 2);
        QTest::mouseClick(m_field, Qt::LeftButton, {}, at);
    } else if (how == "tab") {
        QTest::keyClick(m_before, Qt::Key_Tab);
    } else {
        // In the Ctrl+A row focus is already in the field. The short wait lets pending events run,
        // then the cursor is placed between "0." and "00" before Ctrl+A.
        m_field->setFocus();
        QTest::qWait(10);
        m_field->setCursorPosition(2);
        QTest::keyClick(m_field, Qt::Key_A, Qt::ControlModifier);
    }
    // QTRY_COMPARE retries, so a selection made from the event loop shortly after focus still
    // passes.
    QTRY_COMPARE(m_field->selectedText(), QStringLiteral("0.00"));
    QTest::keyClicks(m_field, "35");
    // The typed "35" must replace the selection whole; with the cursor left in place it would give
    // "0.0035" or "80.00".
    QCOMPARE(m_field->text(), QStringLiteral("35"));
}

void TestAmountKeyFilter::typedCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Only ASCII digits and the point are kept. For example "+1e5" loses '+' and 'e' and keeps
    // "15", and "12,5" loses the comma and keeps "125".
    QTest::newRow("digits and point") << "12.50"
                                      << "12.50";
    QTest::newRow("minus") << "-5"
                           << "5";
    QTest::newRow("plus and exponent") << "+1e5"
                                       << "15";
    QTest::newRow("comma") << "12,5"
                           << "125";
    QTest::newRow("blanks") << " 1 2 "
                            << "12";
    QTest::newRow("letters") << "abcXYZ7"
                             << "7";
    // Full-width digits are not ASCII, so from "１２3" only "3" survives.
    QTest::newRow("full-width digits") << "１２3"
                                       << "3";
    QTest::newRow("chinese") << "元3角"
                             << "3";
    QTest::newRow("symbols") << "$%&*()/=9"
                             << "9";
}

void TestAmountKeyFilter::typedCharacters() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    typeText(m_field, typed);
    QCOMPARE(m_field->text(), kept);
}

void TestAmountKeyFilter::ctrlCombinationsDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+V") << int(Qt::Key_V);
    QTest::newRow("Ctrl+X") << int(Qt::Key_X);
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z);
    QTest::newRow("Ctrl+C") << int(Qt::Key_C);
}

// The clipboard is seeded with "999", so any copy, cut or paste would show in the text or the
// clipboard. Selecting "12" gives Ctrl+X and Ctrl+C something to act on and leaves Ctrl+Z an
// earlier edit to undo.
void TestAmountKeyFilter::ctrlCombinationsDoNothing() {
    QFETCH(int, key);
    QApplication::clipboard()->setText("999");
    QTest::keyClicks(m_field, "12.5");
    m_field->setSelection(0, 2);
    QTest::keyClick(m_field, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(m_field->text(), QStringLiteral("12.5"));
    QCOMPARE(m_field->selectedText(), QStringLiteral("12"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("999"));
}

// Traced: "123.45", Backspace gives "123.4"; Home and Delete give "23.4"; Right then 9 gives
// "293.4"; End, Left and Backspace remove the point to give "2934"; Escape leaves it; Tab reaches
// m_after.
void TestAmountKeyFilter::editingKeysKeepWorking() {
    QTest::keyClicks(m_field, "123.45");
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QCOMPARE(m_field->text(), QStringLiteral("123.4"));
    QTest::keyClick(m_field, Qt::Key_Home);
    QTest::keyClick(m_field, Qt::Key_Delete);
    QCOMPARE(m_field->text(), QStringLiteral("23.4"));
    QTest::keyClick(m_field, Qt::Key_Right);
    QTest::keyClicks(m_field, "9");
    QCOMPARE(m_field->text(), QStringLiteral("293.4"));
    QTest::keyClick(m_field, Qt::Key_End);
    QTest::keyClick(m_field, Qt::Key_Left);
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QCOMPARE(m_field->text(), QStringLiteral("2934"));
    QTest::keyClick(m_field, Qt::Key_Escape);
    QCOMPARE(m_field->text(), QStringLiteral("2934"));
    QTest::keyClick(m_field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_after);
}

// A paste through Shift+Insert keeps '-' and 'e', which typing would drop.
void TestAmountKeyFilter::shiftInsertPastesUnfiltered() {
    QApplication::clipboard()->setText("-1e2");
    QTest::keyClick(m_field, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(m_field->text(), QStringLiteral("-1e2"));
}

// Both Return and the keypad Enter move focus to the next field and leave the amount as it was.
void TestAmountKeyFilter::enterMovesFocusOn() {
    QTest::keyClicks(m_field, "8");
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_after);
    QCOMPARE(m_field->text(), QStringLiteral("8"));
    m_field->setFocus();
    QTest::keyClick(m_field, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), m_after);
}

// Input methods are turned off on the field, and commit strings sent to it directly are still
// filtered: "十二" and "１２" add nothing, while "12.5" is kept whole.
void TestAmountKeyFilter::inputMethodCannotCommitOtherText() {
    QVERIFY(!m_field->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("十二"));
    QCoreApplication::sendEvent(m_field, &chinese);
    QInputMethodEvent fullWidth;
    fullWidth.setCommitString(QStringLiteral("１２"));
    QCoreApplication::sendEvent(m_field, &fullWidth);
    QCOMPARE(m_field->text(), QString());
    QInputMethodEvent digits;
    digits.setCommitString(QStringLiteral("12.5"));
    QCoreApplication::sendEvent(m_field, &digits);
    QCOMPARE(m_field->text(), QStringLiteral("12.5"));
}

QTEST_MAIN(TestAmountKeyFilter)
#include "test_amountkeyfilter.moc"
