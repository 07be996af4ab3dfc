#include "platform/app/Application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    TApplication app;
    (void)app;
    return 0;
}
