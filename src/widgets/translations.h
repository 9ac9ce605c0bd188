#pragma once

class QCoreApplication;

namespace widgets {

// Qt's own texts in Chinese whatever the system's locale: the buttons of every box (确定,
// 取消, 是, 否), the file, print and page set-up dialogs, the date pickers' calendars (Qt's
// translations from Debian's qt6-translations-l10n, and a Chinese default locale). Returns
// whether the translations were found.
bool useChineseDialogs(QCoreApplication& application);

} // namespace widgets
