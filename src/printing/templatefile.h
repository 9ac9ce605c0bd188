#pragma once

#include "printing/reportmodel.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace printing {

// A template file that exists but cannot be read: names the file and what is wrong.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

inline constexpr int templateFormatVersion = 1;

// What a template may hold at the most: larger files are refused at once, before they cost
// time or memory.
inline constexpr qint64 maximumTemplateBytes = 8 << 20;
inline constexpr int maximumTemplateObjects = 10000;

// The template format: XML in UTF-8 (docs/template-format.md). Reading is all or nothing:
// any fault throws TemplateError and no part of the file is taken. `source` names the file in
// messages.
Report parseTemplate(const QByteArray& xml, const QString& source);
QByteArray serializeTemplate(const Report& report);

// A file read before and unchanged since (same file, size and change times) is not parsed
// again: its report is reused.
Report readTemplateFile(const QString& path);
// Writes through a temporary file, so a failed save never leaves half a template.
void writeTemplateFile(const Report& report, const QString& path);

} // namespace printing
