// The 交班结账 page through the real window: the shift shown, the count and its difference, the
// settlement stored and printed, printed again unchanged, and a settled receipt refused for void.
#include "receiptfixture.h"
#include "store/clock.h"

#include <QTableView>
#include <QTableWidget>

namespace {

void printOutpatient(ReceiptFixture& f, const QString& name, const QString& fee) {
    f.choosePage(0);
    f.edit("edtname")->setText(name);
    f.edit("edtzyf")->setText(fee);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
}

QStringList column(QTableWidget* table, int c) {
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r)
        cells << table->item(r, c)->text();
    return cells;
}

} // namespace

class TestSettlementPage : public QObject {
    Q_OBJECT
private slots:
    void settleThroughThePage();
};

void TestSettlementPage::settleThroughThePage() {
    ReceiptFixture f;
    printOutpatient(f, "张三", "12.50");
    printOutpatient(f, "李四", "12.50");
    f.choosePage(6);
    QCOMPARE(f.caption("lbljzsky"), QStringLiteral("全部未结账的收费"));
    QCOMPARE(f.caption("lbljzexpected"), QStringLiteral("25.00"));
    auto* lines = f.window->findChild<QTableWidget*>("grdjzlines");
    QVERIFY(column(lines, 0).contains("收据张数"));
    QVERIFY(column(lines, 1).contains("0000000001 至 0000000002"));

    f.type("edtjzcash", "20");
    QCOMPARE(f.caption("lbljzdiff"), QStringLiteral("短款 5.00 元"));
    f.answerer->clear();
    f.click("btnjzsettle");
    QCOMPARE(f.answerer->texts(), QStringList{"实点现金与应收现金不符，请填写长短款说明"});

    f.edit("edtjznote")->setText(QStringLiteral("找零多给"));
    f.answerer->clear();
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnjzsettle");
    const QString jzh =
        "JZ" + store::Clock::program().today().toString("yyyyMMdd") + QStringLiteral("001");
    QCOMPARE(f.answerer->texts().value(1), QStringLiteral("已结账，结账单号 %1").arg(jzh));
    QCOMPARE(f.answerer->previews().size(), 1);
    QCOMPARE(f.answerer->previewText("edtjzh"), QStringLiteral("结账单号：") + jzh);
    const QString values = f.answerer->previewText("edtjzvalues");
    QVERIFY2(values.contains("短款 5.00 元") && values.contains("找零多给"), qPrintable(values));
    // The number is printed once, in its own object.
    QVERIFY(!values.contains(jzh));
    // The page starts the next shift: nothing left, the count cleared.
    QCOMPARE(f.caption("lbljzexpected"), QStringLiteral("0.00"));
    QCOMPARE(f.text("edtjzcash"), QString());
    auto* made = f.window->findChild<QTableWidget*>("dbgrdjz");
    QCOMPARE(made->rowCount(), 1);
    QCOMPARE(made->item(0, 0)->text(), jzh);
    QCOMPARE(made->item(0, 5)->text(), QStringLiteral("短款 5.00 元"));

    // The receipts settled are refunded, never voided.
    f.choosePage(2);
    f.click("btnmzquery");
    f.answerer->clear();
    f.click("btnmzvoid");
    QCOMPARE(f.answerer->texts(), QStringList{"收据 0000000002 已结账，不能作废，请办理退费"});

    // Printed again, the settlement reads as it did.
    printOutpatient(f, "王五", "1.00");
    f.choosePage(6);
    f.answerer->clear();
    f.click("btnjzreprint");
    QCOMPARE(f.answerer->previews().size(), 1);
    QCOMPARE(f.answerer->previewText("edtjzvalues"), values);
}

QTEST_MAIN(TestSettlementPage)
#include "test_settlementpage.moc"
