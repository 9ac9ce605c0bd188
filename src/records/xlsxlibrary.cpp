/*
 * Loads libxlsxwriter at run time and resolves the functions the export uses, at most once per
 * process; callers get either the whole table of pointers or the loading error.
 */
#include "records/xlsxlibrary.h"

#include "store/dynamiclibrary.h"

namespace records::xlsx {

namespace {

struct Loaded {
    Functions functions{};
    QString error;
};

// Functions starts zeroed, and resolve fills each pointer it finds; the library's error text
// decides the outcome, since functions() treats an empty text as success.
Loaded load() {
    Loaded loaded;
    // The version the header was written for: libxlsxwriter.so.4 for 1.1.
    store::DynamicLibrary library(QStringLiteral("xlsxwriter"), QStringLiteral(LXW_SOVERSION),
                                  QStringLiteral("写 Excel 文件的库 libxlsxwriter"));
    Functions& f = loaded.functions;
    library.resolve(f.workbookNew, "workbook_new_opt");
    library.resolve(f.addWorksheet, "workbook_add_worksheet");
    library.resolve(f.addFormat, "workbook_add_format");
    library.resolve(f.close, "workbook_close");
    library.resolve(f.setBold, "format_set_bold");
    library.resolve(f.setNumberFormat, "format_set_num_format");
    library.resolve(f.setColumn, "worksheet_set_column");
    library.resolve(f.freezePanes, "worksheet_freeze_panes");
    library.resolve(f.writeString, "worksheet_write_string");
    library.resolve(f.writeNumber, "worksheet_write_number");
    library.resolve(f.writeDatetime, "worksheet_write_datetime");
    library.resolve(f.errorText, "lxw_strerror");
    loaded.error = library.error();
    return loaded;
}

} // namespace

const Functions* functions(QString* error) {
    // A local static is initialized once, on the first call, even when threads race to it; a
    // failure is therefore kept too, and the library is not tried again.
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace records::xlsx
