#include "records/xlsxlibrary.h"

#include <QLibrary>

namespace records::xlsx {

namespace {

struct Loaded {
    Functions functions{};
    QString error;
};

Loaded load() {
    Loaded loaded;
    // The version the header was written for: libxlsxwriter.so.4 for 1.1.
    QLibrary library(QStringLiteral("xlsxwriter"), QStringLiteral(LXW_SOVERSION));
    if (!library.load()) {
        loaded.error = QStringLiteral("无法加载写 Excel 文件的库 libxlsxwriter：%1")
                           .arg(library.errorString());
        return loaded;
    }
    auto resolve = [&](auto& target, const char* name) {
        target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(library.resolve(name));
        if (!target && loaded.error.isEmpty())
            loaded.error =
                QStringLiteral("写 Excel 文件的库 libxlsxwriter 缺少 %1").arg(QLatin1String(name));
    };
    Functions& f = loaded.functions;
    resolve(f.workbookNew, "workbook_new_opt");
    resolve(f.addWorksheet, "workbook_add_worksheet");
    resolve(f.addFormat, "workbook_add_format");
    resolve(f.close, "workbook_close");
    resolve(f.setBold, "format_set_bold");
    resolve(f.setNumberFormat, "format_set_num_format");
    resolve(f.setColumn, "worksheet_set_column");
    resolve(f.freezePanes, "worksheet_freeze_panes");
    resolve(f.writeString, "worksheet_write_string");
    resolve(f.writeNumber, "worksheet_write_number");
    resolve(f.writeDatetime, "worksheet_write_datetime");
    resolve(f.errorText, "lxw_strerror");
    // The library stays loaded for the life of the program.
    return loaded;
}

} // namespace

const Functions* functions(QString* error) {
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace records::xlsx
