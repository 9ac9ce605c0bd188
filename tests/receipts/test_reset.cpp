/*
 * Drives the receipt window through ReceiptFixture to check the 下一张 buttons: btn1 on the
 * outpatient page and btnzynext on the inpatient page. A reset must clear the fields on both pages
 * and the search filters, set amounts and totals back to 0.00 and keep the chosen dates. It must
 * show receipt numbers from the store without using one up. It must change nothing on an untouched
 * page except the length of stay. If numbering fails, each page reports it.
 */
#include "rawstore.h"
#include "receiptfixture.h"

#include <QDateEdit>

class TestReset : public QObject {
    Q_OBJECT
private slots:
    void resetClearsBothPagesAndFetchesNumbers_data();
    void resetClearsBothPagesAndFetchesNumbers();
    void untouchedAmountsTriggerNothing();
    void unreachableStoreReportsTwice();
};

void TestReset::resetClearsBothPagesAndFetchesNumbers_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("outpatient 下一张") << "btn1";
    QTest::newRow("inpatient 下一张") << "btnzynext";
}

// Printing an outpatient receipt first moves the outpatient number to 0000000002, so the checks
// below can tell a shown number from a used one.
void TestReset::resetClearsBothPagesAndFetchesNumbers() {
    QFETCH(QString, button);
    ReceiptFixture f;
    f.edit("edtname")->setText("A");
    f.type("edtzyf", "12");
    f.type("edtxyf", "3.5");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000002"));

    f.choosePage(1);
    for (const char* name : {"EDtzyh", "EDtzyname", "EDtzydw", "zffs", "jsy"})
        f.edit(name)->setText("x");
    f.type("cwf", "5");
    f.type("ysk", "10");
    QCOMPARE(f.text("ytk"), QStringLiteral("10.00"));
    f.edit("EDtzyno")->setText("777");
    const QDate date(2016, 7, 6);
    for (const char* name : {"dtpzyrq", "dtpcyrq", "dtpjsrq"})
        f.window->findChild<QDateEdit*>(name)->setDate(date);
    f.window->findChild<QDateEdit*>("dtp1")->setDate(date);
    // The search pages are built when first opened; the cashier types filters into both.
    f.choosePage(2);
    f.choosePage(3);
    for (const char* name : {"EDmzname", "EDmzno", "EDzyname", "EDzyno", "EDzyh"})
        f.edit(name)->setText("filter");
    f.choosePage(button == "btn1" ? 0 : 1);
    // Dialogs seen so far are cleared, so the seen() check below counts only dialogs raised by the
    // reset.
    f.answerer->clear();

    f.click(button);
    for (const char* name : {"edtname", "EDtzyh", "EDtzyname", "EDtzydw", "EDtzyts", "zffs", "jsy",
                             "EDmzname", "EDmzno", "EDzyname", "EDzyno", "EDzyh"})
        QVERIFY2(f.text(name).isEmpty(), name);
    for (const char* name : {"edtzyf", "edtxyf", "edtqtf", "cwf", "qtzl", "ysk", "yjk", "ytk"})
        QVERIFY2(f.text(name) == "0.00", name);
    for (const char* panel : {"pnlhj", "pnlzyhj"})
        QCOMPARE(f.caption(panel), QStringLiteral("0.00"));
    for (const char* panel : {"pnlhjdx", "pnlzyhjdx"})
        QCOMPARE(f.caption(panel), QString());
    // The print already advanced the number; the reset shows the same one again.
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000002"));
    // The 777 typed earlier is replaced by the stored inpatient number.
    QCOMPARE(f.text("EDtzyno"), QStringLiteral("0000000001"));
    // All four date pickers keep the date set before the reset.
    for (const char* name : {"dtp1", "dtpzyrq", "dtpcyrq", "dtpjsrq"})
        QCOMPARE(f.window->findChild<QDateEdit*>(name)->date(), date);
    QVERIFY(f.answerer->seen().isEmpty());

    // A second reset consumes no number.
    f.click(button);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000002"));
    QCOMPARE(f.text("EDtzyno"), QStringLiteral("0000000001"));
}

void TestReset::untouchedAmountsTriggerNothing() {
    ReceiptFixture f;
    // Opening the inpatient page fills its number field. Without that, the reset would also change
    // that field and break the single-entry check below.
    f.choosePage(1); // both number fields hold their numbers
    f.choosePage(0);
    QStringList changed;
    // Connects to every line edit only after both pages are filled, so only changes made by the
    // reset are recorded.
    for (QLineEdit* field : f.window->findChildren<QLineEdit*>())
        QObject::connect(field, &QLineEdit::textChanged,
                         [&changed, field] { changed << field->objectName(); });
    f.click("btn1");
    // Only the length of stay changes, from "0" to empty.
    QCOMPARE(changed, QStringList{"EDtzyts"});
    QCOMPARE(f.text("EDtzyts"), QString());
}

void TestReset::unreachableStoreReportsTwice() {
    ReceiptFixture f;
    f.type("edtzyf", "4");
    // Dropping the number table makes fetching numbers fail. Both pages report it, both number
    // fields stay empty, and the amounts are still reset.
    rawExec(f.storePath(), "drop table tnum");
    f.click("btn1");
    QCOMPARE(f.answerer->texts(), QStringList({"自动编号失败", "自动编号失败"}));
    QCOMPARE(f.text("edtno"), QString());
    QCOMPARE(f.text("EDtzyno"), QString());
    QCOMPARE(f.text("edtzyf"), QStringLiteral("0.00"));
    QCOMPARE(f.caption("pnlhj"), QStringLiteral("0.00"));
}

QTEST_MAIN(TestReset)
#include "test_reset.moc"
