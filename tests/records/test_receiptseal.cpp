// The signed receipt as the cashier and the inspector meet it: the printed receipt carries its
// QR code and check code, the code read back from the PDF's picture is the one the desk
// sealed, a reprint prints the same code, and 验票 on the search page answers and selects it.
#include "printing/renderer.h"
#include "rawstore.h"
#include "receiptfixture.h"
#include "receipts/receiptkinds.h"
#include "store/deskkey.h"
#include "store/receiptcode.h"
#include "store/storequery.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <zbar.h>

using namespace zbar;

namespace {

// The QR codes zbar finds in a picture.
QStringList qrCodesIn(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(qsizetype(gray.width()) * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, image);
    QStringList codes;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol;
         symbol = zbar_symbol_next(symbol))
        codes << QString::fromUtf8(zbar_symbol_get_data(symbol));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return codes;
}

// The first page of a PDF as poppler draws it, at 200 dpi.
QImage pdfPicture(const QString& pdf, const QString& stem) {
    QProcess process;
    process.start("pdftoppm", {"-r", "200", "-png", "-singlefile", pdf, stem});
    process.waitForFinished(60000);
    return QImage(stem + ".png");
}

QString pdfText(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Kind {
    const receipts::ReceiptKind* kind;
    int receiptPage, searchPage;
    QString name, fee, print, query, reprint, grid, keys;
};

Kind kindNamed(const QString& name) {
    if (name == "outpatient")
        return {&receipts::outpatientKind(),
                0,
                2,
                "edtname",
                "edtzyf",
                "btnPrint",
                "btnmzquery",
                "btnmzreprint",
                "dbgrdmz",
                "adomz"};
    return {&receipts::inpatientKind(),
            1,
            3,
            "EDtzyname",
            "cwf",
            "btnPrintzy",
            "btnzyquery",
            "btnzyreprint",
            "dbgrd1",
            "adozy"};
}

} // namespace

class TestReceiptSeal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printedCodeIsTheSealedOne_data();
    void printedCodeIsTheSealedOne();
    void startNamesAChangedReceipt();
};

void TestReceiptSeal::initTestCase() {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty() ||
        QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftoppm and pdftotext (poppler-utils) are not installed");
}

void TestReceiptSeal::printedCodeIsTheSealedOne_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("outpatient") << "outpatient";
    QTest::newRow("inpatient") << "inpatient";
}

void TestReceiptSeal::printedCodeIsTheSealedOne() {
    QFETCH(QString, kind);
    const Kind k = kindNamed(kind);
    ReceiptFixture f;
    f.choosePage(k.receiptPage);
    f.edit(k.name)->setText("张三");
    f.type(k.fee, "12.5");
    f.answerer->answer(QMessageBox::Yes);
    f.click(k.print);
    QCOMPARE(f.answerer->previews().size(), 1);
    const QString code = f.answerer->previewText("edtqr");
    const QString checkLine = f.answerer->previewText("edtjym");
    const std::optional<store::ReceiptCode> sealed = store::parseReceiptCode(code);
    QVERIFY2(sealed, qPrintable(code));
    QCOMPARE(sealed->number, QStringLiteral("0000000001"));
    QCOMPARE(sealed->total, QStringLiteral("12.50"));
    QCOMPARE(sealed->kind, k.kind->itype);
    const QByteArray publicKey = QByteArray::fromBase64(
        rawScalar(f.storePath(), "select publickey from tdesk").toString().toLatin1());
    QVERIFY(sealed->sealValid(publicKey));
    QVERIFY(checkLine.startsWith("校验码：") && checkLine.size() == 4 + 9);

    // The PDF's picture holds that very code, and its text the check code.
    const QString pdf = f.path("receipt.pdf");
    printing::exportPdf(f.answerer->previews().first(), pdf);
    QCOMPARE(qrCodesIn(pdfPicture(pdf, f.path("receipt"))), QStringList{code});
    QVERIFY(pdfText(pdf).contains(checkLine));
    f.answerer->clear();

    // A reprint prints the same code.
    f.choosePage(k.searchPage);
    f.click(k.query);
    auto* keys = f.window->findChild<store::StoreQuery*>(k.keys);
    QVERIFY(QTest::qWaitFor([keys] { return !keys->isFetching(); }));
    f.answerer->answer(QMessageBox::Yes);
    f.click(k.reprint);
    QCOMPARE(f.answerer->previews().size(), 1);
    QCOMPARE(f.answerer->previewText("edtqr"), code);
    QCOMPARE(f.answerer->previewText("edtjym"), checkLine);
    QCOMPARE(f.answerer->previewText("edtbd"), QStringLiteral("补打"));

    // 验票: the scanner types the code and Enter; the answer names the receipt, the grid
    // selects it; the typed number and check code do the same.
    auto* grid = f.window->findChild<QTableView*>(k.grid);
    grid->clearSelection();
    QLineEdit* verify = nullptr;
    for (QLineEdit* field : f.window->findChildren<QLineEdit*>("edtverify"))
        if (field->isVisible())
            verify = field;
    QVERIFY(verify);
    for (const QString& typed : {code, QStringLiteral("1 ") + checkLine.mid(4)}) {
        grid->setCurrentIndex({});
        verify->setText(typed);
        QTest::keyClick(verify, Qt::Key_Return);
        QLabel* answer = nullptr;
        for (QLabel* label : f.window->findChildren<QLabel*>("lblverify"))
            if (label->isVisible())
                answer = label;
        QVERIFY(answer);
        QCOMPARE(answer->text(), QStringLiteral("收据 0000000001（张三，12.50 元）：真实有效"));
        QCOMPARE(grid->currentIndex().row(), 0);
    }
}

// A receipt changed behind the program's back since the last start is named at the next one,
// in the status bar and in a message.
void TestReceiptSeal::startNamesAChangedReceipt() {
    ReceiptFixture f;
    f.edit("edtname")->setText("张三");
    f.type("edtzyf", "12.5");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    f.answerer->clear();
    QVERIFY(rawExec(f.storePath(), "update tmz set hj=1.5,zyf=1.5"));
    app::TfrmMain again(store::StoreLocation::defaultStore());
    auto* panel = again.findChild<QLabel*>("s1Ledger");
    QVERIFY(panel && !panel->isHidden());
    QCOMPARE(panel->text(),
             QStringLiteral("收据记录校验失败：收据 0000000001：金额与签名记录不符"));
    QVERIFY2(f.answerer->texts().join(" | ").contains("收据 0000000001：金额与签名记录不符"),
             qPrintable(f.answerer->texts().join(" | ")));
}

QTEST_MAIN(TestReceiptSeal)
#include "test_receiptseal.moc"
