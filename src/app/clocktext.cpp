/*
 * Formats a moment as the status-bar clock text, padded with trailing blanks.
 */
#include "app/clocktext.h"

namespace app {

QString clockText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("    ");
}

} // namespace app
