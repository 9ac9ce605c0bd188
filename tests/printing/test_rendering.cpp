#include "printing/pdftextmap.h"
#include "printing/renderer.h"
#include "printing/reportcomponent.h"
#include "printing/reportpreview.h"
#include "receipts/receipttemplates.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace printing;

namespace {

// The text of a PDF as poppler's pdftotext lays it out, exactly as it reads back.
QString pdfText(const QString& path) {
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void fillInpatient(ReportComponent& report) {
    const std::pair<const char*, const char*> values[] = {
        {"edtzyno", "ZY2026-001"}, {"edtzyname", "张三"}, {"cwf", "120.00"},
        {"qtzl", "8.50"},          {"edthj", "128.50"},   {"edthjdx", "壹佰贰拾捌元伍角"},
        {"zffs", "现金"},          {"jsy", "[王五]"}};
    for (const auto& [name, text] : values)
        report.FindObject(QString::fromLatin1(name))->text = QString::fromUtf8(text);
}

// Counts the dark pixels inside `area` of the image.
int inkIn(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace

namespace {

// The next modal dialog is shown (not run) and handed to `inside`, then closed; the dialogs
// after it run as usual.
void onNextDialog(std::function<void(QDialog&)> inside) {
    widgets::setModalAnswerer([inside](QDialog& dialog) {
        widgets::setModalAnswerer({});
        dialog.show();
        inside(dialog);
        dialog.reject();
    });
}

} // namespace

class TestRendering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filledReceiptExportsToPdf();
    void printPathDrawsTheSamePage();
    void textMapRewrite_data();
    void textMapRewrite();
    void textMapRewriteKeepsOffsets();
    void framesAndTextLandInTheirBoxes();
    void cellTextKeepsItsGapAndBaseline();
    void pdfFramesAreStrokesAndFittingTextIsNotClipped();
    void previewIsModalMaximizedAtFullSize();
    void onePreviewServesPrintAfterPrint();

private:
    QTemporaryDir m_dir;
    bool m_havePdfText = false;
};

void TestRendering::initTestCase() {
    receipts::installShippedTemplates(QDir(m_dir.path()));
    m_havePdfText = !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

void TestRendering::filledReceiptExportsToPdf() {
    if (!m_havePdfText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    ReportComponent report;
    QVERIFY(report.LoadFromFile(m_dir.filePath("zy.fr3")));
    fillInpatient(report);
    const QString pdf = m_dir.filePath("zy.pdf");
    exportPdf(report.report(), pdf);
    const QString text = pdfText(pdf);
    // Every text as printed: digits among letters, and ideographs the font draws with the
    // glyph of their radical (门, 日, 长, 见, 人民币).
    for (const char* expected :
         {"ZY2026-001", "张三", "120.00", "8.50", "128.50", "壹佰贰拾捌元伍角", "现金", "[王五]",
          "住院日期", "出院日期", "收讫印", "人民币大写合计", "结算日期：", "结算员："})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!text.contains("NO"));
    for (QChar c : text)
        QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(text));
}

void TestRendering::printPathDrawsTheSamePage() {
    if (!m_havePdfText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    ReportComponent report;
    QVERIFY(report.LoadFromFile(m_dir.filePath("mz.fr3")));
    report.FindObject("EDTNO")->text = "0000000007";
    report.FindObject("edthjdx")->text = QStringLiteral("壹分");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath("printed.pdf");
    printer.setOutputFileName(pdf);
    printReport(report.report(), printer);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains("0000000007"));
    QVERIFY(text.contains(QStringLiteral("壹分")));
    QVERIFY(text.contains(QStringLiteral("门诊医药费收据")));
    QVERIFY(text.contains(QStringLiteral("日期")));
}

void TestRendering::textMapRewrite_data() {
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("array") << QByteArray("<0008> <000A> [<59D3> <2ED4> <2F47> ]")
                           << QByteArray("<0008> <000A> [<59D3> <95E8> <65E5> ]");
    QTest::newRow("single") << QByteArray("<0006> <0006> <2ED4>")
                            << QByteArray("<0006> <0006> <95E8>");
    // A range counting up from a radical is written out, so that only the radical changes.
    QTest::newRow("counting range") << QByteArray("<0003> <0005> <2F46>")
                                    << QByteArray("<0003> <0005> [<2F46> <65E5> <2F48> ]");
    QTest::newRow("untouched range")
        << QByteArray("<0001> <0003> <0030>") << QByteArray("<0001> <0003> <0030>");
    QTest::newRow("bfchar") << QByteArray("<0004> <2ED4>") << QByteArray("<0004> <95E8>");
}

// A PDF of Qt's layout around one map: the map's radicals are rewritten, and its length, the
// cross-reference offsets of the objects after it and the table's start follow.
void TestRendering::textMapRewrite() {
    QFETCH(QByteArray, map);
    QFETCH(QByteArray, expected);
    const bool bfchar = QByteArray(QTest::currentDataTag()) == "bfchar";
    const QByteArray section = bfchar ? "bfchar" : "bfrange";
    const QByteArray cmap =
        "begincmap\n1 begin" + section + "\n" + map + "\nend" + section + "\nendcmap";
    const QByteArray object1 = "1 0 obj\n<< /Length " + QByteArray::number(cmap.size()) +
                               " >>\nstream\n" + cmap + "\nendstream\nendobj\n";
    const QByteArray object2 = "2 0 obj\n(after)\nendobj\n";
    QByteArray pdf = "%PDF-1.4\n";
    const qsizetype at1 = pdf.size();
    pdf += object1;
    const qsizetype at2 = pdf.size();
    pdf += object2;
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    pdf += QByteArray::number(at1).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(at2).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 >>\nstartxref\n" + QByteArray::number(xref) + " \n%%EOF\n";

    const RadicalReadings readings{{0x2ED4, U'门'}, {0x2F47, U'日'}};
    const QByteArray out = withReadableTextMaps(pdf, readings);
    QVERIFY(out.contains(expected));
    const qsizetype newXref = out.indexOf("xref\n0 3");
    QVERIFY(out.contains("startxref\n" + QByteArray::number(newXref) + " \n"));
    const qsizetype entries = newXref + 9 + 20;
    QCOMPARE(out.mid(out.mid(entries, 10).toLongLong(), 7), QByteArray("1 0 obj"));
    QCOMPARE(out.mid(out.mid(entries + 20, 10).toLongLong(), 7), QByteArray("2 0 obj"));
    const qsizetype body = out.indexOf("stream\n") + 7;
    const qsizetype lengthAt = out.indexOf("/Length ") + 8;
    const qsizetype length =
        out.mid(lengthAt, out.indexOf(" >>", lengthAt) - lengthAt).toLongLong();
    QCOMPARE(out.mid(body + length, 10), QByteArray("\nendstream"));
}

// A file that is not laid out as expected comes back unchanged.
void TestRendering::textMapRewriteKeepsOffsets() {
    const QByteArray noXref = "<< /Length 30 >>\nstream\nbegincmap <0001> <0001> <2ED4>\nendstream";
    const RadicalReadings readings{{0x2ED4, U'门'}};
    QCOMPARE(withReadableTextMaps(noXref, readings), noXref);
    QCOMPARE(withReadableTextMaps("%PDF-1.4 nothing", readings), QByteArray("%PDF-1.4 nothing"));
}

void TestRendering::framesAndTextLandInTheirBoxes() {
    ReportPage page;
    page.paperWidthMm = 100;
    page.paperHeightMm = 50;
    page.marginLeftMm = 10;
    page.marginTopMm = 5;
    TextObject framed;
    framed.name = "box";
    framed.left = 40;
    framed.top = 20;
    framed.width = 100;
    framed.height = 30;
    framed.frame = Frame::all();
    framed.text = QStringLiteral("结算结算结算结算结算结算结算结算结算结算");
    page.objects.push_back(framed);

    const QImage image = renderPageImage(page, 96);
    // The box sits at its units plus the margins.
    const int x0 = qRound(10 * unitsPerMm + 40), y0 = qRound(5 * unitsPerMm + 20);
    const QRect box(x0, y0, 100, 30);
    QVERIFY(inkIn(image, QRect(box.left() - 1, box.top() + 5, 3, 20)) > 10);  // left line
    QVERIFY(inkIn(image, QRect(box.right() - 1, box.top() + 5, 3, 20)) > 10); // right line
    QVERIFY(inkIn(image, QRect(box.left() + 5, box.top() - 1, 90, 3)) > 40);  // top line
    QVERIFY(inkIn(image, QRect(box.left() + 5, box.bottom() - 1, 90, 3)) > 40);
    QVERIFY(inkIn(image, box.adjusted(3, 3, -3, -3)) > 50); // the text
    // Wrapped text is clipped to its box: nothing below or right of it.
    QCOMPARE(inkIn(image, QRect(box.left(), box.bottom() + 3, 100, 40)), 0);
    QCOMPARE(inkIn(image, QRect(box.right() + 3, box.top(), 60, 30)), 0);
}

// In a cell, a left-aligned text (the capitals, a date) keeps a millimetre from the left
// border; a text shrunk to its box's width stands on the baseline of the caption beside it.
void TestRendering::cellTextKeepsItsGapAndBaseline() {
    ReportPage page;
    page.paperWidthMm = 120;
    page.paperHeightMm = 30;
    page.marginLeftMm = 0;
    page.marginTopMm = 0;
    const auto cell = [](const char* name, double left, double width, const QString& text) {
        TextObject o;
        o.name = QString::fromLatin1(name);
        o.left = left;
        o.top = 20;
        o.width = width;
        o.height = 40;
        o.fontPixelSize = 16;
        o.wordWrap = false;
        o.vAlign = VAlign::Centre;
        o.hAlign = HAlign::Left;
        o.frame = Frame::all();
        o.shrinkToFit = true;
        o.text = text;
        return o;
    };
    // Digits sit on the baseline with flat feet: the lowest ink row is the baseline.
    page.objects.push_back(cell("caption", 10, 100, QStringLiteral("00")));
    page.objects.push_back(cell("shrunk", 110, 120, QString(40, QLatin1Char('0'))));
    constexpr double dpi = 384; // 4 pixels a unit
    const QImage image = renderPageImage(page, dpi);
    const double perUnit = dpi / 96;
    const auto inside = [&](const TextObject& o) {
        return QRect(qRound((o.left + 1) * perUnit), qRound((o.top + 1) * perUnit),
                     qRound((o.width - 2) * perUnit), qRound((o.height - 2) * perUnit))
            .adjusted(2, 2, -2, -2);
    };
    const auto inkBounds = [&](const QRect& area) {
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    const QRect caption = inkBounds(inside(page.objects[0]));
    const QRect shrunk = inkBounds(inside(page.objects[1]));
    QVERIFY(!caption.isEmpty() && !shrunk.isEmpty());
    QVERIFY2(shrunk.height() < caption.height() * 0.8, "the long text is not shrunk");
    QVERIFY2(qAbs(shrunk.bottom() - caption.bottom()) <= 2,
             qPrintable(
                 QStringLiteral("baselines %1 and %2").arg(caption.bottom()).arg(shrunk.bottom())));
    const double gapMm = (caption.left() / perUnit - page.objects[0].left) / unitsPerMm;
    QVERIFY2(gapMm >= 0.95 && gapMm < 1.6, qPrintable(QString::number(gapMm)));
}

// The page content of a PDF as Qt writes it (its streams are deflated).
QByteArray pdfContent(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray pdf = file.readAll();
    QByteArray content;
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at)) {
        at += 7;
        const QByteArray raw = pdf.mid(at, pdf.indexOf("endstream", at) - at);
        // qUncompress wants the zlib stream behind a big-endian size hint.
        const QByteArray inflated = qUncompress(QByteArray("\x00\x10\x00\x00", 4) + raw);
        if (inflated.contains(" Tf"))
            content += inflated;
    }
    return content;
}

// A frame is drawn as strokes (one path per object, corners closed) rather than as outlines
// to fill, and a text that fits its box is drawn without a clip; one that does not fit is
// clipped to its box.
void TestRendering::pdfFramesAreStrokesAndFittingTextIsNotClipped() {
    ReportPage page;
    TextObject fits;
    fits.name = "fits";
    fits.width = 200;
    fits.height = 30;
    fits.text = QStringLiteral("住院日期");
    fits.frame = Frame::all();
    page.objects.push_back(fits);
    Report report;
    report.pages.push_back(page);
    const QString pdf = m_dir.filePath("frames.pdf");
    exportPdf(report, pdf);
    QByteArray content = pdfContent(pdf);
    QVERIFY(!content.isEmpty());
    QVERIFY(content.contains(" S\n") || content.contains("\nS\n"));
    QVERIFY(!content.contains("\nf\n") && !content.contains(" f\n"));
    QVERIFY(!content.contains("W n") && !content.contains("W* n"));

    report.pages[0].objects[0].text = QStringLiteral("结算").repeated(40);
    report.pages[0].objects[0].wordWrap = false;
    exportPdf(report, pdf);
    content = pdfContent(pdf);
    QVERIFY(content.contains("W n") || content.contains("W* n"));
}

void TestRendering::previewIsModalMaximizedAtFullSize() {
    ReportComponent report;
    QVERIFY(report.LoadFromFile(m_dir.filePath("zy.fr3")));
    fillInpatient(report);
    bool seen = false;
    onNextDialog([&](QDialog& dialog) {
        auto* preview = qobject_cast<ReportPreview*>(&dialog);
        QVERIFY(preview);
        seen = true;
        QVERIFY(preview->isModal());
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QVERIFY(!preview->parentWidget());
        QCOMPARE(preview->zoom(), 1.0);
        QCOMPARE(preview->findChild<QLabel*>("pageLabel")->text().trimmed(),
                 QStringLiteral("1 / 1"));
        QCOMPARE(preview->prepared().findObject("edtzyno")->text, QStringLiteral("ZY2026-001"));
        preview->setZoom(2.0);
        QCOMPARE(preview->findChild<QWidget*>("pageView")->width(),
                 qCeil(sheetSizeUnits(preview->prepared().pages[0]).width() * 2) + 24);
        preview->reject();
    });
    report.ShowReport();
    QVERIFY(seen);
}

// The component's preview window, built for the first print, shows the next report afresh:
// its own pages, first page, 100 %, maximized.
void TestRendering::onePreviewServesPrintAfterPrint() {
    ReportComponent report;
    QVERIFY(report.LoadFromFile(m_dir.filePath("zy.fr3")));
    fillInpatient(report);
    ReportPreview* first = nullptr;
    onNextDialog([&](QDialog& dialog) {
        first = qobject_cast<ReportPreview*>(&dialog);
        QVERIFY(first);
        first->setZoom(2.5);
        first->reject();
    });
    report.ShowReport();
    QVERIFY(first);

    QVERIFY(report.LoadFromFile(m_dir.filePath("mz.fr3")));
    report.FindObject("EDTNO")->text = QStringLiteral("0000000008");
    bool seen = false;
    onNextDialog([&](QDialog& dialog) {
        auto* again = qobject_cast<ReportPreview*>(&dialog);
        QCOMPARE(again, first);
        seen = true;
        QCOMPARE(again->zoom(), 1.0);
        QVERIFY(again->windowState() & Qt::WindowMaximized);
        QCOMPARE(again->prepared().findObject("EDTNO")->text, QStringLiteral("0000000008"));
        QVERIFY(!again->prepared().findObject("edtzyno"));
        QCOMPARE(again->findChild<QWidget*>("pageView")->width(),
                 qCeil(sheetSizeUnits(again->prepared().pages[0]).width()) + 24);
        again->reject();
    });
    report.ShowReport();
    QVERIFY(seen);
}

QTEST_MAIN(TestRendering)
#include "test_rendering.moc"
