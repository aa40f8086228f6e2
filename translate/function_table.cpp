// Placeholder until the function table lands.
#include "translate/function_table.h"
FunctionTable function_table;
char main_name[kMainNameSize] = "undefined";
int32_t main_index = -1;
