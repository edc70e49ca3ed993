// The yardstick for start-up: a plain Qt window of the main window's make-up (four menus, a
// toolbar of 13 drawn icons and 4 separators, two tabs with 8 x 2000 and 16 x 500 tables, three
// status panels, the same size), shown and waited for like startup_probe.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace {

QIcon DrawnIcon(int i)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 52, 70), 2));
    p.setBrush(QColor::fromHsv(i * 27 % 360, 160, 220));
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
    p.drawLine(QPointF(8, 16), QPointF(24, 16));
    return QIcon(pm);
}

void AddMenu(QMainWindow& w, const char* title, int actions)
{
    QMenu* menu = w.menuBar()->addMenu(title);
    for (int i = 0; i < actions; ++i)
        menu->addAction(QString("Command %1").arg(i));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1060, 657);
    AddMenu(w, "&File", 6);
    AddMenu(w, "&Edit", 3);
    AddMenu(w, "&Traverse", 8);
    AddMenu(w, "&Help", 1);

    QToolBar* tools = w.addToolBar("Main");
    tools->setIconSize(QSize(32, 32));
    for (int i = 0; i < 17; ++i) {
        if (i == 3 || i == 5 || i == 11 || i == 14)
            tools->addSeparator();
        else
            tools->addAction(DrawnIcon(i), QString("Tool %1").arg(i));
    }

    auto* tabs = new QTabWidget(&w);
    tabs->addTab(new QTableWidget(2000, 8), "Input table");
    tabs->addTab(new QTableWidget(500, 16), "Computation table");
    w.setCentralWidget(tabs);

    for (const char* text : {"Ready", "", ""})
        w.statusBar()->addWidget(new QLabel(text), 1);

    w.show();
    return QTest::qWaitForWindowExposed(&w) ? 0 : 1;
}
