#pragma once

#include "printing/filledobjects.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

namespace receipts {

// The templates built into the program: mz.fr3 (outpatient), zy.fr3 (inpatient) and rj.fr3
// (the day report).
QStringList shippedTemplateNames();
QByteArray shippedTemplate(const QString& fileName);

// Writes each shipped template that `directory` does not hold yet; an existing file, whatever
// it holds, is never overwritten. Returns the names written.
QStringList installShippedTemplates(const QDir& directory);

// The objects the program fills in the template of that file name, with the designer's
// samples; empty for a file that is none of the program's templates.
printing::FilledObjects filledObjectsFor(const QString& fileName);

} // namespace receipts
