#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelqua婚纱服装租赁管理系统"));
    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.show();
    if (qEnvironmentVariableIsSet("ZELQUA_SMOKE_EXIT"))
        QTimer::singleShot(500, &app, &QApplication::quit);
    return app.exec();
}
