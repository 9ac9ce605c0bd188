#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace records {

// One filter of a search: its clause text (" and name like ") and the field's text.
using Filter = std::pair<QString, QString>;

// The search statement: the base text, then for each filter whose text is not empty its
// clause, the text wrapped in "%" as a quoted literal (single quotes doubled; nothing trimmed,
// "%" and "_" left to LIKE) and one blank, then " order by id desc".
QString buildSearchStatement(const QString& base, const std::vector<Filter>& filters);

} // namespace records
