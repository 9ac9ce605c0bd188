/*
 * Builds the modal preview: a tool bar whose handlers all run through widgets::guard, a zoom spin
 * box that holds the zoom, and a scroll area around the PageView. present keeps the template's
 * pages in m_designed and shows m_report, those pages with this desk's page set-up applied;
 * refresh points the view at the current page of m_report. Print and PDF export use m_report
 * shifted by the desk offset. editPageSetup changes the current page and, for a named template,
 * saves the desk settings relative to the designed page.
 */
#include "printing/reportpreview.h"

#include "printing/pagesetupdialog.h"
#include "printing/pageview.h"
#include "printing/renderer.h"
#include "widgets/dialogs.h"
#include "widgets/exportfolder.h"
#include "widgets/guard.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace printing {

ReportPreview::ReportPreview(Report prepared, QWidget* parent, const QString& templateName,
                             const QString& documentName)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frxPreview"));
    setWindowTitle(QStringLiteral("预览"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("previewToolbar"));
    // Each handler is wrapped by widgets::guard before it is connected; the action is returned so
    // a caller can add a shortcut.
    auto add = [&](const QString& name, const QString& text, auto handler) {
        QAction* action = toolbar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, widgets::guard(handler));
        return action;
    };
    add(QStringLiteral("actPrint"), QStringLiteral("打印"), [this] {
        print();
    })->setShortcut(QKeySequence::Print);
    add(QStringLiteral("actExportPdf"), QStringLiteral("导出PDF"), [this] {
        exportToPdf();
    })->setShortcut(QKeySequence::Save);
    add(QStringLiteral("actPageSetup"), QStringLiteral("页面设置"), [this] { editPageSetup(); });
    toolbar->addSeparator();
    add(QStringLiteral("actFirst"), QStringLiteral("首页"), [this] { showPage(0); });
    // showPage clamps the index, so Previous on the first page and Next on the last leave the page
    // as it is.
    add(QStringLiteral("actPrevious"), QStringLiteral("上一页"), [this] { showPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    toolbar->addWidget(m_pageLabel);
    add(QStringLiteral("actNext"), QStringLiteral("下一页"), [this] { showPage(m_page + 1); });
    add(QStringLiteral("actLast"), QStringLiteral("末页"),
        [this] { showPage(int(m_report.pages.size()) - 1); });
    toolbar->addSeparator();
    // The zoom buttons only set the spin box; its valueChanged handler zooms the view, so the
    // box's 10–800 % range bounds every zoom step.
    add(QStringLiteral("actZoomOut"), QStringLiteral("缩小"), [this] { setZoom(zoom() - 0.25); });
    m_zoomBox = new QSpinBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setRange(10, 800);
    m_zoomBox->setSingleStep(10);
    m_zoomBox->setSuffix(QStringLiteral(" %"));
    m_zoomBox->setValue(100);
    toolbar->addWidget(m_zoomBox);
    add(QStringLiteral("actZoomIn"), QStringLiteral("放大"), [this] { setZoom(zoom() + 0.25); });
    add(QStringLiteral("actZoom100"), QStringLiteral("100%"), [this] { setZoom(1.0); });
    add(QStringLiteral("actZoomWidth"), QStringLiteral("页宽"), [this] { zoomToWidth(); });
    toolbar->addSeparator();
    add(QStringLiteral("actClose"), QStringLiteral("关闭"), [this] { reject(); });
    // Every button of the bar is reached by Tab (a tool bar's buttons take no focus of their
    // own); Enter or Space presses the one focused, Esc closes the preview.
    for (QAction* action : toolbar->actions())
        if (QWidget* button = toolbar->widgetForAction(action); button && !action->isSeparator())
            button->setFocusPolicy(Qt::StrongFocus);

    // Created without a parent; setWidget below hands it to the scroll area.
    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("previewScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The desk around the paper is a neutral grey, whatever the window's colours.
    QPalette desk = m_scroll->palette();
    desk.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    m_scroll->setPalette(desk);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_scroll, 1);

    // Connected after the initial setValue(100), so that value never reaches the view; refresh
    // sets the view's zoom directly.
    connect(m_zoomBox, &QSpinBox::valueChanged, this,
            [this](int percent) { widgets::guarded([&] { m_view->setZoom(percent / 100.0); }); });
    present(std::move(prepared), templateName, documentName);
}

void ReportPreview::present(Report prepared, const QString& templateName,
                            const QString& documentName) {
    // The view points into the pages about to be replaced: it lets go of them first.
    m_view->setPage(nullptr);
    m_designed = std::move(prepared);
    m_templateName = templateName;
    m_documentName = documentName;
    // Desk settings are looked up by the template's file name; m_report is the designed pages with
    // any page set-up stored for this desk applied.
    m_desk = loadDeskPrintSettings(templateName);
    m_report = withDeskPageSetup(m_designed, m_desk);
    m_page = 0;
    // When the box already shows 100 this emits nothing, which is why refresh applies the zoom
    // itself.
    m_zoomBox->setValue(100);
    refresh();
    setWindowState(windowState() | Qt::WindowMaximized);
}

double ReportPreview::zoom() const {
    return m_zoomBox->value() / 100.0;
}

void ReportPreview::showPage(int index) {
    if (m_report.pages.empty())
        return;
    // The empty check comes first because with no pages the upper bound would be −1, below the
    // lower bound of 0.
    m_page = std::clamp(index, 0, int(m_report.pages.size()) - 1);
    refresh();
}

void ReportPreview::setZoom(double zoom) {
    m_zoomBox->setValue(qRound(zoom * 100));
}

void ReportPreview::zoomToWidth() {
    if (m_report.pages.empty())
        return;
    // The whole page width in the viewport, less the vertical scroll bar where the page at
    // that zoom is taller than the viewport: no horizontal scroll bar either way.
    const QSize room = m_scroll->maximumViewportSize();
    const QSizeF sheet = sheetSizeUnits(m_report.pages[std::size_t(m_page)]);
    // around is what the view adds beyond the page's own width at the current zoom. Example: sheet
    // 793.7 units (A4), zoom 1, size hint 834 gives around = 834 − 794 = 40; a viewport 1234 wide
    // gives floor(100 × 1194 / 793.7) = 150 %.
    const int around = m_view->sizeHint().width() - qCeil(sheet.width() * zoom());
    auto fitting = [&](int width) { return std::floor(100.0 * (width - around) / sheet.width()); };
    double percent = fitting(room.width());
    // If the page at that zoom plus around is taller than the viewport, a vertical scroll bar will
    // appear, so the width is fitted again with its extent taken off.
    if (sheet.height() * percent / 100 + around > room.height())
        percent = fitting(room.width() -
                          m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                         m_scroll->verticalScrollBar()));
    // Kept at 10 % or more, the spin box's minimum.
    setZoom(std::max(percent, 10.0) / 100.0);
}

void ReportPreview::refresh() {
    const int count = int(m_report.pages.size());
    // With no pages the view gets null and the label shows 0 / 0.
    m_view->setPage(count ? &m_report.pages[std::size_t(m_page)] : nullptr);
    m_view->setZoom(zoom());
    m_pageLabel->setText(count ? QStringLiteral(" %1 / %2 ").arg(m_page + 1).arg(count)
                               : QStringLiteral(" 0 / 0 "));
}

void ReportPreview::print() {
    if (m_report.pages.empty())
        return;
    // The desk's printer is offered first when one is stored; otherwise the printer stays the
    // system default.
    QPrinter printer(QPrinter::HighResolution);
    if (!m_desk.printerName.isEmpty())
        printer.setPrinterName(m_desk.printerName);
    printer.setCopyCount(1);
    printer.setDocName(m_documentName.isEmpty() ? windowTitle() : m_documentName);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // Cancelling the print dialog prints nothing.
    if (widgets::runModal(dialog) != QDialog::Accepted)
        return;
    printReport(m_report, printer, m_desk.offsetMm);
}

QString ReportPreview::proposedPdfPath() const {
    // A default name is used when the document has none; any character below 0x20 is replaced as
    // well as the listed ones.
    QString name = m_documentName.isEmpty() ? QStringLiteral("报表") : m_documentName;
    // Characters a file name cannot hold on the desks' systems become '_'.
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return QDir(widgets::exportFolder()).filePath(name + QStringLiteral(".pdf"));
}

void ReportPreview::exportToPdf() {
    QString path = widgets::chooseFileToSave(this, QStringLiteral("导出PDF"), proposedPdfPath(),
                                             QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The extension is added when the chosen name lacks it; the test ignores case, so a name
    // ending in .PDF is left as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    exportPdf(m_report, path, m_desk.offsetMm);
    // Reached only if exportPdf returns, so a failed write does not change the remembered folder.
    widgets::rememberExportFolder(path);
}

void ReportPreview::editPageSetup() {
    if (m_report.pages.empty())
        return;
    const std::size_t index = std::size_t(m_page);
    ReportPage& page = m_report.pages[index];
    // Desk settings are edited and saved only for a named template; without one the dialog gets no
    // desk settings.
    const bool kept = !m_templateName.isEmpty();
    PageSetupDialog dialog(page, kept ? &m_desk : nullptr, this);
    if (widgets::runModal(dialog) != QDialog::Accepted)
        return;
    // Only the page on show is changed.
    page = dialog.result(page);
    if (kept) {
        // The desk keeps the designed page's set-up, and the chosen set-up only where it differs
        // from it (nullopt means the template's own).
        const ReportPage& designed = m_designed.pages[index];
        m_desk = dialog.deskResult(m_desk);
        m_desk.designedPage = pageSetupOf(designed);
        m_desk.page =
            samePageSetup(page, designed) ? std::nullopt : std::optional(pageSetupOf(page));
        saveDeskPrintSettings(m_templateName, m_desk);
    }
    // Redraws the page with its new set-up.
    refresh();
}

} // namespace printing
