// postlyne-letter-export: the export command of postlyne-letter (`postlyne-letter export`
// runs it), a program of its own so that reading letters does not load GMime.
#include "ExportCommand.h"

int main(int argc, char** argv) { return lettertool::exportCommand(argc - 1, argv + 1); }
