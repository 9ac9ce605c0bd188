// A receipt printed as the preview's "打印" prints it (the print dialog answered through the
// dialog seam), through libcups to a CUPS server and its printer, read back from what the
// printer received: the paper, every filled text, this computer's offset. The tests' runner
// starts a private server with one printer (tests/support/printqueue) and names them in
// CASHIER_TEST_PRINTER (the queue) and CASHIER_TEST_PRINTED (the file its printer writes),
// CUPS_SERVER the server; without them the test is skipped, unless CASHIER_REQUIRE_PRINTER
// is set.
#include "printing/desksettings.h"
#include "printing/renderer.h"
#include "printing/reportpreview.h"
#include "receiptfixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

// What a program writes, compatibility characters folded: the text layer of a page printed
// through a printer's path names some characters by their Kangxi radicals (⼩ for 小), which
// the glyphs drawn are the same as.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC);
}

// The left edge in points of the first word `word` in the PDF.
double wordLeft(const QString& pdf, const QString& word) {
    const QRegularExpression pattern(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                         .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(run("pdftotext", {"-bbox", pdf, "-"}));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

} // namespace

class TestRealPrint : public QObject {
    Q_OBJECT
private slots:
    void receiptReachesThePrinter();
};

void TestRealPrint::receiptReachesThePrinter() {
    const QString queue = qEnvironmentVariable("CASHIER_TEST_PRINTER");
    const QString printed = qEnvironmentVariable("CASHIER_TEST_PRINTED");
    if (queue.isEmpty() || printed.isEmpty()) {
        if (qEnvironmentVariableIsSet("CASHIER_REQUIRE_PRINTER"))
            QFAIL("CASHIER_REQUIRE_PRINTER is set but no test printer is named");
        QSKIP("no test printer (CASHIER_TEST_PRINTER, CASHIER_TEST_PRINTED)");
    }
    QFile::remove(printed);
    ReceiptFixture f;
    // This computer prints outpatient receipts on the queue, 3 mm right and 2 mm down.
    printing::DeskPrintSettings desk = printing::loadDeskPrintSettings("mz.fr3");
    desk.printerName = queue;
    desk.offsetMm = QPointF(3, 2);
    printing::saveDeskPrintSettings("mz.fr3", desk);

    f.edit("edtname")->setText(QStringLiteral("王小明"));
    f.type("edtzyf", "12.5");
    f.type("edtxyf", "3");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->previews().size(), 1);
    const printing::Report receipt = f.answerer->previews().last();

    printing::ReportPreview preview(receipt, nullptr, "mz.fr3",
                                    QStringLiteral("门诊收据-0000000001"));
    // The print dialog, proposing this computer's printer, answered with 打印.
    QString dialogName;
    f.answerer->handleDialog([&dialogName](QDialog& dialog) {
        dialogName = dialog.objectName();
        dialog.accept();
    });
    preview.print();
    QCOMPARE(dialogName, QStringLiteral("printDialog"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(printed), 30000);

    // The paper: 191 × 120 mm (541.4 × 340.2 points).
    const QString info = run("pdfinfo", {printed});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY2(qAbs(size.captured(1).toDouble() - 191 * 72 / 25.4) < 1.0, qPrintable(info));
    QVERIFY2(qAbs(size.captured(2).toDouble() - 120 * 72 / 25.4) < 1.0, qPrintable(info));

    // Every filled text.
    const QString text = run("pdftotext", {"-layout", printed, "-"});
    // (The capitals' last character, 角, is named by a radical NFKC does not fold.)
    for (const char* filled : {"王小明", "0000000001", "12.50", "3.00", "15.50", "壹拾伍元伍"})
        QVERIFY2(text.contains(QString::fromUtf8(filled)), filled);

    // This computer's offset: 3 mm right of the same page exported without it.
    const QString plain = f.path("plain.pdf");
    printing::exportPdf(preview.prepared(), plain);
    const double x0 = wordLeft(plain, QStringLiteral("王小明"));
    QVERIFY(x0 > 0);
    QVERIFY2(qAbs(wordLeft(printed, QStringLiteral("王小明")) - x0 - 3 * 72 / 25.4) < 0.5,
             qPrintable(QString::number(wordLeft(printed, QStringLiteral("王小明")) - x0)));
}

QTEST_MAIN(TestRealPrint)
#include "test_realprint.moc"
