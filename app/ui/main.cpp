/*
 * Builds the application object and returns InitInstance's result as the exit code.
 */
#include "FyloraApp.h"

int main(int argc, char** argv)
{
    CFyloraApp app(argc, argv);
    return app.InitInstance();
}
