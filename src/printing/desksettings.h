#pragma once

#include "printing/reportmodel.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

namespace printing {

// The paper, orientation and margins of a page without its objects.
ReportPage pageSetupOf(const ReportPage& page);
bool samePageSetup(const ReportPage& a, const ReportPage& b);

// What this computer keeps for printing one template: chosen in the preview's page set-up and
// stored in the user's settings, never in the template file, which several desks share.
struct DeskPrintSettings {
    // The page set-up chosen in the preview, and the template's own set-up it was chosen
    // over: it applies while the template's page still has that set-up, so a page redesigned
    // in the designer is printed as designed.
    std::optional<ReportPage> page;
    ReportPage designedPage;
    QString printerName; // empty: the system's default printer
    // Shifts everything printed right and down by millimetres, for pre-printed forms that a
    // printer feeds a little off.
    QPointF offsetMm;

    bool operator==(const DeskPrintSettings&) const = default;
};

// The settings kept for a template, by its file name ("zy.fr3"); the defaults where there are
// none or the name is empty.
DeskPrintSettings loadDeskPrintSettings(const QString& templateName);
void saveDeskPrintSettings(const QString& templateName, const DeskPrintSettings& settings);

// The report with the kept page set-up over every page still designed as it was.
Report withDeskPageSetup(Report report, const DeskPrintSettings& settings);

// The objects of a page that its margins and the offset push beyond the paper: each by its
// name and, where it has one, its caption ("Memo2（住院号：）").
QStringList objectsOffPaper(const ReportPage& page, QPointF offsetMm);

} // namespace printing
