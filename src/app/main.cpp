#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shelfkeep"));
    QMainWindow window;
    window.setObjectName(QStringLiteral("FS"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
