#include "KalvetraApplication.h"
#include "KalvetraWindow.h"

int main(int argc, char** argv)
{
    kalvetra::KalvetraApplication application(argc, argv);
    kalvetra::KalvetraWindow window;
    window.show();
    return application.exec();
}
