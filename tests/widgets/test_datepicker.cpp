// The date picker takes a date typed as its digits, however the cashier came into it.
#include "widgets/datepicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using Enter = std::function<void(QWidget& before, widgets::DatePicker& picker)>;
// Declaring the std::function as a metatype lets it be used as a QTest data column.
Q_DECLARE_METATYPE(Enter)

class TestDatePicker : public QObject {
    Q_OBJECT
private slots:
    void typedDigitsMakeTheDate_data();
    void typedDigitsMakeTheDate();
};

// Each row gives a way of bringing focus into the picker, the keys then typed, and the date
// expected after Tab leaves.
void TestDatePicker::typedDigitsMakeTheDate_data() {
    QTest::addColumn<Enter>("enter");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("date");
    const Enter byTab = [](QWidget& before, widgets::DatePicker&) {
        QTest::keyClick(&before, Qt::Key_Tab);
    };
    // Back-tab is simulated by giving focus with BacktabFocusReason, as if arriving from the field
    // after the picker.
    const Enter byBacktab = [](QWidget&, widgets::DatePicker& picker) {
        picker.setFocus(Qt::BacktabFocusReason);
    };
    // share is a fraction of the picker's width: 0.7 clicks right of centre and 0.1 near the left
    // edge, each at half height.
    const auto clickAt = [](double share) {
        return Enter([share](QWidget&, widgets::DatePicker& picker) {
            QTest::mouseClick(&picker, Qt::LeftButton, {},
                              QPoint(int(picker.width() * share), picker.height() / 2));
        });
    };
    QTest::newRow("tab, digits") << byTab << "20261211" << QDate(2026, 12, 11);
    QTest::newRow("back-tab, digits") << byBacktab << "20261211" << QDate(2026, 12, 11);
    QTest::newRow("click on the day, digits") << clickAt(0.7) << "20261211" << QDate(2026, 12, 11);
    QTest::newRow("click on the year, digits") << clickAt(0.1) << "20250102" << QDate(2025, 1, 2);
    QTest::newRow("tab, with dashes") << byTab << "2026-03-04" << QDate(2026, 3, 4);
    // The separator rows show that dashes or dots, and single-digit months and days such as "3.4",
    // give the same date as plain digits.
    QTest::newRow("tab, with dots") << byTab << "2026.3.4" << QDate(2026, 3, 4);
}

void TestDatePicker::typedDigitsMakeTheDate() {
    QFETCH(Enter, enter);
    QFETCH(QString, keys);
    QFETCH(QDate, date);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* picker = new widgets::DatePicker(QStringLiteral("dtp"), &window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(picker);
    layout->addWidget(after);
    // The starting date differs from every expected date, so a pass shows that the typed keys set
    // the date.
    picker->setDate(QDate(2016, 7, 6));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    enter(*before, *picker);
    QVERIFY(picker->hasFocus());
    // The keys go to whatever widget holds focus, as real typing would, and the final Tab must
    // move focus on to the edit after the picker.
    QTest::keyClicks(QApplication::focusWidget(), keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(picker->date(), date);
    QVERIFY(after->hasFocus());
}

QTEST_MAIN(TestDatePicker)
#include "test_datepicker.moc"
