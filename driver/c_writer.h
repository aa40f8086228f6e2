// Writes "output.c" from the function table once the parse has returned.
#pragma once

void write_c_program();
