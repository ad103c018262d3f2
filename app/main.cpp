#include "app/tavrix_app.h"

int main(int, char** argv)
{
    return tavrix::theApp.Run(argv[0]);
}
