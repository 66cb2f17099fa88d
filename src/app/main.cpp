#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanthor Pos"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zanthor Pos"));
    auto* label = new QLabel(QStringLiteral("Zanthor Pos"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
