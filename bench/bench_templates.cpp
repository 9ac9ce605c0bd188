// Measures how fast and how lean the template reader refuses hostile template files, beside
// reading the shipped inpatient template. Each file is read in a child process of its own, so
// its peak memory is that read's alone. Prints a table: time, peak resident memory, and both
// as ratios to reading the shipped template.
//
//   build/bench/bench_templates
#include "printing/templatefile.h"
#include "receipts/receipttemplates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QByteArray root = "<?xml version=\"1.0\"?><cashier-report version=\"1\">";
const QByteArray page = "<page paper-width=\"191\" paper-height=\"120\">";
const QByteArray tail = "</page></cashier-report>";

QByteArray attributeFlood() {
    QByteArray xml = root + page + "<text name=\"a\"";
    for (int i = 0; i < 200000; ++i)
        xml += " a" + QByteArray::number(i) + "=\"1\"";
    return xml + "/>" + tail;
}

QByteArray manyObjects() {
    QByteArray xml = root + page;
    for (int i = 0; i < 100000; ++i)
        xml += "<text name=\"m" + QByteArray::number(i) +
               "\" left=\"1\" top=\"2\" width=\"3\" height=\"4\"/>";
    return xml + tail;
}

QByteArray hugeFile() {
    return root + page + "<text name=\"a\" left=\"1\" top=\"2\" width=\"3\" height=\"4\">" +
           QByteArray(64 << 20, 'x') + "</text>" + tail;
}

QByteArray beyondTheDesigner() {
    return root + "<page paper-width=\"1e300\" paper-height=\"1e300\">" + tail;
}

// The child: reads one file, prints milliseconds, peak KB and whether it was refused.
int readOne(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    bool refused = false;
    try {
        printing::readTemplateFile(path);
    } catch (const printing::TemplateError&) {
        refused = true;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    // The peak resident size of this program since it started (exec resets it).
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    QByteArray peakKb = "0";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            peakKb = line.mid(6).trimmed().split(' ').first();
    std::printf("%.2f %s %d\n", ms, peakKb.constData(), refused ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--read") == 0)
        return readOne(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const std::pair<const char*, QByteArray> cases[] = {
        {"shipped zy.fr3 (floor)", receipts::shippedTemplate("zy.fr3")},
        {"200,000 attributes on one element", attributeFlood()},
        {"100,000 objects", manyObjects()},
        {"64 MB file", hugeFile()},
        {"paper of 1e300 mm", beyondTheDesigner()},
    };
    std::printf("%-36s %10s %10s %9s %8s %8s %s\n", "template", "bytes", "ms", "peak MB", "time x",
                "memory x", "refused");
    double floorMs = 0, floorKb = 0;
    for (const auto& [name, bytes] : cases) {
        const QString path = dir.filePath(QString::number(qHash(QByteArray(name))) + ".fr3");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--read", path});
        child.waitForFinished(600000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        const double ms = fields.value(0).toDouble();
        const double kb = fields.value(1).toDouble();
        if (floorMs == 0) {
            floorMs = ms;
            floorKb = kb;
        }
        std::printf("%-36s %10lld %10.2f %9.1f %8.1f %8.2f %s\n", name, qlonglong(bytes.size()), ms,
                    kb / 1024, ms / floorMs, kb / floorKb, fields.value(2) == "1" ? "yes" : "no");
    }
    return 0;
}
