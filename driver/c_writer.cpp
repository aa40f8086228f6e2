// Placeholder until the writer lands.
#include "driver/c_writer.h"
void write_c_program() {}
