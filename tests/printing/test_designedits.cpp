/*
 * Tests the report-design edits in printing::edits and DesignDocument's undo handling on a page of
 * three text objects. Each row of editsUndoAndRedo is a lambda run inside DesignDocument::change,
 * and the page's layout is compared after the edit, after undo and after redo, together with the
 * modified flag. Further tests check that a change leaving the page as it was records no undo
 * step, and how nameIsFree judges a new name for one object.
 */
#include "printing/designdocument.h"
#include "printing/designedits.h"

#include <QTest>
#include <functional>

using namespace printing;

namespace {

// Objects in index order: 0 edtno at (0, 0) 10×10, 1 Memo1 at (20, 5) 30×12, 2 Memo2 at (50, 50)
// 5×5; the rows below refer to them by these indexes.
Report threeObjects() {
    Report report = Report::blank();
    auto add = [&](const char* name, double l, double t, double w, double h) {
        TextObject o;
        o.name = name;
        o.left = l;
        o.top = t;
        o.width = w;
        o.height = h;
        report.pages.front().objects.push_back(o);
    };
    add("edtno", 0, 0, 10, 10);
    add("Memo1", 20, 5, 30, 12);
    add("Memo2", 50, 50, 5, 5);
    return report;
}

// Every object as "name left top width height".
QStringList layout(const Report& report) {
    // QString::arg on a double prints at most six significant digits, so a non-round size such as
    // the new text's is compared in that rounded form.
    QStringList lines;
    for (const TextObject& o : report.pages.front().objects)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(o.name)
                     .arg(o.left)
                     .arg(o.top)
                     .arg(o.width)
                     .arg(o.height);
    return lines;
}

using Edit = std::function<void(ReportPage&, std::vector<int>&, const Report&)>;

} // namespace

// Registering the metatype lets an Edit lambda be stored in a QTest data column.
Q_DECLARE_METATYPE(Edit)

class TestDesignEdits : public QObject {
    Q_OBJECT
private slots:
    void editsUndoAndRedo_data();
    void editsUndoAndRedo();
    void unchangedEditRecordsNothing();
    void namesStayUnique_data();
    void namesStayUnique();
};

void TestDesignEdits::editsUndoAndRedo_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("after");
    // The lambda fills the selection with {0, 1} and moves it by (7, 3): edtno goes to (7, 3) and
    // Memo1 to (27, 8).
    QTest::newRow("move two") << Edit([](ReportPage& p, std::vector<int>& s, const Report&) {
        s = {0, 1};
        edits::move(p, s, 7, 3);
    }) << QStringList{"edtno 7 3 10 10", "Memo1 27 8 30 12", "Memo2 50 50 5 5"};
    // With a grid of 5, Memo1's top 5 + 2.2 = 7.2 lands back on 5 and Memo2's 52.2 on 50; Memo1's
    // left 20 − 30 = −10 stops at 0 while Memo2's becomes 20.
    QTest::newRow("move snapped, never off the area")
        << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
               edits::move(p, {1, 2}, -30, 2.2, 5);
           })
        << QStringList{"edtno 0 0 10 10", "Memo1 0 5 30 12", "Memo2 20 50 5 5"};
    // A width of 0 and a height of −3 both become 1.
    QTest::newRow("resize keeps a unit")
        << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
               edits::setGeometry(p, 2, 40, 45, 0, -3);
           })
        << QStringList{"edtno 0 0 10 10", "Memo1 20 5 30 12", "Memo2 40 45 1 1"};
    // Memo1 and Memo2 are taken, so the new text object is named Memo3, placed at (4, 6).
    QTest::newRow("add text takes a free name")
        << Edit([](ReportPage& p, std::vector<int>&, const Report& r) {
               edits::addText(p, r, 4, 6);
           })
        << QStringList{"edtno 0 0 10 10", "Memo1 20 5 30 12", "Memo2 50 50 5 5",
                       "Memo3 4 6 94.4882 18.8976"};
    // Indexes may come unordered; removing 2 and 0 leaves only Memo1.
    QTest::newRow("delete") << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
        edits::remove(p, {2, 0});
    }) << QStringList{"Memo1 20 5 30 12"};
    // Each copy is offset by 8 on both axes and takes the next free Memo name, even the copy of
    // edtno: (0, 0) becomes Memo3 at (8, 8), (20, 5) becomes Memo4 at (28, 13).
    QTest::newRow("duplicate") << Edit([](ReportPage& p, std::vector<int>&, const Report& r) {
        edits::duplicate(p, r, {0, 1}, 8);
    })
                               << QStringList{"edtno 0 0 10 10", "Memo1 20 5 30 12",
                                              "Memo2 50 50 5 5", "Memo3 8 8 10 10",
                                              "Memo4 28 13 30 12"};
    // The first index given is the reference: left aligns to Memo1's 20, not the smallest left 0;
    // right puts Memo2's right edge at Memo1's 50, so its left is 45; bottom puts edtno's bottom
    // at Memo1's 5 + 12 = 17, so its top is 7.
    QTest::newRow("align left") << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
        edits::align(p, {1, 0, 2}, edits::Edge::Left);
    }) << QStringList{"edtno 20 0 10 10", "Memo1 20 5 30 12", "Memo2 20 50 5 5"};
    QTest::newRow("align right") << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
        edits::align(p, {1, 2}, edits::Edge::Right);
    }) << QStringList{"edtno 0 0 10 10", "Memo1 20 5 30 12", "Memo2 45 50 5 5"};
    QTest::newRow("align top") << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
        edits::align(p, {1, 2}, edits::Edge::Top);
    }) << QStringList{"edtno 0 0 10 10", "Memo1 20 5 30 12", "Memo2 50 5 5 5"};
    QTest::newRow("align bottom") << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
        edits::align(p, {1, 0}, edits::Edge::Bottom);
    }) << QStringList{"edtno 0 7 10 10", "Memo1 20 5 30 12", "Memo2 50 50 5 5"};
    // Memo2, listed first, gives its 5×5 to Memo1.
    QTest::newRow("same size") << Edit([](ReportPage& p, std::vector<int>&, const Report&) {
        edits::sameSize(p, {2, 1});
    }) << QStringList{"edtno 0 0 10 10", "Memo1 20 5 5 5", "Memo2 50 50 5 5"};
}

void TestDesignEdits::editsUndoAndRedo() {
    QFETCH(Edit, edit);
    QFETCH(QStringList, after);
    // Undo must restore both the layout and the unmodified state, and redo the edited layout;
    // markSaved then makes the redone state the unmodified one.
    DesignDocument document(threeObjects(), "t.fr3");
    const QStringList before = layout(document.report());
    QVERIFY(!document.isModified());
    document.change("edit", [&](ReportPage& page, std::vector<int>& selection) {
        edit(page, selection, document.report());
    });
    QCOMPARE(layout(document.report()), after);
    QVERIFY(document.isModified());
    document.undoStack().undo();
    QCOMPARE(layout(document.report()), before);
    QVERIFY(!document.isModified());
    document.undoStack().redo();
    QCOMPARE(layout(document.report()), after);
    document.markSaved();
    QVERIFY(!document.isModified());
}

void TestDesignEdits::unchangedEditRecordsNothing() {
    // A move by (0, 0) leaves the page as it was, so the change pushes no undo step and does not
    // mark the document modified.
    DesignDocument document(threeObjects(), "t.fr3");
    document.change("nothing",
                    [](ReportPage& page, std::vector<int>&) { edits::move(page, {0}, 0, 0); });
    QCOMPARE(document.undoStack().count(), 0);
    QVERIFY(!document.isModified());
}

void TestDesignEdits::namesStayUnique_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("free");
    // Names are judged for object 1, Memo1: keeping its own name is allowed, the comparison with
    // other names ignores case, and an empty or all-blank name is refused.
    QTest::newRow("its own name") << "Memo1" << true;
    QTest::newRow("a new name") << "edtzyts" << true;
    QTest::newRow("another's name") << "Memo2" << false;
    QTest::newRow("another's name in capitals") << "EDTNO" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "  " << false;
}

void TestDesignEdits::namesStayUnique() {
    QFETCH(QString, name);
    QFETCH(bool, free);
    const Report report = threeObjects();
    // The object being renamed is passed by its address within the same report, which is how its
    // own name counts as free.
    QCOMPARE(edits::nameIsFree(report, &report.pages.front().objects[1], name), free);
}

QTEST_GUILESS_MAIN(TestDesignEdits)
#include "test_designedits.moc"
