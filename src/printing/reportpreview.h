#pragma once

#include "printing/desksettings.h"
#include "printing/reportmodel.h"

#include <QDialog>

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace printing {

class PageView;

// The preview of a prepared report: modal, a window of its own, opened maximized at 100 %.
// Page navigation, zoom, page set-up of the prepared pages, print through the system's print
// dialog (one copy) and export to PDF.
//
// Given the template's file name, the preview keeps this computer's settings of it: the page
// set-up last chosen, the printer the print dialog offers first (the default printer until
// one is chosen) and the offset that print and PDF are shifted by. `documentName` names the
// print job and the PDF file proposed ("住院收据-0000000042").
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(Report prepared, QWidget* parent = nullptr,
                           const QString& templateName = QString(),
                           const QString& documentName = QString());

    // Shows another prepared report, as a new preview would: first page, 100 %, maximized.
    void present(Report prepared, const QString& templateName = QString(),
                 const QString& documentName = QString());

    const Report& prepared() const { return m_report; }
    const DeskPrintSettings& deskSettings() const { return m_desk; }
    // The file the PDF export proposes: the document's name in the folder last exported to.
    QString proposedPdfPath() const;
    double zoom() const;

    void showPage(int index);
    void setZoom(double zoom);
    void zoomToWidth();
    void print();
    void exportToPdf();
    void editPageSetup();

private:
    void refresh();

    Report m_designed; // the pages as the template has them
    Report m_report;
    QString m_templateName;
    QString m_documentName;
    DeskPrintSettings m_desk;
    int m_page = 0;
    PageView* m_view;
    QScrollArea* m_scroll;
    QLabel* m_pageLabel;
    QSpinBox* m_zoomBox;
};

} // namespace printing
