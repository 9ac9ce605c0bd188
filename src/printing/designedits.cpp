/*
 * Edits a report page in place, with objects addressed by their index in its object list. Move and
 * remove first pass the selection through sortedUnique, so repeated or out-of-range indexes are
 * dropped and each object is handled once; align and sameSize use the selection as given, with its
 * first entry as the reference. New names come from freeName, which scans every page of the
 * report.
 */
#include "printing/designedits.h"

#include <algorithm>
#include <cmath>

namespace printing {

namespace edits {

namespace {

// Rounds to the nearest multiple of grid: with grid 3.78, 9 is 2.38 steps, rounded to 2, giving
// 7.56. A grid of zero or below leaves the value unchanged.
double snapped(double value, double grid) {
    return grid > 0 ? std::round(value / grid) * grid : value;
}

// Sorting lets std::unique drop repeats, which are adjacent only once sorted. Out-of-range indexes
// are then removed, so {3, 1, 3, -1} on a two-object page becomes {1}.
Selection sortedUnique(Selection objects, const ReportPage& page) {
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](int i) { return i < 0 || i >= int(page.objects.size()); }),
                  objects.end());
    return objects;
}

} // namespace

void move(ReportPage& page, const Selection& objects, double dx, double dy, double grid) {
    for (int i : sortedUnique(objects, page)) {
        TextObject& o = page.objects[std::size_t(i)];
        // The snap applies to the new position, not to the distance moved, and the clamp comes
        // after it.
        o.left = std::max(0.0, snapped(o.left + dx, grid));
        o.top = std::max(0.0, snapped(o.top + dy, grid));
    }
}

void setGeometry(ReportPage& page, int object, double left, double top, double width,
                 double height) {
    if (object < 0 || object >= int(page.objects.size()))
        return;
    TextObject& o = page.objects[std::size_t(object)];
    o.left = std::max(0.0, left);
    o.top = std::max(0.0, top);
    o.width = std::max(1.0, width);
    o.height = std::max(1.0, height);
}

int addText(ReportPage& page, const Report& report, double left, double top) {
    TextObject object;
    object.name = freeName(report);
    object.left = std::max(0.0, left);
    object.top = std::max(0.0, top);
    object.width = 94.48819;  // 25 mm
    object.height = 18.89765; // 5 mm
    page.objects.push_back(object);
    return int(page.objects.size()) - 1;
}

int addQrCode(ReportPage& page, const Report& report, double left, double top) {
    // Reuses addText for the name and the place, then turns the object into a square QR code.
    const int index = addText(page, report, left, top);
    TextObject& object = page.objects[std::size_t(index)];
    object.kind = ObjectKind::QrCode;
    object.width = object.height = 94.48819; // 25 mm
    return index;
}

void remove(ReportPage& page, const Selection& objects) {
    // Erasing from the highest index down keeps the lower indexes still to be erased pointing at
    // the same objects.
    const Selection doomed = sortedUnique(objects, page);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        page.objects.erase(page.objects.begin() + *it);
}

Selection duplicate(ReportPage& page, const Report& report, const Selection& objects,
                    double offset) {
    // Each copy's name is added to this private copy, so the next freeName call sees it as taken.
    Report names = report; // the names taken so far, copies included
    Selection copies;
    for (int i : sortedUnique(objects, page)) {
        TextObject copy = page.objects[std::size_t(i)];
        copy.name = freeName(names);
        copy.left += offset;
        copy.top += offset;
        names.pages.front().objects.push_back(copy);
        // Copies go after every existing object, so the indexes being read stay valid during the
        // loop.
        page.objects.push_back(copy);
        copies.push_back(int(page.objects.size()) - 1);
    }
    return copies;
}

void align(ReportPage& page, const Selection& objects, Edge edge) {
    if (objects.size() < 2)
        return;
    const TextObject& first = page.objects[std::size_t(objects.front())];
    const double left = first.left, right = first.left + first.width;
    const double top = first.top, bottom = first.top + first.height;
    for (std::size_t k = 1; k < objects.size(); ++k) {
        TextObject& o = page.objects[std::size_t(objects[k])];
        switch (edge) {
        case Edge::Left:
            o.left = left;
            break;
        case Edge::Right:
            // The far edge meets the reference's, clamped at zero: reference right edge 60 and
            // width 80 give -20, so the object sits at 0 and overhangs.
            o.left = std::max(0.0, right - o.width);
            break;
        case Edge::Top:
            o.top = top;
            break;
        case Edge::Bottom:
            o.top = std::max(0.0, bottom - o.height);
            break;
        }
    }
}

void sameSize(ReportPage& page, const Selection& objects) {
    if (objects.size() < 2)
        return;
    const TextObject& first = page.objects[std::size_t(objects.front())];
    const double width = first.width, height = first.height;
    for (std::size_t k = 1; k < objects.size(); ++k) {
        page.objects[std::size_t(objects[k])].width = width;
        page.objects[std::size_t(objects[k])].height = height;
    }
}

// The object is skipped by address, so it may keep its own name.
bool nameIsFree(const Report& report, const TextObject* object, const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    for (const ReportPage& page : report.pages)
        for (const TextObject& other : page.objects)
            if (&other != object && sameObjectName(other.name, name))
                return false;
    return true;
}

QString freeName(const Report& report, const QString& stem) {
    // Counts up from 1 until findObject misses: with Memo1 and Memo3 taken, the result is Memo2.
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!report.findObject(name))
            return name;
    }
}

QStringList missingNames(const Report& report, const QStringList& filledNames) {
    QStringList missing;
    for (const QString& name : filledNames)
        if (!report.findObject(name))
            missing << name;
    return missing;
}

} // namespace edits

} // namespace printing
