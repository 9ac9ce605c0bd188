// The floor of the start-up benchmark: a bare Qt 6 window linked against Qt Widgets alone —
// a main window with the six page tabs' Chinese captions and a status bar, at the program's
// size. Prints "idle <peak RSS MB>" once painted and idle, then quits.
#include "idlereport.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    for (const char* caption : {"门诊医药费收据", "住院费用收据", "门诊医药费收据查询",
                                "住院费用收据查询", "系统设置", "收费日结"})
        tabs->addTab(new QWidget, QString::fromUtf8(caption));
    window.setCentralWidget(tabs);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("门诊住院收费系统 V1.0")));
    window.resize(845, 614);
    IdleReporter reporter(&window);
    window.show();
    return application.exec();
}
