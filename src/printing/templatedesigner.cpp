/*
 * A modal window for editing one report template. The constructor builds the canvas, the property
 * panel, the toolbar, the missing-names label and the status line around a DesignDocument that it
 * owns as a child; the document's undo stack drives undo, redo and the modified mark. Every edit
 * goes through editSelection and DesignDocument::change. Save, save-as, preview and closing each
 * call PropertyPanel::commitText before they read the report. done asks whether to save unsaved
 * changes and keeps the window open on Cancel or on a save that does not finish.
 */
#include "printing/templatedesigner.h"

#include "printing/designcanvas.h"
#include "printing/designdocument.h"
#include "printing/designedits.h"
#include "printing/propertypanel.h"
#include "printing/reportpreview.h"
#include "printing/templatefile.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace printing {

namespace {

// The int `kind` of editSelection is one of these values, one per toolbar action; an int outside
// them matches no case, so the change leaves the page and selection as they were.
enum EditKind {
    AddText,
    AddQrCode,
    Delete,
    Duplicate,
    AlignLeft,
    AlignRight,
    AlignTop,
    AlignBottom,
    SameSize
};

} // namespace

TemplateDesigner::TemplateDesigner(Report report, const QString& fileName, FilledObjects filled,
                                   QWidget* parent)
    : QDialog(parent), m_document(new DesignDocument(std::move(report), fileName, this)),
      m_filled(std::move(filled)) {
    setObjectName(QStringLiteral("frxDesigner"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(1100, 720);

    // Created without a parent; setWidget on the scroll area below reparents it, so the scroll
    // area owns and deletes it.
    m_canvas = new DesignCanvas(*m_document);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignCenter);
    // A click on the grey around the paper selects nothing.
    m_scroll->viewport()->installEventFilter(this);
    m_properties = new PropertyPanel(*m_document, this);
    m_properties->setFixedWidth(300);
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("missingNames"));
    m_missing->setWordWrap(true);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("designerToolbar"));
    // Makes one toolbar action, gives it a shortcut only when `keys` is not empty, and routes its
    // trigger through widgets::guard; it returns the action so callers such as the snap toggle can
    // configure it further.
    auto add = [&](const QString& name, const QString& text, const QKeySequence& keys,
                   auto handler) {
        QAction* action = toolbar->addAction(text);
        action->setObjectName(name);
        if (!keys.isEmpty())
            action->setShortcut(keys);
        connect(action, &QAction::triggered, this, widgets::guard(handler));
        return action;
    };
    add("actSave", "保存", QKeySequence::Save, [this] { save(); });
    add("actSaveAs", "另存为", QKeySequence::SaveAs, [this] { saveAs(); });
    toolbar->addSeparator();
    // QUndoStack's own undo and redo actions enable and disable themselves with the stack, so no
    // handler is connected for them here.
    QAction* undo = m_document->undoStack().createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    toolbar->addAction(undo);
    QAction* redo = m_document->undoStack().createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcut(QKeySequence::Redo);
    toolbar->addAction(redo);
    // The buttons keep their captions, so the toolbar never shifts; what they would undo or
    // redo is in their tool tips.
    QUndoStack& stack = m_document->undoStack();
    // Connected after createUndoAction and createRedoAction, so each lambda runs after the stack's
    // own caption update and puts the fixed caption back.
    connect(&stack, &QUndoStack::undoTextChanged, this, [undo](const QString& what) {
        undo->setText(QStringLiteral("撤销"));
        undo->setToolTip(QStringLiteral("撤销 %1").arg(what));
    });
    connect(&stack, &QUndoStack::redoTextChanged, this, [redo](const QString& what) {
        redo->setText(QStringLiteral("重做"));
        redo->setToolTip(QStringLiteral("重做 %1").arg(what));
    });
    toolbar->addSeparator();
    add("actAddText", "添加文本", {}, [this] { editSelection("添加文本", AddText); });
    add("actAddQr", "二维码", {}, [this] { editSelection("添加二维码", AddQrCode); });
    add("actDuplicate", "复制", QKeySequence(Qt::CTRL | Qt::Key_D),
        [this] { editSelection("复制", Duplicate); });
    add("actDelete", "删除", {}, [this] { editSelection("删除", Delete); });
    toolbar->addSeparator();
    add("actAlignLeft", "左对齐", {}, [this] { editSelection("左对齐", AlignLeft); });
    add("actAlignRight", "右对齐", {}, [this] { editSelection("右对齐", AlignRight); });
    add("actAlignTop", "顶端对齐", {}, [this] { editSelection("顶端对齐", AlignTop); });
    add("actAlignBottom", "底端对齐", {}, [this] { editSelection("底端对齐", AlignBottom); });
    add("actSameSize", "同样大小", {}, [this] { editSelection("同样大小", SameSize); });
    toolbar->addSeparator();
    // The trigger handler is empty; the work happens on toggled. setChecked runs before that
    // connect, so it sends nothing to the canvas, and the canvas keeps its own starting snap
    // setting until the user clicks.
    QAction* snap = add("actSnap", "对齐网格", {}, [this] {});
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, this, [this](bool on) { m_canvas->setSnapToGrid(on); });
    // Each press multiplies by 1.25, so from 100% the steps are 1.25 and then 1.5625; zoom out
    // divides by the same factor, so in and out cancel. Any limit on the zoom is set by
    // DesignCanvas::setZoom.
    add("actZoomIn", "放大", QKeySequence::ZoomIn,
        [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
    add("actZoomOut", "缩小", QKeySequence::ZoomOut,
        [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); });
    add("actZoom100", "100%", {}, [this] { m_canvas->setZoom(1.0); });
    toolbar->addSeparator();
    add("actPreview", "预览", {}, [this] { preview(); });
    add("actClose", "关闭", {}, [this] { reject(); });

    // The properties scroll when the screen is lower than they are long (a laptop's 768 lines).
    auto* properties = new QScrollArea(this);
    properties->setObjectName(QStringLiteral("propertyScroll"));
    properties->setWidget(m_properties);
    properties->setWidgetResizable(true);
    properties->setFrameShape(QFrame::NoFrame);
    properties->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's fixed 300 plus the scroll bar's hinted width. For example, with a 16-wide bar
    // the area is 316, so the vertical bar never covers the panel. The horizontal bar is off
    // because the panel's width never needs it.
    properties->setFixedWidth(m_properties->width() +
                              properties->verticalScrollBar()->sizeHint().width());
    auto* body = new QHBoxLayout;
    body->addWidget(m_scroll, 1);
    body->addWidget(properties);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(toolbar);
    layout->addLayout(body, 1);
    layout->addWidget(m_missing);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("designerStatus"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    // The title's "*" follows the stack's clean state. Every document change also redraws the
    // title and recounts the objects the template lacks.
    connect(&m_document->undoStack(), &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    connect(m_document, &DesignDocument::changed, this, [this] {
        updateTitle();
        updateMissingNames();
    });
    updateTitle();
    updateMissingNames();
    // Runs after the layout is built, so that minimumSizeHint, which fitScreen uses as a lower
    // bound, accounts for every widget.
    fitScreen();
    m_canvas->setFocus();
}

// Uses the parent's screen when there is a parent, otherwise the primary screen.
void TemplateDesigner::fitScreen() {
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // With no screen, the window keeps the 1100 × 720 set in the constructor and Qt's default
    // place.
    if (!screen)
        return;
    // Room for the title bar and the frame the window manager adds, so that the whole window
    // and its title bar stay in view on a 1366 × 768 screen with its panel.
    constexpr int titleBar = 40, border = 8;
    const QRect room = screen->availableGeometry().adjusted(border, titleBar, -border, -border);
    // Example: an available area of 1366 × 728 shrinks to 1350 × 680, giving a window of 1100 ×
    // 680 (unless the minimum size hint is larger). The window is placed 8 + 125 = 133 from the
    // left and 40 from the top. std::max keeps the window from starting above or left of the room
    // when the minimum size is larger than the room.
    const QSize size = QSize(1100, 720).boundedTo(room.size()).expandedTo(minimumSizeHint());
    resize(size);
    move(room.left() + std::max(0, (room.width() - size.width()) / 2),
         room.top() + std::max(0, (room.height() - size.height()) / 2));
}

TemplateDesigner::~TemplateDesigner() {
    // The document is a child, deleted by QWidget after this part of the designer is gone:
    // what it signals on its way (its undo stack turning clean) must not reach the designer.
    m_document->undoStack().disconnect(this);
    m_document->disconnect(this);
}

// Example titles: "报表设计 - a.fr3*" for a modified file, or "报表设计 - 未命名" for a document without a
// file name.
void TemplateDesigner::updateTitle() {
    const QString name = m_document->fileName().isEmpty()
                             ? QStringLiteral("未命名")
                             : QFileInfo(m_document->fileName()).fileName();
    setWindowTitle(
        QStringLiteral("报表设计 - %1%2").arg(name, m_document->isModified() ? "*" : ""));
}

void TemplateDesigner::updateMissingNames() {
    // An empty `filled` list means nothing is checked, and the label is left blank.
    if (m_filled.isEmpty()) {
        m_missing->clear();
        return;
    }
    QStringList names;
    // Optional objects are not counted or reported. The count in the "all present" message is the
    // number of required names.
    for (const FilledObject& object : m_filled)
        if (!object.optional)
            names << object.name;
    const QStringList missing = edits::missingNames(m_document->report(), names);
    m_missing->setText(missing.isEmpty()
                           ? QStringLiteral("程序填写的 %1 个对象齐全。").arg(names.size())
                           : QStringLiteral("打印时程序要填写、模板中却没有的对象：%1")
                                 .arg(missing.join(QStringLiteral("、"))));
    // Red only while something is missing; the empty style sheet returns the label to the normal
    // look.
    m_missing->setStyleSheet(missing.isEmpty() ? QString() : QStringLiteral("color: #b00020;"));
}

void TemplateDesigner::editSelection(const QString& what, int kind) {
    // The panel's pending text is committed before the change reads the selection and the page;
    // save, saveAs, preview and done do the same.
    m_properties->commitText();
    // DesignDocument::change receives `what` as the name of the change and calls the lambda with
    // the page and a selection it can rewrite. The new selection is what the lambda leaves in the
    // vector.
    m_document->change(what, [&](ReportPage& page, std::vector<int>& selection) {
        switch (kind) {
        case AddText:
            // The new object is placed at 8, 8 and becomes the only selected object.
            selection = {edits::addText(page, m_document->report(), 8, 8)};
            break;
        case AddQrCode:
            selection = {edits::addQrCode(page, m_document->report(), 8, 8)};
            break;
        case Delete:
            // The removed indices no longer exist, so the selection is cleared instead of left
            // pointing at other objects.
            edits::remove(page, selection);
            selection.clear();
            break;
        case Duplicate:
            // The copies, offset by 8, replace the originals as the selection.
            selection = edits::duplicate(page, m_document->report(), selection, 8);
            break;
        case AlignLeft:
            edits::align(page, selection, edits::Edge::Left);
            break;
        case AlignRight:
            edits::align(page, selection, edits::Edge::Right);
            break;
        case AlignTop:
            edits::align(page, selection, edits::Edge::Top);
            break;
        case AlignBottom:
            edits::align(page, selection, edits::Edge::Bottom);
            break;
        case SameSize:
            edits::sameSize(page, selection);
            break;
        }
    });
}

bool TemplateDesigner::save() {
    m_properties->commitText();
    // A document without a file name goes through the file chooser, so this can return false when
    // the user cancels.
    if (m_document->fileName().isEmpty())
        return saveAs();
    // writeTemplateFile throws TemplateError when the write fails, which leaves before markSaved,
    // so the document stays marked modified.
    writeTemplateFile(m_document->report(), m_document->fileName());
    m_document->markSaved();
    updateTitle();
    showSaved();
    return true;
}

void TemplateDesigner::showSaved() {
    m_status->showMessage(
        QStringLiteral("已保存到 %1")
            .arg(QDir::toNativeSeparators(QFileInfo(m_document->fileName()).absoluteFilePath())));
}

bool TemplateDesigner::saveAs() {
    m_properties->commitText();
    QString path =
        widgets::chooseFileToSave(this, QStringLiteral("保存报表模板"), m_document->fileName(),
                                  QStringLiteral("报表模板 (*.fr3)"));
    if (path.isEmpty())
        return false;
    // Example: "a" becomes "a.fr3". "a.FR3" is kept unchanged because the check ignores case.
    if (!path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
        path += QStringLiteral(".fr3");
    // The file name is changed only after a successful write; a failed write throws and keeps the
    // old name.
    writeTemplateFile(m_document->report(), path);
    m_document->setFileName(path);
    m_document->markSaved();
    updateTitle();
    showSaved();
    return true;
}

// Takes the report by value and returns the edited copy. Names not found in the report are
// skipped, and optional objects get their sample text as well.
Report TemplateDesigner::withSampleValues(Report report, const FilledObjects& filled) {
    for (const FilledObject& filledObject : filled)
        if (TextObject* object = report.findObject(filledObject.name))
            object->text = filledObject.sample;
    return report;
}

void TemplateDesigner::preview() {
    m_properties->commitText();
    // The preview gets a copy with sample values, so those values never reach the document or its
    // undo stack.
    ReportPreview preview(withSampleValues(m_document->report(), m_filled));
    widgets::runModal(preview);
}

bool TemplateDesigner::eventFilter(QObject* watched, QEvent* event) {
    // Mouse presses that reach the viewport clear the selection. The base filter's result is
    // returned, so the press is not consumed.
    if (watched == m_scroll->viewport() && event->type() == QEvent::MouseButtonPress)
        m_document->select({});
    return QDialog::eventFilter(watched, event);
}

// Every way of closing the dialog goes through done, including the toolbar's close, Esc and the
// window's close button, so unsaved changes are asked about in every case.
void TemplateDesigner::done(int result) {
    m_properties->commitText();
    if (m_document->isModified()) {
        const QString name = m_document->fileName().isEmpty()
                                 ? QStringLiteral("未命名的报表")
                                 : QFileInfo(m_document->fileName()).fileName();
        const QMessageBox::StandardButton answer =
            widgets::ask(QMessageBox::Question, QStringLiteral("%1 已修改，是否保存?").arg(name),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                         QMessageBox::Cancel, this);
        // Cancel, or closing the question box, returns without QDialog::done, so the designer
        // stays open.
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            bool saved = false;
            // If save does not return true (the file chooser is cancelled or the write throws),
            // saved stays false and the designer stays open. Choosing No closes the designer and
            // discards the changes.
            widgets::guarded([&] { saved = save(); });
            if (!saved)
                return;
        }
    }
    QDialog::done(result);
}

} // namespace printing
