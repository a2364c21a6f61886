#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Ольмарск. Xylon Управленческий учет"));
    w.show();
    return app.exec();
}
