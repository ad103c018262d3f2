// The Linux program's entry point.
#include "app/tavrix_app.h"

int main(int, char** argv)
{
    return tavrix::qt::theApp.Run(argv[0]);
}
