/*
 * Keeps the print choices of one computer for a template in the user's QSettings, under a group
 * named from the template file name. Saving wipes the group, then writes the printer, the offset
 * and, when a set-up was chosen, both that set-up and the designed one it replaces. Loading keeps
 * the two pages only when both read fully and in range. withDeskPageSetup puts the chosen set-up
 * on matching pages, and objectsOffPaper lists objects that the margins plus the offset push past
 * the sheet.
 */
#include "printing/desksettings.h"

#include <QSettings>

namespace printing {

namespace {

// Settings of a template live in a group of their own; '/' would open a subgroup.
QString groupOf(const QString& templateName) {
    // The name is copied because replace changes the string in place: "a/b.fr3" becomes
    // "print/a_b.fr3".
    return QStringLiteral("print/") + QString(templateName).replace(QLatin1Char('/'), '_');
}

void writePage(QSettings& settings, const QString& prefix, const ReportPage& page) {
    settings.setValue(prefix + "PaperWidth", page.paperWidthMm);
    settings.setValue(prefix + "PaperHeight", page.paperHeightMm);
    settings.setValue(prefix + "PaperCode", page.paperCode);
    settings.setValue(prefix + "Landscape", page.landscape);
    settings.setValue(prefix + "MarginLeft", page.marginLeftMm);
    settings.setValue(prefix + "MarginTop", page.marginTopMm);
    settings.setValue(prefix + "MarginRight", page.marginRightMm);
    settings.setValue(prefix + "MarginBottom", page.marginBottomMm);
}

// A kept page, or nullopt where any of its values is missing or not a number in range.
std::optional<ReportPage> readPage(const QSettings& settings, const QString& prefix) {
    ReportPage page;
    bool ok = true;
    // One bad value clears ok for the whole page, but the remaining keys are still read. A NaN
    // fails the range test, since every comparison with it is false.
    auto number = [&](const char* key, double& target, double lowest, double highest) {
        bool valid = false;
        const double value = settings.value(prefix + key).toDouble(&valid);
        if (!valid || !(value >= lowest && value <= highest))
            ok = false;
        else
            target = value;
    };
    number("PaperWidth", page.paperWidthMm, 1, 2000);
    number("PaperHeight", page.paperHeightMm, 1, 2000);
    number("MarginLeft", page.marginLeftMm, 0, 2000);
    number("MarginTop", page.marginTopMm, 0, 2000);
    number("MarginRight", page.marginRightMm, 0, 2000);
    number("MarginBottom", page.marginBottomMm, 0, 2000);
    // Paper code and orientation fall back to defaults rather than rejecting the page. 256 is the
    // same custom paper code that the page form uses.
    page.paperCode = settings.value(prefix + "PaperCode", 256).toInt();
    page.landscape = settings.value(prefix + "Landscape", false).toBool();
    if (!ok)
        return std::nullopt;
    return page;
}

} // namespace

ReportPage pageSetupOf(const ReportPage& page) {
    ReportPage setup = page;
    setup.objects.clear();
    return setup;
}

bool samePageSetup(const ReportPage& a, const ReportPage& b) {
    return pageSetupOf(a) == pageSetupOf(b);
}

DeskPrintSettings loadDeskPrintSettings(const QString& templateName) {
    DeskPrintSettings desk;
    if (templateName.isEmpty())
        return desk;
    QSettings settings;
    settings.beginGroup(groupOf(templateName));
    desk.printerName = settings.value(QStringLiteral("printer")).toString();
    const double x = settings.value(QStringLiteral("offsetX"), 0.0).toDouble();
    const double y = settings.value(QStringLiteral("offsetY"), 0.0).toDouble();
    // An offset over 100 mm on either axis is dropped as a whole, leaving both at zero.
    if (std::abs(x) <= 100 && std::abs(y) <= 100)
        desk.offsetMm = QPointF(x, y);
    const std::optional<ReportPage> page = readPage(settings, QStringLiteral("page"));
    const std::optional<ReportPage> designed = readPage(settings, QStringLiteral("designed"));
    // A chosen set-up is useless without the one it was chosen over, so a lone valid page is
    // dropped.
    if (page && designed) {
        desk.page = page;
        desk.designedPage = *designed;
    }
    return desk;
}

void saveDeskPrintSettings(const QString& templateName, const DeskPrintSettings& desk) {
    if (templateName.isEmpty())
        return;
    QSettings settings;
    // Clearing first removes page keys from an earlier save, so a save without a set-up leaves
    // none to load.
    settings.remove(groupOf(templateName));
    settings.beginGroup(groupOf(templateName));
    settings.setValue(QStringLiteral("printer"), desk.printerName);
    settings.setValue(QStringLiteral("offsetX"), desk.offsetMm.x());
    settings.setValue(QStringLiteral("offsetY"), desk.offsetMm.y());
    if (desk.page) {
        writePage(settings, QStringLiteral("page"), *desk.page);
        writePage(settings, QStringLiteral("designed"), desk.designedPage);
    }
    settings.endGroup();
    settings.sync();
}

Report withDeskPageSetup(Report report, const DeskPrintSettings& desk) {
    if (!desk.page)
        return report;
    for (ReportPage& page : report.pages)
        if (samePageSetup(page, desk.designedPage)) {
            // The objects are moved out and back because pageSetupOf returns a page without any.
            std::vector<TextObject> objects = std::move(page.objects);
            page = pageSetupOf(*desk.page);
            page.objects = std::move(objects);
        }
    return report;
}

namespace {

// An object as the clinic's IT person recognises it on the page: its name, and its caption
// (the text it prints as designed) where it has one, cut to a few characters.
QString described(const TextObject& o) {
    // simplified joins lines and collapses whitespace, so a multi-line caption shows on one line.
    QString caption = o.text.simplified();
    if (caption.isEmpty())
        return o.name;
    constexpr int shown = 12;
    if (caption.size() > shown)
        caption = caption.left(shown) + QStringLiteral("…");
    return QStringLiteral("%1（%2）").arg(o.name, caption);
}

} // namespace

QStringList objectsOffPaper(const ReportPage& page, QPointF offsetMm) {
    // Objects are placed in sheet millimetres as margin plus offset plus their units divided by
    // unitsPerMm. A 5 mm margin with a -6 mm offset puts an object at 0 at -1 mm, so it is listed.
    // The tolerance keeps an object flush with an edge from being listed over rounding.
    constexpr double tolerance = 0.01;
    const double left = page.marginLeftMm + offsetMm.x();
    const double top = page.marginTopMm + offsetMm.y();
    QStringList names;
    for (const TextObject& o : page.objects) {
        const double x0 = left + o.left / unitsPerMm, y0 = top + o.top / unitsPerMm;
        const double x1 = x0 + o.width / unitsPerMm, y1 = y0 + o.height / unitsPerMm;
        if (x0 < -tolerance || y0 < -tolerance || x1 > page.sheetWidthMm() + tolerance ||
            y1 > page.sheetHeightMm() + tolerance)
            names << described(o);
    }
    return names;
}

} // namespace printing
