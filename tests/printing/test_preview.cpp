#include "modalanswerer.h"
#include "printing/desksettings.h"
#include "printing/pagesetupdialog.h"
#include "printing/renderer.h"
#include "printing/reportpreview.h"
#include "widgets/exportfolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <functional>

using namespace printing;

namespace {

// A receipt-like page: 191 × 120 mm, 10 mm margins, one framed object near each corner.
Report receiptReport() {
    ReportPage page;
    page.paperWidthMm = 191;
    page.paperHeightMm = 120;
    page.paperCode = 256;
    auto add = [&](const char* name, double left, double top) {
        TextObject o;
        o.name = QString::fromLatin1(name);
        o.left = left;
        o.top = top;
        o.width = 120;
        o.height = 20;
        o.text = QStringLiteral("住院日期");
        o.frame = Frame::all();
        page.objects.push_back(o);
    };
    add("topLeft", 0, 0);
    add("bottomRight", 500, 330);
    Report report;
    report.pages.push_back(page);
    return report;
}

// Has `answerer` run `work` on the next page set-up dialog the preview opens.
void onPageSetup(ModalAnswerer& answerer, std::function<void(PageSetupDialog&)> work) {
    answerer.handleDialog([work](QDialog& dialog) {
        auto* setup = qobject_cast<PageSetupDialog*>(&dialog);
        QVERIFY(setup);
        work(*setup);
    });
}

void setBox(QWidget& parent, const char* name, double value) {
    auto* box = parent.findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
    QVERIFY2(box, name);
    box->setValue(value);
}

// The left edge in points of the first word `word` that pdftotext finds in the PDF.
double wordLeft(const QString& pdf, const QString& word) {
    QProcess process;
    process.start("pdftotext", {"-bbox", pdf, "-"});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression pattern(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                         .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(html);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void deskSettingsApplyWhileThePageIsAsDesigned();
    void objectsOffPaper_data();
    void objectsOffPaper();
    void pageSetupIsKeptPerTemplate();
    void setupPushingObjectsOffPaperAsksFirst();
    void offsetMovesPdfAndPrint();
    void pdfNameFromTheDocument();
    void pageWidthLeavesNoHorizontalScrollBar_data();
    void pageWidthLeavesNoHorizontalScrollBar();
    void keyboardReachesEveryCommand();

private:
    QTemporaryDir m_dir;
    bool m_havePdfText = false;
};

void TestPreview::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    m_havePdfText = !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

void TestPreview::init() {
    QSettings().clear();
}

// A kept page set-up covers the pages still set up as it was chosen over; a template
// redesigned since prints as designed. Settings of one template leave the others alone.
void TestPreview::deskSettingsApplyWhileThePageIsAsDesigned() {
    const Report designed = receiptReport();
    DeskPrintSettings desk;
    desk.printerName = QStringLiteral("收费处针式打印机");
    desk.offsetMm = QPointF(2.5, -1.5);
    ReportPage chosen = pageSetupOf(designed.pages[0]);
    chosen.marginLeftMm = 4;
    chosen.landscape = true;
    desk.page = chosen;
    desk.designedPage = pageSetupOf(designed.pages[0]);
    saveDeskPrintSettings("zy.fr3", desk);

    const DeskPrintSettings loaded = loadDeskPrintSettings("zy.fr3");
    QCOMPARE(loaded, desk);
    QCOMPARE(loadDeskPrintSettings("mz.fr3"), DeskPrintSettings());
    QCOMPARE(loadDeskPrintSettings(QString()), DeskPrintSettings());

    const Report printed = withDeskPageSetup(designed, loaded);
    QCOMPARE(printed.pages[0].marginLeftMm, 4.0);
    QVERIFY(printed.pages[0].landscape);
    QCOMPARE(printed.pages[0].objects, designed.pages[0].objects);

    Report redesigned = designed;
    redesigned.pages[0].paperHeightMm = 140;
    QCOMPARE(withDeskPageSetup(redesigned, loaded), redesigned);

    // A value edited by hand into nonsense drops the kept page, not the rest.
    QSettings().setValue("print/zy.fr3/pageMarginLeft", "wide");
    const DeskPrintSettings damaged = loadDeskPrintSettings("zy.fr3");
    QVERIFY(!damaged.page);
    QCOMPARE(damaged.printerName, desk.printerName);
}

void TestPreview::objectsOffPaper_data() {
    QTest::addColumn<double>("marginLeft");
    QTest::addColumn<double>("marginTop");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QStringList>("off");
    QTest::newRow("as designed") << 10.0 << 10.0 << QPointF() << QStringList();
    QTest::newRow("wide left margin")
        << 40.0 << 10.0 << QPointF() << QStringList{"bottomRight（住院日期）"};
    QTest::newRow("offset up") << 10.0 << 10.0 << QPointF(0, -11)
                               << QStringList{"topLeft（住院日期）"};
    QTest::newRow("offset down") << 10.0 << 10.0 << QPointF(0, 20)
                                 << QStringList{"bottomRight（住院日期）"};
    QTest::newRow("no margins") << 0.0 << 0.0 << QPointF() << QStringList();
}

void TestPreview::objectsOffPaper() {
    QFETCH(double, marginLeft);
    QFETCH(double, marginTop);
    QFETCH(QPointF, offset);
    QFETCH(QStringList, off);
    ReportPage page = receiptReport().pages[0];
    page.marginLeftMm = marginLeft;
    page.marginTopMm = marginTop;
    QCOMPARE(printing::objectsOffPaper(page, offset), off);
}

// The set-up chosen in one preview, with the printer and the offset, opens the next preview
// of the same template; a preview of another template, or of none, is not touched by it.
void TestPreview::pageSetupIsKeptPerTemplate() {
    ModalAnswerer answerer;
    {
        ReportPreview preview(receiptReport(), nullptr, "zy.fr3");
        onPageSetup(answerer, [](PageSetupDialog& dialog) {
            setBox(dialog, "marginLeft", 5);
            setBox(dialog, "offsetX", 1.5);
            setBox(dialog, "offsetY", -2);
            dialog.accept();
        });
        preview.editPageSetup();
        QCOMPARE(preview.prepared().pages[0].marginLeftMm, 5.0);
    }
    ReportPreview again(receiptReport(), nullptr, "zy.fr3");
    QCOMPARE(again.prepared().pages[0].marginLeftMm, 5.0);
    QCOMPARE(again.deskSettings().offsetMm, QPointF(1.5, -2));
    ReportPreview other(receiptReport(), nullptr, "mz.fr3");
    QCOMPARE(other.prepared().pages[0].marginLeftMm, 10.0);
    ReportPreview designer(receiptReport());
    QCOMPARE(designer.prepared().pages[0].marginLeftMm, 10.0);
    QVERIFY(answerer.seen().isEmpty());

    // Set back to the design, nothing is kept over it any more.
    onPageSetup(answerer, [](PageSetupDialog& dialog) {
        setBox(dialog, "marginLeft", 10);
        dialog.accept();
    });
    again.editPageSetup();
    QVERIFY(!loadDeskPrintSettings("zy.fr3").page);
    QCOMPARE(loadDeskPrintSettings("zy.fr3").offsetMm, QPointF(1.5, -2));
}

// A margin that pushes objects beyond the paper is named before it is taken: No keeps the
// dialog open with nothing changed, Yes takes it.
void TestPreview::setupPushingObjectsOffPaperAsksFirst() {
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::No);
    ReportPreview preview(receiptReport(), nullptr, "zy.fr3");
    bool stillOpen = false;
    onPageSetup(answerer, [&](PageSetupDialog& dialog) {
        setBox(dialog, "marginLeft", 60);
        dialog.accept();
        stillOpen = dialog.QDialog::result() != QDialog::Accepted;
        answerer.answer(QMessageBox::Yes);
        dialog.accept();
    });
    preview.editPageSetup();
    QVERIFY(stillOpen);
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY2(answerer.texts().first().contains(
                 QStringLiteral("1 个对象超出纸张：bottomRight（住院日期）。")),
             qPrintable(answerer.texts().first()));
    QCOMPARE(answerer.seen().first().defaultButton, QMessageBox::NoButton);
    QCOMPARE(preview.prepared().pages[0].marginLeftMm, 60.0);
}

// The offset moves what is printed by its millimetres, in the PDF and on the printer alike.
void TestPreview::offsetMovesPdfAndPrint() {
    if (!m_havePdfText)
        QSKIP("pdftotext (poppler-utils) is not installed");
    const Report report = receiptReport();
    const QString plain = m_dir.filePath("plain.pdf"), moved = m_dir.filePath("moved.pdf");
    exportPdf(report, plain);
    exportPdf(report, moved, QPointF(10, 3));
    constexpr double pointsPerMm = 72 / 25.4;
    const double x0 = wordLeft(plain, QStringLiteral("住院日期"));
    QVERIFY(x0 > 0);
    QVERIFY(qAbs(wordLeft(moved, QStringLiteral("住院日期")) - x0 - 10 * pointsPerMm) < 0.5);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = m_dir.filePath("printed.pdf");
    printer.setOutputFileName(printed);
    printReport(report, printer, QPointF(-5, 0));
    QVERIFY(qAbs(wordLeft(printed, QStringLiteral("住院日期")) - x0 + 5 * pointsPerMm) < 0.5);
}

// "导出PDF" proposes the document's name (characters no file name holds replaced) in the
// folder the last export went to.
void TestPreview::pdfNameFromTheDocument() {
    ModalAnswerer answerer;
    const QString folder = m_dir.filePath("exports");
    QVERIFY(QDir().mkpath(folder));
    ReportPreview preview(receiptReport(), nullptr, "zy.fr3",
                          QStringLiteral("住院收据-0000000042"));
    answerer.chooseFile(QDir(folder).filePath("receipt"));
    preview.exportToPdf();
    QVERIFY(QFile::exists(QDir(folder).filePath("receipt.pdf")));
    QCOMPARE(widgets::exportFolder(), folder);

    ReportPreview next(receiptReport(), nullptr, "zy.fr3", QStringLiteral("日结 12/01:12/12"));
    QCOMPARE(next.proposedPdfPath(), QDir(folder).filePath(QStringLiteral("日结 12_01_12_12.pdf")));
    answerer.chooseFile(QString());
    next.exportToPdf();
    QCOMPARE(answerer.fileDialogs().last(), QStringLiteral("导出PDF|") + next.proposedPdfPath());
}

void TestPreview::pageWidthLeavesNoHorizontalScrollBar_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("laptop") << QSize(1366, 768);
    QTest::newRow("small") << QSize(640, 480);
    QTest::newRow("tall") << QSize(500, 1000);
    QTest::newRow("wide and flat") << QSize(1600, 300);
}

void TestPreview::pageWidthLeavesNoHorizontalScrollBar() {
    QFETCH(QSize, window);
    ReportPreview preview(receiptReport());
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.zoomToWidth();
    QApplication::processEvents();
    auto* scroll = preview.findChild<QScrollArea*>("previewScroll");
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // And it is the widest such zoom, give or take the percent the zoom box counts in.
    const int spare = scroll->viewport()->width() - scroll->widget()->width();
    QVERIFY2(spare >= 0 && spare <= 24, qPrintable(QString::number(spare)));
}

// Ctrl+P opens the print dialog, Ctrl+S the PDF export, Tab reaches every button of the bar
// and Enter presses the one it is on, Esc closes.
void TestPreview::keyboardReachesEveryCommand() {
    ModalAnswerer answerer;
    ReportPreview preview(receiptReport(), nullptr, "zy.fr3", QStringLiteral("住院收据"));
    preview.show();
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));

    QStringList dialogs;
    answerer.handleDialog([&dialogs](QDialog& dialog) { dialogs << dialog.objectName(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(dialogs, QStringList{"printDialog"});
    answerer.chooseFile(QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answerer.fileDialogs().size(), 1);
    QVERIFY(answerer.fileDialogs().first().startsWith(QStringLiteral("导出PDF|")));

    auto* bar = preview.findChild<QToolBar*>("previewToolbar");
    QSet<QString> reached;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == QApplication::focusWidget())
                reached << action->objectName();
    }
    for (QAction* action : bar->actions())
        if (!action->isSeparator() && !action->objectName().isEmpty())
            QVERIFY2(reached.contains(action->objectName()), qPrintable(action->objectName()));

    // Space on 打印's button opens the print dialog; Esc closes the preview.
    while (QApplication::focusWidget() !=
           bar->widgetForAction(preview.findChild<QAction*>("actPrint")))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    answerer.handleDialog([&dialogs](QDialog& dialog) { dialogs << dialog.objectName(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(dialogs.size(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!preview.isVisible());
    QCOMPARE(preview.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
