#pragma once

#include <QString>
#include <xlsxwriter.h>

namespace records::xlsx {

// The libxlsxwriter functions the export calls. The library is loaded the first time a
// workbook is written: linked to the program it would be loaded, with the zip and crypto
// libraries it brings, at every start — a tenth of the start's time — for an export a cashier
// may never make.
struct Functions {
    decltype(&workbook_new_opt) workbookNew;
    decltype(&workbook_add_worksheet) addWorksheet;
    decltype(&workbook_add_format) addFormat;
    decltype(&workbook_close) close;
    decltype(&format_set_bold) setBold;
    decltype(&format_set_num_format) setNumberFormat;
    decltype(&worksheet_set_column) setColumn;
    decltype(&worksheet_freeze_panes) freezePanes;
    decltype(&worksheet_write_string) writeString;
    decltype(&worksheet_write_number) writeNumber;
    decltype(&worksheet_write_datetime) writeDatetime;
    decltype(&lxw_strerror) errorText;
};

// The functions, loading the library at the first call; null with `error` set (in Chinese,
// naming the library and what is wrong) when it or one of them is missing.
const Functions* functions(QString* error);

} // namespace records::xlsx
