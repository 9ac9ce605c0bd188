/*
 * Widget tests of the template designer that drive its canvas with QTest mouse and key events and
 * read its property widgets and actions by object name. Points are given in report units and
 * turned into widget pixels by onCanvas, so each expected number can be traced against the
 * object's fields. ModalAnswerer answers the message boxes, file dialogs and previews the designer
 * opens, and whileDesignerOpen uses it to run checks inside a designer opened modally from the
 * receipt window of ReceiptFixture. Tests that leave unsaved changes end with markSaved, so the
 * document is unmodified when the designer goes away.
 */
#include "modalanswerer.h"
#include "printing/designcanvas.h"
#include "printing/designdocument.h"
#include "printing/designedits.h"
#include "printing/reportcomponent.h"
#include "printing/templatedesigner.h"
#include "printing/templatefile.h"
#include "rawstore.h"
#include "receiptfixture.h"
#include "receipts/receipttemplates.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

using namespace printing;

namespace {

// The object covers x 40–140 and y 30–50, so points such as (60, 40) fall inside it and (140, 50)
// is its bottom-right corner.
Report oneObject() {
    Report report = Report::blank();
    TextObject o;
    o.name = "edtno";
    o.left = 40;
    o.top = 30;
    o.width = 100;
    o.height = 20;
    o.text = "NO";
    report.pages.front().objects.push_back(o);
    return report;
}

QPoint onCanvas(DesignCanvas& canvas, double x, double y) {
    // Maps a point in report units to canvas pixels, rounded to whole pixels by toPoint.
    return canvas.toWidget({x, y}).toPoint();
}

void drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // The move event is built by hand so that it carries the left button as held between the press
    // and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Has `answerer` run `inside` on the next designer window, shown, then close it.
void whileDesignerOpen(ModalAnswerer& answerer,
                       const std::function<void(TemplateDesigner&)>& inside) {
    // The handler is registered before the click that opens the designer; `inside` is copied into
    // it because it runs after this function has returned. A failing QVERIFY returns from the
    // handler before reject, otherwise reject closes the designer once `inside` is done.
    answerer.handleDialog([inside](QDialog& dialog) {
        auto* designer = qobject_cast<TemplateDesigner*>(&dialog);
        QVERIFY(designer);
        designer->show();
        inside(*designer);
        designer->reject();
    });
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    void dragMovesByTheDraggedDistance();
    void handlesResizeAndClickSelects();
    void arrowKeysMoveOneStep();
    void doubleClickEditsTextInPlace();
    void duplicateNameIsRefused();
    void shrinkToFitIsAPropertyOfTheObject();
    void saveWritesTheFileAndClosingAsks();
    void fitsTheScreenAndSpeaksPlainly();
    void closingWithChangesCanBeCancelled();
    void missingNamesAreShown();
    void settingsButtonsOpenTheRightFile();
    void missingTemplateOpensBlankAndSavesUnderChosenName();
    void savedLayoutReachesTheNextPrint();
    void previewShowsSampleValues();
    void secondOpenDoesNothing();
};

void TestDesigner::dragMovesByTheDraggedDistance() {
    TemplateDesigner designer(oneObject(), QString(), {});
    designer.show();
    DesignCanvas& canvas = designer.canvas();
    canvas.setSnapToGrid(false);
    // Pressing at (50, 40) inside the object and releasing at (80, 55) moves it by (30, 15), from
    // (40, 30) to (70, 45); the title gains "*" for the unsaved change.
    drag(&canvas, onCanvas(canvas, 50, 40), onCanvas(canvas, 80, 55));
    const TextObject& o = designer.document().page().objects.front();
    QCOMPARE(o.left, 70.0);
    QCOMPARE(o.top, 45.0);
    QVERIFY(designer.document().isModified());
    QVERIFY(designer.windowTitle().endsWith("*"));

    // With the grid on, the place lands on a millimetre.
    canvas.setSnapToGrid(true);
    // With snapping on, the new left divided by unitsPerMm must be a whole number; two undos then
    // take back both drags, left returning to 40.
    drag(&canvas, onCanvas(canvas, 75, 50), onCanvas(canvas, 95, 60));
    const double mm = o.left / unitsPerMm;
    QVERIFY(qAbs(mm - qRound(mm)) < 1e-9);
    designer.document().undoStack().undo();
    designer.document().undoStack().undo();
    QCOMPARE(designer.document().page().objects.front().left, 40.0);
    designer.document().markSaved();
}

void TestDesigner::handlesResizeAndClickSelects() {
    Report report = oneObject();
    // The second object is a copy of the first moved down to y 100–120, so clicks at y 40 and y
    // 110 hit different objects.
    TextObject second = report.pages.front().objects.front();
    second.name = "Memo1";
    second.top = 100;
    report.pages.front().objects.push_back(second);
    TemplateDesigner designer(report, QString(), {});
    designer.show();
    DesignCanvas& canvas = designer.canvas();
    canvas.setSnapToGrid(false);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onCanvas(canvas, 60, 40));
    QCOMPARE(designer.document().selection(), std::vector<int>{0});
    // Shift-click adds to the selection; a plain click on empty paper at (300, 300) clears it.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, onCanvas(canvas, 60, 110));
    QCOMPARE(designer.document().selection(), std::vector<int>({0, 1}));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onCanvas(canvas, 300, 300));
    QVERIFY(designer.document().selection().empty());
    // Nothing selected: the object's properties are empty and disabled.
    auto* name = designer.findChild<QLineEdit*>("propName");
    QVERIFY(!name->isEnabled());
    QCOMPARE(name->text(), QString());
    auto* left = designer.findChild<QDoubleSpinBox*>("propLeft");
    // With nothing selected the spin box shows no number at all.
    QCOMPARE(left->text().trimmed(), QString());
    // A click on the grey around the paper deselects as well.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onCanvas(canvas, 60, 40));
    QCOMPARE(designer.document().selection(), std::vector<int>{0});
    QVERIFY(name->isEnabled());
    auto* scroll = designer.findChild<QScrollArea*>();
    // The point (2, 2) of the scroll area's viewport lies outside the paper.
    QTest::mouseClick(scroll->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(designer.document().selection().empty());
    // The undo button keeps its caption (the toolbar never shifts); the change is its tip.
    auto* undo = designer.findChild<QAction*>("actUndo");
    QCOMPARE(undo->text(), QStringLiteral("撤销"));
    // A change made through the document names its step in the undo action's tooltip while the
    // action's text stays the same; triggering the action takes the rename back.
    designer.document().change(
        "改名", [](ReportPage& p, std::vector<int>&) { p.objects.front().name = "Moved"; });
    QCOMPARE(undo->text(), QStringLiteral("撤销"));
    QCOMPARE(undo->toolTip(), QStringLiteral("撤销 改名"));
    undo->trigger();
    // A rubber band over both.
    drag(&canvas, onCanvas(canvas, 30, 20), onCanvas(canvas, 200, 130));
    QCOMPARE(designer.document().selection().size(), std::size_t(2));

    // The bottom-right handle of the first object, dragged by (20, 10).
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onCanvas(canvas, 60, 40));
    // From the corner (140, 50) to (160, 60): width 100 + 20 = 120, height 20 + 10 = 30, and the
    // left edge stays at 40.
    drag(&canvas, onCanvas(canvas, 140, 50), onCanvas(canvas, 160, 60));
    const TextObject& o = designer.document().page().objects.front();
    QCOMPARE(o.width, 120.0);
    QCOMPARE(o.height, 30.0);
    QCOMPARE(o.left, 40.0);
    designer.document().markSaved();
}

void TestDesigner::arrowKeysMoveOneStep() {
    TemplateDesigner designer(oneObject(), QString(), {});
    designer.show();
    DesignCanvas& canvas = designer.canvas();
    designer.document().select({0});
    canvas.setFocus();
    // A plain arrow key moves by one millimetre (unitsPerMm units); with Control the step is one
    // unit, top 30 → 29. Delete then removes the selected object.
    QTest::keyClick(&canvas, Qt::Key_Right);
    QCOMPARE(designer.document().page().objects.front().left, 40 + unitsPerMm);
    QTest::keyClick(&canvas, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(designer.document().page().objects.front().top, 29.0);
    QTest::keyClick(&canvas, Qt::Key_Delete);
    QVERIFY(designer.document().page().objects.empty());
    designer.document().markSaved();
}

void TestDesigner::doubleClickEditsTextInPlace() {
    TemplateDesigner designer(oneObject(), QString(), {});
    designer.show();
    DesignCanvas& canvas = designer.canvas();
    // A double-click on the object opens the in-place editor; Ctrl+Return commits its text as one
    // undoable step.
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, onCanvas(canvas, 60, 40));
    auto* editor = canvas.findChild<QPlainTextEdit*>("inPlaceEditor");
    QVERIFY(editor && editor->isVisible());
    editor->setPlainText(QStringLiteral("收据号"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(designer.document().page().objects.front().text, QStringLiteral("收据号"));
    designer.document().undoStack().undo();
    QCOMPARE(designer.document().page().objects.front().text, QStringLiteral("NO"));
}

void TestDesigner::duplicateNameIsRefused() {
    Report report = oneObject();
    TextObject other = report.pages.front().objects.front();
    other.name = "Memo1";
    report.pages.front().objects.push_back(other);
    TemplateDesigner designer(report, QString(), {});
    designer.show();
    ModalAnswerer answerer;
    designer.document().select({1});
    auto* name = designer.findChild<QLineEdit*>("propName");
    // EDTNO differs from edtno only in case and is refused with a message; the object keeps Memo1
    // and the field is reset to it. Emitting editingFinished directly runs the same handling as
    // leaving the field.
    name->setText("EDTNO");
    emit name->editingFinished();
    QCOMPARE(answerer.texts(), QStringList{"名称 EDTNO 已被另一个对象使用"});
    QCOMPARE(designer.document().page().objects[1].name, QStringLiteral("Memo1"));
    QCOMPARE(name->text(), QStringLiteral("Memo1"));
    name->setText("edtzyts");
    emit name->editingFinished();
    QCOMPARE(designer.document().page().objects[1].name, QStringLiteral("edtzyts"));
    designer.document().markSaved();
}

// "缩小适应" shows the selected object's setting, changes it as one undoable step and is saved
// with the template.
void TestDesigner::shrinkToFitIsAPropertyOfTheObject() {
    QTemporaryDir dir;
    const QString path = dir.filePath("mz.fr3");
    writeTemplateFile(oneObject(), path);
    TemplateDesigner designer(readTemplateFile(path), path, {});
    designer.show();
    auto* shrink = designer.findChild<QCheckBox*>("propShrink");
    QVERIFY(shrink);
    // The checkbox stays disabled until an object is selected and then shows that object's
    // shrinkToFit.
    QVERIFY(!shrink->isEnabled());
    designer.document().select({0});
    QVERIFY(shrink->isEnabled() && !shrink->isChecked());
    shrink->click();
    QVERIFY(designer.document().page().objects.front().shrinkToFit);
    // Undo through the toolbar action also unchecks the box; clicking again and saving writes the
    // flag to the file.
    designer.findChild<QAction*>("actUndo")->trigger();
    QVERIFY(!designer.document().page().objects.front().shrinkToFit);
    QVERIFY(!shrink->isChecked());
    shrink->click();
    designer.findChild<QAction*>("actSave")->trigger();
    QVERIFY(readTemplateFile(path).pages.front().objects.front().shrinkToFit);
}

void TestDesigner::saveWritesTheFileAndClosingAsks() {
    QTemporaryDir dir;
    const QString path = dir.filePath("mz.fr3");
    writeTemplateFile(oneObject(), path);
    TemplateDesigner designer(readTemplateFile(path), path, {});
    designer.show();
    designer.document().select({0});
    designer.document().change(
        "move", [](ReportPage& p, std::vector<int>& s) { edits::move(p, s, 10, 0); });
    // Saving writes the moved left 40 + 10 = 50 to the file and drops the "*" from the title.
    designer.findChild<QAction*>("actSave")->trigger();
    QCOMPARE(readTemplateFile(path).pages.front().objects.front().left, 50.0);
    QVERIFY(!designer.windowTitle().endsWith("*"));

    // Unsaved changes: closing asks; Yes saves them.
    designer.document().change("move",
                               [](ReportPage& p, std::vector<int>& s) { edits::move(p, s, 5, 0); });
    ModalAnswerer answerer;
    // After a second, unsaved move, reject asks once with Yes, No and Cancel; Yes saves left 55
    // and closes the designer.
    answerer.answer(QMessageBox::Yes);
    designer.reject();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().buttons,
             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY(!designer.isVisible());
    QCOMPARE(readTemplateFile(path).pages.front().objects.front().left, 55.0);
}

// The designer lies inside its screen with room for its title bar (a 1366 × 768 laptop's
// among them), tells a save in its status line, names a 191 × 120 mm sheet 横向 and shows
// margins of 0 mm as "0".
void TestDesigner::fitsTheScreenAndSpeaksPlainly() {
    QTemporaryDir dir;
    const QString path = dir.filePath("zy.fr3");
    Report report = oneObject();
    ReportPage& page = report.pages.front();
    page.paperWidthMm = 191;
    page.paperHeightMm = 120;
    page.paperCode = 256;
    page.marginLeftMm = 0;
    page.marginTopMm = 2.5;
    writeTemplateFile(report, path);
    TemplateDesigner designer(readTemplateFile(path), path, {});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    const QRect screen = designer.screen()->availableGeometry();
    // The window's top must be at least 30 pixels below the top of the available area and the
    // whole window inside it; on failure its position and size are printed.
    QVERIFY2(designer.geometry().top() >= screen.top() + 30 && screen.contains(designer.geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(designer.x())
                            .arg(designer.y())
                            .arg(designer.width())
                            .arg(designer.height())));
    // The minimum size must also fit a 1366 × 768 screen less the margins subtracted here,
    // whatever screen the test runs on.
    QVERIFY(designer.minimumSizeHint().width() <= 1366 - 16);
    QVERIFY(designer.minimumSizeHint().height() <= 768 - 40 - 40);

    auto* orientation = designer.findChild<QComboBox*>("propOrientation");
    QCOMPARE(orientation->currentText(), QStringLiteral("横向"));
    QCOMPARE(orientation->itemText(1), QStringLiteral("纵向"));
    // A zero margin shows as "0 mm", while 2.5 keeps its decimal.
    QCOMPARE(designer.findChild<QDoubleSpinBox*>("propMarginLeft")->text(), QStringLiteral("0 mm"));
    QCOMPARE(designer.findChild<QDoubleSpinBox*>("propMarginTop")->text(),
             QStringLiteral("2.5 mm"));
    QCOMPARE(designer.findChild<QDoubleSpinBox*>("propPaperWidth")->text(),
             QStringLiteral("191 mm"));

    designer.findChild<QAction*>("actSave")->trigger();
    // The status message names the saved file by its absolute path with the platform's separators.
    QCOMPARE(designer.findChild<QStatusBar*>("designerStatus")->currentMessage(),
             QStringLiteral("已保存到 ") +
                 QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void TestDesigner::closingWithChangesCanBeCancelled() {
    QTemporaryDir dir;
    const QString path = dir.filePath("zy.fr3");
    writeTemplateFile(oneObject(), path);
    TemplateDesigner designer(readTemplateFile(path), path, {});
    designer.show();
    designer.document().select({0});
    designer.document().change(
        "move", [](ReportPage& p, std::vector<int>& s) { edits::move(p, s, 10, 0); });
    ModalAnswerer answerer;
    // Cancel keeps the designer open with its change; No then closes it without saving, so the
    // file still has left 40.
    answerer.answer(QMessageBox::Cancel);
    designer.reject();
    QVERIFY(designer.isVisible());
    answerer.answer(QMessageBox::No);
    designer.reject();
    QVERIFY(!designer.isVisible());
    QCOMPARE(readTemplateFile(path).pages.front().objects.front().left, 40.0);
}

void TestDesigner::missingNamesAreShown() {
    // filledObjectsFor gives the object names the receipt fills for mz.fr3; the label lists those
    // absent from the page, such as edtname, and edtno is not listed while the page has it.
    TemplateDesigner designer(oneObject(), "mz.fr3", receipts::filledObjectsFor("mz.fr3"));
    auto* missing = designer.findChild<QLabel*>("missingNames");
    QVERIFY(missing->text().contains("edtname"));
    QVERIFY(!missing->text().contains("edtno、"));
    designer.document().select({0});
    // Renaming the only object to x makes edtno missing, and the label updates with the change.
    designer.document().change(
        "rename", [](ReportPage& p, std::vector<int>&) { p.objects.front().name = "x"; });
    QVERIFY(missing->text().contains("edtno"));
    designer.document().markSaved();
}

void TestDesigner::settingsButtonsOpenTheRightFile() {
    ReceiptFixture f;
    // Each button opens the designer modally on its own template; title and object count are read
    // inside, before whileDesignerOpen closes it, and the missing-names label must show its 齐全
    // text.
    f.choosePage(4);
    const struct {
        const char* button;
        const char* title;
        int objects;
    } cases[] = {{"btnReport", "报表设计 - mz.fr3", 37},
                 {"btnReportZY", "报表设计 - zy.fr3", 74},
                 {"btnReportRJ", "报表设计 - rj.fr3", 7}}; // its heading has the clinic's name
    for (const auto& c : cases) {
        QString title;
        int objects = 0;
        // A new handler is registered for each button, since each handles the next designer window
        // only.
        whileDesignerOpen(*f.answerer, [&](TemplateDesigner& designer) {
            title = designer.windowTitle();
            objects = int(designer.document().page().objects.size());
            QVERIFY(designer.findChild<QLabel*>("missingNames")->text().contains("齐全"));
        });
        f.click(c.button);
        QCOMPARE(title, QString::fromUtf8(c.title));
        QCOMPARE(objects, c.objects);
    }
}

void TestDesigner::missingTemplateOpensBlankAndSavesUnderChosenName() {
    ReceiptFixture f;
    // With mz.fr3 removed, the button opens a blank page with no file name, copied into blankPage
    // before anything is added.
    QFile::remove(f.path("mz.fr3"));
    f.choosePage(4);
    const QString chosen = f.path("mine");
    ReportPage blankPage;
    whileDesignerOpen(*f.answerer, [&](TemplateDesigner& designer) {
        blankPage = designer.document().page();
        QVERIFY(designer.document().fileName().isEmpty());
        designer.findChild<QAction*>("actAddText")->trigger();
        // "二维码" adds a QR code object whose level the properties set.
        designer.findChild<QAction*>("actAddQr")->trigger();
        auto* level = designer.findChild<QComboBox*>("propQrLevel");
        QVERIFY(level->isEnabled());
        level->setCurrentIndex(int(QrLevel::Quartile));
        // The file name is answered before Save is triggered, since a document without a file name
        // asks for one; the last filter offered must include *.fr3.
        f.answerer->chooseFile(chosen);
        designer.findChild<QAction*>("actSave")->trigger();
        QVERIFY(f.answerer->fileFilters().last().contains("*.fr3"));
    });
    f.click("btnReport");
    // The blank page is A4 portrait, 210 × 297 mm, with a 10 mm left margin and no objects.
    QCOMPARE(blankPage.paperWidthMm, 210.0);
    QCOMPARE(blankPage.paperHeightMm, 297.0);
    QVERIFY(!blankPage.landscape);
    QCOMPARE(blankPage.marginLeftMm, 10.0);
    QVERIFY(blankPage.objects.empty());
    // The chosen name "mine" is saved with .fr3 added and mz.fr3 is not created; the new text uses
    // Arial and the QR code is square.
    const ReportPage saved = readTemplateFile(chosen + ".fr3").pages.front();
    QCOMPARE(saved.objects.front().fontFamily, QStringLiteral("Arial"));
    QCOMPARE(saved.objects.size(), std::size_t(2));
    QVERIFY(saved.objects[1].kind == ObjectKind::QrCode);
    QVERIFY(saved.objects[1].qrLevel == QrLevel::Quartile);
    QCOMPARE(saved.objects[1].width, saved.objects[1].height);
    QVERIFY(!QFile::exists(f.path("mz.fr3")));
}

void TestDesigner::savedLayoutReachesTheNextPrint() {
    ReceiptFixture f;
    f.choosePage(4);
    whileDesignerOpen(*f.answerer, [&](TemplateDesigner& designer) {
        DesignDocument& document = designer.document();
        // memo keeps the last object whose text is 门诊医药费收据; the new caption and a downward move of
        // 10 are made in one change step before saving.
        int memo = -1;
        for (int i = 0; i < int(document.page().objects.size()); ++i)
            if (document.page().objects[std::size_t(i)].text == QStringLiteral("门诊医药费收据"))
                memo = i;
        document.select({memo});
        document.change("caption", [&](ReportPage& p, std::vector<int>&) {
            p.objects[std::size_t(memo)].text = QStringLiteral("门诊收费收据");
            edits::move(p, {memo}, 0, 10);
        });
        designer.save();
    });
    f.click("btnReport");
    // After the designer closes, page 0 of the receipt window prints with the next message box
    // answered Yes; the preview must show the edited caption for Memo1, so the print read the
    // saved template.
    f.choosePage(0);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->previewText("Memo1"), QStringLiteral("门诊收费收据"));
}

void TestDesigner::previewShowsSampleValues() {
    // The template comes from the source tree; the preview fills objects with sample values such
    // as 0000000001 for edtzyno and 12.50 for cwf, while a plain caption keeps its text.
    Report report = readTemplateFile(QStringLiteral(CASHIER_SOURCE_DIR "/templates/zy.fr3"));
    TemplateDesigner designer(report, "zy.fr3", receipts::filledObjectsFor("zy.fr3"));
    ModalAnswerer answerer;
    designer.findChild<QAction*>("actPreview")->trigger();
    QCOMPARE(answerer.previews().size(), 1);
    QCOMPARE(answerer.previewText("edtzyno"), QStringLiteral("0000000001"));
    QCOMPARE(answerer.previewText("cwf"), QStringLiteral("12.50"));
    QCOMPARE(answerer.previewText("Memo11"), QStringLiteral("住院日期"));
    // The designed texts stay as they were.
    QCOMPARE(designer.document().report().findObject("edtzyno")->text, QStringLiteral("NO"));
}

void TestDesigner::secondOpenDoesNothing() {
    ModalAnswerer answerer;
    ReportComponent component;
    // The outer DesignReport opens a modal designer; inside it a second component's DesignReport
    // must return at once, which returnedAtOnce records before the designer is closed.
    bool returnedAtOnce = false;
    whileDesignerOpen(answerer, [&](TemplateDesigner&) {
        ReportComponent other;
        other.DesignReport({}); // would block here if it opened a second designer
        returnedAtOnce = true;
    });
    component.DesignReport({});
    QVERIFY(returnedAtOnce);
}

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
