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

// Writes each shipped template that `directory` does not hold yet, each whole or not at all
// (a disk that fills leaves no half template); an existing file, whatever it holds, is never
// overwritten. Returns the names written.
QStringList installShippedTemplates(const QDir& directory);

// Puts the shipped template of that name back in `directory`: the file there, whatever it
// holds, is kept beside as "<name>.bak" (replacing an older one), then the shipped one is
// written; each file whole or not at all. Returns the reason in Chinese, naming the file,
// when it cannot be done; the empty text when it is done. *backedUp says whether a file was
// kept.
QString restoreShippedTemplate(const QDir& directory, const QString& name, bool* backedUp);

// The objects the program fills in the template of that file name, with the designer's
// samples; empty for a file that is none of the program's templates.
printing::FilledObjects filledObjectsFor(const QString& fileName);

} // namespace receipts
