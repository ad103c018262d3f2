// The Linux program's entry point.
#include "app/qt/tavrix_app.h"

int main(int, char** argv) { return tavrix::qt::theApp.Run(argv[0]); }
